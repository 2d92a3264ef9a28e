// irhost delete: takes a remote, or a command of a remote, out of the file,
// saved through the plug-in.
#include <CLI/CLI.hpp>
#include <memory>

#include "commands.h"
#include "commands/file_edit_run.h"
#include "files/file_edits.h"

namespace {

// Hands the edit to runFileEdit as a lambda and returns the exit code it gives. The lambda works
// only on what it is passed, so it holds nothing of this command's own.
int runDelete(const GlobalOptions& options, const EditOptions& e) {
  return runFileEdit(options, e, [&](StoredRemotes* remotes, const EditTarget& target,
                                     EditResult* result, std::string* error) {
    // With "Receiver WatchTV" as the target, only that command goes; with "Player" alone, the
    // whole remote goes. Either way the edit's success or failure, with its error text, is the
    // lambda's answer.
    return target.hasCommand ? deleteCommand(remotes, target.remote, target.command, result, error)
                             : deleteRemote(remotes, target.remote, result, error);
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
      // The lambda copies the shared pointer, because the parser fills the options after this
      // function has returned. The global options are held by reference, which holds since they
      // outlive the run.
      return [&global, remove] { return runDelete(global, *remove); };
    },
};
