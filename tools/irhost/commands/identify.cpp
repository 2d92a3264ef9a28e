// irhost identify: which key is this? Catches one press of a key of a remote
// in the user's hand and names the stored commands that send the same (the
// toggle aside), or where none does, the remote nearest to it by device and
// protocol, or that nothing in the file is like it. The file is only read.
#include <CLI/CLI.hpp>
#include <cstdio>
#include <memory>
#include <string>

#include "codes/key_checks.h"
#include "codes/key_match.h"
#include "commands.h"
#include "commands/kind_option.h"
#include "commands/learn.h"
#include "console.h"
#include "files/stored_remotes.h"

namespace {

struct IdentifyOptions {
  std::string file;
  KindChoice as;
};

int runIdentify(const GlobalOptions& global, const IdentifyOptions& options) {
  const std::string& file = options.file;
  int unfit = checkRemoteFileKind(file, options.as, "; nothing caught");
  if (unfit != kExitOk) return unfit;
  StoredRemotes model;
  std::string error;
  if (!readStoredRemotesFile(file, StoredDetail::kCommands, &model, &error)) {
    message("irhost: %s\n", error.c_str());
    return kExitFile;
  }
  if (model.remotes.empty()) {
    message("irhost: %s\n", nothingToIdentifyText(file).c_str());
    return kExitFile;
  }
  PluginSession session(global);
  if (!session.open()) return kExitPlugin;
  LearnDevices devices(&session.api);
  int refused = openLearnTransceiver(&session, "; nothing caught");
  if (refused != kExitOk) return refused;
  double seconds = 0;
  CommandRecord* caught = recordWithCountdown(
      session.api, "identify", kIdentifyPrompt, &seconds);
  if (caught == nullptr) {
    message("irhost: nothing caught: %s\n", seconds >= kLearnLimitSeconds
                                                ? "no code came within the time limit"
                                                : "the transceiver reported a failed learn");
    return kExitNothingLearned;
  }
  std::string code = caught->codes != nullptr ? caught->codes->text : "";
  releaseCommand(caught);
  CaughtWords words = caughtWords(code);
  if (words.read) std::printf("%s\n", words.line.c_str());
  std::fflush(stdout);
  bool found = false;
  for (const std::string& line : identifiedText(file, model, keyPrint(code), &found)) {
    std::printf("%s\n", line.c_str());
  }
  std::fflush(stdout);
  return found ? kExitOk : kExitNotFound;
}

}  // namespace

extern const CommandRow kIdentifyCommand = {
    "identify",
    "Press a key of a remote and find which stored commands send the same (the toggle aside), "
    "or the remote nearest to it; the file is not changed",
    "  irhost identify living-room.remotes",
    {{kExitOk, "the key is a stored command (named)"},
     {kExitUsage, "another system's file, or a file two kinds fit (give --as)"},
     {kExitPlugin, "the plug-in module cannot be loaded, or its trace cannot be read"},
     {kExitTransceiver, "the transceiver does not open"},
     {kExitFile, "the file is missing, cannot be read, or holds no remote"},
     {kExitNotFound, "no stored command sends the same (the nearest remote, if any, is named)"},
     {kExitNothingLearned, "no code within the time limit, or the learn failed"}},
    [](CLI::App& command, const GlobalOptions& global) -> std::function<int()> {
      auto options = std::make_shared<IdentifyOptions>();
      command.add_option("FILE", options->file, "The remote file")->required();
      declareKindChoice(command, &options->as, true);
      return [&global, options] { return runIdentify(global, *options); };
    },
};
