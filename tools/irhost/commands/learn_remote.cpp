// irhost learn-remote, as learn_remote.h says: the walk through the key list
// with its prompts and questions, each key caught, read and saved through
// learn's own parts (learn.h), so that a key learned here is checked and
// saved as one learned alone.
#include "commands/learn_remote.h"

#include <CLI/CLI.hpp>
#include <cctype>
#include <cstdio>
#include <set>
#include <memory>
#include <string>

#include "codes/code_description.h"
#include "codes/key_checks.h"
#include "commands/key_lists.h"
#include "commands/kind_option.h"
#include "commands/learn.h"
#include "console.h"
#include "files/stored_remotes.h"
#include "os/host_os.h"
#include "transfer/name_rules.h"

namespace {

// The user's answer, trimmed and in lower case; false at the end of input.
bool ask(const AnswerSource& answers, std::string* answer) {
  // The prompts end without a newline, so they could stay in the buffer while the program waits;
  // the flush shows them before the read.
  std::fflush(stdout);
  std::string line;
  // At the end of input the answer is left untouched. Callers pass an empty string, so it stays
  // empty and cannot be taken for "q".
  if (!answers(&line)) return false;
  size_t first = line.find_first_not_of(" \t\r\n");
  size_t last = line.find_last_not_of(" \t\r\n");
  answer->clear();
  // A line of blanks alone gives an empty answer and still returns true: it counts as Enter, not
  // as the end of input.
  if (first == std::string::npos) return true;
  for (size_t i = first; i <= last; ++i) {
    // tolower is undefined for negative values other than EOF, which a plain char holds for
    // non-ASCII bytes where char is signed; hence the cast to unsigned char first.
    answer->push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(line[i]))));
  }
  return true;
}

// What to do with a key caught, where something about it is in doubt.
enum class Choice { kAgain, kKeep, kSkip, kStop };

// Asks "again, keep or skip" until answered; Enter learns the key again.
Choice askAgainKeepSkip(const AnswerSource& answers, const char* keep) {
  for (;;) {
    std::printf("  [Enter or a: learn it again, k: %s, s: skip it, q: stop] ", keep);
    std::string answer;
    // The end of input has to stop here: an unknown answer asks again, so with no more input the
    // loop would never end.
    if (!ask(answers, &answer)) {
      std::printf("\n");
      return Choice::kStop;
    }
    if (answer.empty() || answer == "a") return Choice::kAgain;
    if (answer == "k") return Choice::kKeep;
    if (answer == "s") return Choice::kSkip;
    if (answer == "q") return Choice::kStop;
  }
}

// One walk through the key list. run() fills names_ and outcome_.keys with the same keys at the
// same indexes and reads the file into target_; learnKey() then takes one index at a time and
// saves through target_, so each key is checked against those saved before it. The options and the
// answer source are held by reference and must outlive the session.
class Session {
 public:
  Session(PluginSession* plugin, const LearnRemoteOptions& options, const AnswerSource& answers)
      : plugin_(plugin), options_(options), answers_(answers) {}

  SessionOutcome run();

 private:
  // What the loop in run() does after a key: go to the following one, ask about the same one
  // again, end as stopped with the summary, or end at once because the save failed.
  enum class Step { kNext, kSame, kStop, kFailed };

  bool inRemote(const std::string& name) const;
  // The result points into target_.model, which a save is given to change, so look it up anew
  // after each save rather than keep it.
  const StoredRemote* remote() const;
  // Catches one press of the key: its code, or null when no press came.
  CommandRecord* capture(const std::string& name, const char* prompt, std::string* code);
  Step learnKey(size_t key);

  PluginSession* plugin_;
  const LearnRemoteOptions& options_;
  const AnswerSource& answers_;
  std::vector<std::string> names_;
  LearnedFile target_;
  SessionOutcome outcome_;
  // Filled by learnKey() and handed to checkKey() for the keys that follow. It lasts for one
  // session; a session started again begins with none.
  std::set<std::string> togglesSeen_;  // protocols whose toggle a key's two presses showed
};

// A negative index means the file has no remote of that name yet. It becomes null, which
// remoteHasKey() takes as a remote without keys.
const StoredRemote* Session::remote() const {
  long at = target_.model.find(options_.remote);
  return at < 0 ? nullptr : &target_.model.remotes[static_cast<size_t>(at)];
}

bool Session::inRemote(const std::string& name) const { return remoteHasKey(remote(), name); }

