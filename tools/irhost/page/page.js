// The page of irhost serve: one remote file's remotes and commands, a code's
// waveform, durations and Pronto text, and the actions of irhost's commands.
// Every name from the file is shown as text (never as markup), with control
// characters made visible. A change names what it acts on as the page
// showed it (dialogs.js); the server refuses one whose thing is gone or
// changed, and the page then shows the file anew. This module starts the
// page; each of the others is one concern.

import { airConDialog } from "./aircon.js";
import { api, serverGone } from "./api.js";
import { undoLast } from "./dialogs.js";
import { identifyKey, resumeIdentify } from "./identify.js";
import { learnDialog, resumeLearn } from "./learn.js";
import { learnRemoteDialog, resumeSession, sessionShown } from "./learn_remote.js";
import { makeDialog } from "./make.js";
import { reload, reloadFromAddress, runSearch, showError, startLists } from "./lists.js";
import { notice, state } from "./state.js";
import { checkFile, exportFile, importFiles } from "./transfer.js";

let searchTimer = 0;

function start() {
  startLists();
  document.getElementById("search").addEventListener("input", (event) => {
    clearTimeout(searchTimer);
    searchTimer = setTimeout(() => runSearch(event.target.value).catch(showError), 200);
  });
  document.getElementById("learn-new").addEventListener("click", () => {
    const remote = state.file && state.file.remotes[state.remote];
    learnDialog(remote ? remote.name : "");
  });
  document.getElementById("make-new").addEventListener("click", () => {
    const remote = state.file && state.file.remotes[state.remote];
    makeDialog(remote ? remote.name : "");
  });
  document.getElementById("undo-button").addEventListener("click", undoLast);
  document.getElementById("learn-remote").addEventListener("click", learnRemoteDialog);
  document.getElementById("identify-button").addEventListener("click", identifyKey);
  document.getElementById("aircon-new").addEventListener("click", () => {
    const remote = state.file && state.file.remotes[state.remote];
    airConDialog({ remote: remote ? remote.name : "" });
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
  // The page's own changes are not news: while one is under way (till the
  // page shows it), the look waits.
  setInterval(async () => {
    if (state.changing > 0) return;
    try {
      const generation = state.generation;
      const answer = await api("/api/version");
      // This page's own change or reload came between: that is no news.
      if (generation !== state.generation || state.changing > 0) return;
      if (answer.version !== state.version) {
        const gone = await reload();
        const where = answer.savedHere
          ? "The file was changed in another tab of this page; this one shows it as it is now"
          : "The file changed on disk; the page shows it as it is now";
        // A session's keys are saved as they are caught: the page's own.
        if (!sessionShown() || gone) notice(`${where}${gone ? ` (${gone}: no longer in it)` : ""}.`, false);
      }
    } catch (error) {
      notice(serverGone, true);
    }
  }, 2000);
  reloadFromAddress()
    .then(() => Promise.all([resumeLearn(), resumeSession(), resumeIdentify()]))
    .catch(showError);
}

start();
