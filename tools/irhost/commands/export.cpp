// irhost export: writes the codes of a remote file as a LIRC lircd.conf, a
// Flipper Zero .ir file or a Pronto list, for the IR systems people have
// besides the plug-in. Needs no plug-in: the file is read with the plug-in's
// own reading rules. What a format cannot hold is said in notes.
#include <CLI/CLI.hpp>
#include <cstdio>
#include <memory>
#include <string>

#include "commands.h"
#include "commands/kind_option.h"
#include "console.h"
#include "transfer/export_codes.h"
#include "os/host_os.h"
#include "files/stored_remotes.h"
#include "files/user_files.h"

namespace {

// Whether `output` means standard output: none given, or "-".
bool toStandardOutput(const std::string& output) { return output.empty() || output == "-"; }

// Meant for a result that was refused: kNone would also fall to the default and come out as a file
// error, so runExport tests for it first.
int exitCodeOf(ExportRefusal refusal) {
  switch (refusal) {
    case ExportRefusal::kNoSuchRemote:
      return kExitNotFound;
    case ExportRefusal::kChooseARemote:
      return kExitUsage;
    default:
      return kExitFile;
  }
}

struct ExportOptions {
  std::string file;
  std::string remote;
  std::string format;
  std::string output;  // "" or "-": standard output
  // Tells an empty --remote "" from no --remote at all; both leave the name empty, but the first
  // is a usage error and the second leaves the choice to the export. Set after parsing, just
  // before the run.
  bool remoteGiven = false;
  bool raw = false;  // lirc: raw codes alone
  KindChoice as;
};

// Checks the arguments and both paths first, then reads the file, makes the whole export in memory
// and only then writes it. Each failure returns before the write, so a refused export leaves OUT
// untouched; only a write that itself fails may leave a part of it.
int runExport(const ExportOptions& options) {
  const std::string& file = options.file;
  const std::string& remote = options.remote;
  const std::string& formatName = options.format;
  const std::string& output = options.output;
  ExportFormat format;
  if (!exportFormatFromName(formatName, &format)) {
    message("irhost: --format takes lirc, flipper or pronto, not %s\n",
            quotedText(formatName).c_str());
    return kExitUsage;
  }
  if (options.remote.empty() && options.remoteGiven) {
    message("irhost: --remote needs a remote's name\n");
    return kExitUsage;
  }
  // Kept beyond this check: the identity found here is what OUT is compared with below.
  host::PathState input;
  std::string reason;
  if (!isPlainFile(file, false, &input, &reason)) {
    message("irhost: %s: %s; nothing exported\n", file.c_str(), reason.c_str());
    return kExitFile;
  }
  if (!toStandardOutput(output)) {
    // OUT is replaced whole: never the file the codes come from, however
    // its name is spelled.
    host::PathState target;
    // An OUT that does not exist yet may fail this lookup, which is no error here: the test is
    // simply passed over and the next check judges the path.
    if (host::pathState(output, &target, &reason) && target.id == input.id) {
      message(
          "irhost: -o %s is %s itself: the export would replace the remote file; nothing "
          "exported (give another file, or - for standard output)\n",
          output.c_str(), file.c_str());
      return kExitUsage;
    }
    // A target of kind kOther goes on to the write even when it is not a plain file; every other
    // refusal ends the run here.
    if (!isPlainFile(output, true, &target, &reason) && target.kind != host::PathKind::kOther) {
      message("irhost: -o %s: %s; nothing exported\n", output.c_str(), reason.c_str());
      return kExitFile;
    }
  }
  // Anything but kExitOk is already the exit code to return; the text passed along ends the
  // message it shows.
  int refused = checkRemoteFileKind(file, options.as, "; nothing exported");
  if (refused != kExitOk) return refused;
  StoredRemotes model;
  std::string error;
  if (!readStoredRemotesFile(file, StoredDetail::kCommands, &model, &error)) {
    message("irhost: %s; nothing exported\n", error.c_str());
    return kExitFile;
  }
  // Tested only after the file has been read, so a file that cannot be read is reported ahead of a
  // misplaced --raw.
  if (options.raw && format != ExportFormat::kLirc) {
    message("irhost: --raw is for --format lirc alone\n");
    return kExitUsage;
  }
  ExportResult result = exportCodes(model, file, remote, format, options.raw);
  if (result.refusal != ExportRefusal::kNone) {
    // "Choose one" is told how, in each place its own way.
    message("irhost: %s%s; nothing exported\n", result.error.c_str(),
            result.refusal == ExportRefusal::kChooseARemote ? " with --remote" : "");
    return exitCodeOf(result.refusal);
  }
  // Shown before the test for an empty result, so the notes still appear when nothing is exported.
  for (const std::string& note : result.notes) message("note: %s\n", escapedText(note).c_str());
  // Returns ahead of both ways of writing, so an existing OUT is not replaced by an export without
  // codes.
  if (result.codes == 0) {
    message("irhost: %s holds no code to export%s; nothing exported%s\n", file.c_str(),
            remote.empty() ? "" : (" in remote " + shownName(remote)).c_str(),
            toStandardOutput(output) ? "" : (" and " + output + " is not written").c_str());
    return kExitNothingToDo;
  }
  if (toStandardOutput(output)) {
    // A full count from fwrite only says that the buffer took the text; a full disk may show first
    // at the flush. The flush stands first in the test so that it runs even after a short write.
    bool written =
        std::fwrite(result.text.data(), 1, result.text.size(), stdout) == result.text.size();
    if (std::fflush(stdout) != 0 || !written) {
      message("irhost: cannot write to standard output: %s\n", host::lastErrorReason().c_str());
      return kExitFile;
    }
  } else {
    // A failed write says whether OUT still holds its old content or perhaps a part of the new,
    // and the message passes that on.
    WriteOutcome outcome = writeUserFile(output, result.text);
    if (!outcome.written) {
      message("irhost: cannot write %s; %s\n", outcome.error.c_str(),
              outcome.leftAsItWas ? "it is left as it was" : "it may hold a part of the export");
      return kExitFile;
    }
    // The export is complete in this case too, so the note does not change the exit code.
    if (outcome.inPlace) {
      message("irhost: note: %s was written in place, which is not crash-safe: %s\n",
              output.c_str(), outcome.inPlaceWhy.c_str());
    }
  }
  message("%s\n", exportSummary(result, format).c_str());
  return kExitOk;
}

}  // namespace

