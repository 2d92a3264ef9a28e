// The parts of irhost learn that learn-remote and identify learn through as
// well: the checks of the file before a press, the wait for a press with its
// countdown, what was caught, and the save of one learned command, so that a
// key learned in a session is read, checked and saved exactly as one learned
// alone.
#ifndef TARVEX_TOOLS_IRHOST_COMMANDS_LEARN_H_
#define TARVEX_TOOLS_IRHOST_COMMANDS_LEARN_H_

#include <memory>
#include <string>

#include "commands.h"
#include "irsignal/captures.h"
#include "files/stored_remotes.h"
#include "plugin/session.h"

// The plug-in's learn time limit, for the countdown.
constexpr int kLearnLimitSeconds = 10;

// Calls RecordCommand on a thread of its own and shows the wait meanwhile,
// `prompt` ("Point the remote at the transceiver and press the button...")
// with a live countdown of the plug-in's limit on a terminal, one plain line
// otherwise. Returns what RecordCommand returned (the caller's, null for no
// code) and how long it took.
CommandRecord* recordWithCountdown(PluginApi& api, const std::string& command, const char* prompt,
                                   double* seconds);

// What a capture is, in the words learn tells it.
struct CaughtWords {
  bool read = false;  // a Pronto learned code the tools read
  irsignal::Reading reading;
  // "Caught: NEC1 D=4 S=251 F=8 (once: the frame; repeat: the repeat
  // frame)", or "Caught: a code the tools cannot read (...)".
  std::string line;
  // Why it looks garbled ("a near miss of NEC1; a stray pulse set aside"),
  // "" where it does not.
  std::string garbled;
};
CaughtWords caughtWords(const std::string& code);

// The warning of a capture that looks garbled for `why`, without "irhost: ":
// learn it again, or (`offerClean`, where --clean is there to give) store
// the protocol's own rendering.
std::string garbledWarning(const std::string& why, bool offerClean);

// Says what the learned code sends ("Caught: NEC1 D=4 S=251 F=8 (...)", or
// how it is built), and warns where the capture looks garbled. With `clean`,
// replaces the code's text with the protocol's rendering of its one message
// where it names one (`*code` follows), and says so. Returns whether what is
// stored is a capture that looks garbled.
bool tellWhatWasCaught(CommandRecord* learned, bool clean, std::string* code);

// Makes `text` the code of a learned command (its first code record), as a
// block of the heap that FreeRemotes releases. False, and the code as it
// was, when the heap has no room.
bool setLearnedCode(CommandRecord* learned, const std::string& text);

// A one-code command named `name` that holds `code`, made of blocks of the
// heap that FreeRemotes releases, as RecordCommand hands one out: a code
// caught earlier and kept as text (by the page) is saved as a learned one.
// The caller's; null when the heap has no room.
CommandRecord* learnedCommand(PluginApi& api, const std::string& name, const std::string& code);

// A remote file as a learn last read and loaded it: the state each learned
// command is saved from, and that the save leaves for the next.
struct LearnedFile {
  std::string file;
  bool force = false;  // save even where lines would not come back as written
  std::string bytes;   // "" for a file that is not there yet
  StoredRemotes model;
  std::unique_ptr<LoadedRemotes> list;  // null until loaded
};

// The checks before the user presses a button: the file is one a save can
// write (a remote file or a new one in a folder that is there, whose lines
// all come back as written unless forced). Fills `target`'s bytes and model
// and returns kExitOk, or says why not ("; nothing learned") and returns
// the exit code.
int readLearnTarget(LearnedFile* target);

// Opens the first transceiver for a learn; kExitOk, or says why not (ending
// with `tail`) and returns the exit code.
int openLearnTransceiver(PluginSession* session, const char* tail = "; nothing learned");

// Loads `target` into the plug-in under the file's lock (unless it holds no
// remote: the plug-in would make it). False after saying why (kExitFile).
bool loadLearnTarget(PluginSession* session, LearnedFile* target);

// Where one learned command goes: a new command `command` of the first
// remote named `remote` (a new remote before the file's last block when
// there is none, so that a load opens the same transceiver), placed before
// the command named `before` where the remote has it (else at the end);
// with `replace`, the codes of the remote's command of that name give way.
struct LearnedPlace {
  std::string remote;
  std::string command;
  bool replace = false;
  std::string before;
};

// Saves `learned` (whose code text is `code`) into `target` under the
// file's lock, as the one change of a learn: the file is read and loaded
// again where another program changed it meanwhile, and checked again. On
// success `target` is the file as saved and the list holds `learned`; else
// *why says why it is not saved (for "irhost: WHY; the learned code was:"),
// and `learned` is released. `*newRemote` tells whether the remote was made.
bool saveLearnedCommand(PluginSession* session, LearnedFile* target, const LearnedPlace& place,
                        CommandRecord* learned, const std::string& code, bool* newRemote,
                        std::string* why);

#endif  // TARVEX_TOOLS_IRHOST_COMMANDS_LEARN_H_
