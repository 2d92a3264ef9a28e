// The file's remotes and the commands pane (a remote's commands, or the
// search's matches): the commands are drawn a screen at a time from pages
// fetched as the list scrolls, so a file of 100 000 commands opens at once.
// Both lists are worked by keyboard too: a row takes focus, the arrow keys
// move the choice, Alt with an arrow moves the remote or the command itself
// up or down, Enter plays the command and Delete asks to delete it.

import { api, query } from "./api.js";
import { playCommand, renderDetail } from "./code.js";
import {
  changesDone,
  deleteCommandDialog,
  deleteRemoteDialog,
  deviceDialog,
  moveCommandBy,
  moveRemote,
  renameCommandDialog,
  renameRemoteDialog,
  renderUndo,
} from "./dialogs.js";
import { counted, el, shown } from "./dom.js";
import { notice, state } from "./state.js";

const rowHeight = 40;
const pageSize = 200;

export function showError(error) {
  notice(error.message || String(error), true);
  if (error.status === 409 && !error.body.needsForce) reload();
}

// --- The file and its remotes --------------------------------------------------

// Reads the file anew and shows it, with the user's choice kept: the
// remote in view, the chosen code and the compared one are found again by
// their names (where the file changed under them, at their new places).
// Returns what the user had chosen that is no longer in the file, as text
// ("" for nothing).
export async function reload() {
  ++state.generation;
  const file = await api("/api/file");
  const sameRemote = state.file && state.file.remotes[state.remote] ? state.file.remotes[state.remote].name : null;
  const scrolled = document.getElementById("command-scroller").scrollTop;
  state.file = file;
  state.version = file.version;
  state.pages.clear();
  document.getElementById("file-name").textContent = shown(file.file);
  document.title = `${shown(file.file)} \u2013 Remote manager`;
  const info = file.exists
    ? `${counted(file.remotes.length, "remote", "remotes")}, ${counted(file.commands, "command", "commands")}; repeat count ${file.repeatText}`
    : "no such file yet: learn or import to make it";
  document.getElementById("file-info").textContent = file.error || info;
  const exportWhat = document.getElementById("export-what");
  exportWhat.replaceChildren(el("option", { value: "" }, "the whole file"));
  file.remotes.forEach((r) => exportWhat.append(el("option", { value: r.index }, shown(r.name))));
  const lost = await findChoiceAgain();
  renderUndo();
  renderRemotes();
  if (state.search) await runSearch(document.getElementById("search").value);
  else {
    renderCommands();
    const here = file.remotes[state.remote];
    if (here && here.name === sameRemote) document.getElementById("command-scroller").scrollTop = scrolled;
    revealSelected();
  }
  writeUrl();
  await renderDetail();
  keepFocus();
  return lost;
}

// The place of the remote called `name`: `hint` where it still holds that
// name, else the first of that name; -1 for none.
function remoteNamed(name, hint) {
  const remotes = state.file.remotes;
  if (remotes[hint] && remotes[hint].name === name) return hint;
  return remotes.findIndex((r) => r.name === name);
}

// The place and the code count of the command called `name` in remote
// `remote`: at `hint` where it still holds that name, else the first of
// that name (asked of the server, which holds all of them); null for none.
async function commandNamed(remote, name, hint) {
  if (hint >= 0) {
    await loadPage(remote, Math.floor(hint / pageSize));
    const command = (state.pages.get(`${remote}:${Math.floor(hint / pageSize)}`) || [])[hint % pageSize];
    if (command && command.name === name) return { place: hint, codes: command.codes.length };
  }
  const answer = await api(`/api/commands?${query({ remote, offset: 0, limit: 0, find: name })}`);
  if (answer.found < 0) return null;
  await loadPage(remote, Math.floor(answer.found / pageSize));
  const command = (state.pages.get(`${remote}:${Math.floor(answer.found / pageSize)}`) || [])[answer.found % pageSize];
  return { place: answer.found, codes: command ? command.codes.length : 1 };
}

