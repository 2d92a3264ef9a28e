// The parts of irhost learn that learn-remote and identify learn through as
// well: the checks of the file before a press, the wait for a press with its
// countdown, what was caught, and the save of one learned command, so that a
// key learned in a session is read, checked and saved exactly as one learned
// alone.
#ifndef TARVEX_TOOLS_IRHOST_COMMANDS_LEARN_H_
#define TARVEX_TOOLS_IRHOST_COMMANDS_LEARN_H_

#include <string>

#include "commands.h"
#include "irsignal/captures.h"
#include "files/file_edits.h"
#include "files/file_kind.h"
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

// A remote file as a learn last read or saved it: the state each learned
// command is checked against, which a save leaves for the next.
struct LearnedFile {
  std::string file;
  bool force = false;               // save even where lines would not come back as written
  const FileKind* as = nullptr;     // --as, as findFileKind takes it
  std::string bytes;                // "" for a file that is not there yet
  StoredRemotes model;
};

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

// The checks before the user presses a button: the file is one a save can
// write (a remote file, as findFileKind and `as` take it, or a new one in a
// folder that is there, whose lines all come back as written unless
// forced), the save's look at the file and its folder finds that it can be
// saved (with room for a long learned code), and its lock can be had. With
// `trial`, the learned command is put in at that place with a stand-in code
// too, with every check a save makes (a command of its name there already).
// Fills `target`'s bytes and model and returns kExitOk, or says why not
// ("; nothing learned") and returns the exit code. Writes nothing.
int readLearnTarget(LearnedFile* target, const LearnedPlace* trial = nullptr);

// Opens the first transceiver for a learn; kExitOk, or says why not (ending
// with `tail`) and returns the exit code. A LearnDevices closes it again.
int openLearnTransceiver(PluginSession* session, const char* tail = "; nothing learned");

// Closes the plug-in's transceivers (CloseDevice) when it goes, as a host
// closes them when its learning is done, so that the driver module is let
// go with the plug-in. Made before openLearnTransceiver, and gone before
// the PluginSession.
class LearnDevices {
 public:
  explicit LearnDevices(PluginApi* api) : api_(api) {}
  ~LearnDevices() {
    if (api_->CloseDevice != nullptr) api_->CloseDevice();
  }
  LearnDevices(const LearnDevices&) = delete;
  LearnDevices& operator=(const LearnDevices&) = delete;

 private:
  PluginApi* api_;
};

// Saves `code` into `target` at `place` as the one change of a learn
// (changeRemoteFile): the new file is made from what the file holds under
// its lock, with readLearnTarget's checks made again on it, and made again
// where another program writes the file meanwhile. Returns kExitOk with
// `target` as saved, *result what came of it (its sentence without the
// file) and *newRemote whether the remote was made; else the exit code,
// with *why saying why it is not saved (for "irhost: WHY; the learned code
// was:"), after the messages stream was told what stands in its way.
int saveLearnedCommand(PluginSession* session, LearnedFile* target, const LearnedPlace& place,
                       const std::string& code, EditResult* result, bool* newRemote,
                       std::string* why);

#endif  // TARVEX_TOOLS_IRHOST_COMMANDS_LEARN_H_
