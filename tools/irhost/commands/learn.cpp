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
#include "commands/learn.h"
#include "console.h"
#include "os/host_os.h"
#include "irsignal/captures.h"
#include "irsignal/pronto.h"
#include "transfer/name_rules.h"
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

// Links `learned` into the remote `target` before its command `before`, or
// at its end when it has none of that name.
void linkBefore(PluginApi& api, RemoteRecord* target, CommandRecord* learned,
                const std::string& before) {
  CommandRecord** link = &target->commands;
  while (!before.empty() && *link != nullptr && before != (*link)->name) link = &(*link)->next;
  if (before.empty() || *link == nullptr) {
    api.AddCommand(learned, &target->commands);
    return;
  }
  learned->next = *link;
  *link = learned;
}

// Adds `learned` to the remote `target` (before its command `before`, where
// it has one), or to a new remote named `remote` before the list's last
// remote when `target` is null; with `replace`, a command of its name that
// `target` has takes its codes instead (and `learned`, with the old ones,
// is released). False after saying why; `learned` is then still the
// caller's.
bool attachLearned(PluginApi& api, LoadedRemotes* list, RemoteRecord* target,
                   const std::string& remote, CommandRecord* learned, bool replace,
                   const std::string& before) {
  if (target != nullptr) {
    CommandRecord* existing = replace ? findCommandIn(target, learned->name) : nullptr;
    if (existing != nullptr) {
      std::swap(existing->codes, learned->codes);
      releaseCommand(learned);
      return true;
    }
    linkBefore(api, target, learned, before);
    return true;
  }
  // A new remote: its name must be a block of the heap that FreeRemotes
  // releases, as the plug-in adopts it.
  char* name = static_cast<char*>(host::sharedHeapAlloc(remote.size() + 1));
  RemoteRecord* created = nullptr;
  if (name != nullptr) {
    std::memcpy(name, remote.c_str(), remote.size() + 1);
    created = api.CreateRemote(name, 0, 0, learned);
  }
  if (created == nullptr) {
    if (name != nullptr) host::sharedHeapFree(name);
    message("irhost: out of memory making the remote %s; nothing saved\n", remote.c_str());
    return false;
  }
  // Before the last remote: a load opens the transceiver of the file's
  // last block, which must stay the one it was.
  RemoteRecord** link = &list->head;
  while (*link != nullptr && (*link)->next != nullptr) link = &(*link)->next;
  if (*link == nullptr) {
    api.AddRemote(created, &list->head);
    return true;
  }
  created->next = *link;
  *link = created;
  return true;
}

struct LearnOptions {
  bool replace = false;  // learn again: the command's codes give way to the learned one
  std::string file;
  std::string remote;
  std::string command;
  bool force = false;
  bool clean = false;  // store the protocol's own rendering of what was caught
};

