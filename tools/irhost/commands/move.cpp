// irhost move: moves a command to the end of another remote, or a remote to
// another place in the file, saved through the plug-in.
#include <CLI/CLI.hpp>
#include <memory>

#include "commands.h"
#include "console.h"
#include "commands/file_edit_run.h"
#include "files/file_edits.h"

namespace {

struct MoveOptions {
  EditOptions edit;
  std::string to;        // the remote a command goes to
  int32_t position = 0;  // a remote's new place, from 1; 0 when not given
};

int runMove(const GlobalOptions& options, const MoveOptions& move) {
  return runFileEdit(options, move.edit, [&](StoredRemotes* remotes, const EditTarget& target,
                                             EditResult* result, std::string* error) {
    if (target.hasCommand) {
      long other = remotes->find(move.to);
      if (move.to.empty() || other < 0) {
        *error = move.to.empty() ? "give the remote to move the command to with --to"
                                 : "the file has no remote named " + shownName(move.to);
        return false;
      }
      // To the end of another remote; to its own, nowhere.
      return moveCommand(remotes, target.remote, target.command, static_cast<size_t>(other),
                         static_cast<size_t>(-1), result, error);
    }
    if (move.position < 1) {
      *error = "give the remote's new place with --position (1 for the first)";
      return false;
    }
    return moveRemote(remotes, target.remote, static_cast<size_t>(move.position - 1), result,
                      error);
  });
}

}  // namespace

extern const CommandRow kMoveCommand = {
    "move",
    "Move a command to the end of another remote (--to), or a remote to another place in the "
    "file (--position), and save the file",
    "  irhost move living-room.remotes Player Stop --to TV\n"
    "  irhost move living-room.remotes TV --position 1",
    editExits(),
    [](CLI::App& command, const GlobalOptions& global) -> std::function<int()> {
      auto move = std::make_shared<MoveOptions>();
      declareEditTarget(command, &move->edit, "moves");
      command.add_option("--to", move->to, "The remote to move the command to")
          ->type_name("REMOTE");
      command.add_option("--position", move->position, "The remote's new place, 1 for the first")
          ->type_name("N")
          ->check(CLI::PositiveNumber);
      return [&global, move] { return runMove(global, *move); };
    },
};
