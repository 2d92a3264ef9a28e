// irhost delete: takes a remote, or a command of a remote, out of the file,
// saved through the plug-in.
#include <CLI/CLI.hpp>
#include <memory>

#include "commands.h"
#include "console.h"
#include "commands/file_edit_run.h"
#include "files/file_edits.h"

namespace {

int runDelete(const GlobalOptions& options, const EditOptions& e) {
  return runFileEdit(options, e, [&](StoredRemotes* remotes, const EditTarget& target,
                                     std::string* said, std::string* note, std::string* error) {
    *said = deletedText(shownName(e.remote), target.hasCommand ? shownName(e.command) : "",
                        remotes->remotes[target.remote].commands.size());
    if (target.hasCommand) return deleteCommand(remotes, target.remote, target.command, error);
    return deleteRemote(remotes, target.remote, note, error);
  });
}

}  // namespace

extern const CommandRow kDeleteCommand = {
    "delete",
    "Take a remote, or a command of a remote, out of the file, and save it",
    "  irhost delete living-room.remotes Receiver WatchTV\n"
    "  irhost delete living-room.remotes Player",
    editExits(),
    [](CLI::App& command, const GlobalOptions& global) -> std::function<int()> {
      auto remove = std::make_shared<EditOptions>();
      declareEditTarget(command, remove.get(), "deletes");
      return [&global, remove] { return runDelete(global, *remove); };
    },
};
