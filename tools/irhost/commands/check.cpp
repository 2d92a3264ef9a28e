// irhost check: what a remote file holds that will not come back as written
// when the plug-in loads it and saves it again, line by line, and notes on
// what may surprise (commands that send the same message among them). Needs
// no plug-in: the check reads and writes with the file's own rules.
#include <CLI/CLI.hpp>
#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>

#include "codes/code_bounds.h"
#include "commands.h"
#include "commands/kind_option.h"
#include "console.h"
#include "os/host_os.h"
#include "files/remote_file_check.h"
#include "codes/same_messages.h"
#include "files/stored_remotes.h"
#include "files/user_files.h"

namespace {

int runCheck(const std::string& file, const KindChoice& as) {
  std::string content;
  std::string error;
  if (!readUserFile(file, &content, &error)) {
    message("irhost: %s\n", error.c_str());
    return kExitFile;
  }
  std::string other = notARemoteFile(file, findFileKind(content, as.get()));
  if (!other.empty()) {
    message("irhost: %s\n", escapedText(other).c_str());
    return kExitUsage;
  }
  FileScan scan = scanRemoteFile(content);
  // What the codes send is no matter of the round trip: notes only.
  StoredRemotes model = readStoredRemotes(content);
  std::vector<FileProblem> same = sameMessageNotes(model);
  scan.notes.insert(scan.notes.end(), same.begin(), same.end());
  std::vector<FileProblem> near = nearMissNotes(model);
  scan.notes.insert(scan.notes.end(), near.begin(), near.end());
  for (const StoredRemote& remote : model.remotes) {
    for (const StoredCommand& command : remote.commands) {
      for (size_t k = 0; k < command.codes.size(); ++k) {
        std::string why = codeOutOfBounds(command.codes[k]);
        if (why.empty()) continue;
        scan.notes.push_back(
            {command.line, "command " + shownName(command.name) +
                               (command.codes.size() > 1 ? ", code " + std::to_string(k + 1) : "") +
                               ": irhost does not send this code: " + why});
      }
    }
  }
  std::stable_sort(scan.notes.begin(), scan.notes.end(),
                   [](const FileProblem& a, const FileProblem& b) { return a.line < b.line; });
  for (const FileProblem& p : scan.problems) {
    std::printf("%s:%d: %s\n", file.c_str(), p.line, escapedText(p.text).c_str());
  }
  for (const FileProblem& p : scan.notes) {
    std::printf("%s:%d: note: %s\n", file.c_str(), p.line, escapedText(p.text).c_str());
  }
  // What a save that was stopped before its end left beside the file.
  for (const std::string& name : leftoverSaves(file)) {
    std::printf(
        "%s: note: %s is left over from a save that was stopped before its end; it holds "
        "a part or the whole of what that save wrote, and the next save by irhost "
        "removes it\n",
        file.c_str(), name.c_str());
  }
  size_t remotes = scan.remotes.size();
  size_t notes = scan.notes.size();
  if (scan.problems.empty()) {
    std::printf(
        "%s: %zu %s; every line comes back as written (a save ends each line with "
        "CR LF)%s\n",
        file.c_str(), remotes, plural(remotes, "remote", "remotes"),
        notes == 0   ? ""
        : notes == 1 ? "; 1 note above"
                     : "; notes above");
    std::fflush(stdout);
    return kExitOk;
  }
  std::printf("%s: %zu %s: what the file holds does not all come back as written\n", file.c_str(),
              scan.problems.size(), plural(scan.problems.size(), "problem", "problems"));
  std::fflush(stdout);
  return kExitProblems;
}

}  // namespace

extern const CommandRow kCheckCommand = {
    "check",
    "Report, by line, what a remote file holds that the plug-in will not give back as "
    "written when it loads and saves the file (LF and CR LF line ends count as the same, "
    "and so does a byte 0x1A at the very end)",
    "  irhost check living-room.remotes",
    {{kExitOk, "every line comes back as written (notes may follow)"},
     {kExitProblems, "lines that do not come back as written (each one is shown)"},
     {kExitUsage, "another system's file: it says which command reads it"},
     {kExitFile, "the file is missing or cannot be read"}},
    [](CLI::App& command, const GlobalOptions&) -> std::function<int()> {
      auto file = std::make_shared<std::string>();
      auto as = std::make_shared<KindChoice>();
      command.add_option("FILE", *file, "The remote file")->required();
      declareKindChoice(command, as.get(), true);
      return [file, as] { return runCheck(*file, *as); };
    },
};
