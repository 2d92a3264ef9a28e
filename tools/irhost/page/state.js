// What the page shows: the file as last read, the remote in view, the pages
// of commands fetched, the search, the chosen and the compared code, the
// plot's scale; and the page's one line of news.

export const state = {
  version: 0,
  file: null, // /api/file
  remote: -1, // the remote shown in the commands pane
  pages: new Map(), // "remote:page" -> commands
  search: null, // /api/search answer while a search is shown
  selected: null, // {remote, command, code}
  pinned: null, // {remote, command, code, view}: the code compared against
  scale: null, // pixels per microsecond; null: fit the first code shown
  busy: false,
  repeats: 1, // the repeat count Play asks for
  // The page's own changes under way (its requests that change the file,
  // and its changes till the page shows them), and a count of the changes
  // sent and the reloads begun: a poll answered across one of them says
  // nothing of other programs.
  changing: 0,
  generation: 0,
};

export function notice(text, isError) {
  const box = document.getElementById("notice");
  box.textContent = text;
  box.className = isError ? "error" : "";
  box.hidden = !text;
}

// The tab's name for the server, which keeps a learn for the tab that
// started it: kept in the tab's session storage, so that a reload finds it
// again and another tab has a name of its own.
export const tabName = (() => {
  let name = sessionStorage.getItem("irhost-tab");
  if (!name) {
    name = crypto.randomUUID ? crypto.randomUUID() : `${Date.now()}-${Math.random().toString(16).slice(2)}`;
    sessionStorage.setItem("irhost-tab", name);
  }
  return name;
})();
