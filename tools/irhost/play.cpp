// irhost play: sends one command of a remote file as a host does (open,
// load, play, release, close) and shows what went out: the simulated
// transceiver's transmit log lines of this run. The device number and the
// repeat count come from the file; whether each code went out only the
// plug-in's trace of the send tells.
#include <CLI/CLI.hpp>
#include <cstdio>
#include <memory>
#include <string>

#include "code_bounds.h"
#include "commands.h"
#include "console.h"
#include "host_os.h"
#include "session.h"
#include "stored_remotes.h"

namespace {

// Sending one command runs as a row of gates, each with its own exit code: the file is read for
// its settings, the plug-in opened and the file loaded into it, then the remote, its command and
// the command's codes are looked up in the plug-in's records. Nothing is sent until all of these
// pass. The send itself is enclosed in a trace, whose findings decide between the failure message
// and the "Sent" line. The name lists serve the messages for a remote or command that is not
// found.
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
  // Only the first remote can carry the mark, so only its name is compared: the three bytes EF BB
  // BF followed by exactly the name asked for.
  if (first == nullptr || std::string(first->name) != "\xEF\xBB\xBF" + wanted) return "";
  return "; the file begins with a UTF-8 byte-order mark, which the plug-in reads as part of "
         "the first remote's name (irhost check says more)";
}

struct PlayOptions {
  std::string file;
  std::string remote;
  std::string command;
  int32_t repeats = 1;
};

