// irhost's system calls on Windows. The plug-in writes its trace with
// OutputDebugStringA; with no debugger attached, Windows hands each text to
// a debug-output reader through the named shared block "DBWIN_BUFFER" and
// the events "DBWIN_BUFFER_READY" and "DBWIN_DATA_READY", as debug viewers
// read it. The trace channel is such a reader, kept to this process's texts.
#include <io.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <windows.h>

#include <cstring>
#include <thread>

#include "host_os.h"

namespace host {

namespace {

std::string systemMessage(DWORD code) {
  char text[512];
  DWORD n = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                           code, 0, text, sizeof text, nullptr);
  while (n > 0 && (text[n - 1] == '\r' || text[n - 1] == '\n' || text[n - 1] == ' ')) --n;
  std::string message(text, n);
  return message + (message.empty() ? "" : " ") + "(error " + std::to_string(code) + ")";
}

// The shared block: the writer's process id, then the text.
constexpr DWORD kDebugBufferSize = 4096;

}  // namespace

void* openModule(const std::string& path, std::string* error) {
  HMODULE module = LoadLibraryA(path.c_str());
  if (module == nullptr) *error = systemMessage(GetLastError());
  return reinterpret_cast<void*>(module);
}

void* moduleEntry(void* module, const char* name) {
  return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(module), name));
}

void closeModule(void* module) { FreeLibrary(static_cast<HMODULE>(module)); }

std::string defaultPluginPath() {
  char self[MAX_PATH];
  DWORD n = GetModuleFileNameA(nullptr, self, sizeof self);
  if (n == 0 || n >= sizeof self) return "tarvex_irorvel.dll";
  std::string path(self, n);
  return path.substr(0, path.find_last_of("\\/") + 1) + "tarvex_irorvel.dll";
}

void* sharedHeapAlloc(size_t size) { return HeapAlloc(GetProcessHeap(), 0, size); }
void sharedHeapFree(void* block) { HeapFree(GetProcessHeap(), 0, block); }

void setEnv(const char* name, const char* value) {
  // _putenv changes the C runtime's copy, which getenv reads in every module
  // that shares the runtime, and the process environment as well.
  std::string assignment = std::string(name) + "=" + value;
  _putenv(assignment.c_str());
  SetEnvironmentVariableA(name, value);
}

bool getEnv(const char* name, std::string* value) {
  const char* v = getenv(name);
  if (v == nullptr) return false;
  *value = v;
  return true;
}

std::string newTempFile(const char* stem) {
  char folder[MAX_PATH];
  char file[MAX_PATH];
  DWORD n = GetTempPathA(sizeof folder, folder);
  if (n == 0 || n >= sizeof folder) return "";
  if (GetTempFileNameA(folder, stem, 0, file) == 0) return "";
  return file;
}

bool fileExists(const std::string& path) {
  return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

bool removeFile(const std::string& path) { return DeleteFileA(path.c_str()) != 0; }

bool stdoutIsTerminal() {
  DWORD mode = 0;
  return GetConsoleMode(GetStdHandle(STD_OUTPUT_HANDLE), &mode) != 0;
}

bool stdinIsTerminal() {
  DWORD mode = 0;
  return GetConsoleMode(GetStdHandle(STD_INPUT_HANDLE), &mode) != 0;
}

FILE* messages() { return stderr; }

void quietPluginTrace() {}

struct TraceChannel::State {
  HANDLE bufferReady = nullptr;  // set by the reader: the block may be written
  HANDLE dataReady = nullptr;    // set by a writer: the block holds a text
  HANDLE stopping = nullptr;     // set by stop(): the reader ends
  HANDLE mapping = nullptr;
  const char* view = nullptr;
  std::thread reader;
};

TraceChannel::~TraceChannel() { stop(); }

bool TraceChannel::start(std::function<void(const char*, size_t)> sink, std::string* error,
                         std::string* warning) {
  if (state_ != nullptr) return true;
  State* s = new State;
  s->stopping = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  s->bufferReady = CreateEventA(nullptr, FALSE, FALSE, "DBWIN_BUFFER_READY");
  bool shared = s->bufferReady != nullptr && GetLastError() == ERROR_ALREADY_EXISTS;
  s->dataReady = CreateEventA(nullptr, FALSE, FALSE, "DBWIN_DATA_READY");
  s->mapping = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0,
                                  kDebugBufferSize, "DBWIN_BUFFER");
  if (s->mapping != nullptr) {
    s->view = static_cast<const char*>(MapViewOfFile(s->mapping, FILE_MAP_READ, 0, 0, 0));
  }
  if (s->stopping == nullptr || s->bufferReady == nullptr || s->dataReady == nullptr ||
      s->view == nullptr) {
    *error = "cannot read the debug output channel: " + systemMessage(GetLastError());
    state_ = s;
    stop();
    return false;
  }
  if (shared) {
    *warning =
        "another debug-output reader is running (a debug viewer, or a second irhost); "
        "it may take some of the trace lines";
  }
  state_ = s;
  DWORD self = GetCurrentProcessId();
  s->reader = std::thread([s, sink, self] {
    SetEvent(s->bufferReady);
    HANDLE events[2] = {s->stopping, s->dataReady};
    for (;;) {
      // The stop comes first when both are set.
      DWORD wait = WaitForMultipleObjects(2, events, FALSE, INFINITE);
      if (wait != WAIT_OBJECT_0 + 1) break;
      DWORD pid = 0;
      std::memcpy(&pid, s->view, sizeof pid);
      if (pid == self) {
        const char* text = s->view + sizeof pid;
        sink(text, strnlen(text, kDebugBufferSize - sizeof pid));
      }
      SetEvent(s->bufferReady);
    }
  });
  return true;
}

void TraceChannel::write(const std::string& text) {
  if (state_ != nullptr) OutputDebugStringA(text.c_str());
}

void TraceChannel::stop() {
  if (state_ == nullptr) return;
  if (state_->reader.joinable()) {
    SetEvent(state_->stopping);
    state_->reader.join();
  }
  if (state_->stopping != nullptr) CloseHandle(state_->stopping);
  if (state_->view != nullptr) UnmapViewOfFile(state_->view);
  if (state_->mapping != nullptr) CloseHandle(state_->mapping);
  if (state_->dataReady != nullptr) CloseHandle(state_->dataReady);
  if (state_->bufferReady != nullptr) CloseHandle(state_->bufferReady);
  delete state_;
  state_ = nullptr;
}

}  // namespace host
