// On Windows the trace goes to the real debugger output channel. A debug
// viewer in a thread of this process reads it the way any debug viewer
// does: through the DBWIN_BUFFER shared memory and the DBWIN_BUFFER_READY
// and DBWIN_DATA_READY events.
#include <windows.h>

#include <string.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "common/trace.h"
#include "transceiver/device_slots.h"

namespace {

constexpr DWORD kBufferSize = 4096;

// Collects the texts that this process writes to the debug channel.
class DebugViewer {
 public:
  DebugViewer() {
    bufferReady_ = CreateEventA(nullptr, FALSE, FALSE, "DBWIN_BUFFER_READY");
    dataReady_ = CreateEventA(nullptr, FALSE, FALSE, "DBWIN_DATA_READY");
    mapping_ = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, kBufferSize,
                                  "DBWIN_BUFFER");
    if (mapping_ != nullptr) view_ = MapViewOfFile(mapping_, FILE_MAP_READ, 0, 0, kBufferSize);
    if (ready()) thread_ = std::thread([this] { run(); });
  }

  ~DebugViewer() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    if (view_ != nullptr) UnmapViewOfFile(view_);
    for (HANDLE h : {mapping_, dataReady_, bufferReady_}) {
      if (h != nullptr) CloseHandle(h);
    }
  }

  bool ready() const { return bufferReady_ && dataReady_ && view_; }

  // True once `text` has arrived, within `ms` milliseconds.
  bool waitFor(const std::string& text, int ms) {
    std::unique_lock<std::mutex> lock(mutex_);
    return arrived_.wait_for(lock, std::chrono::milliseconds(ms), [&] {
      for (const std::string& t : texts_) {
        if (t == text) return true;
      }
      return false;
    });
  }

 private:
  void run() {
    SetEvent(bufferReady_);
    while (!stop_) {
      if (WaitForSingleObject(dataReady_, 50) != WAIT_OBJECT_0) continue;
      const DWORD* pid = static_cast<const DWORD*>(view_);
      const char* text = reinterpret_cast<const char*>(pid + 1);
      if (*pid == GetCurrentProcessId()) {
        std::lock_guard<std::mutex> lock(mutex_);
        texts_.emplace_back(text, strnlen(text, kBufferSize - sizeof(DWORD)));
        arrived_.notify_all();
      }
      SetEvent(bufferReady_);
    }
  }

  HANDLE bufferReady_ = nullptr;
  HANDLE dataReady_ = nullptr;
  HANDLE mapping_ = nullptr;
  void* view_ = nullptr;
  std::atomic<bool> stop_{false};
  std::thread thread_;
  std::mutex mutex_;
  std::condition_variable arrived_;
  std::vector<std::string> texts_;
};

TEST(DebugChannel, TraceLinesReachADebugViewer) {
  DebugViewer viewer;
  ASSERT_TRUE(viewer.ready()) << "the DBWIN objects could not be made";

  std::string text = "debug channel check " + std::to_string(GetCurrentProcessId()) + "\n";
  debugTrace(text.c_str());
  EXPECT_TRUE(viewer.waitFor(text, 5000));

  // A formatted line of the plug-in itself: a slot out of range only traces.
  EXPECT_FALSE(openHelper(9));
  EXPECT_TRUE(viewer.waitFor("OpenDevice: 9\n", 5000));
}

}  // namespace
