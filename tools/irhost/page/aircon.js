// Air conditioners: a press's settings in its code's pane, and the form that
// makes a new command from settings (family, power, mode, temperature, fan,
// swing and the family's others), drawn as it is made, played through a
// remote's transceiver before it is kept, and saved as a command. Opened on
// a learned press, the form starts from that press, so that one press
// learned is enough to send any setting of its remote.

import { api } from "./api.js";
import { buttons, change, closeDialog, openDialog } from "./dialogs.js";
import { el, shown } from "./dom.js";
import { drawWave } from "./plot.js";
import { state } from "./state.js";

// The settings the form shows first; the others are under "More settings".
const mainSettings = ["power", "mode", "temp", "fan", "swing", "swingv", "swingh"];

let families = null; // /api/aircon/families, asked for once
async function familyList() {
  if (!families) families = (await api("/api/aircon/families")).families;
  return families;
}

// A press's settings, for the code's pane.
export function airConSettings(airCon) {
  return el(
    "dl",
    { class: "aircon-settings", "aria-label": `${airCon.family} settings` },
    airCon.settings.map(([name, value]) => el("div", {}, el("dt", {}, name), el("dd", {}, value))),
  );
}

// The button that opens the form on the press at `where`.
export function otherSettingButton(view, where) {
  const airCon = view.airCon;
  const open = () =>
    airConDialog({
      family: airCon.family,
      settings: airCon.settings,
      base: airCon.bytes,
      remote: state.file.remotes[where.remote].name,
      command: where.command,
    });
  return el("button", { onclick: open, title: "Make a command of another setting of this remote, starting from this one" }, "Other setting\u2026");
}

// The form. `start` may give the family, its settings as [name, value]
// pairs and the press's bytes (`base`) it starts from, the remote's name,
// and the place of the command it was opened on (sent in whose place).
export async function airConDialog(start = {}) {
  let list;
  try {
    list = await familyList();
  } catch (error) {
    openDialog("Air conditioner", el("p", { class: "warning" }, error.message), buttons(el("button", { onclick: closeDialog }, "Close")));
    return;
  }
  const form = { ...start, values: new Map(start.settings || []) };
  const familyChoice = el(
    "select",
    { id: "aircon-family", "aria-label": "Family" },
    list.map((f) => el("option", { value: f.name }, f.name)),
  );
  familyChoice.value = list.some((f) => f.name === form.family) ? form.family : "Gree";
  const remoteInput = el("input", { type: "text", id: "aircon-remote", value: form.remote || "", list: "aircon-remotes", size: 24, "aria-label": "Remote" });
  const remoteNames = el("datalist", { id: "aircon-remotes" }, state.file ? state.file.remotes.map((r) => el("option", { value: r.name })) : []);
  const nameInput = el("input", { type: "text", id: "aircon-name", value: "", size: 24, "aria-label": "Command name" });
  const replace = el("input", { type: "checkbox", id: "aircon-replace" });
  const about = el("p", { class: "hint" });
  const fields = el("div", { class: "aircon-fields" });
  const made = el("div", { class: "aircon-made", "aria-live": "polite" });
  const sent = el("div", { role: "status" });

  // The settings as encode takes them, from the form's fields.
  const settingsText = () => {
    const button = fields.querySelector("#aircon-button");
    if (button && button.value) return button.value;
    return [...fields.querySelectorAll("[data-setting]")]
      .filter((input) => input.value !== "")
      .map((input) => `${input.dataset.setting}=${input.value.trim()}`)
      .join(" ");
  };
  const asked = () => ({ family: familyChoice.value, settings: settingsText(), base: form.base || "" });

  // Draws the code of the form's setting; a later change wins over an
  // answer still on its way.
  let drawing = 0;
  let code = null;
  async function redraw() {
    const mine = ++drawing;
    let answer;
    try {
      answer = await api("/api/aircon/encode", asked());
    } catch (error) {
      if (mine !== drawing) return;
      code = null;
      made.replaceChildren(el("p", { class: "warning" }, error.message));
      return;
    }
    if (mine !== drawing) return;
    code = answer;
    // What the family made of the setting, where it is not what was asked
    // (a mode that fixes the fan, say), shown in the fields.
    for (const [name, value] of answer.settings) {
      const input = fields.querySelector(`[data-setting="${CSS.escape(name)}"]`);
      if (input && input !== document.activeElement && input.value !== value && [...(input.options || [{ value }])].some((o) => o.value === value)) input.value = value;
    }
    made.replaceChildren(el("div", { class: "message" }, answer.code.message), el("div", { class: "wave", tabindex: 0, "aria-label": "Waveform of the setting" }, drawWave(answer.code)));
  }
  let timer = 0;
  const later = () => {
    clearTimeout(timer);
    timer = setTimeout(redraw, 120);
  };

  // The fields of the family chosen: a list of words, a number, or both;
  // a setting its starting state does not hold may be left out ("as it
  // is"). A family's buttons sent as messages of their own are one list.
  async function showFamily() {
    const family = list.find((f) => f.name === familyChoice.value);
    about.textContent = `${family.remotes}; ${family.bytes} bytes of state.`;
    let starting = [];
    try {
      starting = (await api("/api/aircon/encode", { family: family.name, settings: "" })).settings;
    } catch (error) {
      starting = [];
    }
    const held = new Set(starting.map(([name]) => name));
    const value = (name) => (form.values.has(name) ? form.values.get(name) : (starting.find(([n]) => n === name) || [])[1]);
    const main = [];
    const more = [];
    const messages = family.settings.filter((s) => s.message);
    for (const setting of family.settings.filter((s) => !s.message)) {
      (mainSettings.includes(setting.name) ? main : more).push(settingField(setting, value(setting.name), !held.has(setting.name), later));
    }
    const buttonChoice =
      messages.length > 0
        ? el(
            "label",
            {},
            "Or send a button alone ",
            el(
              "select",
              { id: "aircon-button", onchange: later },
              el("option", { value: "" }, "no: the whole setting"),
              messages.map((m) => el("option", { value: m.name }, m.name)),
            ),
          )
        : "";
    const extras = more.length > 0 ? el("details", {}, el("summary", {}, `More settings (${more.length})`), el("div", { class: "aircon-grid" }, more)) : "";
    fields.replaceChildren(el("div", { class: "aircon-grid" }, main), extras, buttonChoice);
    form.values = new Map();
    await redraw();
  }
  familyChoice.addEventListener("change", () => {
    // A press's bytes are its own family's.
    if (familyChoice.value !== start.family) form.base = "";
    else form.base = start.base;
    showFamily();
  });

  // The remote the form sends through: one of the file's, by its name.
  const remoteIndex = () => (state.file ? state.file.remotes.findIndex((r) => r.name === remoteInput.value) : -1);
  async function play() {
    const remote = remoteIndex();
    if (remote < 0) {
      sent.replaceChildren(el("div", { class: "sent error" }, "Play sends through a remote of the file: choose one of its remotes (a new remote gets its transceiver once it is saved)."));
      return;
    }
    const body = { version: state.version, remote, ...asked(), repeats: state.repeats };
    if (start.command !== undefined && remoteInput.value === start.remote) body.command = start.command;
    sent.replaceChildren(el("div", { class: "sent" }, "Sending\u2026"));
    try {
      const answer = await api("/api/aircon/play", body);
      sent.replaceChildren(el("div", { class: "sent" }, answer.sent, answer.said));
    } catch (error) {
      sent.replaceChildren(el("div", { class: "sent error" }, error.message));
    }
  }
  function save(event) {
    event.preventDefault();
    change("/api/aircon/save", { remote: remoteInput.value, name: nameInput.value, ...asked(), replace: replace.checked });
  }

  openDialog(
    start.base ? `Another setting of ${shown(start.family)}` : "An air conditioner's command",
    el(
      "form",
      { class: "aircon-form", onsubmit: save },
      start.base
        ? null
        : el("p", { class: "hint" }, "Not sure of the family? Learn one press of the remote as a new command: its code shows the family and its settings, and Other setting\u2026 beside them starts here from it."),
      el("label", {}, "Family ", familyChoice),
      about,
      fields,
      made,
      el("label", {}, "Remote ", remoteInput, remoteNames),
      el("label", {}, "Command ", nameInput),
      el("label", { class: "check" }, replace, " replace the code of a command of that name"),
      sent,
      buttons(
        el("button", { type: "button", onclick: closeDialog }, "Close"),
        el("button", { type: "button", id: "aircon-play", onclick: play }, "Play"),
        el("button", { type: "submit", class: "primary", id: "aircon-save" }, "Save as a command"),
      ),
    ),
  );
  await showFamily();
}

