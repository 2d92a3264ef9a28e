// What the edit commands (rename, delete, move, device) share: their
// common options, the file read and checked, the remote and command found
// by name as play and learn find them, the edit made on the file's model
// (file_edits.h, the page's rules too), and the change saved through the
// plug-in (file_change.h).
#ifndef TARVEX_TOOLS_IRHOST_COMMANDS_FILE_EDIT_RUN_H_
#define TARVEX_TOOLS_IRHOST_COMMANDS_FILE_EDIT_RUN_H_

#include <functional>
#include <string>
#include <vector>

#include "commands.h"
#include "commands/kind_option.h"
#include "files/stored_remotes.h"

namespace CLI {
class App;
}

// What every edit command is given: the file, the remote, the command (""
// for the remote itself) and --force.
struct EditOptions {
  std::string file;
  std::string remote;
  std::string command;
  bool force = false;
  KindChoice as;  // --as remotes
};

// Declares FILE REMOTE [COMMAND], --force and --as; `what` ("renames") words the
// help of a COMMAND left out.
void declareEditTarget(CLI::App& command, EditOptions* options, const char* what);

// The exit codes of an edit command.
std::vector<ExitUse> editExits();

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

// Runs one edit: refuses another system's file, and a file whose lines
// would not come back as written (unless --force), finds the remote and the
// command, makes the edit and saves it. Returns the exit code after saying
// what came of it.
int runFileEdit(const GlobalOptions& options, const EditOptions& edit, const FileEdit& change);

#endif  // TARVEX_TOOLS_IRHOST_COMMANDS_FILE_EDIT_RUN_H_
