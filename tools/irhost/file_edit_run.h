// What the edit commands (rename, delete, move, device) share: the file
// read and checked, the remote and command found by name as play and learn
// find them, the edit made on the file's model (file_edits.h, the page's
// rules too), and the change saved through the plug-in (file_change.h).
#ifndef TARVEX_TOOLS_IRHOST_FILE_EDIT_RUN_H_
#define TARVEX_TOOLS_IRHOST_FILE_EDIT_RUN_H_

#include <functional>
#include <string>

#include "commands.h"
#include "stored_remotes.h"

// Where an edit applies: a remote (the first of its name) and, when a
// command name was given, its first command of that name.
struct EditTarget {
  size_t remote = 0;
  bool hasCommand = false;
  size_t command = 0;
};

// An edit: changes `remotes` for `target` and returns true with what was
// done in *said (and what to know in *note, or ""), or returns false with
// the reason in *error.
using FileEdit = std::function<bool(StoredRemotes* remotes, const EditTarget& target,
                                    std::string* said, std::string* note, std::string* error)>;

// Runs one edit of `file`: refuses a file whose lines would not come back
// as written (unless `force`), finds `remote` and `command` ("" for none),
// makes the edit and saves it. Returns the exit code after saying what
// came of it.
int runFileEdit(const GlobalOptions& options, const std::string& file, const std::string& remote,
                const std::string& command, bool force, const FileEdit& edit);

#endif  // TARVEX_TOOLS_IRHOST_FILE_EDIT_RUN_H_
