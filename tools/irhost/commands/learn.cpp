// irhost learn: learns a button as a new command of a remote and saves the
// file, as a host does (open, load, RecordCommand on a thread of its own
// while the user sees a countdown, AddCommand or a new remote, SaveRemotes),
// then reads the file back to be sure the command is there. A save rewrites
// the whole file, so a file whose lines would not come back as written is
// refused unless forced.
#include <CLI/CLI.hpp>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <thread>

#include "codes/code_description.h"
#include "codes/code_protocol.h"
#include "commands.h"
#include "commands/kind_option.h"
#include "console.h"
#include "os/host_os.h"
#include "irsignal/captures.h"
#include "irsignal/pronto.h"
#include "transfer/name_rules.h"
#include "files/file_change.h"
#include "files/file_edits.h"
#include "files/remote_file_check.h"
#include "files/remote_file_edit.h"
#include "remotefile/format.h"
#include "plugin/session.h"
#include "files/stored_remotes.h"
#include "files/user_files.h"

namespace {

// The plug-in's learn time limit, for the countdown.
constexpr int kLearnLimitSeconds = 10;

// What a learned code may add to the file, at most: its line of a long
// capture and a new remote's header.
constexpr uint64_t kLearnedCodeRoom = 16 * 1024;

// Calls RecordCommand on a thread of its own and shows the wait meanwhile:
// a live countdown of the plug-in's limit on a terminal, one plain line
// otherwise. Returns what RecordCommand returned and how long it took.
CommandRecord* recordWithCountdown(PluginApi& api, const std::string& command, double* seconds) {
  std::atomic<bool> done{false};
  CommandRecord* learned = nullptr;
  auto start = std::chrono::steady_clock::now();
  std::thread worker([&] {
    learned = api.RecordCommand(command.c_str());
    done.store(true);
  });
  // The plug-in's worker says "Calling LearnIR..." on standard output as
  // it starts; the prompt goes on the line after it.
  for (int i = 0; i < 10 && !done.load(); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  const char prompt[] = "Point the remote at the transceiver and press the button...";
  if (host::stdoutIsTerminal()) {
    std::printf("\n");
    for (bool last = false; !last;) {
      last = done.load();  // one more showing after the end, to show where it ended
      double elapsed =
          std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      int left = std::max(0, kLearnLimitSeconds - static_cast<int>(elapsed));
      std::printf("\r%s %2d s ", prompt, left);
      std::fflush(stdout);
      if (!last) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    std::printf("\n");
  } else {
    std::printf("\n%s (time limit %d s)\n", prompt, kLearnLimitSeconds);
  }
  std::fflush(stdout);
  worker.join();
  *seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  return learned;
}

struct LearnOptions {
  bool replace = false;  // learn again: the command's codes give way to the learned one
  std::string file;
  std::string remote;
  std::string command;
  bool force = false;
  bool clean = false;  // store the protocol's own rendering of what was caught
  KindChoice as;
};

// Says what the learned code sends ("Caught: NEC1 D=4 S=251 F=8 (...)", or
// how it is built), and warns where the capture looks garbled: a near miss
// of a protocol, a frame cut short, stray pulses, frames no protocol reads,
// a receiver's skew. With `clean`, replaces the code's text with the
// protocol's rendering of its one message, where it names one, and says
// so; where it names none, or more than one, or the heap has no room for
// the new text, the capture is kept and a note says why.
void tellWhatWasCaught(CommandRecord* learned, bool clean, std::string* code) {
  irsignal::Reading reading;
  if (!irsignal::readCode(*code, &reading)) {
    std::printf("Caught: a code the tools cannot read (%s)\n", describeCode(*code).c_str());
    return;
  }
  std::printf("Caught: %s\n", readingLine(reading).c_str());
  std::string garbled = readingNotes(reading);
  if (!reading.named() && reading.decoded.nearMiss != irsignal::Protocol::kUnknown) {
    garbled = std::string("a near miss of ") +
              irsignal::protocolInfo(reading.decoded.nearMiss).name +
              (garbled.empty() ? "" : "; " + garbled);
  }
  if (!garbled.empty() && !clean) {
    message(
        "irhost: the capture looks garbled (%s): learn the button again if it does not work, "
        "or learn it with --clean to store the protocol's own rendering\n",
        garbled.c_str());
  }
  if (!clean) return;
  irsignal::Signal ideal;
  std::string text, why;
  bool one = reading.named() && reading.sequence.empty() && reading.airCon.family == nullptr;
  if (!one || !irsignal::encode(reading.decoded.message, &ideal) ||
      !irsignal::signalToPronto(ideal, &text, &why)) {
    message("irhost: --clean: %s; the capture is stored as it came\n",
            !reading.named()                   ? "no protocol names the capture"
            : !reading.sequence.empty()        ? "the capture sends more than one message"
            : reading.airCon.family != nullptr ? "an air conditioner's state is stored as it came"
                                               : "its message cannot be written as a Pronto code");
    return;
  }
  CodeRecord* record = learned->codes;
  char* block = static_cast<char*>(host::sharedHeapAlloc(text.size() + 1));
  if (record == nullptr || block == nullptr) {
    if (block != nullptr) host::sharedHeapFree(block);
    message("irhost: --clean: out of memory; the capture is stored as it came\n");
    return;
  }
  std::memcpy(block, text.c_str(), text.size() + 1);
  host::sharedHeapFree(record->text);
  record->text = block;
  record->size = static_cast<uint32_t>(text.size() + 1);
  *code = text;
  std::printf("Storing %s as the protocol sends it (--clean), not the capture\n",
              irsignal::describe(reading.decoded.message).c_str());
}

// Whether the file's lines all come back from a save, or --force is given;
// says which lines would not, and why nothing is learned, when they do not.
bool savable(const std::string& file, std::string_view bytes, bool force, const char* what) {
  FileScan scan = scanRemoteFile(bytes);
  if (scan.problems.empty() || force) return true;
  for (const FileProblem& p : scan.problems) {
    message("%s:%d: %s\n", file.c_str(), p.line, p.text.c_str());
  }
  message(
      "irhost: saving the learned command rewrites %s, and the lines above would not come "
      "back as written; %s (fix them, or pass --force)\n",
      file.c_str(), what);
  return false;
}

// Whether the remote `remote` of `model` (the first of that name, as a
// host finds it) has a command named `command`; says so when it has.
bool hasCommand(const StoredRemotes& model, const std::string& file, const std::string& remote,
                const std::string& command, const char* what) {
  long at = model.find(remote);
  if (at < 0) return false;
  for (const StoredCommand& c : model.remotes[at].commands) {
    if (c.name != command) continue;
    message(
        "irhost: the remote %s has a command named %s already (line %d of %s); %s (learn "
        "it again with --replace, or under another name)\n",
        shownName(remote).c_str(), shownName(command).c_str(), c.line, file.c_str(), what);
    return true;
  }
  return false;
}

int runLearn(const GlobalOptions& options, const LearnOptions& learn) {
  const std::string& file = learn.file;
  const std::string& remote = learn.remote;
  const std::string& command = learn.command;
  std::string problem = remoteNameProblem(remote);
  if (!problem.empty()) {
    message("irhost: %s: %s\n", problem.c_str(), quotedText(remote).c_str());
    return kExitUsage;
  }
  problem = commandNameProblem(command);
  if (!problem.empty()) {
    message("irhost: %s: %s\n", problem.c_str(), quotedText(command).c_str());
    return kExitUsage;
  }
  // The learned code put into the file as it is, with every check that
  // would keep it out: made once with a stand-in code before the user
  // presses a button, and again with the code caught, under the file's lock.
  const char* what = "nothing learned";
  int refused = kExitOk;
  EditResult result;
  auto make = [&](const FileNow& now, const std::string& code, NewFile* made) {
    auto refuse = [&refused](int exit) {
      refused = exit;
      return false;
    };
    if (now.exists) {
      std::string other = notARemoteFile(file, findFileKind(now.bytes, learn.as.get()));
      if (!other.empty()) {
        message("irhost: %s; %s\n", escapedText(other).c_str(), what);
        return refuse(kExitUsage);
      }
      if (!savable(file, now.bytes, learn.force, what)) return refuse(kExitProblems);
    }
    StoredRemotes model = readStoredRemotes(now.bytes);
    if (!learn.replace && hasCommand(model, file, remote, command, what)) {
      return refuse(kExitNotFound);
    }
    std::string error;
    if (!putLearnedCode(&model, remote, command, code, learn.replace, &result, &error)) {
      message("irhost: %s; %s\n", error.c_str(), what);
      return refuse(kExitUsage);
    }
    *made = newFileOf(model);
    return true;
  };

  // Everything that would keep the learned code from being saved is found
  // out before the user presses a button: the file, its folder, its lines,
  // the name.
  host::PathState state;
  std::string reason;
  std::string bytes;
  int unfit = readTargetFile(file, {file, "; nothing learned"}, learn.as.get(), &state, &bytes);
  if (unfit != kExitOk) return unfit;
  NewFile trial;
  if (!make({state.kind != host::PathKind::kMissing, bytes, 0}, "0000 006D 0000 0001 0010 0020",
            &trial)) {
    return refused;
  }
  trial = NewFile();
  // The save's own look at the file and its folder, with room for a long
  // learned code.
  if (findSaveRoute(file, bytes.size() + kLearnedCodeRoom, &reason) == SaveRoute::kFails) {
    message("irhost: %s cannot be saved: %s; nothing learned\n", file.c_str(), reason.c_str());
    return kExitFile;
  }
  std::string().swap(bytes);
  // And its lock can be had (nothing planted in its place), for a moment.
  {
    UserFileLock lock;
    std::string note;
    if (!lock.take(file, RemoteFileEdit::kLockWaitSeconds, &reason, &note)) {
      message("irhost: %s; nothing learned\n", reason.c_str());
      return kExitFile;
    }
  }

  PluginSession session(options);
  if (!session.open()) return kExitPlugin;
  PluginApi& api = session.api;
  bool opened = false;
  if (!session.openDevice(&opened, &reason)) return kExitPlugin;
  if (!opened) {
    message("irhost: the transceiver Tarvex does not open%s%s; nothing learned\n",
            reason.empty() ? "" : ": ", reason.c_str());
    return kExitTransceiver;
  }

  double seconds = 0;
  CommandRecord* learned = recordWithCountdown(api, command, &seconds);
  if (learned == nullptr) {
    message("irhost: nothing learned: %s; %s is left as it was\n",
            seconds >= kLearnLimitSeconds ? "no code came within the time limit"
                                          : "the transceiver reported a failed learn",
            file.c_str());
    return kExitNothingLearned;
  }
  std::string code = learned->codes != nullptr ? learned->codes->text : "";
  tellWhatWasCaught(learned, learn.clean, &code);
  releaseCommand(learned);
  // From here on the code is the user's: whatever keeps it from the file,
  // it is shown.
  what = "it is not saved";
  auto lost = [&code](const std::string& why, int exit) {
    message("irhost: %s; the learned code was:\n%s\n", why.c_str(), code.c_str());
    return exit;
  };

  // The change itself, under the file's lock: another irhost may have
  // saved the file during the learn, and a host application may save it
  // at any time; the file as it is then is checked again.
  ChangeReport report;
  ChangeOutcome outcome = changeRemoteFile(
      &session, file, [&](const FileNow& now, NewFile* made) { return make(now, code, made); },
      &report);
  for (const std::string& note : report.notes) message("irhost: note: %s\n", note.c_str());
  if (outcome == ChangeOutcome::kRefused) return lost("the file changed during the learn", refused);
  if (outcome == ChangeOutcome::kFailed) return lost(report.error, kExitFile);
  std::printf("%s\n", resultLine(result, file).c_str());
  std::fflush(stdout);
  return kExitOk;
}

}  // namespace

extern const CommandRow kLearnCommand = {
    "learn",
    "Learn a button as a new command of a remote (made when new) and save it to the file; "
    "the plug-in waits about 10 s for the code",
    "  irhost learn living-room.remotes Receiver Night",
    {{kExitOk, "learned and saved"},
     {kExitProblems, "the file holds lines that would not come back as written (see check)"},
     {kExitUsage, "bad arguments (a name the file cannot hold)"},
     {kExitPlugin, "the plug-in module cannot be loaded, or its trace cannot be read"},
     {kExitTransceiver, "the transceiver does not open"},
     {kExitFile, "the file cannot be read, does not load, or was not saved"},
     {kExitNotFound, "the remote has a command of that name already (learn it again with --replace)"},
     {kExitNothingLearned, "no code within the time limit, or the learn failed"}},
    [](CLI::App& command, const GlobalOptions& global) -> std::function<int()> {
      auto learn = std::make_shared<LearnOptions>();
      command.add_option("FILE", learn->file, "The remote file (made when missing)")->required();
      command.add_option("REMOTE", learn->remote, "The remote's name")->required();
      command.add_option("COMMAND", learn->command, "The new command's name")->required();
      command.add_flag("--force", learn->force,
                       "Save even when the file holds lines that do not come back as written");
      command.add_flag("--replace", learn->replace,
                       "Learn a command again: the learned code replaces the codes of the "
                       "remote's command of that name");
      command.add_flag("--clean", learn->clean,
                       "Store the protocol's own rendering of the message caught, rather than "
                       "the capture (where one protocol message is caught)");
      declareKindChoice(command, &learn->as, true);
      return [&global, learn] { return runLearn(global, *learn); };
    },
};
