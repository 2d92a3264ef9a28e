// What the edit commands (rename, delete, move, device) share: their
// common options, the file read and checked, the remote and command found
// by name as play and learn find them, the edit made on the file's model
// (file_edits.h, the page's rules and words too), and the change saved
// through the plug-in (file_change.h).
#ifndef TARVEX_TOOLS_IRHOST_COMMANDS_FILE_EDIT_RUN_H_
#define TARVEX_TOOLS_IRHOST_COMMANDS_FILE_EDIT_RUN_H_

#include <functional>
#include <string>
#include <vector>

#include "commands.h"
#include "commands/kind_option.h"
#include "files/file_edits.h"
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

// An edit: changes `remotes` for `target` and returns true with what came
// of it in *result (file_edits.h), or returns false with the reason in
// *error.
using FileEdit = std::function<bool(StoredRemotes* remotes, const EditTarget& target,
                                    EditResult* result, std::string* error)>;

// Runs one edit: refuses another system's file, and a file whose lines
// would not come back as written (unless --force), finds the remote and the
// command, makes the edit and saves it with changeRemoteFile, which makes it
// again from the file as it is when another program saved it meanwhile. The
// edit is first made before the plug-in is loaded, so that a refusal costs
// nothing. Returns the exit code after saying what came of it.
int runFileEdit(const GlobalOptions& options, const EditOptions& edit, const FileEdit& change);

#endif  // TARVEX_TOOLS_IRHOST_COMMANDS_FILE_EDIT_RUN_H_
