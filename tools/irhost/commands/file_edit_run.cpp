// The run of an edit command (file_edit_run.h).
#include "commands/file_edit_run.h"

#include <CLI/CLI.hpp>
#include <cstdio>

#include "console.h"
#include "files/file_kind.h"
#include "files/file_change.h"
#include "files/user_files.h"
#include "os/host_os.h"
#include "files/remote_file_check.h"
#include "plugin/session.h"

namespace {

std::string namesOf(const StoredRemotes& remotes) {
  std::string names;
  for (const StoredRemote& r : remotes.remotes) {
    names += (names.empty() ? "" : ", ") + shownName(r.name);
  }
  return names.empty() ? "none" : names;
}

std::string commandNamesOf(const StoredRemote& remote) {
  std::string names;
  for (const StoredCommand& c : remote.commands) {
    names += (names.empty() ? "" : ", ") + shownName(c.name);
  }
  return names.empty() ? "none" : names;
}

}  // namespace

void declareEditTarget(CLI::App& command, EditOptions* options, const char* what) {
  command.add_option("FILE", options->file, "The remote file")->required();
  command.add_option("REMOTE", options->remote, "The remote's name (the first of that name)")
      ->required();
  command.add_option("COMMAND", options->command,
                     std::string("The command's name; without it, ") + what + " the remote");
  command.add_flag("--force", options->force,
                   "Save even when the file holds lines that do not come back as written");
  declareKindChoice(command, &options->as, true);
}

std::vector<ExitUse> editExits() {
  return {{kExitOk, "changed and saved"},
          {kExitProblems, "the file holds lines that would not come back as written (see check)"},
          {kExitUsage, "bad arguments: a name the file cannot hold, a clash, another kind of file"},
          {kExitPlugin, "the plug-in module cannot be loaded"},
          {kExitFile, "the file is missing, cannot be read, or was not saved"},
          {kExitNotFound, "no such remote or command"},
          {kExitNothingToDo, "the edit changes nothing (a name it has, a place it is at)"}};
}

int runFileEdit(const GlobalOptions& options, const EditOptions& what, const FileEdit& edit) {
  const std::string& file = what.file;
  const std::string& remote = what.remote;
  const std::string& command = what.command;
  // The edit, made from the file as it is; it says why it refuses, and
  // leaves the exit code in `refused`.
  int refused = kExitOk;
  EditResult result;
  auto make = [&](const FileNow& now, NewFile* made) {
    auto refuse = [&refused](int code) {
      refused = code;
      return false;
    };
    if (!now.exists) {
      message("irhost: no such file: %s\n", file.c_str());
      return refuse(kExitFile);
    }
    std::string other = notARemoteFile(file, findFileKind(now.bytes, what.as.get()));
    if (!other.empty()) {
      message("irhost: %s; nothing changed\n", escapedText(other).c_str());
      return refuse(kExitUsage);
    }
    // A change is saved by rewriting the whole file; lines that do not
    // come back as written would be lost on the way.
    FileScan scan = scanRemoteFile(now.bytes);
    if (!scan.problems.empty() && !what.force) {
      for (const std::string& line : problemLines(file, scan)) {
        message("%s\n", escapedText(line).c_str());
      }
      message(
          "irhost: saving the change rewrites %s, and the lines above would not come back as "
          "written; nothing changed (fix them, or pass --force)\n",
          file.c_str());
      return refuse(kExitProblems);
    }
    StoredRemotes model = readStoredRemotes(now.bytes);
    EditTarget target;
    long found = model.find(remote);
    if (found < 0) {
      message("irhost: %s has no remote named %s (its remotes: %s)\n", file.c_str(),
              shownName(remote).c_str(), namesOf(model).c_str());
      return refuse(kExitNotFound);
    }
    target.remote = static_cast<size_t>(found);
    if (!command.empty()) {
      const StoredRemote& block = model.remotes[target.remote];
      target.hasCommand = true;
      while (target.command < block.commands.size() &&
             block.commands[target.command].name != command) {
        ++target.command;
      }
      if (target.command == block.commands.size()) {
        message("irhost: the remote %s has no command named %s (its commands: %s)\n",
                shownName(remote).c_str(), shownName(command).c_str(),
                commandNamesOf(block).c_str());
        return refuse(kExitNotFound);
      }
    }
    std::string error;
    if (!edit(&model, target, &result, &error)) {
      message("irhost: %s; nothing changed\n", error.c_str());
      return refuse(kExitUsage);
    }
    if (!result.changes) return refuse(kExitNothingToDo);
    *made = newFileOf(model);
    return true;
  };

  // First without the plug-in or the lock, so that a refusal costs nothing.
  FileNow now;
  std::string bytes;
  std::string error;
  now.exists = host::fileExists(file);
  if (now.exists && !readUserFile(file, &bytes, &error, true)) {
    message("irhost: %s\n", error.c_str());
    return kExitFile;
  }
  now.bytes = bytes;
  NewFile made;
  if (!make(now, &made)) {
    if (refused == kExitNothingToDo) std::printf("%s\n", resultLine(result, file).c_str());
    return refused;
  }
  made = NewFile();
  std::string().swap(bytes);

  PluginSession session(options);
  if (!session.open()) return kExitPlugin;
  ChangeReport report;
  ChangeOutcome outcome = changeRemoteFile(&session, file, make, &report);
  for (const std::string& note : report.notes) message("irhost: note: %s\n", note.c_str());
  switch (outcome) {
    case ChangeOutcome::kRefused:
      if (refused == kExitNothingToDo) std::printf("%s\n", resultLine(result, file).c_str());
      return refused;
    case ChangeOutcome::kFailed:
      message("irhost: %s\n", report.error.c_str());
      return kExitFile;
    case ChangeOutcome::kSaved:
      break;
  }
  if (!result.note.empty()) message("irhost: note: %s\n", result.note.c_str());
  std::printf("%s\n", resultLine(result, file).c_str());
  std::fflush(stdout);
  return kExitOk;
}
