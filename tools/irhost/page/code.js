// The chosen code's pane: its message and parts, the waveform, durations and
// Pronto text, the actions on its command, and the code compared against.

import { airConSettings, otherSettingButton } from "./aircon.js";
import { api, query } from "./api.js";
import {
  copyCommandDialog,
  deleteCodeDialog,
  deleteCommandDialog,
  moveCommandBy,
  moveCommandDialog,
  renameCommandDialog,
} from "./dialogs.js";
import { el, shown } from "./dom.js";
import { learnAgainDialog } from "./learn.js";
import { reload, select } from "./lists.js";
import { currentScroll, fitScale, keepScroll, waveform } from "./plot.js";
import { state } from "./state.js";

async function codeOf(where) {
  return api(`/api/code?${query({ remote: where.remote, command: where.command, code: where.code })}`);
}

// Shows the chosen code (and the compared one); a later call wins over an
// earlier one still waiting for its code.
let rendering = 0;
export async function renderDetail() {
  const mine = ++rendering;
  const detail = document.getElementById("detail");
  const compare = document.getElementById("compare");
  const scrolled = currentScroll();
  if (state.pinned && !state.pinned.view) {
    const pinned = state.pinned;
    pinned.view = await codeOf(pinned).catch(() => null);
    if (!pinned.view && state.pinned === pinned) state.pinned = null;
    if (mine !== rendering) return;
  }
  if (!state.selected) {
    compare.replaceChildren(state.pinned ? codeView(state.pinned.view, state.pinned, true, null) : "");
    detail.replaceChildren(el("p", { class: "hint" }, "Choose a command to see its code."));
    return;
  }
  let view;
  try {
    view = await codeOf(state.selected);
  } catch (error) {
    if (mine !== rendering) return;
    detail.replaceChildren(el("p", { class: "warning" }, error.message));
    return;
  }
  if (mine !== rendering) return;
  // The file changed since the lists were drawn: the code at that place may
  // be another command's. The page shows the file anew, the choice found
  // again by its name, rather than show (and act on) whatever stands there.
  if (view.version !== state.version) {
    reload();
    return;
  }
  if (state.scale === null && view.pronto) state.scale = fitScale(view);
  const pinned = state.pinned ? state.pinned.view : null;
  compare.replaceChildren(pinned ? codeView(pinned, state.pinned, true, view) : "");
  detail.replaceChildren(codeView(view, state.selected, false, pinned));
  keepScroll(scrolled);
}

// A code's view; `other` is the code it is compared with, whose
// differences it marks (null for none).
function codeView(view, where, pinned, other) {
  const box = el("div", { class: pinned ? "code-view pinned" : "code-view" });
  box.append(
    el("h2", {}, pinned ? "Compared: " : "", shown(view.remoteName), " \u203a ", shown(view.commandName)),
  );
  if (view.codes > 1 && !pinned) {
    box.append(
      el(
        "div",
        { class: "code-tabs" },
        Array.from({ length: view.codes }, (_, k) =>
          el("button", { class: k === where.code ? "selected" : "", onclick: () => select({ ...where, code: k }) }, `code ${k + 1}`),
        ),
        el(
          "button",
          { class: "danger", title: "Take this one code out of the command", onclick: () => deleteCodeDialog(commandOf(view, where), where.code, view.known ? view.message : view.timing || "") },
          `Delete code ${where.code + 1}`,
        ),
      ),
    );
  }
  box.append(describeCode(view, other, pinned));
  if (!pinned) box.append(commandActions(view, where));
  return box;
}

// What a code is: message, parts, warning, waveform, durations, Pronto text.
// The code compared against (`compact`) shows no durations or Pronto text.
function describeCode(view, other, compact) {
  const part = el("div", {});
  if (!view.pronto) {
    part.append(el("p", { class: "warning" }, `Not a Pronto learned code: ${view.problem}`));
    part.append(prontoBox(view.text));
    return part;
  }
  part.append(
    el("div", { class: "message" }, view.known ? view.message : view.decode),
    el("div", { class: "parts" }, view.parts),
    el("div", { class: "timing" }, view.timing),
    view.airCon ? airConSettings(view.airCon) : null,
  );
  if (view.warning) part.append(el("p", { class: "warning" }, view.warning));
  part.append(waveform(view, other));
  if (compact) return part;
  // Each part on lines of its own, so that the repeat part never runs on
  // from the once part.
  const list = (name, values) =>
    el("div", { class: "durations-part" }, el("span", { class: "part-name" }, `${name}: `), values.length === 0 ? "nothing" : values.map((d, i) => `${i % 2 ? "-" : "+"}${d}`).join(" "));
  part.append(
    el(
      "details",
      {},
      el("summary", {}, `Durations in \u00b5s (${view.once.length + view.repeat.length}; + mark, - space)`),
      el("div", { class: "durations", tabindex: 0, "aria-label": "Durations" }, list("once", view.once), list("repeat", view.repeat)),
    ),
  );
  part.append(prontoBox(view.text));
  return part;
}

