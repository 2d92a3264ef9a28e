// The file's remotes and the commands pane (a remote's commands, or the
// search's matches): the commands are drawn a screen at a time from pages
// fetched as the list scrolls, so a file of 100 000 commands opens at once.

import { api, query } from "./api.js";
import { renderDetail } from "./code.js";
import { deleteRemoteDialog, deviceDialog, moveRemote, renameRemoteDialog } from "./dialogs.js";
import { el, shown } from "./dom.js";
import { notice, state } from "./state.js";

const rowHeight = 40;
const pageSize = 200;

export function showError(error) {
  notice(error.message || String(error), true);
  if (error.status === 409 && !error.body.needsForce) reload();
}

// --- The file and its remotes --------------------------------------------------

export async function reload() {
  ++state.generation;
  const file = await api("/api/file");
  const changed = state.file !== null && file.version !== state.version;
  state.file = file;
  state.version = file.version;
  state.pages.clear();
  document.getElementById("file-name").textContent = shown(file.file);
  const info = file.exists
    ? `${file.remotes.length} remotes, ${file.commands} commands; repeat count ${file.repeatText}`
    : "no such file yet: learn or import to make it";
  document.getElementById("file-info").textContent = file.error || info;
  const exportWhat = document.getElementById("export-what");
  exportWhat.replaceChildren(el("option", { value: "" }, "the whole file"));
  file.remotes.forEach((r) => exportWhat.append(el("option", { value: r.index }, shown(r.name))));
  if (state.remote >= file.remotes.length) state.remote = file.remotes.length - 1;
  if (state.remote < 0 && file.remotes.length > 0) state.remote = 0;
  renderRemotes();
  if (state.search) await runSearch(document.getElementById("search").value);
  else renderCommands();
  if (state.selected && !codeExists(state.selected)) state.selected = null;
  if (state.pinned && !codeExists(state.pinned)) state.pinned = null;
  await renderDetail();
  return changed;
}

function codeExists(where) {
  const remote = state.file.remotes[where.remote];
  return remote !== undefined && where.command < remote.commands;
}

export function renderRemotes() {
  const list = document.getElementById("remote-list");
  list.replaceChildren(
    ...state.file.remotes.map((remote) =>
      el(
        "li",
        {
          class: remote.index === state.remote && !state.search ? "selected" : "",
          "data-remote": remote.index,
          title: `line ${remote.line}; device number ${remote.device || "none"} (${remote.transceiver})`,
          onclick: () => {
            state.remote = remote.index;
            state.search = null;
            document.getElementById("search").value = "";
            renderRemotes();
            renderCommands();
          },
        },
        el("span", { class: "name" }, shown(remote.name)),
        el("span", { class: "count" }, remote.commands),
      ),
    ),
  );
}

// --- The commands pane: a remote's commands, or the search's matches ----------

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
  head.replaceChildren(
    el("div", { class: "title" }, shown(remote.name)),
    el(
      "div",
      { class: "sub" },
      `${remote.commands} commands; device number ${remote.device || "none"} (${remote.transceiver}); numbers ${remote.number1} ${remote.number2}`,
    ),
    el(
      "div",
      { class: "actions" },
      el("button", { onclick: () => renameRemoteDialog(remote) }, "Rename"),
      el("button", { onclick: () => deviceDialog(remote) }, "Device number"),
      el("button", { title: "Move up", onclick: () => moveRemote(remote, remote.index - 1), disabled: remote.index === 0 }, "\u25b2"),
      el(
        "button",
        { title: "Move down", onclick: () => moveRemote(remote, remote.index + 1), disabled: remote.index === state.file.remotes.length - 1 },
        "\u25bc",
      ),
      el("button", { class: "danger", onclick: () => deleteRemoteDialog(remote) }, "Delete"),
    ),
  );
  rows.style.height = `${remote.commands * rowHeight}px`;
  drawRows();
}

// Draws the rows in view (and a screen more), fetching their pages first;
// a later call (the list scrolled on meanwhile) wins over an earlier one.
let drawing = 0;
export async function drawRows() {
  const mine = ++drawing;
  const scroller = document.getElementById("command-scroller");
  const rows = document.getElementById("command-rows");
  const first = Math.max(0, Math.floor(scroller.scrollTop / rowHeight) - 10);
  const last = Math.ceil((scroller.scrollTop + scroller.clientHeight) / rowHeight) + 10;
  const drawn = [];
  if (state.search) {
    state.search.matches.slice(first, last).forEach((m, i) => drawn.push(rowOf(first + i, m.remote, m, true)));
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
      if (command) drawn.push(rowOf(i, state.remote, command, false));
    }
  }
  rows.replaceChildren(...drawn);
}

async function loadPage(remote, page) {
  const key = `${remote}:${page}`;
  if (state.pages.has(key)) return;
  const answer = await api(`/api/commands?${query({ remote, offset: page * pageSize, limit: pageSize })}`);
  if (answer.version !== state.version) return;
  state.pages.set(key, answer.commands);
}

function rowOf(place, remote, command, withRemote) {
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
      "data-command": command.index,
      "data-remote": remote,
      onclick: () => select({ remote, command: command.index, code: 0 }),
    },
    el("div", { class: "name" }, shown(command.name), withRemote ? el("span", { class: "where" }, `  in ${shown(command.remoteName)}`) : null),
    el("div", { class: "meta" }, meta),
  );
  row.style.top = `${place * rowHeight}px`;
  return row;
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

export async function select(where) {
  state.selected = where;
  drawRows();
  await renderDetail();
}
