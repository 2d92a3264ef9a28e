// irhost rename: gives a remote, or a command of a remote, a new name, by
// the rules of the page's rename (file_edits.h), saved through the plug-in.
#include "commands.h"
#include "file_edit_run.h"
#include "file_edits.h"

int runRename(const GlobalOptions& options, const std::string& file, const std::string& remote,
              const std::string& command, const std::string& name, bool force) {
  return runFileEdit(options, file, remote, command, force,
                     [&](StoredRemotes* remotes, const EditTarget& target, std::string* said,
                         std::string*, std::string* error) {
                       *said = "Renamed " +
                               (target.hasCommand ? "the command " + command + " of " + remote
                                                  : "the remote " + remote) +
                               " to " + name;
                       return target.hasCommand
                                  ? renameCommand(remotes, target.remote, target.command, name,
                                                  error)
                                  : renameRemote(remotes, target.remote, name, error);
                     });
}