// Finds the remote in view, the chosen and the compared code again by
// their names; says what is gone.
async function findChoiceAgain() {
  const remotes = state.file.remotes;
  const inView = state.remoteName === undefined ? -1 : remoteNamed(state.remoteName, state.remote);
  if (inView >= 0) state.remote = inView;
  if (state.remote >= remotes.length) state.remote = remotes.length - 1;
  if (state.remote < 0 && remotes.length > 0) state.remote = 0;
  state.remoteName = remotes[state.remote] ? remotes[state.remote].name : undefined;
  const gone = [];
  for (const key of ["selected", "pinned"]) {
    const chosen = state[key];
    if (!chosen) continue;
    const remote = remoteNamed(chosen.remoteName, chosen.remote);
    const found = remote < 0 ? null : await commandNamed(remote, chosen.commandName, remote === chosen.remote ? chosen.command : -1);
    // Chosen anew while the command was looked for (a click, the address):
    // that choice stands.
    if (state[key] !== chosen) continue;
    if (!found) {
      if (key === "selected") gone.push(`${shown(chosen.commandName)} of ${shown(chosen.remoteName)}`);
      state[key] = null;
      continue;
    }
    // A command that has fewer codes now shows its last.
    // The compared code is read again: the file may have changed it.
    state[key] = { ...chosen, remote, command: found.place, code: Math.max(0, Math.min(chosen.code, found.codes - 1)) };
    if (key === "pinned") state.pinned.view = null;
  }
  return gone.join(", ");
}

// The user's choice in the page's address, so that a reload shows it again:
// #remote=NAME&command=NAME&code=N (N from 1, left out for the first).
function writeUrl() {
  const params = new URLSearchParams();
  const s = state.selected;
  if (s) {
    params.set("remote", s.remoteName);
    params.set("command", s.commandName);
    if (s.code > 0) params.set("code", String(s.code + 1));
  } else if (state.remoteName !== undefined) {
    params.set("remote", state.remoteName);
  }
  const hash = params.toString();
  history.replaceState(null, "", `${location.pathname}${location.search}${hash ? "#" + hash : ""}`);
}

// The choice the page's address names, taken up before the first reload.
function readUrl() {
  const params = new URLSearchParams(location.hash.slice(1));
  const remote = params.get("remote");
  const command = params.get("command");
  if (remote === null) return;
  state.remoteName = remote;
  if (command !== null) {
    const code = Math.max(0, (parseInt(params.get("code"), 10) || 1) - 1);
    state.selected = { remote: -1, command: -1, code, remoteName: remote, commandName: command };
  }
}

// Shows the file with the choice the page's address names; says so where
// the file does not hold it.
export function reloadFromAddress() {
  return reload()
    .then((gone) => {
      if (gone) notice(`The page's address names ${gone}, which the file does not hold.`, true);
    })
    .catch(showError);
}

// Scrolls the commands pane to the chosen command where it is out of view.
function revealSelected() {
  const place = selectedPlace();
  if (place < 0) return;
  const scroller = document.getElementById("command-scroller");
  const top = place * rowHeight;
  if (top < scroller.scrollTop || top + rowHeight > scroller.scrollTop + scroller.clientHeight) {
    scroller.scrollTop = Math.max(0, top - scroller.clientHeight / 2);
    drawRows();
  }
}

// Shows the commands of the remote at `index` (ending a search).
function showRemote(index) {
  state.remote = index;
  state.remoteName = state.file.remotes[index] ? state.file.remotes[index].name : undefined;
  state.search = null;
  document.getElementById("search").value = "";
  renderRemotes();
  renderCommands();
  writeUrl();
}

export function renderRemotes() {
  const list = document.getElementById("remote-list");
  const hadFocus = list.contains(document.activeElement);
  const current = state.search ? -1 : state.remote;
  list.replaceChildren(
    ...state.file.remotes.map((remote) =>
      el(
        "li",
        {
          class: remote.index === current ? "selected" : "",
          role: "option",
          "aria-selected": remote.index === current ? "true" : "false",
          tabindex: remote.index === Math.max(current, 0) ? 0 : -1,
          "data-remote": remote.index,
          title: `line ${remote.line}; device number ${remote.device || "none"} (${remote.transceiver})`,
          onclick: () => showRemote(remote.index),
        },
        el("span", { class: "name" }, shown(remote.name)),
        el("span", { class: "count" }, remote.commands),
      ),
    ),
  );
  if (hadFocus) focusRemote();
}

function focusRemote() {
  const item = document.querySelector("#remote-list li[tabindex='0']");
  if (item) item.focus({ preventScroll: false });
}

