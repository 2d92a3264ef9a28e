// The page's sessions and identifies, as learn_sessions.h says. The walk
// follows learn-remote's (learn_remote.cpp) step for step, with its rules
// and words from the parts both share (learn_remote.h, learn.h,
// codes/key_checks.h); where the command line waits for Enter at each key,
// the page goes on to the next key's learn by itself, and stops listening
// when a press does not come in time.
#include "serve/learn_sessions.h"

#include <nlohmann/json.hpp>
#include <utility>
#include <vector>

#include "codes/code_description.h"
#include "codes/key_checks.h"
#include "commands/key_lists.h"
#include "commands/learn.h"
#include "commands/learn_remote.h"
#include "console.h"
#include "files/file_kind.h"
#include "files/remote_file_check.h"
#include "files/stored_remotes.h"
#include "files/user_files.h"
#include "os/host_os.h"
#include "transfer/name_rules.h"

using json = nlohmann::json;

namespace {

// Tabs the server keeps a session or an identify for; the one used least
// recently gives way to a new one, a session that has ended first.
constexpr size_t kMaxTabs = 16;
// Bounds the list one start request may bring; the session keeps a Key with its notes for each
// name, and each answer about the session sends the whole list back.
constexpr size_t kMaxKeys = 1000;

// Changes only an ASCII first letter; a digit, or the first byte of a UTF-8 letter outside ASCII,
// stays as it is.
std::string capitalised(std::string text) {
  if (!text.empty() && text[0] >= 'a' && text[0] <= 'z') {
    text[0] = static_cast<char>(text[0] - 'a' + 'A');
  }
  return text;
}

// A text as a sentence the page shows: its first letter capital, a full
// stop at its end.
std::string asSentence(std::string text) {
  // An empty text stays empty, so that "no error" does not turn into a lone full stop; it also
  // keeps back() below valid. "no press came" becomes "No press came.", while "Again?" keeps its
  // own mark.
  if (text.empty()) return text;
  text = capitalised(std::move(text));
  char last = text.back();
  if (last != '.' && last != '?' && last != '!') text += '.';
  return text;
}

// Splits at either kind of slash, whichever comes last: "a/b\tv.txt" gives "tv.txt". A path
// without a slash is returned whole.
std::string fileNameOf(const std::string& path) {
  size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The served file's remotes as it holds them now; none for a file that is
// not there yet. False with the reason when it cannot be read.
bool readModel(const std::string& file, StoredRemotes* model, std::string* error) {
  *model = StoredRemotes();
  if (!host::fileExists(file)) return true;
  return readStoredRemotesFile(file, StoredDetail::kCommands, model, error);
}

// The result points into `model`, so it is good only while that model lives and its remotes are
// not changed. Null when the model has no remote of that name.
const StoredRemote* remoteOf(const StoredRemotes& model, const std::string& name) {
  long at = model.find(name);
  return at < 0 ? nullptr : &model.remotes[static_cast<size_t>(at)];
}

}  // namespace

// One list of keys being learned into one remote. A key goes from kListening to a save, by way of
// kSecond when its check wants another press and kQuestion when the user must decide; kReady is a
// session at rest at its key until "learn" is asked for. While the session has not ended, `key` is
// a valid index of `names`.
struct LearnSessions::Session {
  // sessionAnswer() turns these into words by their number, so its kPhases table must keep the
  // same order.
  enum class Phase { kReady, kListening, kSecond, kQuestion, kEnded };
  // Which question is open, and so what "keep" means: for kSame the key goes on through the rest
  // of its checks, for kSecond its first press is saved.
  enum class Doubt { kNone, kSame, kSecond };
  struct Note {
    std::string kind;  // "garbled", "same", "device", "second", "no-press"
    std::string text;
  };
  // What the page shows of one key. `keys`, `names` and `again` run in parallel, all indexed by
  // the key's place in the list.
  struct Key {
    KeyOutcome outcome;
    std::string caught;  // "Caught: ..."
    std::string saved;   // "Saved TV Power (...)."
    std::vector<Note> notes;
  };

  std::string remote;
  bool replace = false;
  bool force = false;
  std::vector<std::string> names;
  std::vector<Key> keys;
  std::vector<bool> again;             // keys gone back to: learned again
  std::set<std::string> togglesSeen;  // protocols whose toggle a key's two presses showed
  // The current key's place; equal to names.size() once the list has been gone through.
  size_t key = 0;
  Phase phase = Phase::kReady;
  // Set when the session ended by "stop" or by a failed save rather than by reaching the end of
  // its list; the summary then adds where it stopped.
  bool stopped = false;
  // A count of clock_, not a time of day: it only orders those waiting for the transceiver. Back
  // to 0 once the learn has started, so that the same wait is not served twice.
  uint64_t waitingSince = 0;  // when its learn was asked for (0: none)
  std::string waiting;        // why the learn it wants has not started yet
  std::string said;           // what the current key's prompt says besides
  Doubt doubt = Doubt::kNone;
  std::string question;
  std::string first;  // the first press of the key in doubt or awaiting its second
  // The findings on the first press, kept because the second press and the answer to a question
  // arrive in later requests and are judged against them.
  KeyCheck check;
  size_t saves = 0;
  std::string intro;
  std::string error;  // a key that could not be saved ended the session: why, and its code