// One setting's field: a list for words (and the numbers of a short
// range), a number box for a long range, a text box for a code in hex.
function settingField(setting, value, optional, onChange) {
  const attributes = { "data-setting": setting.name, id: `aircon-${setting.name}`, onchange: onChange, oninput: onChange };
  const hasRange = setting.lo !== undefined;
  const steps = hasRange ? Math.round((setting.hi - setting.lo) / setting.step) + 1 : 0;
  let input;
  if (setting.words.length === 1 && setting.words[0] === "hex" && !hasRange) {
    // The whole state, as its code in hex.
    input = el("input", { ...attributes, type: "text", size: 30, value: value || "", spellcheck: "false" });
  } else if (setting.words.length === 0 && steps > 40) {
    input = el("input", { ...attributes, type: "number", min: setting.lo, max: setting.hi, step: setting.step, value: value === undefined ? "" : value });
  } else if (steps > 40) {
    const takes = `${setting.words.join(", ")}, or ${setting.lo} to ${setting.hi}`;
    input = el("input", { ...attributes, type: "text", size: 8, value: value || "", title: takes, placeholder: optional ? "as it is" : "" });
  } else {
    const numbers = Array.from({ length: steps <= 40 ? steps : 0 }, (_, k) => String(Math.round((setting.lo + k * setting.step) * 10) / 10));
    const options = [...setting.words, ...numbers];
    if (value !== undefined && !options.includes(value)) options.push(value); // a code of no word, "#5"
    input = el(
      "select",
      attributes,
      optional || value === undefined ? el("option", { value: "" }, "as it is") : null,
      options.map((word) => el("option", { value: word }, word)),
    );
    input.value = value === undefined ? "" : value;
  }
  return el("label", {}, `${setting.name} `, input);
}
