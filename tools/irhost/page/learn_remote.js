// Learning a whole remote in one sitting: the key names (a named list,
// edited or not, or the user's own), then each key in turn with a large
// prompt and the countdown, what was caught and the checks of it, a Play to
// try a key on the device, skip, back, pause and stop. The server walks the
// list for this tab and saves each key as soon as it is caught, so a
// reload shows the session where it is and a closed tab loses nothing
// caught; this module shows it and passes on what the user does.

import { api, query } from "./api.js";
import { el, shown } from "./dom.js";
import { reload, showError } from "./lists.js";
import { state, tabName } from "./state.js";

const box = el("dialog", { id: "session", class: "session", "aria-labelledby": "session-title" });
document.body.append(box);

let following = 0; // counts the polls: a newer one ends an older
let current = null; // the session as last shown
let shape = ""; // what it showed, but the countdown
let savesSeen = -1;
const played = new Map(); // key index -> {text, error}: the last Play of each key

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// Whether a session is on the page: its saves are the page's own, not news
// of the file changed on disk.
export function sessionShown() {
  return box.open;
}

function call(action, body = {}) {
  return api(`/api/learn-remote/${action}`, { tab: tabName, ...body });
}

// --- The list of keys ----------------------------------------------------------

export async function learnRemoteDialog() {
  let lists;
  try {
    lists = (await api("/api/learn-remote/lists")).lists;
  } catch (error) {
    showError(error);
    return;
  }
  const chosen = state.file && state.file.remotes[state.remote];
  const remote = el("input", { type: "text", id: "session-remote", value: chosen ? chosen.name : "", list: "session-remotes", size: 24 });
  const remotes = el("datalist", { id: "session-remotes" }, (state.file ? state.file.remotes : []).map((r) => el("option", { value: r.name })));
  const which = el(
    "select",
    { id: "session-list" },
    lists.map((l) => el("option", { value: l.name }, `${l.name}: ${l.description}`)),
    el("option", { value: "" }, "names of my own"),
  );
  const lirc = el("input", { type: "checkbox", id: "session-lirc" });
  const keys = el("textarea", { id: "session-keys", rows: 10, cols: 28, spellcheck: "false" });
  const lircNote = el("p", { class: "hint" });
  const replace = el("input", { type: "checkbox", id: "session-replace" });
  const problem = el("div", { class: "warning", role: "alert" });
  const fill = () => {
    const list = lists.find((l) => l.name === which.value);
    lirc.disabled = !list;
    lircNote.textContent = list && lirc.checked ? list.lircNotes : "";
    if (list) keys.value = (lirc.checked ? list.lircKeys : list.keys).join("\n");
    else if (lists.some((l) => keys.value === l.keys.join("\n") || keys.value === l.lircKeys.join("\n"))) keys.value = "";
  };
  which.addEventListener("change", fill);
  lirc.addEventListener("change", fill);
  fill();
  const start = async (force) => {
    problem.replaceChildren();
    const names = keys.value
      .split("\n")
      .map((name) => name.trim())
      .filter(Boolean);
    try {
      const answer = await call("start", { remote: remote.value.trim(), keys: names, replace: replace.checked, force });
      played.clear();
      savesSeen = -1;
      follow(answer.session);
    } catch (error) {
      problem.append(el("p", {}, error.message));
      if (error.body && error.body.needsForce) {
        problem.append(el("button", { type: "button", onclick: () => start(true) }, "Learn all the same"));
      }
    }
  };
  const form = el(
    "form",
    {
      onsubmit: (event) => {
        event.preventDefault();
        start(false);
      },
    },
    el("label", {}, "Remote ", remote, remotes),
    el("label", {}, "Keys ", which),
    el("label", {}, lirc, " LIRC's key names (KEY_POWER, KEY_VOLUMEUP...), for a lircd.conf exported later"),
    lircNote,
    el("label", { class: "keys-label" }, "The keys in the order to learn them, one a line", keys),
    el("label", {}, replace, " Learn again the keys it has (their codes give way)"),
    el(
      "p",
      { class: "hint" },
      "Each key is saved as soon as it is caught. Stopped or closed at any key, the same keys started again go on from the first key the remote lacks.",
    ),
    problem,
    el(
      "div",
      { class: "buttons" },
      el("button", { type: "button", onclick: () => box.close() }, "Cancel"),
      el("button", { class: "primary", type: "submit", id: "session-start" }, "Start learning"),
    ),
  );
  following += 1;
  current = null;
  shape = "";
  box.replaceChildren(el("h2", { id: "session-title" }, "Learn a whole remote"), form);
  if (!box.open) box.showModal();
  (remote.value ? which : remote).focus();
}

