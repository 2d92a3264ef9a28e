// Making a command without learning it: from a protocol and its numbers
// (the code irhost encode makes) or from a pasted Pronto code. The code is
// shown as any code of the file is (its message and its waveform) as it is
// typed, can be played through the transceiver its remote sends through,
// and is saved as a new command.

import { api, query } from "./api.js";
import { buttons, change, closeDialog, openDialog } from "./dialogs.js";
import { el, shown } from "./dom.js";
import { drawWave } from "./plot.js";
import { notice, state } from "./state.js";

let protocols = null; // what /api/protocols gave, asked for once

export async function makeDialog(remoteName) {
  if (!protocols) {
    try {
      protocols = (await api("/api/protocols")).protocols;
    } catch (error) {
      notice(error.message, true);
      return;
    }
  }
  const remoteInput = el("input", { type: "text", id: "make-remote", value: remoteName || "", list: "make-remote-names", size: 24, "aria-label": "Remote" });
  const names = el("datalist", { id: "make-remote-names" }, state.file ? state.file.remotes.map((r) => el("option", { value: r.name })) : []);
  const commandInput = el("input", { type: "text", id: "make-command", size: 24, "aria-label": "Command" });
  const fromProtocol = el("input", { type: "radio", name: "make-from", value: "protocol", checked: true, id: "make-from-protocol" });
  const fromPronto = el("input", { type: "radio", name: "make-from", value: "pronto", id: "make-from-pronto" });
  const protocol = el(
    "select",
    { id: "make-protocol", "aria-label": "Protocol" },
    protocols.map((p) => el("option", { value: p.name }, p.name)),
  );
  protocol.value = protocols.some((p) => p.name === "NEC1") ? "NEC1" : protocols[0].name;
  const parameters = el("div", { class: "make-parameters", id: "make-parameters" });
  const pronto = el("textarea", { id: "make-pronto", rows: 4, cols: 48, "aria-label": "Pronto code", placeholder: "0000 006D 0022 0002 0156 00AB ..." });
  const protocolPart = el("div", { class: "make-part" }, el("label", {}, "Protocol ", protocol), parameters);
  const prontoPart = el("div", { class: "make-part", hidden: true }, pronto);
  const result = el("div", { id: "make-result", role: "status" });
  const sent = el("div", { id: "make-sent" });
  const play = el("button", { type: "button", id: "make-play", disabled: true }, "Play");
  const save = el("button", { type: "submit", class: "primary", id: "make-save", disabled: true }, "Save");
  let code = ""; // the code shown, "" while there is none
  let asking = 0;

  const showParameters = () => {
    const row = protocols.find((p) => p.name === protocol.value);
    parameters.replaceChildren(
      ...row.parameters.map((p) =>
        el(
          "label",
          {},
          `${p.name} `,
          el("input", { type: "text", size: 6, inputmode: "numeric", "data-parameter": p.name, "aria-label": `${p.name}, ${p.least} to ${p.most}${p.needed ? "" : ", may be left empty"}` }),
          el("span", { class: "hint" }, ` ${p.least} to ${p.most}${p.needed ? "" : " (may be left empty)"}`),
        ),
      ),
    );
  };
  // Asks the server for the code of what the form says and shows it; a
  // later answer wins over an earlier one.
  const show = async () => {
    const mine = ++asking;
    const ask = { protocol: protocol.value };
    if (fromPronto.checked) {
      ask.pronto = pronto.value;
      delete ask.protocol;
    } else {
      for (const input of parameters.querySelectorAll("input")) ask[input.dataset.parameter] = input.value.trim();
    }
    const given = fromPronto.checked ? pronto.value.trim() !== "" : [...parameters.querySelectorAll("input")].some((i) => i.value.trim() !== "");
    let view = null;
    let problem = "";
    if (given) {
      try {
        view = await api(`/api/encode?${query(ask)}`);
      } catch (error) {
        problem = error.message;
      }
    }
    if (mine !== asking) return;
    code = view ? view.text : "";
    play.disabled = save.disabled = !code;
    sent.replaceChildren();
    if (!view) {
      result.replaceChildren(given ? el("p", { class: "warning" }, problem) : el("p", { class: "hint" }, "Give the numbers, or paste a code, to see it."));
      return;
    }
    result.replaceChildren(
      el(
        "div",
        {},
        el("div", { class: "message" }, view.known ? view.message : view.decode),
        el("div", { class: "timing" }, view.timing),
        view.warning ? el("p", { class: "warning" }, view.warning) : null,
        el("div", { class: "wave" }, drawWave(view)),
      ),
    );
  };
  let timer = 0;
  const soon = () => {
    clearTimeout(timer);
    timer = setTimeout(show, 250);
  };
  const choose = () => {
    protocolPart.hidden = !fromProtocol.checked;
    prontoPart.hidden = fromProtocol.checked;
    show();
  };
  fromProtocol.addEventListener("change", choose);
  fromPronto.addEventListener("change", choose);
  protocol.addEventListener("change", () => {
    showParameters();
    show();
  });
  parameters.addEventListener("input", soon);
  pronto.addEventListener("input", soon);
  play.addEventListener("click", async () => {
    sent.replaceChildren(el("div", { class: "sent" }, "Sending\u2026"));
    try {
      // Sent by the name it will have; one is made up while it has none.
      const answer = await api("/api/play", { code, remote: remoteInput.value, command: commandInput.value || "New", repeats: state.repeats });
      sent.replaceChildren(el("div", { class: "sent" }, answer.sent, answer.said));
    } catch (error) {
      sent.replaceChildren(el("div", { class: "sent error" }, error.message));
    }
  });
  const form = el(
    "form",
    {
      onsubmit: (event) => {
        event.preventDefault();
        const remote = remoteInput.value;
        const command = commandInput.value;
        change("/api/add", { remote, command, code }, () => {
          // The new command is the one shown once the file is read again.
          state.remoteName = remote;
          state.selected = { remote: -1, command: -1, code: 0, remoteName: remote, commandName: command };
        });
      },
    },
    el("label", {}, "Remote ", remoteInput, names),
    el("label", {}, "Command ", commandInput),
    el("fieldset", {}, el("legend", {}, "Make it from"), el("label", { class: "inline" }, fromProtocol, " a protocol and its numbers"), el("label", { class: "inline" }, fromPronto, " a Pronto code")),
    protocolPart,
    prontoPart,
    result,
    sent,
    el("p", { class: "hint" }, "A remote of a new name is made, before the file's last remote, so that a load still opens the transceiver it opened."),
    buttons(el("button", { type: "button", onclick: closeDialog }, "Cancel"), play, save),
  );
  showParameters();
  openDialog("Make a command", form);
  show();
  commandInput.focus();
}
