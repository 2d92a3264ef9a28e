// Learning a command: the dialog that names it (or, to learn a command
// again, says which of its codes the learned one replaces), the countdown
// while the transceiver listens (with Cancel), and what was caught, kept or
// thrown away.

import { api, query } from "./api.js";
import { buttons, change, closeDialog, namedCommand, openDialog } from "./dialogs.js";
import { el, shown } from "./dom.js";
import { reload } from "./lists.js";
import { drawWave } from "./plot.js";
import { notice, state, tabName } from "./state.js";

const dialog = document.getElementById("dialog");

// A learn belongs to the tab that asked for it (state.js's tabName): the
// server keeps what it caught for the tab until the tab keeps it or throws
// it away.

// Counts the learns this page follows: a countdown stops when another
// takes its place, or when it is cancelled.
let learnWatch = 0;

// Learning a new command, into the remote `remoteName` ("" for none yet).
export function learnDialog(remoteName) {
  const remoteInput = el("input", { type: "text", value: remoteName || "", list: "remote-names", size: 30, "aria-label": "Remote" });
  const names = el("datalist", { id: "remote-names" }, state.file ? state.file.remotes.map((r) => el("option", { value: r.name })) : []);
  const commandInput = el("input", { type: "text", size: 30, "aria-label": "Command" });
  const form = el(
    "form",
    {
      onsubmit: (event) => {
        event.preventDefault();
        startLearn(remoteInput.value, commandInput.value, false);
      },
    },
    el("label", {}, "Remote ", remoteInput, names),
    el("label", {}, "Command ", commandInput),
    el("p", { class: "hint" }, "A remote of a new name is made, before the file's last remote, so that a load still opens the transceiver it opened."),
    buttons(el("button", { type: "button", onclick: closeDialog }, "Cancel"), el("button", { class: "primary", type: "submit" }, "Start learning")),
  );
  openDialog("Learn a new command", form);
}

// Learning a command again: the learned code replaces the code `code`
// (from 0) of `command` (as dialogs.js names it), or all its codes; the
// user chooses which where it has several, and the dialog says what is
// replaced.
export async function learnAgainDialog(command, code) {
  // The command's codes as the file holds them now: where the file changed
  // under the page, it is shown anew first, so that the dialog never offers
  // codes that are not there.
  let rows = null;
  try {
    const page = await api(`/api/commands?${query({ remote: command.remote, offset: command.command, limit: 1 })}`);
    if (page.version === state.version && page.commands[0] && page.commands[0].name === command.commandName) rows = page.commands[0].codes;
  } catch (error) {
    notice(error.message, true);
    return;
  }
  if (rows === null) {
    notice("The file changed since the page showed it; the page shows it anew: choose the command again.", true);
    await reload();
    return;
  }
  const what = (c) => (c.protocol ? c.protocol : c.timing);
  const choice = el(
    "select",
    { "aria-label": "The code to replace", id: "learn-replace" },
    rows.map((c, k) => el("option", { value: k }, `code ${k + 1}: ${what(c)}`)),
    el("option", { value: "all" }, rows.length > 1 ? `all ${rows.length} codes (one code instead)` : "its code"),
  );
  choice.value = rows.length > 1 ? String(Math.min(code, rows.length - 1)) : "all";
  const hint = el("p", { class: "hint", id: "learn-replaces" });
  const sayWhat = () => {
    hint.textContent =
      choice.value === "all"
        ? rows.length > 1
          ? `The code you learn replaces all ${rows.length} codes of ${shown(command.commandName)}, once you keep it: the command then has this one code.`
          : `The code you learn replaces the code of ${shown(command.commandName)} once you keep it.`
        : `The code you learn replaces code ${Number(choice.value) + 1} of ${shown(command.commandName)} (${what(rows[Number(choice.value)])}) once you keep it; the others stay.`;
  };
  choice.addEventListener("change", sayWhat);
  sayWhat();
  const form = el(
    "form",
    {
      onsubmit: (event) => {
        event.preventDefault();
        const one = choice.value === "all" ? {} : { ...namedCommand(command), code: Number(choice.value) };
        startLearn(command.remoteName, command.commandName, choice.value === "all", one);
      },
    },
    rows.length > 1 ? el("label", {}, "Replace ", choice) : null,
    hint,
    buttons(el("button", { type: "button", onclick: closeDialog }, "Cancel"), el("button", { class: "primary", type: "submit" }, "Start learning")),
  );
  openDialog(`Learn ${shown(command.commandName)} again`, form);
}