// --- The session -----------------------------------------------------------------

// Shows the session as the server has it, and asks again while it runs.
async function follow(session) {
  const mine = ++following;
  show(session);
  while (mine === following && current && current.phase !== "ended") {
    await sleep(current.phase === "listening" || current.phase === "second" ? 200 : 1000);
    if (mine !== following) return;
    try {
      show((await api(`/api/learn-remote?${query({ tab: tabName })}`)).session);
    } catch (error) {
      note(error.message);
      await sleep(1000);
    }
  }
}

// After a reload: the session this tab was in, where it is.
export async function resumeSession() {
  const answer = await api(`/api/learn-remote?${query({ tab: tabName })}`);
  if (answer.session) follow(answer.session);
}

async function act(action, body) {
  try {
    show((await call(action, body)).session);
  } catch (error) {
    note(error.message);
  }
}

function note(text) {
  const line = box.querySelector(".session-note");
  if (line) line.textContent = text;
}

function countdown(session) {
  const clock = box.querySelector("#session-countdown");
  if (!clock) return;
  clock.textContent = session.started ? `${Math.max(0, Math.ceil(session.limit - session.elapsed))} s` : "";
}

function show(session) {
  if (!session) {
    current = null;
    if (box.open) box.close();
    return;
  }
  current = session;
  // A key saved: the page shows the file with it.
  if (savesSeen >= 0 && session.saves !== savesSeen) reload().catch(showError);
  savesSeen = session.saves;
  const seen = JSON.stringify({ ...session, elapsed: 0, played: [...played] });
  if (seen === shape && box.open) {
    countdown(session);
    return;
  }
  shape = seen;
  const focused = box.contains(document.activeElement) ? document.activeElement.dataset.action : undefined;
  box.replaceChildren(...view(session));
  if (!box.open) box.showModal();
  countdown(session);
  const again = focused && box.querySelector(`[data-action="${focused}"]`);
  const main = box.querySelector("[data-main]");
  (again && !again.disabled ? again : main || box.querySelector("button")).focus();
}

const statusWords = { learned: "learned and saved", inremote: "in the remote already", skipped: "skipped", waiting: "" };

function view(s) {
  const done = s.keys.filter((k) => k.status !== "waiting").length;
  const parts = [
    el("h2", { id: "session-title" }, `Learning ${shown(s.remote)}`, el("span", { class: "hint" }, ` into ${shown(s.file)}`)),
    el(
      "div",
      { class: "session-progress" },
      el("span", { id: "session-where" }, s.phase === "ended" ? `${done} of ${s.count} keys done` : `Key ${s.key + 1} of ${s.count}`),
      el("progress", { max: s.count, value: done, "aria-label": "Keys done" }),
    ),
    s.intro ? el("p", { class: "hint" }, s.intro) : null,
    prompt(s),
    el("p", { class: "session-note", role: "status" }),
  ];
  if (s.phase !== "ended") {
    const back = s.before !== undefined && s.before !== "";
    parts.push(
      el(
        "div",
        { class: "session-controls" },
        s.phase === "question"
          ? null
          : el("button", { "data-action": "skip", title: "Skip this key (s): it is not learned", onclick: () => act("skip") }, "Skip"),
        el(
          "button",
          { "data-action": "back", title: "Go back to the key before (b), to learn it again", disabled: !back, onclick: () => act("back") },
          back ? `Back to ${shown(s.before)}` : "Back",
        ),
        s.phase === "listening" || s.phase === "second"
          ? el("button", { "data-action": "pause", title: "Stop listening at this key, to go on later", onclick: () => act("pause") }, "Pause")
          : null,
        el("button", { class: "danger", "data-action": "stop", title: "End the session (q): every key caught so far is saved", onclick: () => act("stop") }, "Stop"),
      ),
    );
  }
  parts.push(results(s));
  return parts.filter((part) => part !== null);
}