// The remote list's keys: up and down choose the remote (with Alt, move
// it), Enter and the right arrow go to its commands, Delete asks to delete
// it.
async function remoteKey(event) {
  const count = state.file ? state.file.remotes.length : 0;
  if (count === 0) return;
  const at = state.search ? 0 : state.remote;
  const moves = { ArrowDown: at + 1, ArrowUp: at - 1, Home: 0, End: count - 1 };
  if (event.altKey && (event.key === "ArrowUp" || event.key === "ArrowDown")) {
    event.preventDefault();
    // A move asked for during the last change waits for it, and moves the
    // chosen remote from where that change left it.
    if (state.changing > 0) await changesDone();
    const from = state.remote;
    const to = from + (event.key === "ArrowUp" ? -1 : 1);
    const total = state.file ? state.file.remotes.length : 0;
    if (!state.search && to >= 0 && to < total) moveRemote(state.file.remotes[from], to);
  } else if (event.key in moves) {
    event.preventDefault();
    showRemote(Math.min(count - 1, Math.max(0, moves[event.key])));
    focusRemote();
  } else if (event.key === "Enter" || event.key === "ArrowRight") {
    event.preventDefault();
    if (state.search) showRemote(at);
    focusRow(state.selected && state.selected.remote === state.remote ? state.selected.command : 0);
  } else if (event.key === "Delete" && !state.search) {
    event.preventDefault();
    deleteRemoteDialog(state.file.remotes[state.remote]);
  }
}

// --- The commands pane: a remote's commands, or the search's matches ----------

// The number of rows in the commands pane.
function rowCount() {
  if (state.search) return state.search.matches.length;
  const remote = state.file && state.file.remotes[state.remote];
  return remote ? remote.commands : 0;
}

export function renderCommands() {
  const head = document.getElementById("commands-head");
  const rows = document.getElementById("command-rows");
  const scroller = document.getElementById("command-scroller");
  rows.replaceChildren();
  scroller.scrollTop = 0;
  if (state.search) {
    const s = state.search;
    head.replaceChildren(
      el("div", { class: "title" }, `${s.total} found`),
      el("div", { class: "sub" }, s.total > s.matches.length ? `the first ${s.matches.length} shown` : ""),
    );
    rows.setAttribute("aria-label", "Commands found");
    rows.style.height = `${s.matches.length * rowHeight}px`;
    drawRows();
    return;
  }
  const remote = state.file.remotes[state.remote];
  if (!remote) {
    head.replaceChildren(el("div", { class: "hint" }, "The file has no remotes."));
    rows.style.height = "0px";
    return;
  }
  rows.setAttribute("aria-label", `Commands of ${shown(remote.name)}`);
  head.replaceChildren(
    el("div", { class: "title" }, shown(remote.name)),
    el(
      "div",
      { class: "sub" },
      `${counted(remote.commands, "command", "commands")}; device number ${remote.device || "none"} (${remote.transceiver}); numbers ${remote.number1} ${remote.number2}`,
    ),
    el(
      "div",
      { class: "actions" },
      el("button", { onclick: () => renameRemoteDialog(remote) }, "Rename"),
      el("button", { onclick: () => deviceDialog(remote) }, "Device number"),
      el("button", { title: "Move up", "aria-label": "Move the remote up", onclick: () => moveRemote(remote, remote.index - 1), disabled: remote.index === 0 }, "\u25b2"),
      el(
        "button",
        {
          title: "Move down",
          "aria-label": "Move the remote down",
          onclick: () => moveRemote(remote, remote.index + 1),
          disabled: remote.index === state.file.remotes.length - 1,
        },
        "\u25bc",
      ),
      el("button", { class: "danger", onclick: () => deleteRemoteDialog(remote) }, "Delete"),
    ),
  );
  rows.style.height = `${remote.commands * rowHeight}px`;
  drawRows();
}

// The row place of the chosen command in the commands pane; -1 for none.
function selectedPlace() {
  const s = state.selected;
  if (!s) return -1;
  if (state.search) return state.search.matches.findIndex((m) => m.remote === s.remote && m.index === s.command);
  return s.remote === state.remote ? s.command : -1;
}

