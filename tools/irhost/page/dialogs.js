// The page's dialog and the changes made through it: rename, delete, move,
// copy and device number, and Undo. Each change names what it acts on as
// the page showed it (its name, its place and its fingerprint), so that the
// server acts on that thing wherever it stands now, or refuses when it is
// gone or holds something else; a new place in a list also carries the
// version of the file the list was shown from.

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

// A remote as a change names it.
export function namedRemote(remote) {
  return { remote: remote.name, remotePlace: remote.index, fingerprint: remote.fingerprint };
}

// A command as a change names it; `command` is the page's account of one:
// {remote, command (their places), remoteName, commandName, fingerprint,
// codes (their count)}.
export function namedCommand(command) {
  return {
    remote: command.remoteName,
    remotePlace: command.remote,
    command: command.commandName,
    commandPlace: command.command,
    fingerprint: command.fingerprint,
  };
}

// Sends a change; on a refusal because the file has lines that a save
// would not give back, asks whether to save all the same. Resolves to the
// server's answer, or null when the change was not made.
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

function nameDialog(title, current, submit, label = "Rename") {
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
    buttons(el("button", { type: "button", onclick: closeDialog }, "Cancel"), el("button", { class: "primary", type: "submit" }, label)),
  );
  openDialog(title, form);
  input.select();
}

export function renameRemoteDialog(remote) {
  nameDialog(`Rename the remote ${shown(remote.name)}`, remote.name, (name) => change("/api/rename", { ...namedRemote(remote), name }));
}

export function renameCommandDialog(command) {
  nameDialog(`Rename ${shown(command.commandName)}`, command.commandName, (name) => change("/api/rename", { ...namedCommand(command), name }));
}

function confirmDialog(title, text, action, label) {
  openDialog(
    title,
    el("p", {}, text),
    buttons(el("button", { onclick: closeDialog }, "Cancel"), el("button", { class: "primary danger", onclick: action }, label)),
  );
}

export function deleteRemoteDialog(remote) {
  confirmDialog(
    `Delete the remote ${shown(remote.name)}?`,
    `Its ${counted(remote.commands, "command", "commands")} go with it. The file is saved at once; Undo takes it back.`,
    () => change("/api/delete", namedRemote(remote)),
    "Delete",
  );
}

export function deleteCommandDialog(command) {
  confirmDialog(
    `Delete ${shown(command.commandName)}?`,
    `The command ${shown(command.commandName)} of ${shown(command.remoteName)} is taken out of the file, with its ${counted(command.codes, "code", "codes")}.`,
    () =>
      change("/api/delete", namedCommand(command), () => {
        state.selected = null;
      }),
    "Delete",
  );
}

// One code of a command of several: `code` counts from 0, `what` says what
// it sends.
export function deleteCodeDialog(command, code, what) {
  confirmDialog(
    `Delete code ${code + 1} of ${shown(command.commandName)}?`,
    `Code ${code + 1} of ${counted(command.codes, "code", "codes")} (${what}) is taken out of ${shown(command.commandName)}; the others stay.`,
    () => change("/api/delete", { ...namedCommand(command), code }),
    "Delete the code",
  );
}

// A list of the file's remotes to choose one from (their places as values),
// leaving out the remote at `except` (-1: none).
function remoteChoice(label, except, chosen) {
  const choice = el(
    "select",
    { "aria-label": label },
    state.file.remotes.filter((r) => r.index !== except).map((r) => el("option", { value: r.index }, shown(r.name))),
  );
  if (chosen !== undefined) choice.value = String(chosen);
  return choice;
}

// The remote a change puts something into, as it names it.
function namedTarget(place) {
  const remote = state.file.remotes[place];
  return { to: remote.name, toPlace: remote.index };
}

