// The commands. Each loads the plug-in module, reads its trace channel for
// the whole run (shown only with --trace, but always read, because the trace
// is the plug-in's only report of a failed send or a refused open), and
// calls the exports in the order a host does.
#include "commands.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <thread>
#include <vector>

#include "host_os.h"
#include "plugin_api.h"
#include "code_description.h"
#include "remote_file_check.h"
#include "remotefile/format.h"
#include "trace_collector.h"

namespace {

// How long the tool waits for its own mark to come through the trace
// channel before it carries on without the rest of the trace.
constexpr int kTraceWaitMs = 5000;
// The plug-in's learn time limit, for the countdown.
constexpr int kLearnLimitSeconds = 10;

constexpr char kSendFailed[] = ">>PlayCommand -- TransmitIR Failed:\n";
constexpr char kOpenFailed[] = "openHelper FAILED! -- returning NULL\n";
constexpr char kNullHandle[] = "Null hDrvHandle!\n";

#if defined(__MINGW32__)
#define IRHOST_PRINTF __attribute__((format(__MINGW_PRINTF_FORMAT, 1, 2)))
#elif defined(__GNUC__)
#define IRHOST_PRINTF __attribute__((format(printf, 1, 2)))
#else
#define IRHOST_PRINTF
#endif

// The trace being shown, if any: messages go to the same stream.
TraceCollector* shownTrace = nullptr;

// Writes one of the tool's own messages (errors and notes), on a line of
// its own.
void message(const char* format, ...) IRHOST_PRINTF;
void message(const char* format, ...) {
  if (shownTrace != nullptr && shownTrace->endShownLine()) std::fputc('\n', host::messages());
  va_list args;
  va_start(args, format);
  std::vfprintf(host::messages(), format, args);
  va_end(args);
  std::fflush(host::messages());
}

bool readFile(const std::string& path, std::string* content) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  content->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

size_t countOf(const std::string& text, const std::string& needle) {
  size_t count = 0;
  for (size_t at = text.find(needle); at != std::string::npos;
       at = text.find(needle, at + needle.size())) {
    ++count;
  }
  return count;
}

// The failure text that a refused open wrote to the trace ("Error: ..."),
// up to its line end; empty when there is none.
std::string openFailureText(const std::string& trace) {
  size_t at = trace.find("Error: ");
  if (at == std::string::npos) return "";
  size_t end = trace.find('\n', at);
  return trace.substr(at, end == std::string::npos ? std::string::npos : end - at);
}

// The name of the transceiver that device number `device` sends through.
std::string transceiverName(int32_t device) {
  if (device == 0 || device == 1) return "Tarvex";
  if (device >= 2 && device <= 8) return "Tarvex-" + std::to_string(device);
  return "";
}

std::string deviceText(int32_t device) {
  if (device == 0) return "none (the first transceiver, Tarvex)";
  std::string name = transceiverName(device);
  if (name.empty()) return std::to_string(device) + " (no transceiver: outside 1 to 8)";
  return std::to_string(device) + " (" + name + ")";
}

const char* plural(size_t n, const char* one, const char* many) { return n == 1 ? one : many; }

RemoteRecord* findRemote(RemoteRecord* first, const std::string& name) {
  for (RemoteRecord* r = first; r != nullptr; r = r->next) {
    if (name == r->name) return r;
  }
  return nullptr;
}

CommandRecord* findCommandIn(RemoteRecord* remote, const std::string& name) {
  for (CommandRecord* c = remote->commands; c != nullptr; c = c->next) {
    if (name == c->name) return c;
  }
  return nullptr;
}

size_t codeCount(const CommandRecord* command) {
  size_t n = 0;
  for (const CodeRecord* code = command->codes; code != nullptr; code = code->next) ++n;
  return n;
}

std::string remoteNames(RemoteRecord* first) {
  std::string names;
  for (RemoteRecord* r = first; r != nullptr; r = r->next) {
    names += (names.empty() ? "" : ", ") + std::string(r->name);
  }
  return names;
}

std::string commandNames(RemoteRecord* remote) {
  std::string names;
  for (CommandRecord* c = remote->commands; c != nullptr; c = c->next) {
    names += (names.empty() ? "" : ", ") + std::string(c->name);
  }
  return names.empty() ? "none" : names;
}

// What PlayCommand wrote about the effective repeat count and the device
// number, read from its line "PlayCommand: [remote:command], tx_repeats = %d,
// dev_or = %d". False when the trace holds no such line.
bool readPlayLine(const std::string& trace, int32_t* repeats, int32_t* device) {
  const std::string key = "], tx_repeats = ";
  size_t at = trace.rfind(key);
  if (at == std::string::npos) return false;
  long r = 0;
  long d = 0;
  if (std::sscanf(trace.c_str() + at + key.size(), "%ld, dev_or = %ld", &r, &d) != 2) {
    return false;
  }
  *repeats = static_cast<int32_t>(r);
  *device = static_cast<int32_t>(d);
  return true;
}

// The plug-in module loaded from its file, with its trace channel read for
// as long as the session lasts. Every export call goes through `api`.
class PluginSession {
 public:
  explicit PluginSession(const GlobalOptions& options) : options_(options), trace_(nullptr) {}