// A record returned belongs to the caller, who must pass it to releaseCommand(). On null there is
// nothing to release and the code text is left as it was. The text is copied out, so it outlives
// the record.
CommandRecord* Session::capture(const std::string& name, const char* prompt, std::string* code) {
  double seconds = 0;
  CommandRecord* learned = recordWithCountdown(plugin_->api, name, prompt, &seconds);
  if (learned == nullptr) {
    std::printf("  %s\n", noPressText(seconds));
    return nullptr;
  }
  *code = learned->codes != nullptr ? learned->codes->text : "";
  return learned;
}

// Catches a key, checks it against the remote, may ask for a second press, then saves. The kind in
// the outcome changes only on a skip or after a successful save, so a key to be asked about again
// keeps the kind it had. The reference into outcome_.keys stays valid because run() adds no keys
// once the walk has begun.
Session::Step Session::learnKey(size_t key) {
  KeyOutcome& outcome = outcome_.keys[key];
  const std::string& name = names_[key];
  std::string code;
  CommandRecord* learned = capture(name, pressPrompt(name).c_str(), &code);
  if (learned == nullptr) return Step::kSame;
  // The code goes in by pointer: the text this call leaves there is the one checked, compared and
  // saved below.
  outcome.garbled = tellWhatWasCaught(learned, options_.clean, &code);
  // The way out for every answer but keep: it releases the first press, then turns the choice into
  // a step. Learning again becomes kSame, which brings back the key's own prompt.
  auto drop = [&](Choice choice) {
    releaseCommand(learned);
    if (choice == Choice::kSkip) {
      outcome.kind = KeyOutcome::kSkipped;
      return Step::kNext;
    }
    return choice == Choice::kStop ? Step::kStop : Step::kSame;
  };

  KeyCheck check = checkKey(remote(), name, code, togglesSeen_);
  const KeyPrint& print = check.print;
  // The key may have been learned before in this session and gone back to; a match kept then must
  // not stay with the new press.
  outcome.sameAs.clear();
  if (!check.sameAs.empty()) {
    std::printf("  %s\n", check.sameText.c_str());
    Choice choice = askAgainKeepSkip(answers_, kKeepSameText);
    if (choice != Choice::kKeep) return drop(choice);
    outcome.sameAs = check.sameAs;
  }
  // Another device is only noted, never asked about, and does not hold up the save.
  outcome.otherDevice = !check.otherDeviceText.empty();
  if (outcome.otherDevice) std::printf("  Note: %s\n", check.otherDeviceText.c_str());
  outcome.toggles = print.named && print.toggling;
  if (check.second != KeyCheck::Second::kNone) {
    std::printf("  %s\n", check.secondText.c_str());
    std::string again;
    CommandRecord* second = capture(name, kSecondPressPrompt, &again);
    // A second press that does not come costs nothing: the first is still held and goes on to be
    // saved.
    if (second == nullptr) {
      std::printf("  The first press is stored as it came.\n");
    } else {
      // Its text is already copied into again, so the second record can go before the comparison.
      // The first must stay, as the average is written into it.
      releaseCommand(second);
      SecondPress press = checkSecondPress(check, name, code, again);
      if (press.verdict == SecondPress::Verdict::kToggles) togglesSeen_.insert(print.protocol);
      if (press.verdict == SecondPress::Verdict::kAgree) {
        outcome.averaged = setLearnedCode(learned, press.averaged);
        // The text follows only when the record took the average; otherwise the first press is
        // what gets saved.
        if (outcome.averaged) code = press.averaged;
      }
      std::printf("  %s\n", outcome.averaged || press.verdict != SecondPress::Verdict::kAgree
                                 ? press.text.c_str()
                                 : "The two presses agree; the first is stored (no memory for "
                                   "the average).");
      // On keep, code still holds the first press unless an average replaced it, and the save
      // below goes ahead with it.
      if (press.ask()) {
        Choice choice = askAgainKeepSkip(answers_, kKeepFirstText);
        if (choice != Choice::kKeep) return drop(choice);
      }
    }
  }

  // From here on only the text in code is needed, so the returns below have no record left to
  // release.
  releaseCommand(learned);
  bool made = false;
  std::string why;
  EditResult result;
  // The place is worked out before the save, from the remote as it stands. With Power, Up, Down in
  // the list and Power and Down in the remote, Up is to go before Down.
  LearnedPlace place{options_.remote, name, inRemote(name), keyPlaceBefore(names_, key, remote())};
  if (saveLearnedCommand(plugin_, &target_, place, code, &result, &made, &why) != kExitOk) {
    // The code is printed so that the press is not lost when the file cannot take it.
    message("irhost: %s; the learned code was:\n%s\n", why.c_str(), code.c_str());
    outcome_.code = kExitFile;
    return Step::kFailed;
  }
  outcome.kind = KeyOutcome::kLearned;
  std::printf("  Saved %s %s (%s)%s.\n", shownName(options_.remote).c_str(),
              shownName(name).c_str(), describeCode(code).c_str(),
              made ? " as a new remote" : "");
  return Step::kNext;
}

