// Codes in and out of the file: import of dropped or chosen files after
// their plan is shown, export in another system's format, and check.

import { api, query } from "./api.js";
import { buttons, closeDialog, openDialog } from "./dialogs.js";
import { counted, el, shown } from "./dom.js";
import { reload, showError } from "./lists.js";
import { notice, state } from "./state.js";

function toBase64(buffer) {
  const bytes = new Uint8Array(buffer);
  let binary = "";
  for (let i = 0; i < bytes.length; i += 0x8000) binary += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
  return btoa(binary);
}

function mebibytes(bytes) {
  return `${(bytes / 1048576).toFixed(1)} MiB`;
}

// Why `fileList` is too large to send in one request (the server's limit,
// with the files as base64 in JSON), or "" when it is not. Checked before a
// byte is read, so a large drop never holds the page up.
export function tooLargeToImport(fileList, limit, target) {
  const list = [...fileList];
  const names = list.reduce((n, f) => n + f.name.length * 6 + 64, 0);
  const room = Math.floor(((limit - 4096 - names) * 3) / 4);
  const size = list.reduce((n, f) => n + f.size, 0);
  if (size <= room) return "";
  const what = list.length === 1 ? `${list[0].name} is ${mebibytes(size)}` : `These ${list.length} files are ${mebibytes(size)} together`;
  const command = `irhost import ${list.map((f) => `"${f.name}"`).join(" ")} --into "${target}"`;
  return `${what}: the page takes up to ${mebibytes(room)} at a time. Import ${list.length === 1 ? "it" : "them"} in a command prompt instead: ${command}`;
}

export async function importFiles(fileList) {
  if (fileList.length === 0) return;
  const refusal = tooLargeToImport(fileList, state.file.importLimit, state.file.path);
  if (refusal) {
    notice(refusal, true);
    return;
  }
  const files = [];
  for (const file of fileList) files.push({ name: file.name, data: toBase64(await file.arrayBuffer()) });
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
    const device = el("select", { "aria-label": "Device number of every remote the import writes into" }, el("option", { value: 0 }, "as they are"), state.file.transceivers.map((name, i) => el("option", { value: i + 1 }, `${i + 1} (${name})`)));
    // A remote of the file whose device number the import would change:
    // its own commands would send through another transceiver. Said
    // plainly, and asked on the Import button itself.
    const changed = answer.devicesChanged || [];
    const changedNames = changed.map(shown).join(", ");
    device.value = String(options.device);
    const replace = el("input", { type: "checkbox" });
    replace.checked = options.replace;
    const apply = async (force) => {
      ++state.changing;
      try {
        const done = await api("/api/import", { ...body, apply: true, force, version: state.version });
        closeDialog();
        notice(done.saved ? done.summary : done.errors.join(" ") || done.summary, !done.saved);
        await reload();
      } catch (error) {
        closeDialog();
        showError(error);
      } finally {
        --state.changing;
      }
    };
    openDialog(
      "Import",
      el("div", { id: "import-plan" }, lines(answer.progress), el("p", {}, answer.total), answer.notes.length ? el("details", { open: true }, el("summary", {}, counted(answer.notes.length, "note", "notes")), lines(answer.notes)) : null),
      answer.errors.length ? el("div", { class: "warning" }, lines(answer.errors)) : null,
      el("p", { class: "message", id: "import-summary" }, answer.refused ? "Nothing can be imported as it stands." : answer.changes ? `If you import: ${answer.summary.replace(/^Imported into /, "into ")}` : answer.summary),
      changed.length
        ? el(
            "p",
            { class: "warning", id: "import-device-change" },
            `This import changes the device number of ${changedNames}, which the file has already: the commands ${changed.length === 1 ? "it has" : "they have"} send through the transceiver chosen below from then on. Choose "as they are" to keep ${changed.length === 1 ? "its number" : "their numbers"}.`,
          )
        : null,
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
        el("button", { class: "primary", id: "import-apply", disabled: !answer.changes || answer.refused, onclick: () => apply(false) }, changed.length ? `Import, and change the device number of ${changedNames}` : "Import"),
      ),
    );
  };
  await plan();
}

export async function exportFile() {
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
    notice(`${answer.summary}${answer.notes.length ? ` \u2014 ${counted(answer.notes.length, "note", "notes")}: ` + answer.notes.join("; ") : ""}`, false);
  } catch (error) {
    showError(error);
  }
}

export async function checkFile() {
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