  ~PluginSession() {
    if (module_ != nullptr) {
      traceSince();
      host::closeModule(module_);
    }
    channel_.stop();
    if (shownTrace == &trace_) shownTrace = nullptr;
  }

  // Starts reading the trace, then loads the module. False after saying
  // why; the exit code is then kExitPlugin.
  bool open() {
    std::string error;
    std::string warning;
    if (!channel_.start([this](const char* data, size_t size) { trace_.feed(data, size); }, &error,
                        &warning)) {
      message("irhost: %s\n", error.c_str());
      return false;
    }
    if (options_.trace) {
      trace_.setEcho(host::messages());
      shownTrace = &trace_;
    }
    if (!warning.empty()) message("irhost: note: %s\n", warning.c_str());
    path_ = options_.plugin.empty() ? host::defaultPluginPath() : options_.plugin;
    module_ = loadPlugin(path_, &api, &error);
    if (module_ == nullptr) {
      message("irhost: %s\n", error.c_str());
      return false;
    }
    return true;
  }

  // The trace written since the previous call, once all of it has arrived.
  std::string traceSince() {
    uint64_t id = 0;
    channel_.write(trace_.newMark(&id));
    if (!trace_.waitForMark(id, kTraceWaitMs) && !markMissed_) {
      markMissed_ = true;
      message(
          "irhost: note: the plug-in's trace did not come through in time; what the tool "
          "reads from it may be incomplete\n");
    }
    return trace_.take();
  }

  const std::string& path() const { return path_; }

  PluginApi api;

 private:
  GlobalOptions options_;
  host::TraceChannel channel_;
  TraceCollector trace_;
  void* module_ = nullptr;
  std::string path_;
  bool markMissed_ = false;
};

// The remote list that LoadRemotes returned, released with FreeRemotes and
// the transceivers closed with CloseDevice when the command is done.
class LoadedRemotes {
 public:
  explicit LoadedRemotes(PluginSession* session) : session_(session) {}
  ~LoadedRemotes() {
    if (head != nullptr) session_->api.FreeRemotes(&head);
    session_->api.CloseDevice();
  }
  RemoteRecord* head = nullptr;

 private:
  PluginSession* session_;
};

// Says why LoadRemotes gave no list, from what its trace and the scan show.
void explainFailedLoad(const std::string& file, const std::string& trace, const FileScan& scan) {
  if (trace.find(kOpenFailed) != std::string::npos) {
    std::string reason = openFailureText(trace);
    message(
        "irhost: %s did not load: the transceiver of its last remote block does not "
        "open%s%s\n",
        file.c_str(), reason.empty() ? "" : ": ", reason.c_str());
  } else if (scan.remotes.empty()) {
    message("irhost: %s holds no remote\n", file.c_str());
  } else {
    message("irhost: %s did not load\n", file.c_str());
  }
}

// Checks that the remote file exists; LoadRemotes would create a missing
// one, which list and play must not do.
bool fileThere(const std::string& file) {
  if (host::fileExists(file)) return true;
  message("irhost: no such file: %s\n", file.c_str());
  return false;
}

// The transmit log of the simulated transceiver for this run: a temporary
// file unless the user points TARVEX_SIM_LOG somewhere, in which case the
// lines that this run adds are shown.
class TransmitLog {
 public:
  TransmitLog() {
    std::string value;
    if (host::getEnv("TARVEX_SIM_LOG", &value)) {
      if (value == "off") return;
      path_ = value;
      std::string before;
      if (readFile(path_, &before)) start_ = before.size();
      return;
    }
    path_ = host::newTempFile("irhost-log");
    if (path_.empty()) return;
    temporary_ = true;
    host::setEnv("TARVEX_SIM_LOG", path_.c_str());
  }
  ~TransmitLog() {
    if (temporary_) host::removeFile(path_);
  }