// Checks the arguments first, then the file, then opens the transceiver, so that a bad name or a
// refused file ends the session before any device is opened. Only then does the walk begin.
SessionOutcome Session::run() {
  std::string notes, error;
  if (!keyNames(options_.keys, options_.lircNames, &names_, &notes, &error)) {
    message("irhost: --keys: %s\n", error.c_str());
    outcome_.code = kExitUsage;
    return outcome_;
  }
  std::string problem = remoteNameProblem(options_.remote);
  if (!problem.empty()) {
    message("irhost: %s: %s\n", problem.c_str(), quotedText(options_.remote).c_str());
    outcome_.code = kExitUsage;
    return outcome_;
  }
  if (!notes.empty()) message("irhost: note: %s\n", notes.c_str());
  // Each key starts as kNotReached, which is what the keys after a stop keep.
  for (const std::string& name : names_) {
    KeyOutcome key;
    key.name = name;
    outcome_.keys.push_back(key);
  }
  const size_t count = names_.size();
  const std::string& file = options_.file;

  target_.file = file;
  target_.force = options_.force;
  target_.as = options_.as.get();
  int refused = readLearnTarget(&target_);
  LearnDevices devices(&plugin_->api);
  if (refused == kExitOk) refused = openLearnTransceiver(plugin_);
  if (refused != kExitOk) {
    outcome_.code = static_cast<ExitCode>(refused);
    return outcome_;
  }

  // had counts keys anywhere in the list, while first is the earliest one missing, so the two can
  // differ: with keys 1, 2 and 4 of five in the remote, had is 3 and first is 2, the index of key
  // 3.
  size_t had = 0;
  for (const std::string& name : names_) had += inRemote(name) ? 1 : 0;
  const size_t first = firstKeyToLearn(names_, remote(), options_.replace);
  const std::string remoteName = shownName(options_.remote);
  // Past this return first is a valid index, which the use of names_[first] below needs.
  if (first == count) {
    std::printf("%s (--replace learns them all again).\n",
                allKeysText(options_.remote, file, count).c_str());
    for (KeyOutcome& k : outcome_.keys) k.kind = KeyOutcome::kInRemote;
    return outcome_;
  }
  std::printf("Learning %s of %s into %s.\n", counted(count, "key", "keys").c_str(),
              remoteName.c_str(), file.c_str());
  if (had > 0 && !options_.replace) {
    std::printf("%s (--replace learns them all again).\n",
                goingOnText(options_.remote, had, first, names_[first]).c_str());
  }
  std::printf(
      "At each key: Enter learns it (then press the key on the remote within %d s), s skips "
      "it, b goes back to the key before, q stops. Each key is saved as soon as it is "
      "caught.\n",
      kLearnLimitSeconds);

  // Without this mark a key gone back to, being in the remote, would be passed over at once and
  // the walk would return to where it came from.
  std::vector<bool> again(count, false);  // keys gone back to: learned again
  size_t key = first;
  // The loop starts at first and meets these keys only if the user goes back to them, so they are
  // marked here.
  for (size_t k = 0; k < first; ++k) outcome_.keys[k].kind = KeyOutcome::kInRemote;
  while (key < count) {
    const std::string& name = names_[key];
    if (!options_.replace && !again[key] && inRemote(name)) {
      // A key marked kLearned keeps that mark, since the summary counts by it.
      if (outcome_.keys[key].kind != KeyOutcome::kLearned) {
        outcome_.keys[key].kind = KeyOutcome::kInRemote;
        std::printf("\nKey %zu of %zu: %s is in the remote already.\n", key + 1, count,
                    shownName(name).c_str());
      }
      ++key;
      continue;
    }
    std::printf("\nKey %zu of %zu: %s\n", key + 1, count, shownName(name).c_str());
    std::string back = key > 0 ? ", b: back to " + shownName(names_[key - 1]) : "";
    std::printf("[Enter: learn it, s: skip it%s, q: stop] ", back.c_str());
    std::string answer;
    if (!ask(answers_, &answer) || answer == "q") {
      // Only the end of input gets here with an answer other than "q"; no Enter was typed, so the
      // prompt's line is ended here.
      if (answer != "q") std::printf("\n");
      outcome_.stopped = true;
      break;
    }
    if (answer == "s") {
      // A key gone back to and skipped keeps what it had.
      if (!inRemote(name)) outcome_.keys[key].kind = KeyOutcome::kSkipped;
      again[key] = false;
      ++key;
      continue;
    }
    if (answer == "b") {
      // key is unsigned: going below 0 would wrap to a huge index and end the loop as if the list
      // were done.
      if (key == 0) {
        std::printf("There is no key before %s.\n", shownName(name).c_str());
        continue;
      }
      --key;
      // This also opens keys that were in the remote before the session, so b can be used to learn
      // one of them again without --replace.
      again[key] = true;
      continue;
    }
    if (!answer.empty()) {
      std::printf("Answer with Enter, s, b or q.\n");
      continue;
    }
    Step step = learnKey(key);
    // No summary follows: learnKey() has told the error and set the exit code. Keys saved earlier
    // stay in the file.
    if (step == Step::kFailed) return outcome_;
    if (step == Step::kStop) {
      outcome_.stopped = true;
      break;
    }
    // kSame changes nothing, so the loop shows the same key's prompt again.
    if (step == Step::kNext) {
      again[key] = false;
      ++key;
    }
  }

  std::printf("\n%s\n", sessionSummary(outcome_.keys, options_.remote, file).c_str());
  // stopped is set only inside the loop, where key is below count, so names_[key] is valid here.
  if (outcome_.stopped) {
    std::printf("%s; run the same command again to go on from the first key not learned.\n",
                stoppedText(key, count, names_[key]).c_str());
  }
  std::fflush(stdout);
  return outcome_;
}

