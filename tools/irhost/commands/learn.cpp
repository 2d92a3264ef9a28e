// irhost learn: learns a button as a new command of a remote and saves the
// file: RecordCommand on a thread of its own while the user sees a
// countdown, then the one change of the file (changeRemoteFile), which
// loads and saves it through the plug-in as a host does and reads it back.
// A save rewrites the whole file, so a file whose lines would not come back
// as written is refused unless forced.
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
#include "commands/learn.h"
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

CommandRecord* recordWithCountdown(PluginApi& api, const std::string& command, const char* prompt,
                                   double* seconds) {
  std::atomic<bool> done{false};
  CommandRecord* learned = nullptr;
  // The plug-in's words go past standard output's buffer on Windows: what
  // the tool said before the learn goes out first.
  std::fflush(stdout);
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

namespace {

// What a learned code may add to the file, at most: its line of a long
// capture and a new remote's header.
constexpr uint64_t kLearnedCodeRoom = 16 * 1024;

// A code that stands in for the one to be caught, in the checks before a
// press.
constexpr char kStandInCode[] = "0000 006D 0000 0001 0010 0020";

struct LearnOptions {
  bool replace = false;  // learn again: the command's codes give way to the learned one
  std::string file;
  std::string remote;
  std::string command;
  bool force = false;
  bool clean = false;  // store the protocol's own rendering of what was caught
  KindChoice as;
};

// Whether the file's lines all come back from a save, or --force is given;
// says which lines would not, and why nothing is learned, when they do not.
bool savable(const std::string& file, std::string_view bytes, bool force, const char* what) {
  FileScan scan = scanRemoteFile(bytes);
  if (scan.problems.empty() || force) return true;
  for (const std::string& line : problemLines(file, scan)) {
    message("%s\n", escapedText(line).c_str());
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

// The learned command put into the file as `now` holds it, with every check
// that would keep it out: the file is a remote file (or new) whose lines
// come back as written (or forced), the remote has no command of the name
// unless it is replaced, and the names can be kept. kExitOk with the new
// file in *made, what came of it in *result and whether the remote is new
// in *newRemote; else the exit code, after saying why, ending with `what`
// ("nothing learned").
int putLearned(const LearnedFile& target, const LearnedPlace& place, const FileNow& now,
               const std::string& code, const char* what, NewFile* made, EditResult* result,
               bool* newRemote) {
  const std::string& file = target.file;
  if (now.exists) {
    std::string other = notARemoteFile(file, findFileKind(now.bytes, target.as));
    if (!other.empty()) {
      message("irhost: %s; %s\n", escapedText(other).c_str(), what);
      return kExitUsage;
    }
    if (!savable(file, now.bytes, target.force, what)) return kExitProblems;
  }
  StoredRemotes model = readStoredRemotes(now.bytes);
  if (!place.replace && hasCommand(model, file, place.remote, place.command, what)) {
    return kExitNotFound;
  }
  *newRemote = model.find(place.remote) < 0;
  std::string error;
  if (!putLearnedCode(&model, place.remote, place.command, code, place.replace, result, &error,
                      place.before)) {
    message("irhost: %s; %s\n", error.c_str(), what);
    return kExitUsage;
  }
  *made = newFileOf(model);
  return kExitOk;
}

}  // namespace

// Garbled: a near miss of a protocol, a frame cut short, stray pulses,
// frames no protocol reads, a receiver's skew. Where the capture names no
// one message, or the heap has no room for the new text, --clean keeps the
// capture and a note says why.
bool setLearnedCode(CommandRecord* learned, const std::string& text) {
  CodeRecord* record = learned->codes;
  char* block = static_cast<char*>(host::sharedHeapAlloc(text.size() + 1));
  if (record == nullptr || block == nullptr) {
    if (block != nullptr) host::sharedHeapFree(block);
    return false;
  }
  std::memcpy(block, text.c_str(), text.size() + 1);
  host::sharedHeapFree(record->text);
  record->text = block;
  record->size = static_cast<uint32_t>(text.size() + 1);
  return true;
}

CaughtWords caughtWords(const std::string& code) {
  CaughtWords words;
  irsignal::Reading& reading = words.reading;
  words.read = irsignal::readCode(code, &reading);
  if (!words.read) {
    words.line = "Caught: a code the tools cannot read (" + describeCode(code) + ")";
    return words;
  }
  words.line = "Caught: " + readingLine(reading);
  // A capture nothing reads has no frames set aside beside what was read.
  irsignal::Reading noted = reading;
  if (!reading.named()) noted.unreadFrames = 0;
  words.garbled = readingNotes(noted);
  if (!reading.named() && reading.decoded.nearMiss != irsignal::Protocol::kUnknown) {
    words.garbled = std::string("a near miss of ") +
                    irsignal::protocolInfo(reading.decoded.nearMiss).name +
                    (words.garbled.empty() ? "" : "; " + words.garbled);
  }
  return words;
}

std::string garbledWarning(const std::string& why, bool offerClean) {
  return "the capture looks garbled (" + why + "): learn the button again if it does not work" +
         (offerClean ? ", or learn it with --clean to store the protocol's own rendering" : "");
}

bool tellWhatWasCaught(CommandRecord* learned, bool clean, std::string* code) {
  CaughtWords words = caughtWords(*code);
  std::printf("%s\n", words.line.c_str());
  if (!words.read) return false;
  std::fflush(stdout);
  const irsignal::Reading& reading = words.reading;
  const std::string& garbled = words.garbled;
  if (!garbled.empty() && !clean) message("irhost: %s\n", garbledWarning(garbled, true).c_str());
  if (!clean) return !garbled.empty();
  irsignal::Signal ideal;
  std::string text, why;
  const irsignal::AirConState& airCon = reading.airCon;
  bool one = reading.named() && reading.sequence.empty();
  bool rendered = airCon.family != nullptr
                      ? irsignal::renderAirCon(airCon.family, airCon.bytes, &ideal)
                      : one && irsignal::encode(reading.decoded.message, &ideal);
  if (!one || !rendered || !irsignal::signalToPronto(ideal, &text, &why)) {
    message("irhost: --clean: %s; the capture is stored as it came\n",
            !reading.named()            ? "no protocol names the capture"
            : !reading.sequence.empty() ? "the capture sends more than one message"
                                        : "its message cannot be written as a Pronto code");
    return !garbled.empty();
  }
  if (!setLearnedCode(learned, text)) {
    message("irhost: --clean: out of memory; the capture is stored as it came\n");
    return !garbled.empty();
  }
  *code = text;
  if (airCon.family != nullptr) {
    std::printf("Storing the %s state as its remote sends it (--clean), not the capture\n",
                airCon.family);
  } else {
    std::printf("Storing %s as the protocol sends it (--clean), not the capture\n",
                irsignal::describe(reading.decoded.message).c_str());
  }
  return false;
}

int readLearnTarget(LearnedFile* target, const LearnedPlace* trial) {
  const std::string& file = target->file;
  host::PathState state;
  std::string bytes;
  int refused = readTargetFile(file, {file, "; nothing learned"}, target->as, &state, &bytes);
  if (refused != kExitOk) return refused;
  bool exists = state.kind != host::PathKind::kMissing;
  if (trial != nullptr) {
    NewFile made;
    EditResult result;
    bool newRemote = false;
    refused = putLearned(*target, *trial, {exists, bytes, 0}, kStandInCode, "nothing learned",
                         &made, &result, &newRemote);
    if (refused != kExitOk) return refused;
  } else if (exists && !savable(file, bytes, target->force, "nothing learned")) {
    return kExitProblems;
  }
  // The save's own look at the file and its folder, with room for a long
  // learned code.
  std::string reason;
  if (findSaveRoute(file, bytes.size() + kLearnedCodeRoom, &reason) == SaveRoute::kFails) {
    message("irhost: %s cannot be saved: %s; nothing learned\n", file.c_str(), reason.c_str());
    return kExitFile;
  }
  // And its lock can be had (nothing planted in its place), for a moment.
  {
    UserFileLock lock;
    std::string note;
    if (!lock.take(file, RemoteFileEdit::kLockWaitSeconds, &reason, &note)) {
      message("irhost: %s; nothing learned\n", reason.c_str());
      return kExitFile;
    }
  }
  target->model = readStoredRemotes(bytes);
  target->bytes = std::move(bytes);
  return kExitOk;
}

int openLearnTransceiver(PluginSession* session, const char* tail) {
  bool opened = false;
  std::string reason;
  if (!session->openDevice(&opened, &reason)) return kExitPlugin;
  if (!opened) {
    message("irhost: the transceiver Tarvex does not open%s%s%s\n", reason.empty() ? "" : ": ",
            reason.c_str(), tail);
    return kExitTransceiver;
  }
  return kExitOk;
}

int saveLearnedCommand(PluginSession* session, LearnedFile* target, const LearnedPlace& place,
                       const std::string& code, EditResult* result, bool* newRemote,
                       std::string* why) {
  const std::string& file = target->file;
  // The change itself, under the file's lock: another irhost may have
  // saved the file during the learn, and a host application may save it
  // at any time; the file as it is then is checked again.
  int refused = kExitOk;
  NewFile saved;
  ChangeReport report;
  ChangeOutcome outcome = changeRemoteFile(
      session, file,
      [&](const FileNow& now, NewFile* made) {
        refused = putLearned(*target, place, now, code, "it is not saved", made, result,
                             newRemote);
        if (refused != kExitOk) return false;
        saved = *made;
        return true;
      },
      &report);
  for (const std::string& note : report.notes) message("irhost: note: %s\n", note.c_str());
  if (outcome == ChangeOutcome::kRefused) {
    *why = "the file changed during the learn";
    return refused;
  }
  if (outcome == ChangeOutcome::kFailed) {
    *why = report.error;
    return kExitFile;
  }
  target->model = readStoredRemotes(saved.text);
  target->bytes = std::move(saved.text);
  return kExitOk;
}

namespace {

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
  // Everything that would keep the learned code from being saved is found
  // out before the user presses a button: the file, its folder, its lines,
  // the name, its place.
  LearnedFile target;
  target.file = file;
  target.force = learn.force;
  target.as = learn.as.get();
  LearnedPlace place{remote, command, learn.replace, ""};
  int refused = readLearnTarget(&target, &place);
  if (refused != kExitOk) return refused;
  std::string().swap(target.bytes);

  PluginSession session(options);
  if (!session.open()) return kExitPlugin;
  LearnDevices devices(&session.api);
  refused = openLearnTransceiver(&session);
  if (refused != kExitOk) return refused;

  double seconds = 0;
  CommandRecord* learned = recordWithCountdown(
      session.api, command, "Point the remote at the transceiver and press the button...",
      &seconds);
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
  EditResult result;
  bool made = false;
  std::string why;
  int saved = saveLearnedCommand(&session, &target, place, code, &result, &made, &why);
  if (saved != kExitOk) {
    message("irhost: %s; the learned code was:\n%s\n", why.c_str(), code.c_str());
    return saved;
  }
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