  // The lines added since the tool started.
  std::string added() const {
    std::string content;
    if (path_.empty() || !readFile(path_, &content) || content.size() < start_) return "";
    return content.substr(start_);
  }

 private:
  std::string path_;
  size_t start_ = 0;
  bool temporary_ = false;
};

}  // namespace

bool validRemoteName(const std::string& name) {
  return !name.empty() && name.find_first_of(" \t\r\n\x1a") == std::string::npos;
}

bool validCommandName(const std::string& name) {
  return validRemoteName(name) && settingOf(name.data(), name.size()) == kNoSetting;
}

int runInfo(const GlobalOptions& options) {
  PluginSession session(options);
  if (!session.open()) return kExitPlugin;
  PluginApi& api = session.api;
  api.InitDevice();
  auto row = [](const char* label, const std::string& value) {
    std::printf("%-24s %s\n", label, value.c_str());
  };
  auto yesNo = [](bool answer) { return std::string(answer ? "yes" : "no"); };
  row("Plug-in:", session.path());
  row("Device name:", api.DeviceName());
  row("Needs carrier frequency:", yesNo(api.NeedCarrierFrequency()));
  row("Needs bit rate:", yesNo(api.NeedBitrate()));
  row("Can macro-tune:", yesNo(api.CanMacroTune()));
  row("FindCarrierFrequency:", std::to_string(api.FindCarrierFrequency()));
  row("FindBitRate:", std::to_string(api.FindBitRate()));
  session.traceSince();

  bool opened = api.OpenDevice();
  std::string trace = session.traceSince();
  api.CloseDevice();
  if (opened) {
    row("Transceiver Tarvex:", "opens");
    std::fflush(stdout);
    return kExitOk;
  }
  std::string reason = openFailureText(trace);
  row("Transceiver Tarvex:", "does not open" + (reason.empty() ? "" : ": " + reason));
  std::fflush(stdout);
  return kExitTransceiver;
}

int runList(const GlobalOptions& options, const std::string& file) {
  if (!fileThere(file)) return kExitFile;
  std::string content;
  readFile(file, &content);
  FileScan scan = scanRemoteFile(content);

  PluginSession session(options);
  if (!session.open()) return kExitPlugin;
  PluginApi& api = session.api;
  LoadedRemotes list(&session);
  list.head = api.LoadRemotes(file.c_str());
  std::string trace = session.traceSince();
  if (list.head == nullptr) {
    explainFailedLoad(file, trace, scan);
    return kExitFile;
  }

  // Playback tells the remote's device number and the repeat count in its
  // trace. A command name with a blank belongs to no command, so these
  // calls stop before anything is sent.
  const char* noCommand = " ";
  int32_t fewRepeats = 0;
  int32_t manyRepeats = 0;
  int32_t device = 0;
  api.PlayCommand(list.head, noCommand, 1);
  readPlayLine(session.traceSince(), &fewRepeats, &device);
  api.PlayCommand(list.head, noCommand, 100);
  readPlayLine(session.traceSince(), &manyRepeats, &device);
  std::string repeatText;
  if (fewRepeats == manyRepeats) {
    repeatText = std::to_string(fewRepeats) + " (the file's RepeatCount, for every remote)";
  } else if (fewRepeats == 4) {
    repeatText = "the host's, at least 4 (no RepeatCount in the file's last block)";
  } else {
    repeatText = "the host's (the file's RepeatCount is 64 or more)";
  }

  size_t remotes = 0;
  for (RemoteRecord* r = list.head; r != nullptr; r = r->next) ++remotes;
  std::printf("%s: %zu %s, repeat count %s\n", file.c_str(), remotes,
              plural(remotes, "remote", "remotes"), repeatText.c_str());
  size_t index = 0;
  for (RemoteRecord* r = list.head; r != nullptr; r = r->next) {
    int32_t ignored = 0;
    device = 0;
    api.PlayCommand(r, noCommand, 1);
    readPlayLine(session.traceSince(), &ignored, &device);
    std::printf("\n%zu. %s  numbers %lu %lu, device number %s\n", ++index, r->name,
                static_cast<unsigned long>(r->number1), static_cast<unsigned long>(r->number2),
                deviceText(device).c_str());
    size_t width = 0;
    for (CommandRecord* c = r->commands; c != nullptr; c = c->next) {
      width = std::max(width, std::strlen(c->name));
    }
    size_t commandIndex = 0;
    if (r->commands == nullptr) std::printf("   no commands\n");
    for (CommandRecord* c = r->commands; c != nullptr; c = c->next) {
      size_t codes = codeCount(c);
      char head[64];
      std::snprintf(head, sizeof head, "   %2zu. ", ++commandIndex);
      std::string line = head + std::string(c->name);
      line.resize(std::max(line.size(), std::strlen(head) + width), ' ');
      std::snprintf(head, sizeof head, "  %zu %-5s  ", codes, plural(codes, "code", "codes"));
      line += head;
      if (codes == 0) std::printf("%s\n", line.c_str());
      // Further codes go under the first one.
      std::string indent(line.size(), ' ');
      for (CodeRecord* code = c->codes; code != nullptr; code = code->next) {
        std::printf("%s%s\n", code == c->codes ? line.c_str() : indent.c_str(),
                    describeCode(code->text).c_str());
      }
    }
  }
  std::fflush(stdout);
  return kExitOk;
}

