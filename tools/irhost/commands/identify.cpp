// irhost identify: which key is this? Catches one press of a key of a remote
// in the user's hand and names the stored commands that send the same (the
// toggle aside), or where none does, the remote nearest to it by device and
// protocol, or that nothing in the file is like it. The file is only read.
#include <CLI/CLI.hpp>
#include <cstdio>
#include <memory>
#include <string>

#include "codes/code_protocol.h"
#include "codes/key_match.h"
#include "commands.h"
#include "commands/learn.h"
#include "console.h"
#include "files/stored_remotes.h"
#include "irsignal/captures.h"

namespace {

struct IdentifyOptions {
  std::string file;
};

// What the press is against the file, as told to the user; the exit code.
int tellIdentified(const std::string& file, const StoredRemotes& model, const KeyPrint& press) {
  Identified found = identifyKey(model, press);
  for (const KeyMatch& match : found.same) {
    const StoredRemote& remote = model.remotes[match.remote];
    const StoredCommand& command = remote.commands[match.command];
    std::string which;
    if (command.codes.size() > 1) {
      which = ", its code " + std::to_string(match.code + 1) + " of " +
              std::to_string(command.codes.size());
    }
    std::printf("It is %s %s (line %d of %s%s)%s\n", shownName(remote.name).c_str(),
                shownName(command.name).c_str(), command.codeLines[match.code], file.c_str(),
                which.c_str(),
                match.otherToggle ? ": the same key, stored with the other toggle" : "");
  }
  if (!found.same.empty()) return kExitOk;
  std::string what = press.named ? press.shown : "a code no protocol names";
  if (found.nearest < 0) {
    std::printf("Nothing in %s is like it: no command sends %s%s.\n", file.c_str(), what.c_str(),
                press.named ? ", nor anything of its device or protocol"
                            : ", and none sends the same durations");
    return kExitNotFound;
  }
  const StoredRemote& near = model.remotes[static_cast<size_t>(found.nearest)];
  std::string commands = counted(found.nearCommands, "command", "commands");
  if (found.sameDevice) {
    std::printf("No command of %s sends %s. Nearest: the remote %s, %s of which %s for the same "
                "device (%s): a key not learned yet?\n",
                file.c_str(), what.c_str(), shownName(near.name).c_str(), commands.c_str(),
                found.nearCommands == 1 ? "is" : "are", press.device.c_str());
  } else {
    std::printf("No command of %s sends %s. Nearest: the remote %s, %s of which %s %s too, but "
                "for another device: another remote of the same make?\n",
                file.c_str(), what.c_str(), shownName(near.name).c_str(), commands.c_str(),
                found.nearCommands == 1 ? "is" : "are", press.protocol.c_str());
  }
  return kExitNotFound;
}

int runIdentify(const GlobalOptions& global, const IdentifyOptions& options) {
  const std::string& file = options.file;
  StoredRemotes model;
  std::string error;
  if (!readStoredRemotesFile(file, StoredDetail::kCommands, &model, &error)) {
    message("irhost: %s\n", error.c_str());
    return kExitFile;
  }
  if (model.remotes.empty()) {
    message("irhost: %s holds no remote: there is nothing to tell a key by\n", file.c_str());
    return kExitFile;
  }
  PluginSession session(global);
  if (!session.open()) return kExitPlugin;
  int refused = openLearnTransceiver(&session, "; nothing caught");
  if (refused != kExitOk) return refused;
  double seconds = 0;
  CommandRecord* caught = recordWithCountdown(
      session.api, "identify", "Point the remote at the transceiver and press the key...",
      &seconds);
  if (caught == nullptr) {
    message("irhost: nothing caught: %s\n", seconds >= kLearnLimitSeconds
                                                ? "no code came within the time limit"
                                                : "the transceiver reported a failed learn");
    return kExitNothingLearned;
  }
  std::string code = caught->codes != nullptr ? caught->codes->text : "";
  releaseCommand(caught);
  irsignal::Reading reading;
  if (irsignal::readCode(code, &reading)) {
    std::printf("Caught: %s\n", readingLine(reading).c_str());
  }
  std::fflush(stdout);
  int result = tellIdentified(file, model, keyPrint(code));
  std::fflush(stdout);
  return result;
}

}  // namespace

extern const CommandRow kIdentifyCommand = {
    "identify",
    "Press a key of a remote and find which stored commands send the same (the toggle aside), "
    "or the remote nearest to it; the file is not changed",
    "  irhost identify living-room.remotes",
    {{kExitOk, "the key is a stored command (named)"},
     {kExitPlugin, "the plug-in module cannot be loaded, or its trace cannot be read"},
     {kExitTransceiver, "the transceiver does not open"},
     {kExitFile, "the file is missing, cannot be read, or holds no remote"},
     {kExitNotFound, "no stored command sends the same (the nearest remote, if any, is named)"},
     {kExitNothingLearned, "no code within the time limit, or the learn failed"}},
    [](CLI::App& command, const GlobalOptions& global) -> std::function<int()> {
      auto options = std::make_shared<IdentifyOptions>();
      command.add_option("FILE", options->file, "The remote file")->required();
      return [&global, options] { return runIdentify(global, *options); };
    },
};