// Standard input a line at a time. Where it is no terminal, the answer is
// shown after its prompt, as a terminal would have shown it.
bool readStandardInput(std::string* line) {
  line->clear();
  char piece[256];
  bool any = false;
  // A line longer than the buffer comes in pieces, joined until the newline: 300 characters and a
  // newline arrive as 255 and then 46. A last line without a newline still counts as an answer;
  // the call after it returns false. The newline stays in the text for ask() to trim.
  while (std::fgets(piece, sizeof piece, stdin) != nullptr) {
    any = true;
    *line += piece;
    if (!line->empty() && line->back() == '\n') break;
  }
  if (any && !host::stdinIsTerminal()) {
    std::printf("%s%s", line->c_str(), line->back() == '\n' ? "" : "\n");
  }
  return any;
}

}  // namespace

size_t firstKeyToLearn(const std::vector<std::string>& names, const StoredRemote* remote,
                       bool replace) {
  // Looks for the first gap, not the end of what is there: with A and C in the remote and A, B, C
  // in the list, the result is 1.
  for (size_t k = 0; k < names.size(); ++k) {
    if (replace || !remoteHasKey(remote, names[k])) return k;
  }
  return names.size();
}

bool remoteHasKey(const StoredRemote* remote, const std::string& name) {
  if (remote == nullptr) return false;
  for (const StoredCommand& c : remote->commands) {
    // Names match exactly, letter case included.
    if (c.name == name) return true;
  }
  return false;
}

std::string keyPlaceBefore(const std::vector<std::string>& names, size_t key,
                           const StoredRemote* remote) {
  // The search starts after the key itself, so a key being learned again is not placed before
  // itself.
  for (size_t k = key + 1; k < names.size(); ++k) {
    if (remoteHasKey(remote, names[k])) return names[k];
  }
  return "";
}

std::string pressPrompt(const std::string& name) {
  return "Press " + shownName(name) + " on the remote...";
}

const char* noPressText(double seconds) {
  // A learn that ended sooner than the limit cannot have run out of time, so it is told as a
  // failure.
  return seconds >= kLearnLimitSeconds ? "No press came within the time limit."
                                       : "The transceiver reported a failed learn.";
}

std::string sessionSummary(const std::vector<KeyOutcome>& keys, const std::string& remote,
                           const std::string& file) {
  size_t learned = 0;
  std::string skipped;
  for (const KeyOutcome& k : keys) {
    // Keys already in the remote and keys not reached count in the total only: 18 learned and 22
    // already there read as "18 of 40".
    if (k.kind == KeyOutcome::kLearned) ++learned;
    if (k.kind == KeyOutcome::kSkipped) skipped += (skipped.empty() ? "" : ", ") + shownName(k.name);
  }
  return std::to_string(learned) + " of " + std::to_string(keys.size()) + " keys of " +
         shownName(remote) + " learned and saved to " + file +
         (skipped.empty() ? "" : "; skipped: " + skipped) + ".";
}