// Whether the file's lines all come back from a save, or --force is given;
// says which lines would not, and why nothing is learned, when they do not.
bool savable(const std::string& file, const std::string& bytes, bool force, const char* what) {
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

CommandRecord* learnedCommand(PluginApi& api, const std::string& name, const std::string& code) {
  auto copy = [](const std::string& text) {
    char* block = static_cast<char*>(host::sharedHeapAlloc(text.size() + 1));
    if (block != nullptr) std::memcpy(block, text.c_str(), text.size() + 1);
    return block;
  };
  char* nameBlock = copy(name);
  char* text = copy(code);
  auto* record = static_cast<CodeRecord*>(host::sharedHeapAlloc(sizeof(CodeRecord)));
  CommandRecord* command = nullptr;
  if (nameBlock != nullptr && text != nullptr && record != nullptr) {
    *record = CodeRecord{0, static_cast<uint32_t>(code.size() + 1), 0, text, nullptr};
    command = api.CreateCommand(nameBlock, record);
  }
  if (command == nullptr) {
    for (void* block : {static_cast<void*>(nameBlock), static_cast<void*>(text),
                        static_cast<void*>(record)}) {
      if (block != nullptr) host::sharedHeapFree(block);
    }
  }
  return command;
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

int readLearnTarget(LearnedFile* target) {
  const std::string& file = target->file;
  host::PathState state;
  std::string reason;
  int refused = readTargetFile(
      file, {file, "; nothing learned", "saving would rewrite it as one", ""}, &state,
      &target->bytes);
  if (refused != kExitOk) return refused;
  if (state.kind == host::PathKind::kMissing) {
    if (onlyALeftoverRemains(file)) return kExitFile;
    if (!canWriteBeside(file, &reason)) {
      message("irhost: %s cannot be made: %s; nothing learned\n", file.c_str(), reason.c_str());
      return kExitFile;
    }
  } else if (!savable(file, target->bytes, target->force, "nothing learned")) {
    return kExitProblems;
  }
  target->model = readStoredRemotes(target->bytes);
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

bool loadLearnTarget(PluginSession* session, LearnedFile* target) {
  // The file must load, or the learned code could not be saved into it. A
  // missing file, or one without remotes, is not loaded: the plug-in would
  // create it, and a learn that times out leaves the file as it was.
  // It is loaded under its lock, so that a save by another irhost is never
  // caught half-way; the lock is let go while the button is awaited.
  UserFileLock readLock;
  std::string reason;
  if (!readLock.take(target->file, RemoteFileEdit::kLockWaitSeconds, &reason, false)) {
    message("irhost: %s; nothing learned\n", reason.c_str());
    return false;
  }
  target->list = std::make_unique<LoadedRemotes>(&session->api);
  return target->model.remotes.empty() ||
         loadRemoteFile(session, target->file, target->model, target->list.get());
}

bool saveLearnedCommand(PluginSession* session, LearnedFile* target, const LearnedPlace& place,
                        CommandRecord* learned, const std::string& code, bool* newRemote,
                        std::string* why) {
  PluginApi& api = session->api;
  const std::string& file = target->file;
  const std::string& remote = place.remote;
  const std::string& command = place.command;
  std::string& bytes = target->bytes;
  StoredRemotes& model = target->model;
  auto& list = target->list;
  auto lost = [&](const char* reason) {
    releaseCommand(learned);
    *why = reason;
    return false;
  };
  // The change itself, under the file's lock: another irhost may have
  // saved the file during the learn, and a host application may save it
  // at any time. Then it is read and loaded again, and checked again.
  RemoteFileEdit edit(file);
  if (!edit.begin()) return lost("it is not saved");
  for (int attempt = 0;; ++attempt) {
    if (edit.changedSinceRead() && !edit.reread()) return lost("it is not saved");
    if (edit.bytes() == bytes && list != nullptr) break;
    if (attempt == 3) return lost("the file keeps changing; it is not saved");
    bytes = edit.bytes();
    std::string kind = otherSystemsFile(bytes);
    if (!kind.empty())
      return lost("the file was replaced by another kind of file; it is not saved");
    if (!savable(file, bytes, target->force, "it is not saved")) return lost("it is not saved");
    model = readStoredRemotes(bytes);
    if (!place.replace && hasCommand(model, file, remote, command, "it is not saved")) {
      return lost("it is not saved");
    }
    list = std::make_unique<LoadedRemotes>(&api);
    if (!model.remotes.empty() && !loadRemoteFile(session, file, model, list.get())) {
      return lost("it is not saved");
    }
  }
  RemoteRecord* found = findRemote(list->head, remote);
  *newRemote = found == nullptr;
  if (!attachLearned(api, list.get(), found, remote, learned, place.replace, place.before)) {
    return lost("it is not saved");
  }
  // The file as the save will write it: the model with the learned command
  // put in as the page puts it (file_edits.h).
  StoredRemotes after = model;
  std::string error;
  putLearnedCode(&after, remote, command, code, place.replace, &error, place.before);
  std::string expected = writeStoredRemotes(after);
  if (!edit.save(api, list->head, expected, "the learned command is not in it")) {
    // The list holds the learned command now, and what the file holds is
    // read afresh before the next save.
    bytes.clear();
    list.reset();
    *why = "it is not saved";
    return false;
  }
  bytes = std::move(expected);
  model = readStoredRemotes(bytes);
  return true;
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
  // the name.
  PluginSession session(options);  // outlives the list the target holds
  LearnedFile target;
  target.file = file;
  target.force = learn.force;
  int refused = readLearnTarget(&target);
  if (refused != kExitOk) return refused;
  if (!learn.replace && hasCommand(target.model, file, remote, command, "nothing learned")) {
    return kExitNotFound;
  }

  if (!session.open()) return kExitPlugin;
  refused = openLearnTransceiver(&session);
  if (refused != kExitOk) return refused;
  if (!loadLearnTarget(&session, &target)) return kExitFile;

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
  // From here on the code is the user's: whatever keeps it from the file,
  // it is shown.
  bool made = false;
  std::string why;
  if (!saveLearnedCommand(&session, &target, {remote, command, learn.replace, ""}, learned, code,
                          &made, &why)) {
    message("irhost: %s; the learned code was:\n%s\n", why.c_str(), code.c_str());
    return kExitFile;
  }
  std::printf("Learned %s %s (%s) and saved it to %s%s\n", shownName(remote).c_str(),
              shownName(command).c_str(), describeCode(code).c_str(), file.c_str(),
              made ? " as a new remote" : "");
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
      return [&global, learn] { return runLearn(global, *learn); };
    },
};
