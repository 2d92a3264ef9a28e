// irhost play: sends one command of a remote file as a host does (open,
// load, play, release, close) and shows what went out: the simulated
// transceiver's transmit log lines of this run. The device number and the
// repeat count come from the file; whether each code went out only the
// plug-in's trace of the send tells.
#include <CLI/CLI.hpp>
#include <cstdio>
#include <memory>
#include <string>

#include "codes/code_bounds.h"
#include "commands.h"
#include "commands/kind_option.h"
#include "console.h"
#include "os/host_os.h"
#include "commands/play.h"
#include "plugin/session.h"
#include "files/stored_remotes.h"

namespace {

std::string remoteNames(const RemoteRecord* first) {
  std::string names;
  for (const RemoteRecord* r = first; r != nullptr; r = r->next) {
    names += (names.empty() ? "" : ", ") + shownName(r->name);
  }
  return names;
}

std::string commandNames(const RemoteRecord* remote) {
  std::string names;
  for (const CommandRecord* c = remote->commands; c != nullptr; c = c->next) {
    names += (names.empty() ? "" : ", ") + shownName(c->name);
  }
  return names.empty() ? "none" : names;
}

// A hint for a remote that is not found by its name because the file
// begins with a byte-order mark, which the plug-in reads into the first
// remote's name; "" when that is not why.
std::string byteOrderMarkHint(const RemoteRecord* first, const std::string& wanted) {
  if (first == nullptr || std::string(first->name) != "\xEF\xBB\xBF" + wanted) return "";
  return "; the file begins with a UTF-8 byte-order mark, which the plug-in reads as part of "
         "the first remote's name (irhost check says more)";
}

struct PlayOptions {
  std::string file;
  std::string remote;
  std::string command;
  int32_t repeats = 1;
  KindChoice as;
};

}  // namespace

PlayOutcome playCommand(PluginSession& session, const TransmitLog& log, const std::string& file,
                        const std::string& remote, const std::string& command, int32_t repeats) {
  PlayOutcome outcome;
  auto fail = [&outcome](ExitCode code, std::string said) {
    outcome.code = code;
    outcome.said = std::move(said);
    return outcome;
  };
  // The remotes and settings only: a file's codes are the plug-in's to hold.
  StoredRemotes model;
  std::string error;
  if (!readStoredRemotesFile(file, StoredDetail::kRemotes, &model, &error)) {
    return fail(kExitFile, error);
  }
  PluginApi& api = session.api;
  LoadedRemotes list(&api);
  bool opened = false;
  std::string reason;
  if (!session.openDevice(&opened, &reason)) {
    return fail(kExitPlugin, "the plug-in's trace cannot be read");
  }
  if (!opened) {
    message("irhost: note: the transceiver Tarvex does not open%s%s\n", reason.empty() ? "" : ": ",
            reason.c_str());
  }
  if (!loadRemoteFile(&session, file, model, &list)) {
    return fail(kExitFile, file + " did not load (said above)");
  }

  RemoteRecord* target = findRemote(list.head, remote);
  if (target == nullptr) {
    return fail(kExitNotFound, file + " has no remote named " + shownName(remote) +
                                   " (its remotes: " + remoteNames(list.head) + ")" +
                                   byteOrderMarkHint(list.head, remote));
  }
  CommandRecord* chosen = findCommandIn(target, command);
  if (chosen == nullptr) {
    return fail(kExitNotFound, "the remote " + shownName(remote) + " has no command named " +
                                   shownName(command) + " (its commands: " +
                                   commandNames(target) + ")");
  }
  size_t codes = codeCount(chosen);
  if (codes == 0) {
    return fail(kExitNothingToDo, "the command " + shownName(command) + " of " +
                                      shownName(remote) + " has no code: nothing sent");
  }
  size_t k = 0;
  for (const CodeRecord* code = chosen->codes; code != nullptr; code = code->next) {
    ++k;
    std::string why = codeOutOfBounds(code->text);
    if (why.empty()) continue;
    return fail(kExitSendFailed, shownName(remote) + " " + shownName(command) +
                                     (codes > 1 ? ", code " + std::to_string(k) : "") +
                                     " cannot be sent: " + why + "; nothing sent");
  }

  size_t before = log.added().size();
  if (!session.beginTrace()) return fail(kExitPlugin, "the plug-in's trace cannot be read");
  api.PlayCommand(target, command.c_str(), repeats);
  TraceFindings found = session.endTrace();
  outcome.sent = log.added().substr(before);
  // The plug-in keeps device numbers as signed numbers.
  int32_t device = static_cast<int32_t>(model.deviceOf(remote));
  std::string through = transceiverName(device);
  if (through.empty()) through = "no transceiver";
  std::string number =
      device == 0 ? "no device number set" : "device number " + std::to_string(device);
  size_t failed = static_cast<size_t>(found.sendFailures);
  if (failed > 0) {
    return fail(kExitSendFailed,
                std::to_string(failed) + " of " + counted(codes, "code", "codes") + " of " +
                    shownName(remote) + " " + shownName(command) + " " +
                    plural(failed, "was", "were") + " not sent: the driver refused " +
                    plural(failed, "it", "them") + " (" + through + ", " + number + ")" +
                    (found.closedSlot ? "; that transceiver is not open" : ""));
  }
  outcome.said = "Sent " + shownName(remote) + " " + shownName(command) + ": " +
                 counted(codes, "code", "codes") + " through " + through + " (" + number +
                 "), repeat count " + std::to_string(repeatsSent(model.repeatCount, repeats));
  return outcome;
}

