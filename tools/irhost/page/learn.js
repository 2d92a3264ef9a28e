// Learning a command: the dialog that names it, the countdown while the
// transceiver listens (with Cancel), and what was caught, kept or thrown
// away.

import { api, query } from "./api.js";
import { buttons, change, closeDialog, openDialog } from "./dialogs.js";
import { el, shown } from "./dom.js";
import { drawWave } from "./plot.js";
import { notice, state, tabName } from "./state.js";

const dialog = document.getElementById("dialog");

// A learn belongs to the tab that asked for it (state.js's tabName): the
// server keeps what it caught for the tab until the tab keeps it or throws
// it away.

// Counts the learns this page follows: a countdown stops when another
// takes its place, or when it is cancelled.
let learnWatch = 0;

export function learnDialog(remoteName, commandName, replace) {
  const remoteInput = el("input", { type: "text", value: remoteName || "", list: "remote-names", size: 30, "aria-label": "Remote" });
  const names = el("datalist", { id: "remote-names" }, state.file ? state.file.remotes.map((r) => el("option", { value: r.name })) : []);
  const commandInput = el("input", { type: "text", value: commandName || "", size: 30, "aria-label": "Command" });
  const form = el(
    "form",
    {
      onsubmit: (event) => {
        event.preventDefault();
        startLearn(remoteInput.value, commandInput.value, replace);
      },
    },
    el("label", {}, "Remote ", remoteInput, names),
    el("label", {}, "Command ", commandInput),
    el("p", { class: "hint" }, replace ? "The code you learn replaces the command's code once you keep it." : "A remote of a new name is made."),
    buttons(el("button", { type: "button", onclick: closeDialog }, "Cancel"), el("button", { class: "primary", type: "submit" }, "Start learning")),
  );
  openDialog(replace ? `Learn ${shown(commandName)} again` : "Learn a new command", form);
}

async function startLearn(remote, command, replace) {
  try {
    await api("/api/learn", { tab: tabName, remote, command, replace });
  } catch (error) {
    notice(error.message, true);
    closeDialog();
    return;
  }
  await followLearn({ remote, command, replace });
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
  if (learn.phase === "failed") {
    // Told once: the server forgets the failure now.
    api("/api/learn/discard", { tab: tabName }).catch(() => {});
    openDialog(
      "Nothing learned",
      el("p", { class: "warning" }, `${learn.error}. The file is left as it was.`),
      buttons(el("button", { onclick: closeDialog }, "Close"), el("button", { class: "primary", onclick: () => startLearn(remote, command, replace) }, "Try again")),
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
    el("p", { class: "hint" }, `Keep it to save it as ${shown(remote)} ${shown(command)}. It waits here until you keep it or throw it away, a reload of the page included.`),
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
      el("button", { onclick: () => startLearn(remote, command, replace) }, "Learn again"),
      el("button", { class: "primary", id: "learn-keep", onclick: () => change("/api/learn/keep", { tab: tabName }) }, "Keep"),
    ),
  );
}

// After a reload: the learn this tab waited for, or the code it caught.
export async function resumeLearn() {
  const learn = await api(`/api/learn?${query({ tab: tabName })}`);
  if (learn.phase === "waiting") await followLearn(learn);
  else if (learn.phase === "caught" || learn.phase === "failed") showLearnEnd(learn);
}
