// The session's parts. The trace channel is read only while a command
// wants a result from it (or throughout with --trace): the plug-in traces
// every code a load reads, and a trace that nobody reads costs nothing.
#include "plugin/session.h"

#include <cstdio>

#include "console.h"

namespace {

// How long the tool waits for its own mark to come through the trace
// channel before it carries on without the rest of the trace.
constexpr int kTraceWaitMs = 5000;

long fileSize(const std::string& path) {
  FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return -1;
  long size = std::fseek(file, 0, SEEK_END) == 0 ? std::ftell(file) : -1;
  std::fclose(file);
  return size;
}

}  // namespace

PluginSession::PluginSession(const GlobalOptions& options)
    : options_(options), trace_(options.trace ? host::messages() : nullptr) {}

PluginSession::~PluginSession() {
  if (module_ != nullptr) host::closeModule(module_);
  if (read_) {
    settle();
    channel_.stop();
  }
  setBeforeMessage(nullptr, nullptr);
}

bool PluginSession::open() {
  if (tracedThroughout()) {
    if (!startChannel()) return false;
    setBeforeMessage(&PluginSession::settleBeforeMessage, this);
  }
  path_ = options_.plugin.empty() ? host::defaultPluginPath() : options_.plugin;
  std::string error;
  module_ = loadPlugin(path_, &api, &error);
  if (module_ == nullptr) {
    message("irhost: %s\n", error.c_str());
    return false;
  }
  return true;
}

bool PluginSession::startChannel() {
  std::string error;
  TraceCollector* trace = &trace_;
  if (!channel_.start([trace](const char* data, size_t size) { trace->feed(data, size); },
                      &error)) {
    message("irhost: %s\n", error.c_str());
    return false;
  }
  read_ = true;
  return true;
}

bool PluginSession::beginTrace() {
  if (read_) {
    settle();
    trace_.takeFindings();  // what came before is not of these calls
    return true;
  }
  return startChannel();
}

TraceFindings PluginSession::endTrace() {
  settle();
  TraceFindings findings = trace_.takeFindings();
  if (!tracedThroughout()) {
    channel_.stop();
    read_ = false;
  }
  return findings;
}

bool PluginSession::openDevice(bool* opened, std::string* failure) {
  if (!beginTrace()) return false;
  *opened = api.OpenDevice();
  *failure = endTrace().openFailure;
  return true;
}

void PluginSession::settle() {
  uint64_t id = 0;
  channel_.write(trace_.newMark(&id));
  if (!trace_.waitForMark(id, kTraceWaitMs) && !markMissed_) {
    markMissed_ = true;
    setBeforeMessage(nullptr, nullptr);
    message(
        "irhost: note: the plug-in's trace did not come through in time; what the tool "
        "reads from it may be incomplete\n");
    if (tracedThroughout()) setBeforeMessage(&PluginSession::settleBeforeMessage, this);
  }
}

void PluginSession::settleBeforeMessage(void* context) {
  PluginSession* session = static_cast<PluginSession*>(context);
  session->settle();
  if (session->trace_.endShownLine()) std::fputc('\n', host::messages());
}

LoadedRemotes::~LoadedRemotes() {
  if (head != nullptr) api_->FreeRemotes(&head);
  api_->CloseDevice();
}

namespace {

// Says why a load that should have opened the last block's transceiver
// gave no list, and how to have that transceiver where it is the simulated
// one.
void explainRefusedOpen(const std::string& file, const StoredRemotes& model,
                        const std::string& reason) {
  const StoredRemote& last = model.remotes.back();
  std::string name = transceiverName(model.openedDevice());
  if (name.empty()) {
    message(
        "irhost: %s did not load: its last remote block (%s, line %d) has DeviceNumber %lu, "
        "which names no transceiver (1 to 8 do)\n",
        file.c_str(), last.name.c_str(), last.line,
        static_cast<unsigned long>(model.openedDevice()));
    return;
  }
  message("irhost: %s did not load: the transceiver of its last remote block does not open%s%s\n",
          file.c_str(), reason.empty() ? "" : ": ", reason.c_str());
  message(
      "irhost: the last block (%s, line %d) has DeviceNumber %lu: the plug-in opens the "
      "transceiver %s as it loads the file, and loads nothing while it does not open\n",
      last.name.c_str(), last.line, static_cast<unsigned long>(model.openedDevice()), name.c_str());
  // The simulated transceiver refuses a name it does not offer as "not
  // connected"; so does a real driver, where the cure is a cable.
  if (reason.rfind("Error: Unable to connect to Tarvex device!", 0) != 0) return;
  // Every transceiver the file's remotes send through, in slot order.
  bool slots[9] = {};
  for (uint32_t device : model.deviceNumbers()) {
    if (device <= 8) slots[device == 0 ? 1 : device] = true;
  }
  std::string devices;
  for (int slot = 1; slot <= 8; ++slot) {
    if (slots[slot]) devices += (devices.empty() ? "" : ",") + transceiverName(slot);
  }
  message(
      "irhost: the simulated transceiver offers the transceivers named in TARVEX_SIM_DEVICES "
      "(only Tarvex when it is not set); this file uses TARVEX_SIM_DEVICES=%s\n",
      devices.c_str());
}

}  // namespace

bool loadRemoteFile(PluginSession* session, const std::string& file, const StoredRemotes& model,
                    LoadedRemotes* list) {
  PluginApi& api = session->api;
  TraceFindings found;
  if (session->tracedThroughout()) {
    if (!session->beginTrace()) return false;
    list->head = api.LoadRemotes(file.c_str());
    found = session->endTrace();
  } else {
    list->head = api.LoadRemotes(file.c_str());
    if (list->head == nullptr && !model.remotes.empty() && model.openedDevice() != 0) {
      if (!session->beginTrace()) return false;
      list->head = api.LoadRemotes(file.c_str());
      found = session->endTrace();
    }
  }
  if (list->head != nullptr) return true;
  if (model.remotes.empty()) {
    message("irhost: %s holds no remote\n", file.c_str());
  } else if (found.loadOpenFailed) {
    explainRefusedOpen(file, model, found.openFailure);
  } else {
    message("irhost: %s did not load\n", file.c_str());
  }
  return false;
}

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

void releaseCommand(CommandRecord* command) {
  if (command == nullptr) return;
  for (CodeRecord* code = command->codes; code != nullptr;) {
    CodeRecord* next = code->next;
    host::sharedHeapFree(code->text);
    host::sharedHeapFree(code);
    code = next;
  }
  host::sharedHeapFree(command->name);
  host::sharedHeapFree(command);
}

TransmitLog::TransmitLog() {
  std::string value;
  if (host::getEnv("TARVEX_SIM_LOG", &value)) {
    if (value == "off") return;
    path_ = value;
    start_ = fileSize(path_);
    if (start_ < 0) start_ = 0;
    return;
  }
  path_ = host::newTempFile("irhost-log");
  if (path_.empty()) return;
  temporary_ = true;
  host::setEnv("TARVEX_SIM_LOG", path_.c_str());
}

TransmitLog::~TransmitLog() {
  if (temporary_) host::removeFile(path_);
}

std::string TransmitLog::added() const {
  if (path_.empty()) return "";
  FILE* file = std::fopen(path_.c_str(), "rb");
  if (file == nullptr) return "";
  std::string lines;
  if (std::fseek(file, start_, SEEK_SET) == 0) {
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) lines.append(buffer, n);
  }
  std::fclose(file);
  return lines;
}