namespace {

int runPlay(const GlobalOptions& options, const PlayOptions& play) {
  int refused = checkRemoteFileKind(play.file, play.as, "; nothing sent");
  if (refused != kExitOk) return refused;
  TransmitLog log;  // before the driver is loaded, which reads where to log
  PluginSession session(options);
  if (!session.open()) return kExitPlugin;
  PlayOutcome outcome =
      playCommand(session, log, play.file, play.remote, play.command, play.repeats);
  std::fwrite(outcome.sent.data(), 1, outcome.sent.size(), stdout);
  std::fflush(stdout);
  if (outcome.code != kExitOk) {
    message("irhost: %s\n", outcome.said.c_str());
    return outcome.code;
  }
  std::printf("%s\n", outcome.said.c_str());
  std::fflush(stdout);
  return kExitOk;
}

}  // namespace

extern const CommandRow kPlayCommand = {
    "play",
    "Send a command of a remote and show what went out",
    "  irhost play living-room.remotes Receiver Power\n"
    "  irhost play living-room.remotes Receiver VolumeUp --repeats 8",
    {{kExitOk, "sent"},
     {kExitUsage, "bad arguments, or another system's file"},
     {kExitPlugin, "the plug-in module cannot be loaded, or its trace cannot be read"},
     {kExitFile, "the file is missing, cannot be read, or does not load"},
     {kExitNotFound, "no such remote or command"},
     {kExitSendFailed, "a code was not sent (the driver refused it), or a code cannot be sent"},
     {kExitNothingToDo, "the command has no code: nothing was sent"}},
    [](CLI::App& command, const GlobalOptions& global) -> std::function<int()> {
      auto play = std::make_shared<PlayOptions>();
      command.add_option("FILE", play->file, "The remote file")->required();
      command.add_option("REMOTE", play->remote, "The remote's name")->required();
      command.add_option("COMMAND", play->command, "The command's name (letter case counts)")
          ->required();
      command
          .add_option("--repeats", play->repeats,
                      "The repeat count the host asks for, 0 to 1000; the plug-in sends at least "
                      "4, and a RepeatCount of 1 to 63 in the file wins")
          ->type_name("N")
          ->check(CLI::Range(0, 1000))
          ->capture_default_str();
      declareKindChoice(command, &play->as, true);
      return [&global, play] { return runPlay(global, *play); };
    },
};
