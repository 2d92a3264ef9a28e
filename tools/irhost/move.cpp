// irhost move: moves a command to the end of another remote, or a remote to
// another place in the file, saved through the plug-in.
#include "commands.h"
#include "file_edit_run.h"
#include "file_edits.h"

// Hands runFileEdit one callback that chooses the move by whether the target has a command: with
// one, only `to` counts and `position` is ignored; without one, the reverse. A missing or unknown
// destination sets `error` and returns false before the list is touched.
int runMove(const GlobalOptions& options, const std::string& file, const std::string& remote,
            const std::string& command, const std::string& to, int32_t position, bool force) {
  return runFileEdit(
      options, file, remote, command, force,
      [&](StoredRemotes* remotes, const EditTarget& target, std::string* said, std::string* note,
          std::string* error) {
        if (target.hasCommand) {
          long other = remotes->find(to);
          // A negative index means no such remote, and must stop here because the cast to size_t
          // below would turn it into a huge index.
          if (to.empty() || other < 0) {
            *error = to.empty() ? "give the remote to move it to with --to"
                                : "the file has no remote named " + to;
            return false;
          }
          *said = "Moved the command " + command + " of " + remote + " to " + to;
          return moveCommand(remotes, target.remote, target.command, static_cast<size_t>(other),
                             0, error);
        }
        if (position < 1) {
          *error = "give the remote's new place with --position (1 for the first)";
          return false;
        }
        *said = "Moved the remote " + remote + " to place " + std::to_string(position);
        // Places count from 1 and indexes from 0, so place 3 becomes index 2; the upper end is not
        // tested here.
        return moveRemote(remotes, target.remote, static_cast<size_t>(position - 1), note, error);
      });
}