// Draws the rows in view (and a screen more), fetching their pages first;
// a later call (the list scrolled on meanwhile) wins over an earlier one.
// A row that had focus has it again after the drawing.
let drawing = 0;
export async function drawRows() {
  const mine = ++drawing;
  const scroller = document.getElementById("command-scroller");
  const rows = document.getElementById("command-rows");
  const first = Math.max(0, Math.floor(scroller.scrollTop / rowHeight) - 10);
  const last = Math.ceil((scroller.scrollTop + scroller.clientHeight) / rowHeight) + 10;
  const total = rowCount();
  const focusPlace = rows.contains(document.activeElement) ? Number(document.activeElement.dataset.place) : -1;
  const chosen = selectedPlace();
  const tabStop = chosen >= 0 ? chosen : focusPlace >= 0 ? focusPlace : 0;
  const drawn = [];
  if (state.search) {
    state.search.matches.slice(first, last).forEach((m, i) => drawn.push(rowOf(first + i, m.remote, m, true, total, tabStop)));
  } else {
    const remote = state.file.remotes[state.remote];
    if (!remote) return;
    const end = Math.min(last, remote.commands);
    for (let page = Math.floor(first / pageSize); page * pageSize < end; ++page) {
      await loadPage(state.remote, page);
    }
    if (state.search || mine !== drawing) return;
    for (let i = first; i < end; ++i) {
      const command = (state.pages.get(`${state.remote}:${Math.floor(i / pageSize)}`) || [])[i % pageSize];
      if (command) drawn.push(rowOf(i, state.remote, command, false, total, tabStop));
    }
  }
  rows.replaceChildren(...drawn);
  if (focusPlace >= 0 && !rows.contains(document.activeElement)) {
    const again = rows.querySelector(`[data-place="${focusPlace}"]`);
    if (again) again.focus({ preventScroll: true });
  }
}

async function loadPage(remote, page) {
  const key = `${remote}:${page}`;
  if (state.pages.has(key)) return;
  const answer = await api(`/api/commands?${query({ remote, offset: page * pageSize, limit: pageSize })}`);
  if (answer.version !== state.version) return;
  state.pages.set(key, answer.commands);
}

function rowOf(place, remote, command, withRemote, total, tabStop) {
  const code = command.codes[0];
  const selected = state.selected && state.selected.remote === remote && state.selected.command === command.index;
  const meta =
    command.codes.length === 0
      ? "no code"
      : `${code.protocol ? code.protocol + "  \u00b7  " : ""}${code.timing}${command.codes.length > 1 ? `  (+${command.codes.length - 1} more)` : ""}`;
  const row = el(
    "div",
    {
      class: selected ? "row selected" : "row",
      role: "option",
      "aria-selected": selected ? "true" : "false",
      "aria-posinset": place + 1,
      "aria-setsize": total,
      tabindex: place === tabStop ? 0 : -1,
      "data-command": command.index,
      "data-remote": remote,
      "data-place": place,
      onclick: () => chooseByPointer({ remote, command: command.index, code: 0 }),
    },
    el("div", { class: "name" }, shown(command.name), withRemote ? el("span", { class: "where" }, `  in ${shown(command.remoteName)}`) : null),
    el("div", { class: "meta" }, meta),
  );
  row.style.top = `${place * rowHeight}px`;
  return row;
}

// The command at row `place` of the pane, as the dialogs name it:
// {remote, command, remoteName, commandName, fingerprint, codes}, or null
// where its page is not fetched yet.
function commandAt(place) {
  const named = (remote, row, remoteName) => ({ remote, command: row.index, remoteName, commandName: row.name, fingerprint: row.fingerprint, codes: row.codes.length });
  if (state.search) {
    const m = state.search.matches[place];
    return m ? named(m.remote, m, m.remoteName) : null;
  }
  const remote = state.file.remotes[state.remote];
  const command = (state.pages.get(`${state.remote}:${Math.floor(place / pageSize)}`) || [])[place % pageSize];
  return remote && command ? named(state.remote, command, remote.name) : null;
}

// Brings row `place` into view, draws it and gives it focus.
export async function focusRow(place) {
  const total = rowCount();
  if (total === 0) return;
  place = Math.min(total - 1, Math.max(0, place));
  const scroller = document.getElementById("command-scroller");
  const top = place * rowHeight;
  if (top < scroller.scrollTop) scroller.scrollTop = top;
  else if (top + rowHeight > scroller.scrollTop + scroller.clientHeight) scroller.scrollTop = top + rowHeight - scroller.clientHeight;
  await drawRows();
  const row = document.querySelector(`#command-rows [data-place="${place}"]`);
  if (row) row.focus({ preventScroll: true });
}

