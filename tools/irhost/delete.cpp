// irhost delete: takes a remote, or a command of a remote, out of the file,
// saved through the plug-in.
#include "commands.h"
#include "file_edit_run.h"
#include "file_edits.h"

int runDelete(const GlobalOptions& options, const std::string& file, const std::string& remote,
              const std::string& command, bool force) {
  return runFileEdit(options, file, remote, command, force,
                     [&](StoredRemotes* remotes, const EditTarget& target, std::string* said,
                         std::string* note, std::string* error) {
                       // Both branches word `said` before they delete, so it describes a deletion
                       // that holds only if the call below it returns true. A command's deletion
                       // leaves `note` untouched.
                       if (target.hasCommand) {
                         *said = "Deleted the command " + command + " of " + remote;
                         return deleteCommand(remotes, target.remote, target.command, error);
                       }
                       *said = "Deleted the remote " + remote + " and its " +
                               std::to_string(remotes->remotes[target.remote].commands.size()) +
                               " commands";
                       // Must come after the count above is read: target.remote is an index into
                       // the list, and once the remote is out it no longer stands for that entry.
                       return deleteRemote(remotes, target.remote, note, error);
                     });
}