function prontoBox(text) {
  const pre = el("pre", { class: "pronto-text", tabindex: 0, "aria-label": "Pronto text" }, text);
  const copy = el(
    "button",
    {
      onclick: async () => {
        try {
          await navigator.clipboard.writeText(text);
          copy.textContent = "Copied";
        } catch (e) {
          const range = document.createRange();
          range.selectNodeContents(pre);
          getSelection().removeAllRanges();
          getSelection().addRange(range);
          copy.textContent = "Selected: press Ctrl+C";
        }
        setTimeout(() => (copy.textContent = "Copy"), 2000);
      },
    },
    "Copy",
  );
  return el("div", { class: "pronto" }, pre, copy);
}

// The waveform: marks high, spaces low, to scale; the once part and the

// --- Actions on a command ------------------------------------------------------

// The page's account of the command of the code shown (`view`, at
// `where`), as the dialogs name it.
function commandOf(view, where) {
  return { remote: where.remote, command: where.command, remoteName: view.remoteName, commandName: view.commandName, fingerprint: view.fingerprint, codes: view.codes };
}

// Plays the command at `where` ({remote, command, remoteName,
// commandName}) with the repeat count the page shows, and shows the send
// (or why it failed) under the chosen code's actions.
export async function playCommand(where) {
  const button = document.getElementById("play-button");
  const sent = document.getElementById("sent");
  if (!button || !sent || button.disabled) return;
  button.disabled = true;
  sent.replaceChildren(el("div", { class: "sent" }, "Sending\u2026"));
  try {
    const named = { remote: where.remoteName, remotePlace: where.remote, command: where.commandName, commandPlace: where.command };
    const answer = await api("/api/play", { ...named, repeats: state.repeats });
    sent.replaceChildren(el("div", { class: "sent" }, answer.sent, answer.said));
  } catch (error) {
    sent.replaceChildren(el("div", { class: "sent error" }, error.message));
    if (error.status === 409) reload();
  } finally {
    button.disabled = false;
  }
}

function commandActions(view, where) {
  const repeats = el("input", {
    type: "number",
    min: 0,
    max: 1000,
    value: state.repeats,
    id: "repeat-count",
    title: "The repeat count the host asks for",
    oninput: (event) => (state.repeats = Number(event.target.value) || 0),
  });
  const sent = el("div", { id: "sent", role: "status" });
  const command = commandOf(view, where);
  const total = state.file.remotes[where.remote] ? state.file.remotes[where.remote].commands : 0;
  const pinnedHere = state.pinned && state.pinned.remote === where.remote && state.pinned.command === where.command && state.pinned.code === where.code;
  const actions = el(
    "div",
    { class: "actions" },
    el("button", { class: "primary", id: "play-button", onclick: () => playCommand(where) }, "Play"),
    el("label", { for: "repeat-count" }, "repeat count"),
    repeats,
    el("button", { onclick: () => learnAgainDialog(command, where.code) }, "Learn again"),
    view.airCon ? otherSettingButton(view, where) : null,
    el("button", { onclick: () => renameCommandDialog(command) }, "Rename"),
    el("button", { onclick: () => moveCommandDialog(command) }, "Move"),
    el("button", { title: "Copy the command to a remote, or duplicate it in its own", onclick: () => copyCommandDialog(command) }, "Copy to\u2026"),
    el("button", { title: "Move up", "aria-label": "Move the command up", disabled: where.command === 0, onclick: () => moveCommandBy(command, -1, total) }, "\u25b2"),
    el("button", { title: "Move down", "aria-label": "Move the command down", disabled: where.command >= total - 1, onclick: () => moveCommandBy(command, 1, total) }, "\u25bc"),
    el("button", { class: "danger", onclick: () => deleteCommandDialog(command) }, "Delete"),
    el(
      "button",
      {
        title: "Show this code above the others, to compare",
        onclick: () => {
          state.pinned = pinnedHere ? null : { ...where, view };
          renderDetail();
        },
      },
      pinnedHere ? "Stop comparing" : "Compare",
    ),
  );
  return el("div", {}, actions, sent);
}
