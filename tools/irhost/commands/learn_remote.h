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
#include "plugin/session.h"

struct LearnRemoteOptions {
  std::string file;
  std::string remote;
  std::string keys;        // --keys: a named list, a file of names, or names parted by commas
  bool lircNames = false;  // a named list's keys in LIRC's names
  bool replace = false;    // learn the keys the remote has too, their codes giving way
  bool force = false;      // save even where the file's lines would not come back as written
  bool clean = false;      // store the protocol's rendering of each message caught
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

// Runs a session through the open plug-in `session` (its module loaded),
// with prompts on standard output and answers from `answers`. Says why
// when it cannot start (the exit code in the outcome) and what it did.
SessionOutcome learnRemote(PluginSession* session, const LearnRemoteOptions& options,
                           const AnswerSource& answers);

#endif  // TARVEX_TOOLS_IRHOST_COMMANDS_LEARN_REMOTE_H_
