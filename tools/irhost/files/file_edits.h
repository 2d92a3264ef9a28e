// The edits irhost makes to a remote file's remotes and commands, on the
// plain model of the file: rename, delete and move a command or a remote,
// set a remote's device number, put a learned or made code in, copy a
// command, take out or replace one code of several. The commands of the
// same names and the page both make them here, so that both keep one set of
// rules and say one sentence of what came of it; changeRemoteFile
// (file_change.h) then writes the result.
#ifndef TARVEX_TOOLS_IRHOST_FILES_FILE_EDITS_H_
#define TARVEX_TOOLS_IRHOST_FILES_FILE_EDITS_H_

#include <cstddef>
#include <cstdint>
#include <string>

#include "files/stored_remotes.h"

// What came of an edit, for the command line and the page alike.
struct EditResult {
  // What was done: "Renamed the command Mute of Receiver to Silence"
  // (names shown as shownName shows them; the file is not named).
  std::string said;
  // What the user should know of it, or "".
  std::string note;
  // False where the edit leaves the file as it was (a name given its own
  // name, a command moved to where it is): nothing is to be saved, and
  // `said` says so.
  bool changes = true;
};

// The line a command prints for `result` made in `file`: its sentence, and
// where ("... in living-room.remotes").
std::string resultLine(const EditResult& result, const std::string& file);

// Names are held to the one rule of name_rules.h (remoteNameProblem,
// commandNameProblem) that learn and import follow too.
//
// Each edit changes `remotes` and returns true with *result set, or
// returns false with the reason in *error (a sentence without a full stop)
// and changes nothing. Remotes and commands are given by their place:
// `remote` is the index of a block in file order, `command` of a command in
// its block.

// A remote's new name: refused when another remote has that name already
// (the plug-in keeps device numbers by name, so two remotes of one name
// would share one).
bool renameRemote(StoredRemotes* remotes, size_t remote, const std::string& name,
                  EditResult* result, std::string* error);
bool renameCommand(StoredRemotes* remotes, size_t remote, size_t command, const std::string& name,
                   EditResult* result, std::string* error);
bool deleteRemote(StoredRemotes* remotes, size_t remote, EditResult* result, std::string* error);
bool deleteCommand(StoredRemotes* remotes, size_t remote, size_t command, EditResult* result,
                   std::string* error);
// Moves a command to the end of another remote (or within its own to place
// `position`, counted from 0 after it is taken out). Refused when the other
// remote has a command of its name.
bool moveCommand(StoredRemotes* remotes, size_t remote, size_t command, size_t toRemote,
                 size_t position, EditResult* result, std::string* error);
// Moves a remote to place `position` among the remotes (counted from 0
// after it is taken out). A load opens the transceiver of the last block
// and keeps its repeat count: the note says so when the last block changes.
bool moveRemote(StoredRemotes* remotes, size_t remote, size_t position, EditResult* result,
                std::string* error);
// Sets the device number (1 to 8, or 0 for none: the first transceiver) of
// a remote, and of every block of its name, which shares it in the plug-in.
bool setDeviceNumber(StoredRemotes* remotes, size_t remote, uint32_t device, EditResult* result,
                     std::string* error);
// Puts a learned code in: a new command `name` at the end of the remote, or
// before its command `before` where it has one (the remote made before the
// file's last block when no remote has the name `remoteName`, so that a
// load opens the transceiver it opened, which the note says), or with
// `replace` the codes of the remote's command of that name replaced by this
// one code. Refused for a command that exists without `replace`. `how` is
// the sentence's first word: "Learned", or "Made" for a code made in the
// page.
bool putLearnedCode(StoredRemotes* remotes, const std::string& remoteName, const std::string& name,
                    const std::string& code, bool replace, EditResult* result, std::string* error,
                    const std::string& before = "", const char* how = "Learned");
// Takes code `code` (from 0) out of a command that has others; refused for
// a command's only code (the command goes instead).
bool deleteCode(StoredRemotes* remotes, size_t remote, size_t command, size_t code,
                EditResult* result, std::string* error);
// Puts the learned `text` in the place of code `code` (from 0) of a
// command; its other codes stay as they are.
bool replaceCode(StoredRemotes* remotes, size_t remote, size_t command, size_t code,
                 const std::string& text, EditResult* result, std::string* error);
// Copies a command, codes and all, to the end of remote `toRemote` under
// `name` (its own name when ""): a copy in its own remote is a duplicate,
// which needs a name of its own. Refused when that remote has a command of
// the name.
bool copyCommand(StoredRemotes* remotes, size_t remote, size_t command, size_t toRemote,
                 const std::string& name, EditResult* result, std::string* error);

#endif  // TARVEX_TOOLS_IRHOST_FILES_FILE_EDITS_H_