function prompt(s) {
  const area = (kind, ...children) => el("div", { class: `session-prompt ${kind}`, "aria-live": "polite" }, ...children);
  if (s.phase === "ended") {
    return area(
      "ended",
      el("p", { class: "summary", id: "session-summary" }, s.summary),
      s.error ? el("pre", { class: "warning session-error" }, s.error) : null,
      el("div", { class: "buttons" }, el("button", { class: "primary", "data-main": "", onclick: closeSession }, "Close")),
    );
  }
  if (s.phase === "question") {
    return area(
      "question",
      el("p", { class: "prompt-name" }, shown(s.name)),
      el("p", { class: "warning", id: "session-question" }, s.question.text),
      el(
        "div",
        { class: "buttons" },
        el("button", { class: "primary", "data-main": "", "data-action": "again", onclick: () => act("answer", { answer: "again" }) }, "Learn it again"),
        el("button", { "data-action": "keep", onclick: () => act("answer", { answer: "keep" }) }, s.question.keep),
        el("button", { "data-action": "skip-it", onclick: () => act("answer", { answer: "skip" }) }, "Skip it"),
      ),
    );
  }
  if (s.phase === "ready") {
    return area(
      "ready",
      el("p", { class: "prompt-name" }, shown(s.name)),
      s.said ? el("p", { class: "said" }, s.said) : null,
      el("button", { class: "primary", "data-main": "", "data-action": "learn", onclick: () => act("learn") }, `Learn ${shown(s.name)}`),
    );
  }
  // Listening: nothing to press in the page, so that an Enter or a space
  // meant for nothing skips no key.
  return el(
    "div",
    { class: "session-prompt listening", "aria-live": "polite", tabindex: "-1", "data-main": "" },
    el("p", { class: "prompt-name", id: "session-key" }, shown(s.name)),
    el("p", { class: "prompt", id: "session-prompt" }, s.prompt),
    el("div", { class: "countdown", id: "session-countdown", "aria-hidden": "true" }),
    s.waiting ? el("p", { class: "hint" }, s.waiting) : null,
  );
}

// The keys reached so far, the latest first: what each caught, its checks,
// and a Play to try it on the device.
function results(s) {
  const items = [];
  s.keys.forEach((k, index) => {
    if (k.status === "waiting" && index !== s.key) return;
    if (k.status === "waiting" && k.notes.length === 0 && !k.caught) return;
    const said = played.get(index);
    items.unshift(
      el(
        "li",
        { class: `key ${k.status}`, "data-key": index },
        el(
          "div",
          { class: "key-head" },
          el("span", { class: "key-name" }, `${index + 1}. ${shown(k.name)}`),
          el("span", { class: "status" }, statusWords[k.status]),
          k.status === "learned" || k.status === "inremote"
            ? el("button", { class: "play", "data-action": `play-${index}`, title: `Send ${shown(k.name)} to check that the device reacts`, onclick: () => playKey(index) }, "Play")
            : null,
        ),
        k.caught ? el("div", { class: "caught" }, k.caught) : null,
        k.notes.map((n) => el("div", { class: `note ${n.kind}` }, n.text)),
        k.saved ? el("div", { class: "saved" }, k.saved) : null,
        said ? el("div", { class: said.error ? "sent error" : "sent" }, said.text) : null,
      ),
    );
  });
  return el("ol", { class: "session-keys", "aria-label": "Keys learned so far, the latest first" }, items);
}

// Sends a key the session learned; the session pauses for it, and the
// transceiver may still be listening for a moment.
async function playKey(index) {
  const end = Date.now() + 15000;
  for (;;) {
    try {
      const answer = await call("play", { key: index });
      played.set(index, { text: [answer.sent.trim(), answer.said].filter(Boolean).join("\n"), error: false });
      break;
    } catch (error) {
      played.set(index, { text: error.message, error: error.status !== 503 });
      if (error.status === 503 && Date.now() < end) {
        if (current) show(current);
        await sleep(500);
        continue;
      }
      break;
    }
  }
  if (current) show(current);
}

async function closeSession() {
  following += 1;
  await call("close").catch(() => {});
  current = null;
  box.close();
  reload().catch(showError);
}

box.addEventListener("cancel", (event) => {
  // Esc stops a session (every key caught stays saved) and closes one
  // that has ended or not started.
  event.preventDefault();
  if (current && current.phase !== "ended") act("stop");
  else if (current) closeSession();
  else box.close();
});

box.addEventListener("keydown", (event) => {
  if (!current || current.phase === "ended" || event.target.tagName === "INPUT") return;
  const action = { s: "skip", b: "back", q: "stop" }[event.key];
  if (!action || event.ctrlKey || event.altKey || event.metaKey) return;
  if (action === "back" && !current.before) return;
  event.preventDefault();
  act(action);
});
