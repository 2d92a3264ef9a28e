// Which key is this? One press of a key of a remote in the user's hand,
// caught for this tab, and what the server tells of it in identify's own
// sentences: the stored commands that send the same (each shown in the page
// at a click), the nearest remote, or that nothing in the file is like it.

import { api, query } from "./api.js";
import { buttons, closeDialog, openDialog } from "./dialogs.js";
import { el, shown } from "./dom.js";
import { reload, renderCommands, renderRemotes, select, showError } from "./lists.js";
import { state, tabName } from "./state.js";

const title = "Which key is this?";
let following = 0; // counts the presses asked for: a newer one ends an older

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

export async function identifyKey() {
  let answer;
  try {
    answer = await api("/api/identify", { tab: tabName });
  } catch (error) {
    openDialog(title, el("p", { class: "warning" }, error.message), buttons(el("button", { onclick: closeDialog }, "Close")));
    return;
  }
  follow(answer);
}

// After a reload: the press this tab waits for.
export async function resumeIdentify() {
  const answer = await api(`/api/identify?${query({ tab: tabName })}`);
  if (answer.phase === "waiting") follow(answer);
}

async function cancel() {
  following += 1;
  closeDialog();
  await api("/api/identify/cancel", { tab: tabName }).catch(() => {});
}

async function follow(answer) {
  const mine = ++following;
  const clock = el("div", { class: "countdown", id: "identify-countdown" });
  const waiting = el("p", { class: "hint" });
  openDialog(title, el("p", {}, answer.prompt), clock, waiting, buttons(el("button", { onclick: cancel }, "Cancel")));
  for (;;) {
    if (answer.phase === "waiting") {
      clock.textContent = answer.started ? `${Math.max(0, Math.ceil(answer.limit - answer.elapsed))} s` : "";
      waiting.textContent = answer.waiting || "";
      await sleep(200);
      if (mine !== following) return;
      try {
        answer = await api(`/api/identify?${query({ tab: tabName })}`);
      } catch (error) {
        waiting.textContent = error.message;
      }
      continue;
    }
    if (mine !== following) return;
    const again = el("button", { class: "primary", onclick: identifyKey }, "Press another key");
    const close = el("button", { onclick: closeDialog }, "Close");
    if (answer.phase === "failed") {
      openDialog(title, el("p", { class: "warning" }, answer.error), buttons(close, again));
      return;
    }
    if (answer.phase !== "done") return;
    openDialog(
      title,
      el("p", {}, answer.caught),
      el(
        "ul",
        { class: "lines", id: "identify-lines" },
        answer.lines.map((line, i) => {
          const match = answer.matches[i];
          return el(
            "li",
            {},
            line,
            match ? " " : null,
            match ? el("button", { onclick: () => showMatch(match) }, `Show ${shown(match.commandName)}`) : null,
          );
        }),
      ),
      buttons(close, again),
    );
    return;
  }
}

// Shows a command identify named: the file as it is now, that remote, the
// command chosen.
async function showMatch(match) {
  closeDialog();
  try {
    await reload();
    state.search = null;
    document.getElementById("search").value = "";
    state.remote = match.remote;
    renderRemotes();
    renderCommands();
    await select({ remote: match.remote, command: match.command, code: match.code });
  } catch (error) {
    showError(error);
  }
}
