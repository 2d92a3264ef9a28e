// Learning a command: the dialog that names it, the countdown while the
// transceiver listens, and what was caught, kept or thrown away.

import { api } from "./api.js";
import { buttons, change, closeDialog, openDialog } from "./dialogs.js";
import { el, shown } from "./dom.js";
import { drawWave } from "./plot.js";
import { notice, state } from "./state.js";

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
    await api("/api/learn", { remote, command, replace });
  } catch (error) {
    notice(error.message, true);
    closeDialog();
    return;
  }
  const countdown = el("div", { class: "countdown", id: "learn-countdown" }, "10");
  openDialog(`Learning ${shown(command)}`, el("p", {}, "Point the remote at the transceiver and press the button."), countdown);
  for (;;) {
    let learn;
    try {
      learn = await api("/api/learn");
    } catch (error) {
      notice(error.message, true);
      return;
    }
    if (learn.phase === "waiting") {
      countdown.textContent = String(Math.max(0, Math.ceil(learn.limit - learn.elapsed)));
      await new Promise((resolve) => setTimeout(resolve, 200));
      continue;
    }
    if (learn.phase === "failed") {
      openDialog(
        "Nothing learned",
        el("p", { class: "warning" }, `${learn.error}. The file is left as it was.`),
        buttons(el("button", { onclick: closeDialog }, "Close"), el("button", { class: "primary", onclick: () => startLearn(remote, command, replace) }, "Try again")),
      );
      return;
    }
    if (learn.phase === "caught") {
      const code = learn.code;
      openDialog(
        `Caught a code for ${shown(command)}`,
        el("p", {}, code.pronto ? (code.known ? code.decode : `Its structure: ${code.timing}; ${code.decode}`) : `Not a Pronto code: ${code.problem}`),
        code.warning ? el("p", { class: "warning" }, code.warning) : null,
        code.pronto ? el("div", { class: "wave" }, drawWave(code)) : null,
        el("p", { class: "hint" }, `Keep it to save it as ${shown(remote)} ${shown(command)}.`),
        buttons(
          el(
            "button",
            {
              onclick: async () => {
                await api("/api/learn/discard", {}).catch(() => {});
                closeDialog();
                notice("The learned code was thrown away; the file is left as it was.", false);
              },
            },
            "Throw away",
          ),
          el("button", { onclick: () => startLearn(remote, command, replace) }, "Learn again"),
          el("button", { class: "primary", id: "learn-keep", onclick: () => change("/api/learn/keep", {}) }, "Keep"),
        ),
      );
      return;
    }
    return;
  }
}
