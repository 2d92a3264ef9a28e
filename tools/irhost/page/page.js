// The page of irhost serve: one remote file's remotes and commands, a code's
// waveform, durations and Pronto text, and the actions of irhost's commands.
// Every name from the file is shown as text (never as markup), with control
// characters made visible. Remotes and commands are named to the server by
// their place in the version of the file the page shows; the server refuses
// a change made against another version, and the page then shows the file
// anew.
"use strict";

const token = document.querySelector('meta[name="irhost-token"]').content;
const rowHeight = 40;
const pageSize = 200;

const state = {
  version: 0,
  file: null, // /api/file
  remote: -1, // the remote shown in the commands pane
  pages: new Map(), // "remote:page" -> commands
  search: null, // /api/search answer while a search is shown
  selected: null, // {remote, command, code}
  pinned: null, // {remote, command, code, view}: the code compared against
  scale: null, // pixels per microsecond; null: fit the first code shown
  busy: false,
  // Counts the changes sent and the reloads begun, and the changes under
  // way: a poll answered across one of them says nothing of other programs.
  generation: 0,
  changing: 0,
};

// --- Helpers -----------------------------------------------------------------

function el(tag, attributes, ...children) {
  const node = document.createElement(tag);
  for (const [key, value] of Object.entries(attributes || {})) {
    if (key === "class") node.className = value;
    else if (key.startsWith("on")) node.addEventListener(key.slice(2), value);
    else if (value !== false && value !== undefined && value !== null) node.setAttribute(key, value);
  }
  for (const child of children.flat()) {
    if (child === null || child === undefined || child === false) continue;
    node.append(child instanceof Node ? child : document.createTextNode(String(child)));
  }
  return node;
}

const svgNs = "http://www.w3.org/2000/svg";
function svg(tag, attributes, text) {
  const node = document.createElementNS(svgNs, tag);
  for (const [key, value] of Object.entries(attributes || {})) node.setAttribute(key, value);
  if (text !== undefined) node.textContent = text;
  return node;
}

// A name as the page shows it: control characters as their visible
// pictures, so that two names that differ only in them look different.
function shown(name) {
  return String(name).replace(/[\u0000-\u001f\u007f]/g, (c) =>
    c === "\u007f" ? "\u2421" : String.fromCharCode(0x2400 + c.charCodeAt(0)),
  );
}

class ApiError extends Error {
  constructor(status, body) {
    super(body && body.error ? body.error : `the server answered ${status}`);
    this.status = status;
    this.body = body || {};
  }
}

async function api(path, body) {
  const options = { headers: { "X-Irhost-Token": token } };
  if (body !== undefined) {
    options.method = "POST";
    options.headers["Content-Type"] = "application/json";
    options.body = JSON.stringify(body);
    ++state.generation;
    ++state.changing;
  }
  try {
    const response = await fetch(path, options);
    let answer = null;
    try {
      answer = await response.json();
    } catch (e) {
      answer = { error: `the server answered ${response.status} without JSON` };
    }
    if (!response.ok) throw new ApiError(response.status, answer);
    return answer;
  } finally {
    // The caller's reload follows at once, before any poll can run.
    if (body !== undefined) {
      --state.changing;
      ++state.generation;
    }
  }
}

function notice(text, isError) {
  const box = document.getElementById("notice");
  box.textContent = text;
  box.className = isError ? "error" : "";
  box.hidden = !text;
}

function showError(error) {
  notice(error.message || String(error), true);
  if (error.status === 409 && !error.body.needsForce) reload();
}

function query(values) {
  return Object.entries(values)
    .map(([k, v]) => `${encodeURIComponent(k)}=${encodeURIComponent(v)}`)
    .join("&");
}

// --- The file and its remotes --------------------------------------------------