int runPlay(const GlobalOptions& options, const PlayOptions& play) {
  const std::string& file = play.file;
  const std::string& remote = play.remote;
  const std::string& command = play.command;
  int32_t repeats = play.repeats;
  // The remotes and settings only: a file's codes are the plug-in's to hold.
  StoredRemotes model;
  std::string error;
  // Two views of the file are used in this function: this model supplies the device number and
  // repeat count for the closing report, while the records to play come from the plug-in's own
  // list.
  if (!readStoredRemotesFile(file, StoredDetail::kRemotes, &model, &error)) {
    message("irhost: %s\n", error.c_str());
    return kExitFile;
  }
  TransmitLog log;  // before the driver is loaded, which reads where to log

  PluginSession session(options);
  if (!session.open()) return kExitPlugin;
  PluginApi& api = session.api;
  // Declared after the session because it keeps a pointer to the session's api: locals are
  // destroyed in reverse order, so the list goes while the session still exists.
  LoadedRemotes list(&api);
  bool opened = false;
  std::string reason;
  // Two outcomes are kept apart. A false return ends the run, while a transceiver that does not
  // open is only noted, since the remote's device number may name a different one.
  if (!session.openDevice(&opened, &reason)) return kExitPlugin;
  if (!opened) {
    message("irhost: note: the transceiver Tarvex does not open%s%s\n", reason.empty() ? "" : ": ",
            reason.c_str());
  }
  if (!loadRemoteFile(&session, file, model, &list)) return kExitFile;

  RemoteRecord* target = findRemote(list.head, remote);
  if (target == nullptr) {
    message("irhost: %s has no remote named %s (its remotes: %s)%s\n", file.c_str(),
            shownName(remote).c_str(), remoteNames(list.head).c_str(),
            byteOrderMarkHint(list.head, remote).c_str());
    return kExitNotFound;
  }
  CommandRecord* chosen = findCommandIn(target, command);
  if (chosen == nullptr) {
    message("irhost: the remote %s has no command named %s (its commands: %s)\n",
            shownName(remote).c_str(), shownName(command).c_str(), commandNames(target).c_str());
    return kExitNotFound;
  }
  size_t codes = codeCount(chosen);
  // A command without codes is found but has nothing to send, so it leaves here with its own exit
  // code instead of being reported as sent.
  if (codes == 0) {
    message("irhost: the command %s of %s has no code: nothing sent\n", shownName(command).c_str(),
            shownName(remote).c_str());
    return kExitNothingToDo;
  }
  size_t k = 0;
  // Every code is checked before the first goes out, so a command is not sent in part: if the
  // third of three codes is out of bounds, the first two stay unsent as well. The code's number is
  // named only when the command has more than one.
  for (const CodeRecord* code = chosen->codes; code != nullptr; code = code->next) {
    ++k;
    std::string why = codeOutOfBounds(code->text);
    if (why.empty()) continue;
    message("irhost: %s %s%s cannot be sent: %s; nothing sent\n", shownName(remote).c_str(),
            shownName(command).c_str(), codes > 1 ? (", code " + std::to_string(k)).c_str() : "",
            why.c_str());
    return kExitSendFailed;
  }

  // The trace must begin before PlayCommand and end right after it, so that the failures counted
  // belong to this send. If it cannot begin, the run stops with nothing sent, as the outcome could
  // not be told.
  if (!session.beginTrace()) return kExitPlugin;
  api.PlayCommand(target, command.c_str(), repeats);
  TraceFindings found = session.endTrace();

  // The log lines are printed before the outcome is judged, so they also show when some codes were
  // refused.
  std::string sent = log.added();
  std::fwrite(sent.data(), 1, sent.size(), stdout);
  std::fflush(stdout);
  // The plug-in keeps device numbers as signed numbers.
  int32_t device = static_cast<int32_t>(model.deviceOf(remote));
  std::string through = transceiverName(device);
  // An empty name means the number stands for no transceiver: device number 12 is reported as "no
  // transceiver (device number 12)".
  if (through.empty()) through = "no transceiver";
  std::string number =
      device == 0 ? "no device number set" : "device number " + std::to_string(device);
  size_t failed = static_cast<size_t>(found.sendFailures);
  // One refused code is enough to fail the run, even if the others went out. With 1 of 3 refused
  // the message reads "1 of 3 codes of Receiver Power was not sent: the driver refused it": the
  // noun follows the total, the verb and pronoun the failures.
  if (failed > 0) {
    message("irhost: %zu of %zu %s of %s %s %s not sent: the driver refused %s (%s, %s)%s\n",
            failed, codes, plural(codes, "code", "codes"), shownName(remote).c_str(),
            shownName(command).c_str(), plural(failed, "was", "were"), plural(failed, "it", "them"),
            through.c_str(), number.c_str(),
            found.closedSlot ? "; that transceiver is not open" : "");
    return kExitSendFailed;
  }
  // The count shown is worked out from the file's RepeatCount and the --repeats value, not read
  // back from the transmit log.
  std::printf("Sent %s %s: %zu %s through %s (%s), repeat count %d\n", shownName(remote).c_str(),
              shownName(command).c_str(), codes, plural(codes, "code", "codes"), through.c_str(),
              number.c_str(), static_cast<int>(repeatsSent(model.repeatCount, repeats)));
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
     {kExitUsage, "bad arguments"},
     {kExitPlugin, "the plug-in module cannot be loaded, or its trace cannot be read"},
     {kExitFile, "the file is missing, cannot be read, or does not load"},
     {kExitNotFound, "no such remote or command"},
     {kExitSendFailed, "a code was not sent (the driver refused it), or a code cannot be sent"},
     {kExitNothingToDo, "the command has no code: nothing was sent"}},
    [](CLI::App& command, const GlobalOptions& global) -> std::function<int()> {
      // Parsing fills these fields only after this function has returned, so they live in a shared
      // object that the returned runner keeps alive.
      auto play = std::make_shared<PlayOptions>();
      command.add_option("FILE", play->file, "The remote file")->required();
      command.add_option("REMOTE", play->remote, "The remote's name")->required();
      command.add_option("COMMAND", play->command, "The command's name (letter case counts)")
          ->required();
      // A value outside the range is refused while parsing, which main turns into kExitUsage, so
      // runPlay gets 0 to 1000 only. The default shown in the help is read from the field's
      // initial value, 1.
      command
          .add_option("--repeats", play->repeats,
                      "The repeat count the host asks for, 0 to 1000; the plug-in sends at least "
                      "4, and a RepeatCount of 1 to 63 in the file wins")
          ->type_name("N")
          ->check(CLI::Range(0, 1000))
          ->capture_default_str();
      return [&global, play] { return runPlay(global, *play); };
    },
};
