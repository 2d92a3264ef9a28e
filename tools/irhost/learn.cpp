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
#include <string>
#include <thread>

#include "code_description.h"
#include "commands.h"
#include "console.h"
#include "host_os.h"
#include "name_rules.h"
#include "remote_file_check.h"
#include "remotefile/format.h"
#include "session.h"
#include "stored_remotes.h"
#include "whole_files.h"

namespace {

// The plug-in's learn time limit, for the countdown.
constexpr int kLearnLimitSeconds = 10;

// Whether the file at `path` holds the command `command` of a remote named
// `remote`.
bool fileHolds(const std::string& path, const std::string& remote, const std::string& command) {
  StoredRemotes model;
  std::string error;
  if (!readStoredRemotesFile(path, StoredDetail::kCommands, &model, &error)) return false;
  for (const StoredRemote& r : model.remotes) {
    if (r.name != remote) continue;
    for (const StoredCommand& c : r.commands) {
      if (c.name == command) return true;
    }
  }
  return false;
}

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

// Adds `learned` to the remote `target`, or to a new remote named `remote`
// at the end of the list when `target` is null. False after saying why;
// `learned` is then still the caller's.
bool attachLearned(PluginApi& api, LoadedRemotes* list, RemoteRecord* target,
                   const std::string& remote, CommandRecord* learned) {
  if (target != nullptr) {
    api.AddCommand(learned, &target->commands);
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
  api.AddRemote(created, &list->head);
  return true;
}

struct LearnOptions {
  std::string file;
  std::string remote;
  std::string command;
  bool force = false;
};

int runLearn(const GlobalOptions& options, const LearnOptions& learn) {
  const std::string& file = learn.file;
  const std::string& remote = learn.remote;
  const std::string& command = learn.command;
  const bool force = learn.force;
  std::string problem = remoteNameProblem(remote);
  if (!problem.empty()) {
    message("irhost: %s: %s\n", problem.c_str(), shownName(remote).c_str());
    return kExitUsage;
  }
  problem = commandNameProblem(command);
  if (!problem.empty()) {
    message("irhost: %s: %s\n", problem.c_str(), shownName(command).c_str());
    return kExitUsage;
  }
  // The learned command is saved by rewriting the whole file; lines that do
  // not come back as written would be lost on the way.
  StoredRemotes model;
  if (host::fileExists(file)) {
    std::string content;
    if (!readWholeFile(file, &content)) {
      message("irhost: cannot read %s\n", file.c_str());
      return kExitFile;
    }
    FileScan scan = scanRemoteFile(content);
    if (!scan.problems.empty() && !force) {
      for (const FileProblem& p : scan.problems) {
        message("%s:%d: %s\n", file.c_str(), p.line, p.text.c_str());
      }
      message(
          "irhost: saving the learned command rewrites %s, and the lines above would not "
          "come back as written; nothing learned (fix them, or pass --force)\n",
          file.c_str());
      return kExitProblems;
    }
    model = readStoredRemotes(content, StoredDetail::kRemotes);
  }

  PluginSession session(options);
  if (!session.open()) return kExitPlugin;
  PluginApi& api = session.api;
  LoadedRemotes list(&api);
  bool opened = false;
  std::string reason;
  if (!session.openDevice(&opened, &reason)) return kExitPlugin;
  if (!opened) {
    message("irhost: the transceiver Tarvex does not open%s%s; nothing learned\n",
            reason.empty() ? "" : ": ", reason.c_str());
    return kExitTransceiver;
  }
  // A missing file, or one without remotes, is not loaded: the plug-in would
  // create it, and a learn that times out leaves the file as it was.
  if (!model.remotes.empty() && !loadRemoteFile(&session, file, model, &list)) return kExitFile;
  RemoteRecord* target = findRemote(list.head, remote);
  if (target != nullptr && findCommandIn(target, command) != nullptr) {
    message(
        "irhost: the remote %s has a command named %s already; nothing learned (learn "
        "under another name, or take its line out of %s first)\n",
        remote.c_str(), command.c_str(), file.c_str());
    return kExitNotFound;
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
  if (!attachLearned(api, &list, target, remote, learned)) return kExitFile;
  int32_t saved = api.SaveRemotes(list.head, file.c_str());

  // The save's result does not tell every failure: read the file back.
  if (saved != 0 || !fileHolds(file, remote, command)) {
    message("irhost: learned %s, but saving %s failed%s; the code was:\n%s\n", command.c_str(),
            file.c_str(), saved != 0 ? "" : " (the file does not hold it)", code.c_str());
    return kExitFile;
  }
  std::printf("Learned %s %s (%s) and saved it to %s%s\n", remote.c_str(), command.c_str(),
              describeCode(code).c_str(), file.c_str(),
              target == nullptr ? " as a new remote" : "");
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
     {kExitNotFound, "the remote has a command of that name already"},
     {kExitNothingLearned, "no code within the time limit, or the learn failed"}},
    [](CLI::App& command, const GlobalOptions& global) -> std::function<int()> {
      auto learn = std::make_shared<LearnOptions>();
      command.add_option("FILE", learn->file, "The remote file (made when missing)")->required();
      command.add_option("REMOTE", learn->remote, "The remote's name")->required();
      command.add_option("COMMAND", learn->command, "The new command's name")->required();
      command.add_flag("--force", learn->force,
                       "Save even when the file holds lines that do not come back as written");
      return [&global, learn] { return runLearn(global, *learn); };
    },
};
