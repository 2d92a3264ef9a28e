// The page's dialog and the changes made through it: rename, delete, move and
// device number, each sent with the version of the file the page shows.

import { api } from "./api.js";
import { counted, el, shown } from "./dom.js";
import { reload, showError } from "./lists.js";
import { notice, state } from "./state.js";

const dialog = document.getElementById("dialog");

export function openDialog(title, ...content) {
  dialog.replaceChildren(el("h2", {}, title), ...content.filter((part) => part !== null && part !== undefined));
  if (!dialog.open) dialog.showModal();
}

export function closeDialog() {
  if (dialog.open) dialog.close();
}

export function buttons(...list) {
  return el("div", { class: "buttons" }, ...list);
}

// Sends a change; on a refusal because the file has lines that a save
// would not give back, asks whether to save all the same. A change that
// names remotes and commands by their places carries the version of the
// file those places were taken from (`body.version`), so that a file that
// changed while its dialog was open is refused, not changed elsewhere.
export async function change(path, body, after) {
  ++state.changing;
  try {
    const answer = await api(path, { version: state.version, ...body });
    closeDialog();
    notice([answer.said, answer.note].filter(Boolean).join(". "), false);
    if (after) after(answer);
    await reload();
    return answer;
  } catch (error) {
    if (error.body && error.body.needsForce) {
      openDialog(
        "Save anyway?",
        el("p", {}, error.message),
        el("p", {}, "Saving writes those lines as the plug-in reads them."),
        buttons(
          el("button", { onclick: closeDialog }, "Cancel"),
          el("button", { class: "primary", onclick: () => change(path, { ...body, force: true }, after) }, "Save anyway"),
        ),
      );
      return null;
    }
    closeDialog();
    showError(error);
    return null;
  } finally {
    --state.changing;
  }
}

function nameDialog(title, current, submit) {
  const input = el("input", { type: "text", value: current, size: 40, "aria-label": "New name" });
  const form = el(
    "form",
    {
      onsubmit: (event) => {
        event.preventDefault();
        submit(input.value);
      },
    },
    el("label", {}, "New name ", input),
    el("p", { class: "hint" }, "One word: no blanks or control characters."),
    buttons(el("button", { type: "button", onclick: closeDialog }, "Cancel"), el("button", { class: "primary", type: "submit" }, "Rename")),
  );
  openDialog(title, form);
  input.select();
}

export function renameRemoteDialog(remote) {
  const version = state.version;
  nameDialog(`Rename the remote ${shown(remote.name)}`, remote.name, (name) => change("/api/rename", { remote: remote.index, name, version }));
}

export function renameCommandDialog(where, current) {
  const version = state.version;
  nameDialog(`Rename ${shown(current)}`, current, (name) =>
    change("/api/rename", { remote: where.remote, command: where.command, name, version }),
  );
}

function confirmDialog(title, text, action, label) {
  openDialog(
    title,
    el("p", {}, text),
    buttons(el("button", { onclick: closeDialog }, "Cancel"), el("button", { class: "primary danger", onclick: action }, label)),
  );
}

export function deleteRemoteDialog(remote) {
  const version = state.version;
  confirmDialog(
    `Delete the remote ${shown(remote.name)}?`,
    `Its ${counted(remote.commands, "command", "commands")} go with it. The file is saved at once.`,
    () => change("/api/delete", { remote: remote.index, version }),
    "Delete",
  );
}

export function deleteCommandDialog(where, view) {
  const version = state.version;
  confirmDialog(
    `Delete ${shown(view.commandName)}?`,
    `The command ${shown(view.commandName)} of ${shown(view.remoteName)} is taken out of the file, with its ${counted(view.codes, "code", "codes")}.`,
    () =>
      change("/api/delete", { remote: where.remote, command: where.command, version }, () => {
        state.selected = null;
      }),
    "Delete",
  );
}

export function moveCommandDialog(where, name) {
  const version = state.version;
  const target = el(
    "select",
    { "aria-label": "Remote" },
    state.file.remotes.filter((r) => r.index !== where.remote).map((r) => el("option", { value: r.index }, shown(r.name))),
  );
  if (target.options.length === 0) {
    notice("The file has no other remote to move it to.", true);
    return;
  }
  openDialog(
    `Move ${shown(name)}`,
    el("label", {}, "To the end of the remote ", target),
    buttons(
      el("button", { onclick: closeDialog }, "Cancel"),
      el(
        "button",
        {
          class: "primary",
          onclick: () =>
            change("/api/move", { remote: where.remote, command: where.command, to: Number(target.value), version }, () => {
              state.selected = null;
            }),
        },
        "Move",
      ),
    ),
  );
}

export function moveRemote(remote, position) {
  change("/api/move", { remote: remote.index, position }, () => (state.remote = position));
}

export function deviceDialog(remote) {
  const version = state.version;
  const choice = el(
    "select",
    { "aria-label": "Device number" },
    el("option", { value: 0 }, `none (the first transceiver, ${state.file.transceivers[0]})`),
    state.file.transceivers.map((name, i) => el("option", { value: i + 1 }, `${i + 1} (${name})`)),
  );
  choice.value = String(remote.device);
  openDialog(
    `Device number of ${shown(remote.name)}`,
    el("label", {}, "Send through ", choice),
    buttons(el("button", { onclick: closeDialog }, "Cancel"), el("button", { class: "primary", onclick: () => change("/api/device", { remote: remote.index, device: Number(choice.value), version }) }, "Set")),
  );
}