int runPlay(const GlobalOptions& options, const std::string& file, const std::string& remote,
            const std::string& command, int32_t repeats) {
  if (!fileThere(file)) return kExitFile;
  std::string content;
  readFile(file, &content);
  FileScan scan = scanRemoteFile(content);
  TransmitLog log;  // before the driver is loaded, which reads where to log

  PluginSession session(options);
  if (!session.open()) return kExitPlugin;
  PluginApi& api = session.api;
  LoadedRemotes list(&session);
  bool opened = api.OpenDevice();
  std::string trace = session.traceSince();
  if (!opened) {
    std::string reason = openFailureText(trace);
    message("irhost: note: the transceiver Tarvex does not open%s%s\n", reason.empty() ? "" : ": ",
            reason.c_str());
  }
  list.head = api.LoadRemotes(file.c_str());
  trace = session.traceSince();
  if (list.head == nullptr) {
    explainFailedLoad(file, trace, scan);
    return kExitFile;
  }
  RemoteRecord* target = findRemote(list.head, remote);
  if (target == nullptr) {
    message("irhost: %s has no remote named %s (its remotes: %s)\n", file.c_str(), remote.c_str(),
            remoteNames(list.head).c_str());
    return kExitNotFound;
  }
  CommandRecord* found = findCommandIn(target, command);
  if (found == nullptr) {
    message("irhost: the remote %s has no command named %s (its commands: %s)\n", remote.c_str(),
            command.c_str(), commandNames(target).c_str());
    return kExitNotFound;
  }
  size_t codes = codeCount(found);

  api.PlayCommand(target, command.c_str(), repeats);
  trace = session.traceSince();
  size_t failed = countOf(trace, kSendFailed);
  bool closedSlot = trace.find(kNullHandle) != std::string::npos;
  int32_t sentRepeats = repeats;
  int32_t device = 0;
  readPlayLine(trace, &sentRepeats, &device);

  std::string sent = log.added();
  std::fwrite(sent.data(), 1, sent.size(), stdout);
  std::fflush(stdout);
  std::string through = transceiverName(device);
  if (through.empty()) through = "no transceiver";
  std::string number =
      device == 0 ? "no device number set" : "device number " + std::to_string(device);
  if (failed > 0) {
    message("irhost: %zu of %zu %s of %s %s %s not sent: the driver refused %s (%s, %s)%s\n",
            failed, codes, plural(codes, "code", "codes"), remote.c_str(), command.c_str(),
            plural(failed, "was", "were"), plural(failed, "it", "them"), through.c_str(),
            number.c_str(), closedSlot ? "; that transceiver is not open" : "");
    return kExitSendFailed;
  }
  std::printf("Sent %s %s: %zu %s through %s (%s), repeat count %d\n", remote.c_str(),
              command.c_str(), codes, plural(codes, "code", "codes"), through.c_str(),
              number.c_str(), static_cast<int>(sentRepeats));
  std::fflush(stdout);
  return kExitOk;
}

