// irhost import: brings the codes of LIRC remote definitions, Flipper Zero
// .ir files, Pronto lists and other remote files into a remote file. The
// import's plan makes the whole new file from the file as it is, and the
// one change of a remote file (file_change.h) saves it through the plug-in.
#include <CLI/CLI.hpp>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "commands.h"
#include "commands/kind_option.h"
#include "console.h"
#include "os/host_os.h"
#include "transfer/import_plan.h"
#include "transfer/import_sources.h"
#include "transfer/name_rules.h"
#include "files/file_change.h"
#include "files/remote_file_edit.h"
#include "plugin/session.h"
#include "files/stored_remotes.h"
#include "files/user_files.h"

namespace {

void printLine(const std::string& line) {
  std::printf("%s\n", line.c_str());
  std::fflush(stdout);
}

// A source this large gets a progress line while it is read.
constexpr size_t kProgressFrom = size_t{4} << 20;

// Says how far the reading of a large source has come, on standard error:
// a line that rewrites itself on a terminal, else a line per tenth.
class SourceProgress {
 public:
  SourceProgress(const std::string& source, size_t size)
      : source_(source), size_(size), terminal_(host::stderrIsTerminal()) {}

  void operator()(size_t bytesRead) {
    int percent = static_cast<int>(bytesRead * 100 / size_);
    if (terminal_) {
      std::fprintf(stderr, "\r%s: %d %% read (%zu of %zu MB)", source_.c_str(), percent,
                   bytesRead >> 20, size_ >> 20);
      shown_ = true;
    } else if (percent / 10 > told_ / 10) {
      std::fprintf(stderr, "%s: %d %% read\n", source_.c_str(), percent);
      told_ = percent;
    }
    std::fflush(stderr);
  }

  // Clears a line that rewrites itself, before the source's own line;
  // where the lines do not, says the end.
  void done() {
    if (shown_) std::fprintf(stderr, "\r%*s\r", static_cast<int>(source_.size() + 40), "");
    if (told_ > 0) std::fprintf(stderr, "%s: 100 %% read\n", source_.c_str());
    std::fflush(stderr);
  }

 private:
  const std::string& source_;
  size_t size_;
  bool terminal_;
  bool shown_ = false;
  int told_ = 0;
};

// Reads every source, saying how far it got with a line per source. False
// after saying why when a source cannot be read from disk (bad arguments);
// a source in no known format is not such a failure: the plan refuses it
// with the reader's own error.
bool readSources(const std::vector<std::string>& sources, const std::string& target,
                 const std::string& remote, const FileKind* as, ImportedSources* imported) {
  host::PathState targetState;
  std::string reason;
  host::pathState(target, &targetState, &reason);
  SourceReader reader(remote, as);
  std::string bytes;
  std::string error;
  for (const std::string& source : sources) {
    if (!readUserFile(source, &bytes, &error)) {
      message("irhost: %s; nothing imported\n", error.c_str());
      return false;
    }
    host::PathState state;
    if (host::pathState(source, &state, &reason) && state.id == targetState.id) {
      message("irhost: %s is the file imported into (--into %s); nothing imported\n",
              source.c_str(), target.c_str());
      return false;
    }
    SourceProgress progress(source, bytes.size());
    SourceCount count =
        bytes.size() < kProgressFrom
            ? reader.add(source, bytes)
            : reader.add(source, bytes, [&progress](size_t read) { progress(read); });
    progress.done();
    printLine(progressLine(count));
  }
  *imported = reader.finish();
  for (const ImportNote& note : imported->notes) {
    message("%s\n", escapedText(describeImportNote(note)).c_str());
  }
  return true;
}

// What the command line gives import.
struct ImportArguments {
  std::vector<std::string> sources;
  std::string file;  // --into
  ImportOptions options;
  bool remoteGiven = false;  // --remote was given, even as ""
  KindChoice as;             // --as: the kind of every source (and with remotes, of FILE)
};

int runImport(const GlobalOptions& options, const ImportArguments& arguments) {
  const std::vector<std::string>& sources = arguments.sources;
  const std::string& file = arguments.file;
  const ImportOptions& importOptions = arguments.options;
  if (arguments.remoteGiven) {
    std::string problem = remoteNameProblem(importOptions.remote);
    if (!problem.empty()) {
      message("irhost: --remote: %s: %s\n", problem.c_str(),
              quotedText(importOptions.remote).c_str());
      return kExitUsage;
    }
  }
  host::PathState state;
  std::string bytes;
  const FileKind* intoAs =
      arguments.as.given && arguments.as.kind == FileKind::kRemotes ? arguments.as.get() : nullptr;
  int unfit = readTargetFile(file, {"--into " + file, "; nothing imported"}, intoAs, &state, &bytes);
  if (unfit != kExitOk) return unfit;
  std::string().swap(bytes);
  ImportedSources imported;
  if (!readSources(sources, file, importOptions.remote, arguments.as.get(), &imported)) {
    return kExitUsage;
  }
  printLine(totalLine(imported));

  // The plug-in before the file's lock, as every command takes them, so
  // that the lock is held no longer than the change needs.
  PluginSession session(options);
  if (!session.open()) return kExitPlugin;
  // The plan, made from the file as it is under its lock (and again where
  // another program saves it meanwhile); a refusal leaves its exit code.
  int refused = kExitOk;
  ImportPlan plan;
  auto make = [&](const FileNow& now, NewFile* made) {
    plan = planImport(file, now.bytes, imported, importOptions);
    if (plan.refusal != PlanRefusal::kNone) {
      // The lines of the file or the sources first, then the sentence that
      // sums them up.
      for (size_t i = 0; i < plan.errors.size(); ++i) {
        message("%s%s\n", i + 1 == plan.errors.size() ? "irhost: " : "",
                escapedText(plan.errors[i]).c_str());
      }
      refused = plan.refusal == PlanRefusal::kFileProblems ? kExitProblems : kExitUsage;
      return false;
    }
    for (const ImportNote& note : plan.notes)
      message("%s\n", escapedText(describeImportNote(note)).c_str());
    if (!plan.changes()) {
      // Everything kept out for a clash is a refusal, as learn refuses a
      // command that exists; sources without a code to import are nothing
      // done either.
      bool clashed = plan.commandsKeptOut > 0;
      printLine("Nothing imported; " + file + " is left as it was" +
                (clashed ? " (what it has already is kept: see the notes)"
                         : " (the sources hold no code to import)"));
      refused = clashed ? kExitNotFound : kExitNothingToDo;
      return false;
    }
    *made = {std::move(plan.expectedText), plan.remotesAfter, plan.repeatCount};
    return true;
  };
  ChangeReport report;
  ChangeOutcome outcome = changeRemoteFile(&session, file, make, &report);
  for (const std::string& note : report.notes) message("irhost: note: %s\n", note.c_str());
  if (outcome == ChangeOutcome::kRefused) return refused;
  if (outcome == ChangeOutcome::kFailed) {
    message("irhost: %s\n", report.error.c_str());
    return kExitFile;
  }
  printLine(planSummary(plan, file));
  return kExitOk;
}

}  // namespace

