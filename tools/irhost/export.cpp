// irhost export: writes the codes of a remote file as a LIRC lircd.conf, a
// Flipper Zero .ir file or a Pronto list, for the IR systems people have
// besides the plug-in. Needs no plug-in: the file is read with the plug-in's
// own reading rules. What a format cannot hold is said in notes.
#include <CLI/CLI.hpp>
#include <cstdio>
#include <memory>
#include <string>

#include "commands.h"
#include "console.h"
#include "export_codes.h"
#include "host_os.h"
#include "stored_remotes.h"
#include "whole_files.h"

namespace {

// Writes `text` to `path`, or to standard output when `path` is empty.
// False when it could not all be written.
bool writeOut(const std::string& path, const std::string& text) {
  if (path.empty()) {
    bool written = std::fwrite(text.data(), 1, text.size(), stdout) == text.size();
    return std::fflush(stdout) == 0 && written;
  }
  return writeWholeFile(path, text);
}

// Only runExport calls this, and only after a refusal, so kNone does not reach it. kNoRemotes
// takes the default and counts as a fault of the file, not of the arguments.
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
};

int runExport(const ExportOptions& options) {
  const std::string& file = options.file;
  const std::string& remote = options.remote;
  const std::string& formatName = options.format;
  const std::string& output = options.output;
  ExportFormat format;
  if (!exportFormatFromName(formatName, &format)) {
    message("irhost: --format takes lirc, flipper or pronto, not \"%s\"\n", formatName.c_str());
    return kExitUsage;
  }
  if (!host::fileExists(file)) {
    message("irhost: no such file: %s\n", file.c_str());
    return kExitFile;
  }
  StoredRemotes model;
  std::string error;
  if (!readStoredRemotesFile(file, StoredDetail::kCommands, &model, &error)) {
    message("irhost: %s\n", error.c_str());
    return kExitFile;
  }
  ExportResult result = exportCodes(model, file, remote, format);
  if (result.refusal != ExportRefusal::kNone) {
    message("irhost: %s; nothing exported\n", result.error.c_str());
    return exitCodeOf(result.refusal);
  }
  for (const std::string& note : result.notes) message("note: %s\n", note.c_str());
  if (!writeOut(output, result.text)) {
    message("irhost: cannot write %s\n", output.empty() ? "to standard output" : output.c_str());
    return kExitFile;
  }
  message("%s\n", exportSummary(result, format).c_str());
  return kExitOk;
}

}  // namespace

extern const CommandRow kExportCommand = {
    "export",
    "Write the codes of a remote file as a LIRC lircd.conf (raw codes), a Flipper Zero .ir "
    "file or a Pronto list; what a format cannot hold is said in notes",
    "  irhost export living-room.remotes --remote Soundbar --format flipper -o Soundbar-out.ir\n"
    "  irhost export living-room.remotes --format lirc > living-room.lircd.conf",
    {{kExitOk, "exported"},
     {kExitUsage, "bad arguments (--remote is needed for a format of one remote; OUT is the "
                  "remote file itself)"},
     {kExitFile, "the file is missing or cannot be read, or OUT was not written"},
     {kExitNotFound, "no such remote"},
     {kExitNothingToDo, "nothing to export: no command with a code; OUT is not written"}},
    [](CLI::App& command, const GlobalOptions&) -> std::function<int()> {
      auto options = std::make_shared<ExportOptions>();
      command.add_option("FILE", options->file, "The remote file")->required();
      command
          .add_option("--remote", options->remote,
                      "The remote to export (needed for flipper and pronto when the file has "
                      "several; lirc: every remote without it)")
          ->type_name("NAME");
      command.add_option("--format", options->format, "The format to write")
          ->type_name("lirc|flipper|pronto")
          ->required();
      command
          .add_option("-o,--output", options->output,
                      "The file to write, replaced whole only once all of it is written "
                      "(default, or -: standard output)")
          ->type_name("OUT");
      return [options] { return runExport(*options); };
    },
};