  // True while the session wants a press, whether its learn runs already or still waits its turn;
  // flying() tells the two apart.
  bool listening() const { return phase == Phase::kListening || phase == Phase::kSecond; }
};

// One press to be looked up in the served file. It takes its turn at the transceiver with the
// sessions, but saves nothing.
struct LearnSessions::Identify {
  enum class Phase { kWaiting, kDone, kFailed };
  Phase phase = Phase::kWaiting;
  uint64_t waitingSince = 0;
  std::string waiting;
  std::string caught;
  std::vector<std::string> lines;
  bool found = false;
  json matches = json::array();
  std::string error;
};

// What the server keeps for one tab of the page. The session and the identify are independent, so
// a tab can hold both; `used` is the clock_ count of the last look-up, by which tab() picks the
// one to drop.
struct LearnSessions::Tab {
  std::unique_ptr<Session> session;
  std::unique_ptr<Identify> identify;
  uint64_t used = 0;
};

// fileNameOf() reads the member file_, as the parameter of that content has been moved from by
// then. Members are initialised in the order of their declaration, so the class must declare file_
// before fileName_.
LearnSessions::LearnSessions(std::string file, bool asRemotes, ServePlugin* plugin,
                             KeyPresses* presses, std::function<void()> saved)
    : file_(std::move(file)),
      fileName_(fileNameOf(file_)),
      asRemotes_(asRemotes),
      plugin_(plugin),
      presses_(presses),
      saved_(std::move(saved)) {}

// Defined here, where Session, Identify and Tab are complete types: the unique_ptrs that own them
// need that to delete them.
LearnSessions::~LearnSessions() = default;

// Looking a tab up counts as using it, so a page that keeps asking for its state stays among the
// recently used. It does not make a tab: null for an unknown name.
LearnSessions::Tab* LearnSessions::findTab(const std::string& name) {
  auto found = tabs_.find(name);
  if (found == tabs_.end()) return nullptr;
  found->second->used = ++clock_;
  return found->second.get();
}

// Finds the tab or makes it, dropping others first so that the new one fits within kMaxTabs. The
// reference stays good until that tab is itself dropped, since the map holds the tabs by pointer.
LearnSessions::Tab& LearnSessions::tab(const std::string& name) {
  if (Tab* found = findTab(name)) return *found;
  while (tabs_.size() >= kMaxTabs) {
    // The least recently used tab whose session has ended, else any.
    auto oldest = tabs_.end();
    for (auto it = tabs_.begin(); it != tabs_.end(); ++it) {
      // A tab without a session counts as ended here, even if it holds an identify.
      bool ended = !it->second->session || it->second->session->phase == Session::Phase::kEnded;
      bool oldestEnded = oldest != tabs_.end() && (!oldest->second->session ||
                                                   oldest->second->session->phase ==
                                                       Session::Phase::kEnded);
      // An ended tab beats one still learning, whatever their age; between two alike the lower
      // `used` wins. With a learning tab used at 3 and ended ones at 8 and 5, the one at 5 goes.
      if (oldest == tabs_.end() || (ended && !oldestEnded) ||
          (ended == oldestEnded && it->second->used < oldest->second->used)) {
        oldest = it;
      }
    }
    // The flight knows its tab by name only, so both kinds are given up before the erase;
    // otherwise a later tab of the same name could be handed a press meant for this one.
    abandon(oldest->first, false);
    abandon(oldest->first, true);
    tabs_.erase(oldest);
  }
  auto& made = tabs_[name];
  made = std::make_unique<Tab>();
  made->used = ++clock_;
  return *made;
}

// Only marks the flight: the plug-in's learn is not ended here, and flight_ stays set until
// advance() sees it over. Until then startWaiting() starts nothing, and what the learn catches is
// thrown away.
void LearnSessions::abandon(const std::string& tab, bool identify) {
  if (flying(tab, identify)) flight_->abandoned = true;
}

// True only for a learn whose outcome will still be handed to this tab's session or identify; one
// that was given up no longer counts, though the transceiver may still be listening for it.
bool LearnSessions::flying(const std::string& tab, bool identify) const {
  return flight_ && flight_->tab == tab && flight_->identify == identify && !flight_->abandoned;
}

// Takes one step without waiting: collects the learn under way if it has ended, hands its outcome
// on, and starts the next. At most one learn of these tabs is in flight at a time.
void LearnSessions::advance() {
  if (flight_) {
    LearnState state = plugin_->learnState();
    if (state.id != flight_->id) {
      // Another learn of the page's took the plug-in over: ours is gone.
      Flight lost = *flight_;
      // The flight is copied and reset before deliver(), so that the next learn, often the same
      // session's next key, can start in startWaiting() below.
      flight_.reset();
      LearnState failed;
      // A lost learn is delivered as a failed one, so a session waiting for a first press rests at
      // its key, and one waiting for its second still saves the first.
      failed.phase = LearnState::kFailed;
      failed.error = "another learn of the page took the transceiver";
      if (!lost.abandoned) deliver(lost, failed);
    } else if (state.phase != LearnState::kWaiting) {
      Flight ended = *flight_;
      flight_.reset();
      // `state` is a copy, so the code caught survives the clearing.
      plugin_->clearLearn();
      if (!ended.abandoned) deliver(ended, state);
    }
  }
  startWaiting();
}

// Starts one learn for whoever has waited longest, if the transceiver is not taken by a flight.
// Anything that sets waitingSince counts on a later call of this to be served.
void LearnSessions::startWaiting() {
  if (flight_) return;
  // The one waiting longest: a session that wants its key's learn, or an
  // identify that wants its press.
  std::string who;
  bool identify = false;
  uint64_t since = 0;
  // The smallest waitingSince wins, across sessions and identifies alike: an identify that asked
  // at 5 goes before a session that asked at 7. `since` 0 means nobody has been found yet.
  for (auto& [name, tab] : tabs_) {
    Session* session = tab->session.get();
    if (session != nullptr && session->listening() && session->waitingSince != 0 &&
        (since == 0 || session->waitingSince < since)) {
      who = name, identify = false, since = session->waitingSince;
    }
    Identify* press = tab->identify.get();
    if (press != nullptr && press->phase == Identify::Phase::kWaiting && press->waitingSince != 0 &&
        (since == 0 || press->waitingSince < since)) {
      who = name, identify = true, since = press->waitingSince;
    }
  }
  if (since == 0) return;
  Tab& tab = *tabs_[who];
  std::string error;
  std::string command = identify ? "identify" : tab.session->names[tab.session->key];
  PluginOutcome outcome = plugin_->startLearn(command, &error);
  if (outcome == PluginOutcome::kDone) {
    // The id tells this learn from any other the plug-in runs later; advance() compares it each
    // time. The 0 set below takes the tab out of the queue. On kBusy waitingSince is left alone,
    // so the tab keeps its turn for the next try.
    flight_ = Flight{plugin_->learnState().id, who, identify, false};
    error.clear();
  } else if (outcome == PluginOutcome::kBusy) {
    // Tried again at the next request; meanwhile the page says why it waits.
    error = asSentence(error);
  }
  if (identify) {
    tab.identify->waiting = error;
    if (outcome == PluginOutcome::kDone) tab.identify->waitingSince = 0;
    if (outcome == PluginOutcome::kFailed) {
      tab.identify->phase = Identify::Phase::kFailed;
      tab.identify->error = error;
    }
  } else {
    tab.session->waiting = error;
    if (outcome == PluginOutcome::kDone) tab.session->waitingSince = 0;
    if (outcome == PluginOutcome::kFailed) {
      // Leaving kListening keeps a failed start from being tried again at each step; the user asks
      // for it with Learn once the reason is dealt with.
      tab.session->phase = Session::Phase::kReady;
      tab.session->said = asSentence(error);
    }
  }
}

// Hands an ended learn to the tab that asked for it. The state may have moved on meanwhile, so
// each case checks that somebody still waits for a press.
void LearnSessions::deliver(const Flight& flight, const LearnState& ended) {
  Tab* tab = findTab(flight.tab);
  if (tab == nullptr) return;
  if (flight.identify) {
    Identify* identify = tab->identify.get();
    if (identify == nullptr || identify->phase != Identify::Phase::kWaiting) return;
    if (ended.phase == LearnState::kCaught) {
      identified(identify, ended.code);
    } else {
      identify->phase = Identify::Phase::kFailed;
      identify->error = "Nothing caught: " + asSentence(ended.error);
    }
    return;
  }
  Session* session = tab->session.get();
  // Skipping the last key, for one, ends the session while its learn still runs; the press that
  // learn catches is dropped here.
  if (session == nullptr || !session->listening()) return;
  bool second = session->phase == Session::Phase::kSecond;
  if (ended.phase != LearnState::kCaught) {
    if (second) {
      // As on the command line: without a second press the first is kept.
      session->keys[session->key].notes.push_back({"second", "The first press is stored as it came."});
      save(session, session->first);
      return;
    }
    session->phase = Session::Phase::kReady;
    session->said = asSentence(ended.error);
    return;
  }
  if (second) {
    caughtSecond(session, ended.code);
  } else {
    caughtFirst(session, ended.code);
  }
}

// Judges a key's first press. It ends in a question, in a wait for a second press, or in a save.
// What an earlier try left on the key is cleared first, as "back" and "again" lead here once more
// for the same key.
void LearnSessions::caughtFirst(Session* session, const std::string& code) {
  Session::Key& key = session->keys[session->key];
  key.notes.clear();
  key.saved.clear();
  key.outcome.sameAs.clear();
  key.outcome.averaged = false;
  session->said.clear();
  CaughtWords words = caughtWords(code);
  key.caught = words.line;
  key.outcome.garbled = !words.garbled.empty();
  if (key.outcome.garbled) {
    key.notes.push_back({"garbled", asSentence(garbledWarning(words.garbled, false))});
  }
  StoredRemotes model;
  std::string error;
  readModel(file_, &model, &error);
  const std::string& name = key.outcome.name;
  // The toggling protocols seen so far go into the check, so that what one key's two presses
  // showed is known for the keys after it.
  session->check = checkKey(remoteOf(model, session->remote), name, code, session->togglesSeen);
  session->first = code;
  if (!session->check.sameAs.empty()) {
    key.notes.push_back({"same", session->check.sameText});
    // outcome.sameAs stays empty until the user answers "keep", so a press that is learned again
    // or skipped leaves no trace of it in the summary.
    session->doubt = Session::Doubt::kSame;
    session->question = session->check.sameText;
    session->phase = Session::Phase::kQuestion;
    return;
  }
  checkedSame(session, code);
}

// The second half of the checks, reached straight from caughtFirst() or after "keep" on a code
// another key has. In the latter case `code` is session->first itself, and the assignment to it
// below changes nothing.
void LearnSessions::checkedSame(Session* session, const std::string& code) {
  Session::Key& key = session->keys[session->key];
  const KeyCheck& check = session->check;
  key.outcome.otherDevice = !check.otherDeviceText.empty();
  if (key.outcome.otherDevice) key.notes.push_back({"device", asSentence(check.otherDeviceText)});
  key.outcome.toggles = check.print.named && check.print.toggling;
  if (check.second == KeyCheck::Second::kNone) {
    save(session, code);
    return;
  }
  key.notes.push_back({"second", check.secondText});
  session->first = code;
  session->phase = Session::Phase::kSecond;
  // The second press is a learn of its own, so it queues again and another tab that has waited
  // longer may go first.
  session->waitingSince = ++clock_;
}

// Settles a key by comparing its two presses: averaged when they agree, otherwise the first press
// as it came, unless the verdict needs the user's word.
void LearnSessions::caughtSecond(Session* session, const std::string& again) {
  Session::Key& key = session->keys[session->key];
  const KeyCheck& check = session->check;
  SecondPress press = checkSecondPress(check, key.outcome.name, session->first, again);
  if (press.verdict == SecondPress::Verdict::kToggles) {
    session->togglesSeen.insert(check.print.protocol);
  }
  // The first press is the one stored by default; only kAgree replaces it, with the average of
  // both.
  std::string code = session->first;
  if (press.verdict == SecondPress::Verdict::kAgree) {
    code = press.averaged;
    key.outcome.averaged = true;
  }
  key.notes.push_back({"second", press.text});
  if (press.ask()) {
    session->doubt = Session::Doubt::kSecond;
    session->question = press.text;
    session->phase = Session::Phase::kQuestion;
    return;
  }
  save(session, code);
}

// Writes the code into the served file and moves on to the next key. `code` may be a reference to
// session->first, so that must not be changed here before the last use of `code`.
void LearnSessions::save(Session* session, const std::string& code) {
  Session::Key& key = session->keys[session->key];
  const std::string& name = key.outcome.name;
  session->doubt = Session::Doubt::kNone;
  session->question.clear();
  StoredRemotes model;
  std::string error;
  bool made = false;
  PluginOutcome outcome = PluginOutcome::kFailed;
  // Read anew for each save, since the file may have changed while the session waited for a press;
  // the key's place in the remote is worked out from what the file holds now.
  if (readModel(file_, &model, &error)) {
    const StoredRemote* remote = remoteOf(model, session->remote);
    LearnedPlace place{session->remote, name, remoteHasKey(remote, name),
                       keyPlaceBefore(session->names, session->key, remote)};
    outcome = plugin_->saveLearned(file_, place, code, session->force, servedAs(), &made, &error);
  }
  if (outcome != PluginOutcome::kDone) {
    // As on the command line, the session ends there, and the code caught
    // is shown, so that nothing the user pressed is lost.
    session->error = shownName(session->remote) + " " + shownName(name) + " is not saved: " +
                     asSentence(error) + " The code caught was:\n" + code;
    session->phase = Session::Phase::kEnded;
    session->stopped = true;
    return;
  }
  key.outcome.kind = KeyOutcome::kLearned;
  key.saved = "Saved " + shownName(session->remote) + " " + shownName(name) + " (" +
              describeCode(code) + ")" + (made ? " as a new remote." : ".");
  ++session->saves;
  // Called only after a save that succeeded, and before moveTo() reads the file again.
  if (saved_) saved_();
  // Cleared before moving on: a key gone back to is learned again once, and is passed like any
  // other the next time the walk meets it.
  session->again[session->key] = false;
  moveTo(session, session->key + 1);
}

// Goes to `key`, or to the first one after it that needs learning, and queues its learn; past the
// end of the list the session ends. If the remote has keys 1 and 2 of keys 0 to 3, saving key 0
// calls moveTo(1), which marks 1 and 2 as there and listens at 3. With `replace` it listens at 1.
void LearnSessions::moveTo(Session* session, size_t key) {
  StoredRemotes model;
  std::string error;
  readModel(file_, &model, &error);
  const StoredRemote* remote = remoteOf(model, session->remote);
  // The keys the remote has are passed, unless learned again.
  while (key < session->names.size() && !session->replace && !session->again[key] &&
         remoteHasKey(remote, session->names[key])) {
    // A key learned in this session is in the file too by now; it keeps kLearned, so that the
    // summary does not count it as one the remote had before.
    if (session->keys[key].outcome.kind != KeyOutcome::kLearned) {
      session->keys[key].outcome.kind = KeyOutcome::kInRemote;
    }
    ++key;
  }
  session->key = key;
  session->doubt = Session::Doubt::kNone;
  session->question.clear();
  session->said.clear();
  if (key >= session->names.size()) {
    session->key = session->names.size();
    session->phase = Session::Phase::kEnded;
    return;
  }
  session->phase = Session::Phase::kListening;
  session->waitingSince = ++clock_;
}

// Looks the caught press up in the file as it is now, not as it was when the identify began. The
// matches carry places in that reading of the file, with the names beside them.
void LearnSessions::identified(Identify* identify, const std::string& code) {
  StoredRemotes model;
  std::string error;
  if (!readModel(file_, &model, &error)) {
    identify->phase = Identify::Phase::kFailed;
    identify->error = asSentence(error);
    return;
  }
  identify->phase = Identify::Phase::kDone;
  CaughtWords words = caughtWords(code);
  identify->caught = words.line;
  KeyPrint print = keyPrint(code);
  identify->lines = identifiedText(fileName_, model, print, &identify->found);
  identify->matches = json::array();
  for (const KeyMatch& match : identifyKey(model, print).same) {
    const StoredRemote& remote = model.remotes[match.remote];
    identify->matches.push_back({{"remote", match.remote},
                                 {"command", match.command},
                                 {"code", match.code},
                                 {"remoteName", remote.name},
                                 {"commandName", remote.commands[match.command].name}});
  }
}

// --- Routes. -----------------------------------------------------------------

std::optional<HttpResponse> LearnSessions::route(const HttpRequest& request,
                                                 const std::string& path,
                                                 const std::string& queryTab) {
  const std::string kSession = "/api/learn-remote";
  const std::string kIdentify = "/api/identify";
  // rfind() with position 0 asks whether the path begins with the text. The slash is part of it,
  // so "/api/identify/cancel" is taken and "/api/identifyx" is not; nullopt leaves such a path to
  // the caller.
  bool session = path == kSession || path.rfind(kSession + "/", 0) == 0;
  bool identify = path == kIdentify || path.rfind(kIdentify + "/", 0) == 0;
  if (!session && !identify) return std::nullopt;
  // What follows the slash: "cancel" for "/api/identify/cancel", empty for the bare path, which
  // reads the state with GET and starts an identify with POST.
  const std::string action =
      path.size() > (session ? kSession : kIdentify).size()
          ? path.substr((session ? kSession : kIdentify).size() + 1)
          : "";
  bool get = request.method == "GET" || request.method == "HEAD";
  if (get && session && action == "lists") {
    json lists = json::array();
    for (const KeyList& list : keyLists()) {
      std::string notes, lircNotes;
      // Initialisers in braces are evaluated from left to right, so the "lircKeys" entry fills
      // lircNotes before the "lircNotes" entry copies it; the two must stay in this order.
      lists.push_back({{"name", list.name},
                       {"description", list.description},
                       {"keys", listedKeyNames(list, false, &notes)},
                       {"lircKeys", listedKeyNames(list, true, &lircNotes)},
                       {"lircNotes", lircNotes}});
    }
    return jsonResponse({{"lists", lists}, {"limit", kLearnLimitSeconds}});
  }
  if (get && action.empty()) {
    if (queryTab.empty() || queryTab.size() > 100) {
      return refuse(400, "\"tab\" must name the page's tab (at most 100 characters)");
    }
    return session ? sessionAnswer(queryTab) : identifyAnswer(queryTab);
  }
  if (request.method != "POST") return refuse(404, "no such request: " + path);
  // With `false` the parser throws nothing for bad JSON but returns a discarded value, which is
  // tested next.
  json body = json::parse(request.body, nullptr, false);
  if (body.is_discarded() || !body.is_object()) {
    return refuse(400, "the request's body is not a JSON object");
  }
  auto tabField = body.find("tab");
  if (tabField == body.end() || !tabField->is_string() || tabField->get<std::string>().empty() ||
      tabField->get<std::string>().size() > 100) {
    return refuse(400, "\"tab\" must name the page's tab (at most 100 characters)");
  }
  std::string tabName = tabField->get<std::string>();
  if (session) return sessionRoute(action, tabName, body);

  if (action.empty()) {
    StoredRemotes model;
    std::string error;
    if (!readModel(file_, &model, &error)) return refuse(500, asSentence(error));
    if (model.remotes.empty()) return refuse(409, asSentence(nothingToIdentifyText(fileName_)));
    // The old identify's learn must be given up before the new one takes its place: deliver() goes
    // by the tab's name and would hand the old press to the new identify.
    abandon(tabName, true);
    Tab& t = tab(tabName);
    t.identify = std::make_unique<Identify>();
    t.identify->waitingSince = ++clock_;
    startWaiting();
    return identifyAnswer(tabName);
  }
  if (action == "cancel") {
    abandon(tabName, true);
    if (Tab* t = findTab(tabName)) t->identify.reset();
    return identifyAnswer(tabName);
  }
  return refuse(404, "no such request: " + path);
}

// Runs one action on a tab's session. "start" needs no session, "close" and "play" work on an
// ended one too, and the rest need one that has not ended. Those that reach the end call
// startWaiting(), so a learn they queued can begin within the same request.
HttpResponse LearnSessions::sessionRoute(const std::string& action, const std::string& tabName,
                                         const json& body) {
  if (action == "start") {
    // findTab() rather than tab(): a start refused further down must not make a tab or push
    // another one out.
    Tab* existing = findTab(tabName);
    if (existing != nullptr && existing->session &&
        existing->session->phase != Session::Phase::kEnded) {
      return refuse(409, "this page learns " + shownName(existing->session->remote) +
                             " already: stop that first");
    }
    auto remote = body.find("remote");
    auto keys = body.find("keys");
    if (remote == body.end() || !remote->is_string()) {
      return refuse(400, "\"remote\" must be the remote's name");
    }
    std::string remoteName = remote->get<std::string>();
    std::string problem = remoteNameProblem(remoteName);
    if (!problem.empty()) return refuse(400, asSentence(problem + ": " + quotedText(remoteName)));
    if (keys == body.end() || !keys->is_array() || keys->size() > kMaxKeys) {
      return refuse(400, "\"keys\" must list the keys' names (at most " +
                             std::to_string(kMaxKeys) + ")");
    }
    std::vector<std::string> names;
    for (const json& key : *keys) {
      if (!key.is_string()) return refuse(400, "each key's name must be a text");
      names.push_back(key.get<std::string>());
    }
    std::string error;
    if (!checkKeyNames(names, &error)) return refuse(400, asSentence(error));
    bool force = body.value("force", false);
    // What would keep each key from the file is found before the first
    // press, as the command line's learn finds it.
    std::string bytes;
    if (host::fileExists(file_) && !readUserFile(file_, &bytes, &error)) {
      return refuse(500, asSentence(error));
    }
    // For a file that is not there yet `bytes` is empty, and the same checks run on the empty
    // text.
    std::string other = notARemoteFile(fileName_, findFileKind(bytes, servedAs()));
    if (!other.empty()) return refuse(409, other + "; nothing learned");
    FileScan scan = scanRemoteFile(bytes);
    // A save rewrites the whole file, so lines that would not survive that are reported before
    // anything is learned. needsForce lets the page ask the user and send the same start again
    // with "force", which the session then passes to each save.
    if (!scan.problems.empty() && !force) {
      json out;
      out["error"] = "learning rewrites " + fileName_ + ", and " +
                     counted(scan.problems.size(), "line", "lines") +
                     " of it would not come back as written (see Check); nothing learned";
      out["needsForce"] = true;
      return jsonResponse(out, 409);
    }
    StoredRemotes model = readStoredRemotes(bytes);
    const StoredRemote* stored = remoteOf(model, remoteName);

    auto made = std::make_unique<Session>();
    Session& s = *made;
    s.remote = remoteName;
    s.replace = body.value("replace", false);
    s.force = force;
    s.names = names;
    s.again.assign(names.size(), false);
    for (const std::string& name : names) {
      Session::Key key;
      key.outcome.name = name;
      s.keys.push_back(key);
    }
    size_t first = firstKeyToLearn(names, stored, s.replace);
    size_t had = 0;
    // `had` counts the keys the remote has anywhere in the list, those after `first` too. Only the
    // ones before `first` are marked here; moveTo() marks the later ones when it comes to them.
    for (size_t k = 0; k < names.size(); ++k) {
      bool in = remoteHasKey(stored, names[k]);
      had += in ? 1 : 0;
      if (k < first) s.keys[k].outcome.kind = KeyOutcome::kInRemote;
    }
    if (first == names.size()) {
      s.intro = allKeysText(remoteName, fileName_, names.size()) +
                " (tick \u201cLearn again the keys it has\u201d to learn them all again).";
    } else if (had > 0 && !s.replace) {
      s.intro = goingOnText(remoteName, had, first, names[first]) +
                " (tick \u201cLearn again the keys it has\u201d to learn them all again).";
    }
    // An ended session of this tab may have left its learn running; given up here, it cannot
    // deliver its press to the new session.
    abandon(tabName, false);
    // The Session stays where it is on the heap when its owner changes, so `s` is still good
    // below. When `first` is past the last key, moveTo() ends the session at once and the answer
    // already holds the summary.
    tab(tabName).session = std::move(made);
    moveTo(&s, first);
    startWaiting();
    return sessionAnswer(tabName);
  }

  Tab* t = findTab(tabName);
  Session* s = t != nullptr ? t->session.get() : nullptr;
  if (s == nullptr) return refuse(409, "this page has no remote being learned");
  if (action == "close") {
    abandon(tabName, false);
    t->session.reset();
    return sessionAnswer(tabName);
  }
  if (action == "play") {
    auto key = body.find("key");
    // is_number_unsigned() also turns away negative numbers and fractions, so the comparison that
    // follows is enough to keep the index inside the list.
    if (key == body.end() || !key->is_number_unsigned() || key->get<uint64_t>() >= s->names.size()) {
      return refuse(400, "\"key\" must be the place of a key of the list");
    }
    const std::string& name = s->names[key->get<size_t>()];
    if (s->listening()) {
      // A play needs the transceiver, which listens: the session is paused
      // at its key, and goes on from there when asked.
      abandon(tabName, false);
      s->phase = Session::Phase::kReady;
      s->waitingSince = 0;
      s->said = "Paused for the Play; Learn goes on from here.";
    }
    PlayReport report = plugin_->play(file_, s->remote, name, 1, presses_->next(s->remote, name));
    return playAnswer(report, "Busy: the transceiver still waits for a press (at most " +
                                  std::to_string(kLearnLimitSeconds) +
                                  " s); the Play is sent after that");
  }

  // Past this point s->key is a valid index, which "skip" and "back" rely on: it equals
  // names.size() only in a session that has ended.
  bool ended = s->phase == Session::Phase::kEnded;
  if (ended) return refuse(409, "the session has ended; start it again to go on");
  if (action == "stop") {
    abandon(tabName, false);
    s->phase = Session::Phase::kEnded;
    s->stopped = true;
  } else if (action == "pause") {
    abandon(tabName, false);
    s->phase = Session::Phase::kReady;
    s->waitingSince = 0;
    s->said = "Paused; Learn goes on from here.";
  } else if (action == "learn") {
    // Nothing to do when it listens already: queueing again would give up its turn, or ask for a
    // second learn while one runs.
    if (!s->listening()) {
      // The key learned (again) from its first press.
      s->doubt = Session::Doubt::kNone;
      s->question.clear();
      s->said.clear();
      s->phase = Session::Phase::kListening;
      s->waitingSince = ++clock_;
    }
  } else if (action == "skip") {
    // A key gone back to and skipped keeps what it had.
    Session::Key& key = s->keys[s->key];
    if (key.outcome.kind != KeyOutcome::kLearned && key.outcome.kind != KeyOutcome::kInRemote) {
      key.outcome.kind = KeyOutcome::kSkipped;
    }
    s->again[s->key] = false;
    // The learn under way, if any, goes on for the next key.
    moveTo(s, s->key + 1);
    // moveTo() has queued a new learn, but the one in flight can serve the next key; with
    // waitingSince at 0 no second one is started after it.
    if (s->listening() && flying(tabName, false)) s->waitingSince = 0;
  } else if (action == "back") {
    if (s->key == 0) return refuse(409, "there is no key before " + shownName(s->names[0]));
    size_t key = s->key - 1;
    // Without this mark moveTo() would pass the key straight away, as the remote has it by now if
    // it was learned. From key 5, "back" sets again[4] and listens at 4.
    s->again[key] = true;
    moveTo(s, key);
    if (s->listening() && flying(tabName, false)) s->waitingSince = 0;
  } else if (action == "answer") {
    if (s->phase != Session::Phase::kQuestion) return refuse(409, "no question waits for an answer");
    std::string answer = body.value("answer", std::string());
    // Read before the branches clear it: "keep" still needs to know which question was answered.
    Session::Doubt doubt = s->doubt;
    if (answer == "again") {
      s->doubt = Session::Doubt::kNone;
      s->question.clear();
      s->phase = Session::Phase::kListening;
      s->waitingSince = ++clock_;
    } else if (answer == "keep") {
      s->doubt = Session::Doubt::kNone;
      s->question.clear();
      if (doubt == Session::Doubt::kSame) {
        s->keys[s->key].outcome.sameAs = s->check.sameAs;
        // Only the doubt about the same code is settled; the other checks, and a second press if
        // one is wanted, still follow.
        checkedSame(s, s->first);
      } else {
        save(s, s->first);
      }
    } else if (answer == "skip") {
      s->keys[s->key].outcome.kind = KeyOutcome::kSkipped;
      s->again[s->key] = false;
      moveTo(s, s->key + 1);
    } else {
      return refuse(400, "\"answer\" is again, keep or skip");
    }
  } else {
    return refuse(404, "no such request: /api/learn-remote/" + action);
  }
  startWaiting();
  return sessionAnswer(tabName);
}

// The whole state of the tab's session as JSON, or a null session when there is none. It changes
// no phase and starts no learn.
HttpResponse LearnSessions::sessionAnswer(const std::string& tabName) {
  Tab* t = findTab(tabName);
  Session* s = t != nullptr ? t->session.get() : nullptr;
  if (s == nullptr) return jsonResponse({{"session", nullptr}});
  static const char* const kPhases[] = {"ready", "listening", "second", "question", "ended"};
  // Indexed by the number of the outcome's kind, so the order must match that enum's.
  static const char* const kKinds[] = {"waiting", "learned", "inremote", "skipped"};
  json out;
  out["remote"] = s->remote;
  out["file"] = fileName_;
  out["count"] = s->names.size();
  out["key"] = s->key;
  out["phase"] = kPhases[static_cast<int>(s->phase)];
  out["stopped"] = s->stopped;
  out["limit"] = kLearnLimitSeconds;
  bool started = flying(tabName, false);
  out["started"] = started;
  out["elapsed"] = started ? plugin_->learnState().elapsedSeconds : 0.0;
  std::string waiting;
  if (s->listening() && !started) {
    // Why nothing listens yet: the plug-in's own reason if it gave one, else the flight that still
    // holds the transceiver. Empty when neither applies.
    waiting = !s->waiting.empty() ? s->waiting
              : flight_           ? "Waiting for the transceiver: a learn given up or of another "
                                    "tab runs out first (at most " +
                                        std::to_string(kLearnLimitSeconds) + " s)."
                                  : "";
  }
  out["waiting"] = waiting;
  out["said"] = s->said;
  out["intro"] = s->intro;
  out["saves"] = s->saves;
  out["error"] = s->error;
  // At the end of the list there is no current key, so the name, prompt and key before are left
  // out.
  if (s->key < s->names.size()) {
    const std::string& name = s->names[s->key];
    out["name"] = name;
    out["prompt"] = s->phase == Session::Phase::kSecond ? kSecondPressPrompt : pressPrompt(name);
    out["before"] = s->key > 0 ? s->names[s->key - 1] : "";
  }
  if (s->phase == Session::Phase::kQuestion) {
    std::string keep = s->doubt == Session::Doubt::kSame ? kKeepSameText : kKeepFirstText;
    out["question"] = {{"kind", s->doubt == Session::Doubt::kSame ? "same" : "second"},
                       {"text", s->question},
                       {"keep", capitalised(keep)}};
  }
  if (s->phase == Session::Phase::kEnded) {
    std::vector<KeyOutcome> outcomes;
    for (const Session::Key& k : s->keys) outcomes.push_back(k.outcome);
    std::string summary = sessionSummary(outcomes, s->remote, fileName_);
    // A stopped session still stands at the key it gave up on, which is named here; one that went
    // through its list has no such key.
    if (s->stopped && s->key < s->names.size()) {
      summary += " " + stoppedText(s->key, s->names.size(), s->names[s->key]) +
                 "; start the same keys again to go on from the first key not learned.";
    }
    out["summary"] = summary;
  }
  json keys = json::array();
  for (const Session::Key& k : s->keys) {
    json notes = json::array();
    for (const Session::Note& n : k.notes) notes.push_back({{"kind", n.kind}, {"text", n.text}});
    keys.push_back({{"name", k.outcome.name},
                    {"status", kKinds[k.outcome.kind]},
                    {"caught", k.caught},
                    {"saved", k.saved},
                    {"notes", notes}});
  }
  out["keys"] = std::move(keys);
  return jsonResponse({{"session", out}});
}

// The tab's identify as JSON. Without one the phase is "idle" and the fields about a press are
// left out, while the prompt and the limit are sent all the same.
HttpResponse LearnSessions::identifyAnswer(const std::string& tabName) {
  Tab* t = findTab(tabName);
  Identify* identify = t != nullptr ? t->identify.get() : nullptr;
  json out;
  static const char* const kPhases[] = {"waiting", "done", "failed"};
  out["phase"] = identify == nullptr ? "idle" : kPhases[static_cast<int>(identify->phase)];
  out["limit"] = kLearnLimitSeconds;
  out["prompt"] = kIdentifyPrompt;
  bool started = flying(tabName, true);
  out["started"] = started;
  out["elapsed"] = started ? plugin_->learnState().elapsedSeconds : 0.0;
  if (identify != nullptr) {
    out["waiting"] = started ? "" : identify->waiting;
    out["caught"] = identify->caught;
    out["lines"] = identify->lines;
    out["found"] = identify->found;
    out["matches"] = identify->matches;
    out["error"] = identify->error;
  }
  return jsonResponse(out);
}