std::string allKeysText(const std::string& remote, const std::string& file, size_t count) {
  return shownName(remote) + " in " + file + " has all " + std::to_string(count) +
         " keys already: nothing to learn";
}

std::string goingOnText(const std::string& remote, size_t had, size_t first,
                        const std::string& name) {
  // first counts from 0 and the text from 1: index 19 is told as key 20.
  return shownName(remote) + " has " + std::to_string(had) + " of them already: going on from key " +
         std::to_string(first + 1) + ", " + shownName(name);
}

std::string stoppedText(size_t key, size_t count, const std::string& name) {
  return "Stopped at key " + std::to_string(key + 1) + " of " + std::to_string(count) + " (" +
         shownName(name) + "): every key caught so far is saved";
}

SessionOutcome learnRemote(PluginSession* session, const LearnRemoteOptions& options,
                           const AnswerSource& answers) {
  // The walk is over before this returns, so its references to the caller's options and answers
  // need to last only for this call.
  Session walk(session, options, answers);
  return walk.run();
}

namespace {

int runLearnRemote(const GlobalOptions& global, const LearnRemoteOptions& options) {
  PluginSession session(global);
  if (!session.open()) return kExitPlugin;
  // A session the user stopped leaves the code at kExitOk, so stopping is no failure to a calling
  // script.
  return learnRemote(&session, options, readStandardInput).code;
}

std::string keyListsHelp() {
  std::string text;
  for (const KeyList& list : keyLists()) {
    text += (text.empty() ? "" : ", ") + std::string(list.name) + " (" + list.description + ")";
  }
  return text;
}

}  // namespace

// A const object at namespace scope is local to its file in C++ unless declared extern; without
// the word other files could not link to this row.
extern const CommandRow kLearnRemoteCommand = {
    "learn-remote",
    "Learn a whole remote in one sitting: the keys one after another, each checked and saved "
    "as soon as it is caught; run again, it goes on from the first key not learned",
    "  irhost learn-remote living-room.remotes Receiver --keys receiver\n"
    "  irhost learn-remote living-room.remotes Fan --keys Power,Speed,Timer\n"
    "  irhost learn-remote living-room.remotes TV --keys tv --lirc-names",
    {{kExitOk, "the session ran to its end, or was stopped; every key caught is saved"},
     {kExitProblems, "the file holds lines that would not come back as written (see check)"},
     {kExitUsage, "bad arguments (a key list that cannot be read, a name the file cannot hold)"},
     {kExitPlugin, "the plug-in module cannot be loaded, or its trace cannot be read"},
     {kExitTransceiver, "the transceiver does not open"},
     {kExitFile, "the file cannot be read, does not load, or a key was not saved"}},
    [](CLI::App& command, const GlobalOptions& global) -> std::function<int()> {
      // The parser writes into these options after this function has returned, and the returned
      // function reads them later still; the shared pointer it captures keeps them alive until
      // then. global is captured by reference and must outlive that function.
      auto options = std::make_shared<LearnRemoteOptions>();
      command.add_option("FILE", options->file, "The remote file (made when missing)")
          ->required();
      command.add_option("REMOTE", options->remote, "The remote's name (made when new)")
          ->required();
      command
          .add_option("--keys", options->keys,
                      "The keys to learn, in order: a named list (" + keyListsHelp() +
                          "), a file of names one a line, or names parted by commas")
          ->type_name("LIST")
          ->required();
      command.add_flag("--lirc-names", options->lircNames,
                       "Name a named list's keys as LIRC does (KEY_POWER, KEY_VOLUMEUP...), so "
                       "that an exported lircd.conf speaks LIRC's key names");
      command.add_flag("--replace", options->replace,
                       "Learn every key again, those the remote has too (their codes give way)");
      command.add_flag("--force", options->force,
                       "Save even when the file holds lines that do not come back as written");
      command.add_flag("--clean", options->clean,
                       "Store the protocol's own rendering of each message caught, rather than "
                       "the capture (where one protocol message is caught)");
      declareKindChoice(command, &options->as, true);
      return [&global, options] { return runLearnRemote(global, *options); };
    },
};
