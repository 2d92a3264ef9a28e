// The server's routes as the page calls them: a JSON request with the token,
// the answer or an ApiError that carries the server's reason and status.

import { state } from "./state.js";

export const token = document.querySelector('meta[name="irhost-token"]').content;

// What the page says when the server does not answer at all.
export const serverGone =
  "irhost serve does not answer: it was stopped, or the computer is busy. Start it again (Remote manager, or irhost serve with the file) and reload this page";

export class ApiError extends Error {
  constructor(status, body) {
    super(body && body.error ? body.error : `the server answered ${status}`);
    this.status = status;
    this.body = body || {};
  }
}

export async function api(path, body) {
  const options = { headers: { "X-Irhost-Token": token } };
  if (body !== undefined) {
    options.method = "POST";
    options.headers["Content-Type"] = "application/json";
    options.body = JSON.stringify(body);
    ++state.generation;
    ++state.changing;
  }
  try {
    let response;
    try {
      response = await fetch(path, options);
    } catch (error) {
      // The browser's own words ("Failed to fetch") say nothing to a user.
      throw new ApiError(0, { error: serverGone });
    }
    let answer = null;
    try {
      answer = await response.json();
    } catch (e) {
      answer = { error: `the server answered ${response.status} without JSON` };
    }
    if (!response.ok) throw new ApiError(response.status, answer);
    return answer;
  } finally {
    // The caller's reload follows at once, before any poll can run.
    if (body !== undefined) {
      --state.changing;
      ++state.generation;
    }
  }
}

export function query(values) {
  return Object.entries(values)
    .map(([k, v]) => `${encodeURIComponent(k)}=${encodeURIComponent(v)}`)
    .join("&");
}
