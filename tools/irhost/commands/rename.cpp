// irhost rename: gives a remote, or a command of a remote, a new name, by
// the rules of the page's rename (file_edits.h), saved through the plug-in.
#include <CLI/CLI.hpp>
#include <memory>

#include "commands.h"
#include "commands/file_edit_run.h"
#include "files/file_edits.h"

namespace {

struct RenameOptions {
  EditOptions edit;
  std::string name;
};

int runRename(const GlobalOptions& options, const RenameOptions& rename) {
  return runFileEdit(options, rename.edit, [&](StoredRemotes* remotes, const EditTarget& target,
                                               EditResult* result, std::string* error) {
    // The target decides which name changes: "Receiver Mute --to Silence" has a command, so Mute
    // is renamed within Receiver, while "Player --to DVD" has none and the remote itself is
    // renamed. target.command counts only where hasCommand is set.
    return target.hasCommand
               ? renameCommand(remotes, target.remote, target.command, rename.name, result, error)
               : renameRemote(remotes, target.remote, rename.name, result, error);
  });
}

}  // namespace

extern const CommandRow kRenameCommand = {
    "rename",
    "Give a remote, or a command of a remote, a new name, and save the file",
    "  irhost rename living-room.remotes Receiver Mute --to Silence\n"
    "  irhost rename living-room.remotes Player --to DVD",
    editExits(),
    [](CLI::App& command, const GlobalOptions& global) -> std::function<int()> {
      // On the heap, because CLI11 fills these fields when it parses the command line, after this
      // function has returned.
      auto rename = std::make_shared<RenameOptions>();
      declareEditTarget(command, &rename->edit, "renames");
      command.add_option("--to", rename->name, "The new name (one word)")
          ->type_name("NAME")
          ->required();
      // The copy of the pointer keeps the options alive until the command runs; global is held by
      // reference, so it must outlive the returned function.
      return [&global, rename] { return runRename(global, *rename); };
    },
};