int runLearn(const GlobalOptions& options, const std::string& file, const std::string& remote,
             const std::string& command, bool force) {
  if (!validRemoteName(remote)) {
    message("irhost: a remote name is one word without blanks: \"%s\"\n", remote.c_str());
    return kExitUsage;
  }
  if (!validCommandName(command)) {
    message(
        "irhost: a command name is one word without blanks that does not begin with "
        "DeviceNumber or RepeatCount: \"%s\"\n",
        command.c_str());
    return kExitUsage;
  }
  // The learned command is saved by rewriting the whole file; lines that do
  // not come back as written would be lost on the way.
  bool exists = host::fileExists(file);
  FileScan scan;
  if (exists) {
    std::string content;
    if (!readFile(file, &content)) {
      message("irhost: cannot read %s\n", file.c_str());
      return kExitFile;
    }
    scan = scanRemoteFile(content);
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
  }

  PluginSession session(options);
  if (!session.open()) return kExitPlugin;
  PluginApi& api = session.api;
  LoadedRemotes list(&session);
  bool opened = api.OpenDevice();
  std::string trace = session.traceSince();
  if (!opened) {
    std::string reason = openFailureText(trace);
    message("irhost: the transceiver Tarvex does not open%s%s; nothing learned\n",
            reason.empty() ? "" : ": ", reason.c_str());
    return kExitTransceiver;
  }
  // A missing file, or one without remotes, is not loaded: the plug-in would
  // create it, and a learn that times out leaves the file as it was.
  if (!scan.remotes.empty()) {
    list.head = api.LoadRemotes(file.c_str());
    trace = session.traceSince();
    if (list.head == nullptr) {
      explainFailedLoad(file, trace, scan);
      return kExitFile;
    }
  }
  RemoteRecord* target = findRemote(list.head, remote);
  if (target != nullptr && findCommandIn(target, command) != nullptr) {
    message(
        "irhost: the remote %s has a command named %s already; nothing learned (learn "
        "under another name, or take its line out of %s first)\n",
        remote.c_str(), command.c_str(), file.c_str());
    return kExitNotFound;
  }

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
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  session.traceSince();

  if (learned == nullptr) {
    message("irhost: nothing learned: %s; %s is left as it was\n",
            seconds >= kLearnLimitSeconds ? "no code came within the time limit"
                                          : "the transceiver reported a failed learn",
            file.c_str());
    return kExitNothingLearned;
  }
  std::string code = learned->codes != nullptr ? learned->codes->text : "";

  if (target != nullptr) {
    api.AddCommand(learned, &target->commands);
  } else {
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
      return kExitFile;
    }
    api.AddRemote(created, &list.head);
  }
  int32_t saved = api.SaveRemotes(list.head, file.c_str());
  session.traceSince();

  // The save's result does not tell every failure: read the file back.
  std::string content;
  bool there = false;
  if (saved == 0 && readFile(file, &content)) {
    for (const ScannedRemote& r : scanRemoteFile(content).remotes) {
      if (r.name == remote &&
          std::find(r.commands.begin(), r.commands.end(), command) != r.commands.end()) {
        there = true;
      }
    }
  }
  if (!there) {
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

int runCheck(const std::string& file) {
  std::string content;
  if (!host::fileExists(file)) {
    message("irhost: no such file: %s\n", file.c_str());
    return kExitFile;
  }
  if (!readFile(file, &content)) {
    message("irhost: cannot read %s\n", file.c_str());
    return kExitFile;
  }
  FileScan scan = scanRemoteFile(content);
  for (const FileProblem& p : scan.problems) {
    std::printf("%s:%d: %s\n", file.c_str(), p.line, p.text.c_str());
  }
  for (const FileProblem& p : scan.notes) {
    std::printf("%s:%d: note: %s\n", file.c_str(), p.line, p.text.c_str());
  }
  size_t remotes = scan.remotes.size();
  size_t notes = scan.notes.size();
  if (scan.problems.empty()) {
    std::printf(
        "%s: %zu %s; every line comes back as written (a save ends each line with "
        "CR LF)%s\n",
        file.c_str(), remotes, plural(remotes, "remote", "remotes"),
        notes == 0   ? ""
        : notes == 1 ? "; 1 note above"
                     : "; notes above");
    std::fflush(stdout);
    return kExitOk;
  }
  std::printf("%s: %zu %s: what the file holds does not all come back as written\n", file.c_str(),
              scan.problems.size(), plural(scan.problems.size(), "problem", "problems"));
  std::fflush(stdout);
  return kExitProblems;
}
