// irhost play: sends one command of a remote file as a host does (open,
// load, play, release, close) and shows what went out: the simulated
// transceiver's transmit log lines of this run. The device number and the
// repeat count come from the file; whether each code went out only the
// plug-in's trace of the send tells. With --presses it sends the command as
// a remote sends new presses of a key, its toggle flipped from one to the
// next.
#include <CLI/CLI.hpp>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "codes/code_bounds.h"
#include "commands.h"
#include "commands/kind_option.h"
#include "console.h"
#include "os/host_os.h"
#include "commands/play.h"
#include "plugin/session.h"
#include "files/stored_remotes.h"
#include "irsignal/captures.h"
#include "irsignal/pronto.h"
#include "irsignal/protocols.h"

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
  int32_t presses = 1;
  KindChoice as;
};

// The codes of one press after the first, where a code's protocol toggles:
// the message of `text` with its kept values stepped `steps` times, in the
// protocol's rendering; "" where the code is sent as stored (no toggle,
// more than one message, or stepped back to the value stored). Sets
// *toggles when the code's protocol toggles, and *shown to its message.
std::string pressedCode(const std::string& text, int32_t steps, bool* toggles,
                        std::string* shown) {
  irsignal::Reading reading;
  if (!irsignal::readCode(text, &reading) || !reading.named() || !reading.sequence.empty() ||
      reading.airCon.family != nullptr) {
    return "";
  }
  irsignal::Message message = reading.decoded.message;
  irsignal::Message stepped = message;
  if (!irsignal::nextPress(&stepped)) return "";
  *toggles = true;
  stepped = message;
  for (int32_t i = 0; i < steps; ++i) irsignal::nextPress(&stepped);
  *shown = irsignal::describe(stepped);
  irsignal::Signal signal;
  std::string pronto;
  if (stepped == message || !irsignal::encode(stepped, &signal) ||
      !irsignal::signalToPronto(signal, &pronto)) {
    return "";
  }
  return pronto;
}

// Lends a code record another text for one send, and gives its own back.
class LentCode {
 public:
  LentCode(CodeRecord* record, const std::string& text) : record_(record) {
    if (text.empty()) return;
    own_ = record->text;
    ownSize_ = record->size;
    record->text = const_cast<char*>(text.c_str());
    record->size = static_cast<uint32_t>(text.size() + 1);
  }
  ~LentCode() {
    if (own_ == nullptr) return;
    record_->text = own_;
    record_->size = ownSize_;
  }
  LentCode(const LentCode&) = delete;
  LentCode& operator=(const LentCode&) = delete;

 private:
  CodeRecord* record_;
  char* own_ = nullptr;
  uint32_t ownSize_ = 0;
};

}  // namespace

PlayOutcome playCommand(PluginSession& session, const TransmitLog& log, const std::string& file,
                        const std::string& remote, const std::string& command, int32_t repeats,
                        int32_t presses, int32_t firstPress, const SentInstead* instead) {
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
  if (instead != nullptr) {
    std::string why = codeOutOfBounds(instead->code);
    if (!why.empty()) return fail(kExitSendFailed, instead->shown + " cannot be sent: " + why);
    codes = 1;
  }
  size_t k = 0;
  for (const CodeRecord* code = chosen->codes; code != nullptr && instead == nullptr;
       code = code->next) {
    ++k;
    std::string why = codeOutOfBounds(code->text);
    if (why.empty()) continue;
    return fail(kExitSendFailed, shownName(remote) + " " + shownName(command) +
                                     (codes > 1 ? ", code " + std::to_string(k) : "") +
                                     " cannot be sent: " + why + "; nothing sent");
  }

  size_t before = log.added().size();
  if (!session.beginTrace()) return fail(kExitPlugin, "the plug-in's trace cannot be read");
  bool toggles = false;
  std::string pressesShown, lastShown;
  for (int32_t press = firstPress; press < firstPress + presses; ++press) {
    std::vector<std::string> texts;
    std::vector<std::unique_ptr<LentCode>> lent;
    std::string shown;
    for (CodeRecord* code = chosen->codes; code != nullptr; code = code->next) {
      std::string message;
      texts.push_back(pressedCode(code->text, press, &toggles, &message));
      if (shown.empty()) shown = message;
    }
    size_t k = 0;
    for (CodeRecord* code = chosen->codes; code != nullptr; code = code->next) {
      lent.push_back(std::make_unique<LentCode>(code, texts[k++]));
    }
    if (presses > 1) pressesShown += (pressesShown.empty() ? "" : ", ") + shown;
    lastShown = shown;
    // A code of the caller's goes out alone, in the first code's record.
    CodeRecord* rest = nullptr;
    std::unique_ptr<LentCode> own;
    if (instead != nullptr) {
      own = std::make_unique<LentCode>(chosen->codes, instead->code);
      rest = chosen->codes->next;
      chosen->codes->next = nullptr;
    }
    api.PlayCommand(target, command.c_str(), repeats);
    if (instead != nullptr) chosen->codes->next = rest;
  }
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
                (instead != nullptr ? instead->shown + " "
                                    : std::to_string(failed) + " of " +
                                          counted(codes, "code", "codes") + " of " +
                                          shownName(remote) + " " + shownName(command) + " ") +
                    plural(failed, "was", "were") + " not sent: the driver refused " +
                    plural(failed, "it", "them") + " (" + through + ", " + number + ")" +
                    (found.closedSlot ? "; that transceiver is not open" : ""));
  }
  outcome.said = "Sent " +
                 (instead != nullptr ? instead->shown
                                     : shownName(remote) + " " + shownName(command) + ": " +
                                           counted(codes, "code", "codes")) +
                 " through " + through + " (" + number +
                 "), repeat count " + std::to_string(repeatsSent(model.repeatCount, repeats));
  if (presses > 1) {
    outcome.said += ", " + std::to_string(presses) + " presses" +
                    (toggles ? ", the toggle flipped on each as the remote flips it (" +
                                   pressesShown + ")"
                             : " (its codes have no toggle: each sent as stored)");
  } else if (firstPress > 0 && toggles) {
    outcome.said += ", as a new press of the key: " + lastShown +
                    ", the toggle flipped from the press before as the remote flips it";
  }
  return outcome;
}

namespace {

int runPlay(const GlobalOptions& options, const PlayOptions& play) {
  int refused = checkRemoteFileKind(play.file, play.as, "; nothing sent");
  if (refused != kExitOk) return refused;
  TransmitLog log;  // before the driver is loaded, which reads where to log
  PluginSession session(options);
  if (!session.open()) return kExitPlugin;
  PlayOutcome outcome = playCommand(session, log, play.file, play.remote, play.command,
                                    play.repeats, play.presses);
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
    "  irhost play living-room.remotes Receiver VolumeUp --repeats 8\n"
    "  irhost play living-room.remotes TV ChannelUp --presses 3",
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
      command
          .add_option("--presses", play->presses,
                      "Send the command this many times, 1 to 100, each a new press of the key: "
                      "a code whose protocol toggles (RC5, RC6, MCE...) has its toggle flipped "
                      "on each, as the remote flips it")
          ->type_name("N")
          ->check(CLI::Range(1, 100))
          ->capture_default_str();
      declareKindChoice(command, &play->as, true);
      return [&global, play] { return runPlay(global, *play); };
    },
};