extern const CommandRow kExportCommand = {
    "export",
    "Write the codes of a remote file as a LIRC lircd.conf, a Flipper Zero .ir file or a "
    "Pronto list; what a format cannot hold is said in notes",
    "  irhost export living-room.remotes --remote Soundbar --format flipper -o Soundbar-out.ir\n"
    "  irhost export living-room.remotes --format lirc > living-room.lircd.conf",
    {{kExitOk, "exported"},
     {kExitUsage,
      "bad arguments (--remote is needed for a format of one remote; OUT is the "
      "remote file itself), or another system's file"},
     {kExitFile, "the file is missing or cannot be read, or OUT was not written"},
     {kExitNotFound, "no such remote"},
     {kExitNothingToDo, "nothing to export: no command with a code; OUT is not written"}},
    [](CLI::App& command, const GlobalOptions&) -> std::function<int()> {
      auto options = std::make_shared<ExportOptions>();
      command.add_option("FILE", options->file, "The remote file")->required();
      // Kept so that the run can ask whether --remote was on the command line. The option belongs
      // to the command, so the pointer is good only as long as the command is.
      CLI::Option* remote =
          command
              .add_option("--remote", options->remote,
                          "The remote to export (needed for flipper and pronto when the file has "
                          "several; lirc: every remote without it)")
              ->type_name("NAME");
      command.add_option("--format", options->format, "The format to write")
          ->type_name("lirc|flipper|pronto")
          ->required();
      command.add_flag("--raw", options->raw,
                       "lirc: every code as a raw code, none described by bits (header, one, "
                       "zero, ...)");
      command
          .add_option("-o,--output", options->output,
                      "The file to write, replaced whole only once all of it is written "
                      "(default, or -: standard output)")
          ->type_name("OUT");
      declareKindChoice(command, &options->as, true);
      return [options, remote] {
        // The count is known only once the command line is parsed, so it is read here in the
        // returned function and not while the options are declared.
        options->remoteGiven = remote->count() > 0;
        return runExport(*options);
      };
    },
};