// The command list's keys: the arrows, Page Up and Down, Home and End
// choose a command and show its code; Alt with the up or down arrow moves
// it one place in its remote; Enter plays it, Delete asks to delete it, F2
// renames it; the left arrow goes back to the remotes.
async function commandKey(event) {
  const row = event.target.closest(".row");
  if (!row) return;
  const place = Number(row.dataset.place);
  const page = Math.max(1, Math.floor(document.getElementById("command-scroller").clientHeight / rowHeight) - 1);
  const moves = { ArrowDown: place + 1, ArrowUp: place - 1, PageDown: place + page, PageUp: place - page, Home: 0, End: rowCount() - 1 };
  if (event.altKey && (event.key === "ArrowUp" || event.key === "ArrowDown")) {
    event.preventDefault();
    // A move asked for during the last change (a second Alt+Up) waits for
    // it, and moves the chosen command from where that change left it.
    let from = place;
    if (state.changing > 0) {
      await changesDone();
      from = selectedPlace();
    }
    const command = commandAt(from);
    if (!command || state.search) return;
    await select({ remote: command.remote, command: command.command, code: 0, commandName: command.commandName });
    // The choice follows the command to its new place, and so does the focus.
    if (await moveCommandBy(command, event.key === "ArrowUp" ? -1 : 1, rowCount())) focusRow(selectedPlace());
    return;
  }
  if (event.key in moves) {
    event.preventDefault();
    const to = Math.min(rowCount() - 1, Math.max(0, moves[event.key]));
    await focusRow(to);
    const command = commandAt(to);
    if (command) select({ remote: command.remote, command: command.command, code: 0 });
    return;
  }
  const command = commandAt(place);
  if (!command) return;
  const where = { remote: command.remote, command: command.command, code: 0, commandName: command.commandName };
  if (event.key === "Enter" || event.key === " ") {
    event.preventDefault();
    if (event.key === " ") {
      select(where);
      return;
    }
    if (!state.selected || state.selected.remote !== where.remote || state.selected.command !== where.command) await select(where);
    playCommand({ ...where, remoteName: command.remoteName });
  } else if (event.key === "Delete") {
    event.preventDefault();
    deleteCommandDialog(command);
  } else if (event.key === "F2") {
    event.preventDefault();
    renameCommandDialog(command);
  } else if (event.key === "ArrowLeft") {
    event.preventDefault();
    focusRemote();
  }
}

// After the lists are drawn anew (a change, the file changed on disk),
// focus that fell to the page's body goes back to the chosen row.
let lastPlace = -1;
function keepFocus() {
  if (document.activeElement !== document.body || document.getElementById("dialog").open) return;
  const place = selectedPlace();
  if (place >= 0) focusRow(place);
  else if (lastPlace >= 0 && rowCount() > 0) focusRow(Math.min(lastPlace, rowCount() - 1));
}

export async function runSearch(words) {
  if (!words.trim()) {
    state.search = null;
    renderRemotes();
    renderCommands();
    return;
  }
  const answer = await api(`/api/search?${query({ q: words.trim(), limit: 1000 })}`);
  state.search = answer;
  renderRemotes();
  renderCommands();
}

// --- The chosen code -----------------------------------------------------------

// Chooses the code at `where` ({remote, command, code}, and the command's
// name where the caller has it) and shows it.
export async function select(where) {
  const remote = state.file.remotes[where.remote];
  const shownRow = commandRow(where.remote, where.command);
  const commandName = where.commandName !== undefined ? where.commandName : shownRow ? shownRow.name : "";
  state.selected = { ...where, remoteName: remote ? remote.name : "", commandName };
  writeUrl();
  drawRows();
  await renderDetail();
}

// The fetched row of command `command` of remote `remote`; null where its
// page is not fetched.
function commandRow(remote, command) {
  const page = state.pages.get(`${remote}:${Math.floor(command / pageSize)}`);
  if (page && page[command % pageSize]) return page[command % pageSize];
  const match = state.search && state.search.matches.find((m) => m.remote === remote && m.index === command);
  return match || null;
}

// A command clicked: where the panes stand one above the other, its code is
// brought into view below the list.
async function chooseByPointer(where) {
  await select(where);
  if (matchMedia("(max-width: 640px)").matches) document.getElementById("detail-pane").scrollIntoView({ block: "start" });
}

// Wires the lists' keys; called once when the page starts.
export function startLists() {
  readUrl();
  // An address changed by hand (or by Back) names another choice.
  addEventListener("hashchange", () => {
    state.selected = null;
    readUrl();
    reloadFromAddress();
  });
  document.getElementById("remote-list").addEventListener("keydown", remoteKey);
  const rows = document.getElementById("command-rows");
  rows.addEventListener("keydown", commandKey);
  rows.addEventListener("focusin", (event) => {
    if (event.target.dataset.place !== undefined) lastPlace = Number(event.target.dataset.place);
  });
  document.getElementById("command-scroller").addEventListener("scroll", () => drawRows());
}