extern const CommandRow kImportCommand = {
    "import",
    "Import the codes of LIRC lircd.conf files, Flipper Zero .ir files, Pronto lists and "
    "other remote files (each recognised by its content) into a remote file, saved once "
    "through the plug-in; a name the file has already is kept, unless --replace",
    "  irhost import fan-and-lamp.lircd.conf Soundbar.ir Projector.txt --into living-room.remotes\n"
    "  irhost import Projector.txt --into living-room.remotes --remote Projector --device 2",
    {{kExitOk, "imported and saved"},
     {kExitProblems, "the file holds lines that would not come back as written (see check)"},
     {kExitUsage, "bad arguments, or a source that cannot be read"},
     {kExitPlugin, "the plug-in module cannot be loaded, or its trace cannot be read"},
     {kExitFile, "the file cannot be read, does not load, or was not saved"},
     {kExitNotFound, "every imported remote or command exists already: nothing imported"},
     {kExitNothingToDo, "the sources hold no code to import: nothing imported"}},
    [](CLI::App& command, const GlobalOptions& global) -> std::function<int()> {
      auto a = std::make_shared<ImportArguments>();
      command.add_option("SOURCE", a->sources, "The files to import")->required();
      command.add_option("--into", a->file, "The remote file (made when missing)")
          ->type_name("FILE")
          ->required();
      CLI::Option* remote =
          command
              .add_option("--remote", a->options.remote,
                          "Put every imported command into this one remote (added to it when the "
                          "file has it)")
              ->type_name("NAME");
      command
          .add_option("--device", a->options.device,
                      "The device number of every remote the import writes into: the "
                      "transceiver Tarvex (1) or Tarvex-2 to Tarvex-8")
          ->type_name("N")
          ->check(CLI::Range(1, 8));
      command.add_flag("--replace", a->options.replace,
                       "An imported remote replaces the commands of the file's remote of its "
                       "name (with --remote: an imported command replaces the code of its name)");
      command.add_flag("--force", a->options.force,
                       "Save even when the file holds lines that do not come back as written");
      declareKindChoice(command, &a->as, false);
      return [&global, a, remote] {
        a->remoteGiven = remote->count() > 0;
        return runImport(global, *a);
      };
    },
};