export function moveCommandDialog(command) {
  const target = remoteChoice("Remote", command.remote);
  if (target.options.length === 0) {
    notice("The file has no other remote to move it to.", true);
    return;
  }
  openDialog(
    `Move ${shown(command.commandName)}`,
    el("label", {}, "To the end of the remote ", target),
    buttons(
      el("button", { onclick: closeDialog }, "Cancel"),
      el(
        "button",
        {
          class: "primary",
          onclick: () =>
            change("/api/move", { ...namedCommand(command), ...namedTarget(Number(target.value)) }, () => {
              state.selected = null;
            }),
        },
        "Move",
      ),
    ),
  );
}

// Copies a command to the end of a remote; a copy in its own remote (a
// duplicate) takes another name.
export function copyCommandDialog(command) {
  const other = state.file.remotes.find((r) => r.index !== command.remote);
  const target = remoteChoice("Copy to the remote", -1, other ? other.index : command.remote);
  const name = el("input", { type: "text", value: command.commandName, size: 30, "aria-label": "Name of the copy" });
  const hint = el("p", { class: "hint" });
  // A name the dialog gave (for a duplicate), taken back where the copy
  // goes to another remote after all.
  let suggested = "";
  const sayWhere = () => {
    const own = Number(target.value) === command.remote;
    hint.textContent = own
      ? `A copy in ${shown(command.remoteName)} itself needs a name of its own.`
      : "The copy keeps the command's codes; it can keep its name.";
    if (own && name.value === command.commandName) name.value = suggested = `${command.commandName}2`;
    else if (!own && suggested && name.value === suggested) name.value = command.commandName;
  };
  target.addEventListener("change", sayWhere);
  sayWhere();
  const form = el(
    "form",
    {
      onsubmit: (event) => {
        event.preventDefault();
        change("/api/copy", { ...namedCommand(command), ...namedTarget(Number(target.value)), name: name.value });
      },
    },
    el("label", {}, "To the end of the remote ", target),
    el("label", {}, "As ", name),
    hint,
    buttons(el("button", { type: "button", onclick: closeDialog }, "Cancel"), el("button", { class: "primary", type: "submit" }, "Copy")),
  );
  openDialog(`Copy ${shown(command.commandName)}`, form);
}

// Resolves once no change of the page's is being saved or shown anew, so
// that a key pressed meanwhile (a second Alt+Up) acts on the file as that
// change left it rather than being dropped.
export function changesDone() {
  return new Promise((resolve) => {
    const look = () => (state.changing === 0 ? resolve() : setTimeout(look, 25));
    look();
  });
}

// A command one place up (-1) or down (+1) in its remote, as the page shows
// it; the choice moves with it.
export function moveCommandBy(command, by, total) {
  const position = command.command + by;
  if (position < 0 || position >= total || state.changing > 0) return Promise.resolve(null);
  return change("/api/move", { ...namedCommand(command), position });
}

export function moveRemote(remote, position) {
  change("/api/move", { ...namedRemote(remote), position }, () => (state.remote = position));
}

export function deviceDialog(remote) {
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
    buttons(el("button", { onclick: closeDialog }, "Cancel"), el("button", { class: "primary", onclick: () => change("/api/device", { ...namedRemote(remote), device: Number(choice.value) }) }, "Set")),
  );
}

// Takes the file back to what it was before the last change the page made
// (the server keeps a copy of it), for the version that change saved.
export function undoLast() {
  const undo = state.file && state.file.undo;
  if (!undo) return;
  change("/api/undo", { version: undo.version });
}

// The header's Undo button: what it takes back, for the version of the
// file that change saved alone (a file changed since is not undone).
export function renderUndo() {
  const button = document.getElementById("undo-button");
  const undo = state.file && state.file.undo;
  const usable = Boolean(undo) && undo.version === state.version;
  button.disabled = !usable;
  button.title = usable
    ? `Undo: ${undo.said}`
    : undo
      ? "The file changed since the page's last change: Undo would lose that"
      : "Nothing to undo";
}
