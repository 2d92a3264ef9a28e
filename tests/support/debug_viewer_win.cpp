// The debug viewer: one thread answering the session's debug output, text
// after text, as every debug viewer does.
#include "support/debug_viewer_win.h"

#include <string.h>
#include <windows.h>

#include <algorithm>
#include <chrono>

namespace {

// The shared block: the writer's process id, then the text.
constexpr DWORD kBufferSize = 4096;

}  // namespace

DebugViewer::DebugViewer(bool keep) : keep_(keep) {
  // Both events are auto-reset and start unsignalled, so each SetEvent releases a single wait.
  bufferReady_ = CreateEventA(nullptr, FALSE, FALSE, "DBWIN_BUFFER_READY");
  dataReady_ = CreateEventA(nullptr, FALSE, FALSE, "DBWIN_DATA_READY");
  mapping_ = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, kBufferSize,
                                "DBWIN_BUFFER");
  if (mapping_ != nullptr) view_ = MapViewOfFile(mapping_, FILE_MAP_READ, 0, 0, kBufferSize);
  ready_ = bufferReady_ != nullptr && dataReady_ != nullptr && view_ != nullptr;
  // Started last, because run() uses the events and the view without checking them for null.
  if (ready_) thread_ = std::thread([this] { run(); });
}

DebugViewer::~DebugViewer() {
  stop_ = true;
  // The join comes before the unmapping and closing below, since run() may still be reading the
  // view; an idle thread sees stop_ within about 50 ms.
  if (thread_.joinable()) thread_.join();
  if (view_ != nullptr) UnmapViewOfFile(view_);
  for (void* h : {mapping_, dataReady_, bufferReady_}) {
    if (h != nullptr) CloseHandle(h);
  }
}

bool DebugViewer::waitFor(const std::string& text, int ms) {
  std::unique_lock<std::mutex> lock(mutex_);
  // The predicate is tested before any waiting, so a text that arrived earlier counts at once.
  return arrived_.wait_for(lock, std::chrono::milliseconds(ms), [&] {
    return std::find(texts_.begin(), texts_.end(), text) != texts_.end();
  });
}

size_t DebugViewer::count(const std::string& text) {
  std::lock_guard<std::mutex> lock(mutex_);
  return static_cast<size_t>(std::count(texts_.begin(), texts_.end(), text));
}

size_t DebugViewer::received() {
  std::lock_guard<std::mutex> lock(mutex_);
  return received_;
}

void DebugViewer::run() {
  SetEvent(bufferReady_);
  while (!stop_) {
    if (WaitForSingleObject(dataReady_, 50) != WAIT_OBJECT_0) continue;
    const DWORD* pid = static_cast<const DWORD*>(view_);
    const char* text = reinterpret_cast<const char*>(pid + 1);
    if (*pid == GetCurrentProcessId()) {
      std::lock_guard<std::mutex> lock(mutex_);
      ++received_;
      // The text follows the 4-byte process id, so at most 4092 bytes are scanned, even without a
      // terminator.
      if (keep_) texts_.emplace_back(text, strnlen(text, kBufferSize - sizeof(DWORD)));
      arrived_.notify_all();
    }
    // Signalled only after the copy, as the next writer overwrites the block, and for other
    // processes' texts too, whose writers also wait for it.
    SetEvent(bufferReady_);
  }
}