async function reload() {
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

function renderRemotes() {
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

function renderCommands() {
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
async function drawRows() {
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

let searchTimer = 0;
async function runSearch(words) {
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

async function select(where) {
  state.selected = where;
  drawRows();
  await renderDetail();
}

async function codeOf(where) {
  return api(`/api/code?${query({ remote: where.remote, command: where.command, code: where.code })}`);
}

async function renderDetail() {
  const detail = document.getElementById("detail");
  const compare = document.getElementById("compare");
  compare.replaceChildren();
  if (state.pinned) compare.append(codeView(state.pinned.view, state.pinned, true));
  if (!state.selected) {
    detail.replaceChildren(el("p", { class: "hint" }, "Choose a command to see its code."));
    return;
  }
  let view;
  try {
    view = await codeOf(state.selected);
  } catch (error) {
    detail.replaceChildren(el("p", { class: "warning" }, error.message));
    return;
  }
  if (state.scale === null && view.pronto) state.scale = fitScale(view);
  detail.replaceChildren(codeView(view, state.selected, false));
}

function codeView(view, where, pinned) {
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
      ),
    );
  }
  box.append(describeCode(view));
  if (!pinned) box.append(commandActions(view, where));
  return box;
}

// What a code is: message, parts, warning, waveform, durations, Pronto text.
function describeCode(view) {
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
  );
  if (view.warning) part.append(el("p", { class: "warning" }, view.warning));
  part.append(waveform(view));
  const durations = [];
  const list = (name, values) =>
    values.length === 0 ? `${name}: nothing` : `${name}: ` + values.map((d, i) => `${i % 2 ? "-" : "+"}${d}`).join(" ");
  durations.push(list("once", view.once), list("repeat", view.repeat));
  part.append(
    el(
      "details",
      {},
      el("summary", {}, `Durations in \u00b5s (${view.once.length + view.repeat.length}; + mark, - space)`),
      el("div", { class: "durations" }, durations.join("\n")),
    ),
  );
  part.append(prontoBox(view.text));
  return part;
}

function prontoBox(text) {
  const pre = el("pre", { class: "pronto-text" }, text);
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
// repeat part shaded; the decoded fields labelled over their bits.
function waveform(view) {
  const wrap = el("div", {});
  const holder = el("div", { class: "wave" });
  const tools = el(
    "div",
    { class: "wave-tools" },
    "Zoom",
    el("button", { title: "Zoom out", onclick: () => zoom(0.5) }, "\u2212"),
    el("button", { title: "Zoom in", onclick: () => zoom(2) }, "+"),
    el("button", { title: "Whole code in view", onclick: () => fit(view) }, "Fit"),
  );
  holder.addEventListener("wheel", (event) => {
    if (!event.ctrlKey) return;
    event.preventDefault();
    zoom(event.deltaY < 0 ? 1.25 : 0.8);
  });
  holder.append(drawWave(view));
  wrap.append(tools, holder);
  return wrap;
}

function zoom(factor) {
  state.scale = Math.min(2, Math.max(0.0005, state.scale * factor));
  renderDetail();
}

// The scale at which the whole of `view` fills the code pane's width.
function fitScale(view) {
  const total = sum(view.once) + sum(view.repeat);
  const width = document.getElementById("detail-pane").clientWidth - 60;
  return total > 0 ? Math.min(2, Math.max(0.0005, width / total)) : 0.01;
}

function fit(view) {
  state.scale = fitScale(view);
  renderDetail();
}

function sum(values) {
  return values.reduce((a, b) => a + b, 0);
}

function drawWave(view) {
  const scale = state.scale === null ? fitScale(view) : state.scale;
  const onceUs = sum(view.once);
  const totalUs = onceUs + sum(view.repeat);
  const width = Math.max(200, Math.ceil(totalUs * scale) + 20);
  const height = 120;
  const top = 38; // the mark level
  const bottom = 84; // the space level
  const x = (us) => 10 + us * scale;
  const image = svg("svg", { width, height, viewBox: `0 0 ${width} ${height}`, role: "img" });
  image.append(svg("title", {}, `Waveform: ${view.timing}`));
  // The parts.
  if (onceUs > 0) {
    image.append(svg("rect", { class: "once", x: x(0), y: 20, width: onceUs * scale, height: 70 }));
    image.append(svg("text", { class: "part-label", x: x(0) + 2, y: 101 }, "once"));
  }
  if (view.repeat.length > 0) {
    image.append(svg("rect", { class: "repeat", x: x(onceUs), y: 20, width: (totalUs - onceUs) * scale, height: 70 }));
    image.append(svg("text", { class: "part-label", x: x(onceUs) + 2, y: 101 }, "repeat (sent again while the key is held)"));
  }
  // The time axis: a tick every 1, 2, 5, 10... ms, at least 60 px apart.
  let step = 100;
  for (const s of [100, 200, 500, 1000, 2000, 5000, 10000, 20000, 50000, 100000, 200000, 500000]) {
    step = s;
    if (s * scale >= 60) break;
  }
  for (let t = 0; t <= totalUs; t += step) {
    image.append(svg("line", { class: "tick", x1: x(t), x2: x(t), y1: 90, y2: 106 }));
    image.append(svg("text", { class: "tick-label", x: x(t) + 2, y: 116 }, t >= 1000 ? `${t / 1000} ms` : `${t} \u00b5s`));
  }
  // The trace.
  const points = [`${x(0)},${bottom}`];
  let at = 0;
  const starts = { once: [], repeat: [] };
  const walk = (values, name) => {
    values.forEach((duration, i) => {
      starts[name].push(at);
      const level = i % 2 === 0 ? top : bottom;
      points.push(`${x(at)},${level}`, `${x(at + duration)},${level}`);
      at += duration;
    });
    starts[name].push(at);
  };
  walk(view.once, "once");
  walk(view.repeat, "repeat");
  points.push(`${x(at)},${bottom}`);
  image.append(svg("polyline", { class: "trace", points: points.join(" ") }));
  // The fields, over their bits; a label that would run into the one
  // before goes a line higher.
  const lineEnds = [-Infinity, -Infinity];
  for (const field of view.fields || []) {
    const marks = starts[field.part];
    const from = marks[field.first];
    const to = marks[field.last + 1];
    if (from === undefined || to === undefined) continue;
    const left = x(from) + 1;
    const line = left >= lineEnds[0] ? 0 : 1;
    lineEnds[line] = left + field.label.length * 8 + 6;
    image.append(svg("path", { class: "field", d: `M${x(from)},30 v-6 H${x(to)} v6` }));
    image.append(svg("text", { class: "field-label", x: left, y: line === 0 ? 20 : 9 }, field.label));
  }
  return image;
}

// --- Actions on a command ------------------------------------------------------

function commandActions(view, where) {
  const repeats = el("input", { type: "number", min: 0, max: 1000, value: 1, title: "The repeat count the host asks for" });
  const sent = el("div", {});
  const remote = state.file.remotes[where.remote];
  const pinnedHere = state.pinned && state.pinned.remote === where.remote && state.pinned.command === where.command && state.pinned.code === where.code;
  const actions = el(
    "div",
    { class: "actions" },
    el(
      "button",
      {
        class: "primary",
        id: "play-button",
        onclick: async (event) => {
          const button = event.target;
          button.disabled = true;
          sent.replaceChildren(el("div", { class: "sent" }, "Sending\u2026"));
          try {
            const answer = await api("/api/play", { version: state.version, remote: where.remote, command: where.command, repeats: Number(repeats.value) });
            sent.replaceChildren(el("div", { class: "sent" }, answer.sent, answer.said));
          } catch (error) {
            sent.replaceChildren(el("div", { class: "sent error" }, error.message));
            if (error.status === 409) reload();
          } finally {
            button.disabled = false;
          }
        },
      },
      "Play",
    ),
    "repeat count",
    repeats,
    el("button", { onclick: () => learnDialog(remote.name, view.commandName, true) }, "Learn again"),
    el("button", { onclick: () => renameCommandDialog(where, view.commandName) }, "Rename"),
    el("button", { onclick: () => moveCommandDialog(where, view.commandName) }, "Move"),
    el("button", { class: "danger", onclick: () => deleteCommandDialog(where, view) }, "Delete"),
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

// --- Dialogs -------------------------------------------------------------------

const dialog = document.getElementById("dialog");

function openDialog(title, ...content) {
  dialog.replaceChildren(el("h2", {}, title), ...content.filter((part) => part !== null && part !== undefined));
  if (!dialog.open) dialog.showModal();
}

function closeDialog() {
  if (dialog.open) dialog.close();
}

function buttons(...list) {
  return el("div", { class: "buttons" }, ...list);
}

// Sends a change; on a refusal because the file has lines that a save
// would not give back, asks whether to save all the same.
async function change(path, body, after) {
  try {
    const answer = await api(path, { ...body, version: state.version });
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

function renameRemoteDialog(remote) {
  nameDialog(`Rename the remote ${shown(remote.name)}`, remote.name, (name) => change("/api/rename", { remote: remote.index, name }));
}

function renameCommandDialog(where, current) {
  nameDialog(`Rename ${shown(current)}`, current, (name) =>
    change("/api/rename", { remote: where.remote, command: where.command, name }),
  );
}

function confirmDialog(title, text, action, label) {
  openDialog(
    title,
    el("p", {}, text),
    buttons(el("button", { onclick: closeDialog }, "Cancel"), el("button", { class: "primary danger", onclick: action }, label)),
  );
}

function deleteRemoteDialog(remote) {
  confirmDialog(
    `Delete the remote ${shown(remote.name)}?`,
    `Its ${remote.commands} commands go with it. The file is saved at once.`,
    () => change("/api/delete", { remote: remote.index }),
    "Delete",
  );
}

function deleteCommandDialog(where, view) {
  confirmDialog(
    `Delete ${shown(view.commandName)}?`,
    `The command ${shown(view.commandName)} of ${shown(view.remoteName)} and its ${view.codes} code(s) are taken out of the file.`,
    () =>
      change("/api/delete", { remote: where.remote, command: where.command }, () => {
        state.selected = null;
      }),
    "Delete",
  );
}

function moveCommandDialog(where, name) {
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
            change("/api/move", { remote: where.remote, command: where.command, to: Number(target.value) }, () => {
              state.selected = null;
            }),
        },
        "Move",
      ),
    ),
  );
}

function moveRemote(remote, position) {
  change("/api/move", { remote: remote.index, position }, () => (state.remote = position));
}

function deviceDialog(remote) {
  const choice = el(
    "select",
    { "aria-label": "Device number" },
    el("option", { value: 0 }, "none (the first transceiver, Tarvex)"),
    [1, 2, 3, 4, 5, 6, 7, 8].map((n) => el("option", { value: n }, `${n} (${n === 1 ? "Tarvex" : "Tarvex-" + n})`)),
  );
  choice.value = String(remote.device);
  openDialog(
    `Device number of ${shown(remote.name)}`,
    el("label", {}, "Send through ", choice),
    buttons(el("button", { onclick: closeDialog }, "Cancel"), el("button", { class: "primary", onclick: () => change("/api/device", { remote: remote.index, device: Number(choice.value) }) }, "Set")),
  );
}

// --- Learning ------------------------------------------------------------------
// A learn belongs to the tab that asked for it: the server keeps what it
// caught for this tab's name (kept in the tab's session storage, so a
// reload keeps it too) until the tab keeps it or throws it away.

const tabName = (() => {
  let name = sessionStorage.getItem("irhost-tab");
  if (!name) {
    name = crypto.randomUUID ? crypto.randomUUID() : `${Date.now()}-${Math.random().toString(16).slice(2)}`;
    sessionStorage.setItem("irhost-tab", name);
  }
  return name;
})();

// Counts the learns this page follows: a countdown stops when another
// takes its place, or when it is cancelled.
let learnWatch = 0;

function learnDialog(remoteName, commandName, replace) {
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
async function resumeLearn() {
  const learn = await api(`/api/learn?${query({ tab: tabName })}`);
  if (learn.phase === "waiting") await followLearn(learn);
  else if (learn.phase === "caught" || learn.phase === "failed") showLearnEnd(learn);
}

// --- Import, export, check -------------------------------------------------------

function toBase64(buffer) {
  const bytes = new Uint8Array(buffer);
  let binary = "";
  for (let i = 0; i < bytes.length; i += 0x8000) binary += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
  return btoa(binary);
}

async function importFiles(fileList) {
  const files = [];
  for (const file of fileList) files.push({ name: file.name, data: toBase64(await file.arrayBuffer()) });
  if (files.length === 0) return;
  const options = { remote: "", device: 0, replace: false };
  const plan = async () => {
    const body = { files, remote: options.remote, device: options.device, replace: options.replace };
    let answer;
    try {
      answer = await api("/api/import", body);
    } catch (error) {
      notice(error.message, true);
      closeDialog();
      return;
    }
    const lines = (items) => el("ul", { class: "lines" }, items.map((line) => el("li", {}, line)));
    const into = el("input", { type: "text", value: options.remote, placeholder: "(each remote as it is)", "aria-label": "Into one remote" });
    const device = el("select", { "aria-label": "Device number" }, el("option", { value: 0 }, "as they are"), [1, 2, 3, 4, 5, 6, 7, 8].map((n) => el("option", { value: n }, String(n))));
    device.value = String(options.device);
    const replace = el("input", { type: "checkbox" });
    replace.checked = options.replace;
    const apply = async (force) => {
      try {
        const done = await api("/api/import", { ...body, apply: true, force, version: state.version });
        closeDialog();
        notice(done.saved ? done.summary : done.errors.join(" ") || done.summary, !done.saved);
        await reload();
      } catch (error) {
        closeDialog();
        showError(error);
      }
    };
    openDialog(
      "Import",
      el("div", { id: "import-plan" }, lines(answer.progress), el("p", {}, answer.total), answer.notes.length ? el("details", { open: true }, el("summary", {}, `${answer.notes.length} notes`), lines(answer.notes)) : null),
      answer.errors.length ? el("div", { class: "warning" }, lines(answer.errors)) : null,
      el("p", { class: "message", id: "import-summary" }, answer.refused ? "Nothing can be imported as it stands." : answer.changes ? `If you import: ${answer.summary.replace(/^Imported into /, "into ")}` : answer.summary),
      el("label", {}, "Into one remote ", into),
      el("label", {}, "Device number ", device),
      el("label", {}, replace, " Replace what has the same name"),
      buttons(
        el("button", { onclick: closeDialog }, "Cancel"),
        el(
          "button",
          {
            onclick: () => {
              options.remote = into.value.trim();
              options.device = Number(device.value);
              options.replace = replace.checked;
              plan();
            },
          },
          "Plan again",
        ),
        answer.needsForce ? el("button", { class: "danger", onclick: () => apply(true) }, "Import anyway") : null,
        el("button", { class: "primary", id: "import-apply", disabled: !answer.changes || answer.refused, onclick: () => apply(false) }, "Import"),
      ),
    );
  };
  await plan();
}

async function exportFile() {
  const format = document.getElementById("export-format").value;
  const remote = document.getElementById("export-what").value;
  try {
    const answer = await api(`/api/export?${query({ format, remote })}`);
    const url = URL.createObjectURL(new Blob([answer.text], { type: "text/plain" }));
    const link = el("a", { href: url, download: answer.filename, id: "export-link" });
    document.body.append(link);
    link.click();
    link.remove();
    setTimeout(() => URL.revokeObjectURL(url), 10000);
    notice(`${answer.summary}${answer.notes.length ? ` \u2014 ${answer.notes.length} notes: ` + answer.notes.join("; ") : ""}`, false);
  } catch (error) {
    showError(error);
  }
}

async function checkFile() {
  try {
    const answer = await api("/api/check");
    const lines = (items, prefix) => items.map((p) => el("li", {}, `line ${p.line}: ${prefix}${p.text}`));
    openDialog(
      "Check",
      el("p", {}, answer.summary),
      el("ul", { class: "lines", id: "check-lines" }, lines(answer.problems, ""), lines(answer.notes, "note: ")),
      buttons(el("button", { class: "primary", onclick: closeDialog }, "Close")),
    );
  } catch (error) {
    showError(error);
  }
}

// --- Start ---------------------------------------------------------------------

function start() {
  document.getElementById("command-scroller").addEventListener("scroll", () => drawRows());
  document.getElementById("search").addEventListener("input", (event) => {
    clearTimeout(searchTimer);
    searchTimer = setTimeout(() => runSearch(event.target.value).catch(showError), 200);
  });
  document.getElementById("learn-new").addEventListener("click", () => {
    const remote = state.file && state.file.remotes[state.remote];
    learnDialog(remote ? remote.name : "", "", false);
  });
  document.getElementById("check-button").addEventListener("click", checkFile);
  document.getElementById("export-button").addEventListener("click", exportFile);
  const input = document.getElementById("import-input");
  document.getElementById("import-button").addEventListener("click", () => input.click());
  input.addEventListener("change", () => {
    importFiles(input.files);
    input.value = "";
  });
  const overlay = document.getElementById("drop-overlay");
  let depth = 0;
  document.addEventListener("dragenter", (event) => {
    event.preventDefault();
    ++depth;
    overlay.hidden = false;
  });
  document.addEventListener("dragleave", () => {
    if (--depth <= 0) overlay.hidden = true;
  });
  document.addEventListener("dragover", (event) => event.preventDefault());
  document.addEventListener("drop", (event) => {
    event.preventDefault();
    depth = 0;
    overlay.hidden = true;
    if (event.dataTransfer && event.dataTransfer.files.length > 0) importFiles(event.dataTransfer.files);
  });
  // The file on disk may change under the page (another irhost, a host
  // application, an editor): it is looked at every two seconds.
  setInterval(async () => {
    try {
      const generation = state.generation;
      const answer = await api("/api/version");
      // This page's own change or reload came between: that is no news.
      if (generation !== state.generation || state.changing > 0) return;
      if (answer.version !== state.version) {
        await reload();
        notice(
          answer.savedHere
            ? "The file was changed in another tab of this page; this one shows it as it is now."
            : "The file changed on disk; the page shows it as it is now.",
          false,
        );
      }
    } catch (error) {
      // The server stopped: say so once.
      notice("irhost serve does not answer: it was stopped, or the computer is busy.", true);
    }
  }, 2000);
  reload()
    .then(resumeLearn)
    .catch(showError);
}

start();
