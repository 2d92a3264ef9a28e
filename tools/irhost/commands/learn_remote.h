// irhost learn-remote: a whole remote learned in one sitting. The user
// gives the key names once and presses the keys one after another; each key
// is read and checked as it is caught (the same message as a key learned
// already, another device than the keys before, a protocol that toggles, a
// code no protocol names pressed twice and averaged) and saved at once, as
// learn saves one, so that a session stopped anywhere keeps every key caught
// and a session started again goes on from the first key not yet learned.
#ifndef TARVEX_TOOLS_IRHOST_COMMANDS_LEARN_REMOTE_H_
#define TARVEX_TOOLS_IRHOST_COMMANDS_LEARN_REMOTE_H_

#include <functional>
#include <string>
#include <vector>

#include "commands.h"
#include "commands/kind_option.h"
#include "files/stored_remotes.h"
#include "plugin/session.h"

struct LearnRemoteOptions {
  std::string file;
  std::string remote;
  std::string keys;        // --keys: a named list, a file of names, or names parted by commas
  bool lircNames = false;  // a named list's keys in LIRC's names
  bool replace = false;    // learn the keys the remote has too, their codes giving way
  bool force = false;      // save even where the file's lines would not come back as written
  bool clean = false;      // store the protocol's rendering of each message caught
  KindChoice as;           // --as remotes: the file is a remote file, whatever else it could be
};

// Where a session reads the user's answers to its prompts: a line at a time,
// without its line end; false at the end of the input, which stops the
// session as `q` does.
using AnswerSource = std::function<bool(std::string* line)>;

// What became of each key of a session.
struct KeyOutcome {
  enum Kind { kNotReached, kLearned, kInRemote, kSkipped };
  std::string name;
  Kind kind = kNotReached;
  // The key it sends the same as, where the user kept it all the same.
  std::string sameAs;
  bool otherDevice = false;  // of another device or protocol than the keys before
  bool toggles = false;      // its protocol toggles
  bool averaged = false;     // two presses of a code no protocol names, averaged
  bool garbled = false;      // a capture that looks garbled, stored as it came
};

struct SessionOutcome {
  ExitCode code = kExitOk;
  std::vector<KeyOutcome> keys;  // in the list's order
  bool stopped = false;          // left before the end of the list
};

// The rules a session walks the list by, for the command line's and the
// page's alike.
//
// The key a session starts at: the first of `names` that `remote` (null
// for a remote not made yet) lacks, or the first of all with `replace`;
// names.size() when the remote has them all.
size_t firstKeyToLearn(const std::vector<std::string>& names, const StoredRemote* remote,
                       bool replace);
// Whether `remote` (null for none) has a command named `name`.
bool remoteHasKey(const StoredRemote* remote, const std::string& name);
// The command a new key names[key] goes before: the first later key of the
// list that the remote has, so that the remote keeps the list's order; ""
// for its end.
std::string keyPlaceBefore(const std::vector<std::string>& names, size_t key,
                           const StoredRemote* remote);
// What the user is asked at a key: "Press Power on the remote...", and for
// its second press.
std::string pressPrompt(const std::string& name);
constexpr char kSecondPressPrompt[] = "Let go of the key, then press it once more...";
// What a press that did not come tells, by how long the learn took.
const char* noPressText(double seconds);
// "18 of 40 keys of Television learned and saved to living-room.remotes;
// skipped: VolumeUp." for the keys as a session left them.
std::string sessionSummary(const std::vector<KeyOutcome>& keys, const std::string& remote,
                           const std::string& file);
// "Television in living-room.remotes has all 40 keys already: nothing to
// learn", "Television has 19 of them already: going on from key 20, Up",
// "Stopped at key 20 of 40 (Up): every key caught so far is saved": each
// caller adds how to go on in its own terms (an option, a box to tick).
std::string allKeysText(const std::string& remote, const std::string& file, size_t count);
std::string goingOnText(const std::string& remote, size_t had, size_t first,
                        const std::string& name);
std::string stoppedText(size_t key, size_t count, const std::string& name);
// What a user may do with a key in doubt besides learning it again or
// skipping it: keep the press that is the same as another key's, or the
// first of two presses that do not agree.
constexpr char kKeepSameText[] = "keep it all the same";
constexpr char kKeepFirstText[] = "keep the first press";

// Runs a session through the open plug-in `session` (its module loaded),
// with prompts on standard output and answers from `answers`. Says why
// when it cannot start (the exit code in the outcome) and what it did.
SessionOutcome learnRemote(PluginSession* session, const LearnRemoteOptions& options,
                           const AnswerSource& answers);

#endif  // TARVEX_TOOLS_IRHOST_COMMANDS_LEARN_REMOTE_H_