// `one`: the command and the code (from 0) that the learned code is to
// replace alone, as dialogs.js names it ({} for none).
async function startLearn(remote, command, replace, one = {}) {
  try {
    await api("/api/learn", { ...one, tab: tabName, remote, command, replace });
  } catch (error) {
    notice(error.message, true);
    closeDialog();
    return;
  }
  await followLearn({ remote, command, replace, one });
}

// Stops the learn this tab waits for; the file stays as it was.
async function cancelLearn() {
  ++learnWatch;
  dialog.oncancel = null;
  closeDialog();
  try {
    const answer = await api("/api/learn/cancel", { tab: tabName });
    notice(answer.said, false);
  } catch (error) {
    notice(error.message, true);
  }
}

// Shows this tab's learn as the server has it: the countdown while it
// waits (with Cancel, and Esc), then what it caught or why it failed.
async function followLearn(asked) {
  const watch = ++learnWatch;
  const countdown = el("div", { class: "countdown", id: "learn-countdown" }, "10");
  openDialog(
    `Learning ${shown(asked.command)}`,
    el("p", {}, "Point the remote at the transceiver and press the button."),
    countdown,
    buttons(el("button", { id: "learn-cancel", onclick: cancelLearn }, "Cancel")),
  );
  dialog.oncancel = (event) => {
    event.preventDefault();
    cancelLearn();
  };
  try {
    for (;;) {
      let learn;
      try {
        learn = await api(`/api/learn?${query({ tab: tabName })}`);
      } catch (error) {
        if (watch === learnWatch) notice(error.message, true);
        return;
      }
      if (watch !== learnWatch) return;
      if (learn.phase === "waiting") {
        countdown.textContent = String(Math.max(0, Math.ceil(learn.limit - learn.elapsed)));
        await new Promise((resolve) => setTimeout(resolve, 200));
        if (watch !== learnWatch) return;
        continue;
      }
      dialog.oncancel = null;
      showLearnEnd(learn);
      return;
    }
  } finally {
    if (watch === learnWatch) dialog.oncancel = null;
  }
}

function showLearnEnd(learn) {
  const { remote, command, replace } = learn;
  // A learn of one code of several is learned again as it was asked.
  const one = learn.replacing >= 0 ? { code: learn.replacing } : {};
  if (learn.phase === "failed") {
    // Told once: the server forgets the failure now.
    api("/api/learn/discard", { tab: tabName }).catch(() => {});
    openDialog(
      "Nothing learned",
      el("p", { class: "warning" }, `${learn.error}. The file is left as it was.`),
      buttons(el("button", { onclick: closeDialog }, "Close"), el("button", { class: "primary", onclick: () => startLearn(remote, command, replace, one) }, "Try again")),
    );
    return;
  }
  if (learn.phase !== "caught") {
    closeDialog();
    return;
  }
  const code = learn.code;
  openDialog(
    `Caught a code for ${shown(command)}`,
    el("p", {}, code.pronto ? (code.known ? code.decode : `Its structure: ${code.timing}; ${code.decode}`) : `Not a Pronto code: ${code.problem}`),
    code.warning ? el("p", { class: "warning" }, code.warning) : null,
    code.pronto ? el("div", { class: "wave" }, drawWave(code)) : null,
    el(
      "p",
      { class: "hint" },
      learn.replacing >= 0
        ? `Keep it to save it as code ${learn.replacing + 1} of ${shown(remote)} ${shown(command)}, in the place of the code it had. It waits here until you keep it or throw it away, a reload of the page included.`
        : `Keep it to save it as ${shown(remote)} ${shown(command)}${replace ? ", in the place of its codes" : ""}. It waits here until you keep it or throw it away, a reload of the page included.`,
    ),
    buttons(
      el(
        "button",
        {
          onclick: async () => {
            await api("/api/learn/discard", { tab: tabName }).catch(() => {});
            closeDialog();
            notice("The learned code was thrown away; the file is left as it was.", false);
          },
        },
        "Throw away",
      ),
      el("button", { onclick: () => startLearn(remote, command, replace, one) }, "Learn again"),
      el(
        "button",
        {
          class: "primary",
          id: "learn-keep",
          onclick: async () => {
            // A code that could not be kept waits with the server: it is
            // shown again, with why, unless a question took the dialog.
            if ((await change("/api/learn/keep", { tab: tabName })) === null && !dialog.open) await resumeLearn();
          },
        },
        "Keep",
      ),
    ),
  );
}

// After a reload: the learn this tab waited for, or the code it caught.
export async function resumeLearn() {
  const learn = await api(`/api/learn?${query({ tab: tabName })}`);
  if (learn.phase === "waiting") await followLearn(learn);
  else if (learn.phase === "caught" || learn.phase === "failed") showLearnEnd(learn);
}
