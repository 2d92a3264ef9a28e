// A debug-output viewer in a thread of this process, for the Windows tests
// and the trace benchmark: it reads the session's debug output the way any
// debug viewer does (the DBWIN_BUFFER block and the DBWIN_BUFFER_READY and
// DBWIN_DATA_READY events), answering every text, and keeps this process's.
#ifndef TARVEX_TESTS_SUPPORT_DEBUG_VIEWER_WIN_H_
#define TARVEX_TESTS_SUPPORT_DEBUG_VIEWER_WIN_H_

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class DebugViewer {
 public:
  // Starts reading; with `keep` false the texts are only counted.
  explicit DebugViewer(bool keep = true);
  ~DebugViewer();
  DebugViewer(const DebugViewer&) = delete;
  DebugViewer& operator=(const DebugViewer&) = delete;

  // Whether the channel's objects could be made (the viewer reads only then).
  bool ready() const { return ready_; }
  // True once `text` has arrived, within `ms` milliseconds.
  bool waitFor(const std::string& text, int ms);
  // How often `text` has arrived so far (kept texts only).
  size_t count(const std::string& text);
  // How many texts of this process have arrived so far.
  size_t received();

 private:
  void run();

  bool keep_;
  bool ready_ = false;
  void* bufferReady_ = nullptr;
  void* dataReady_ = nullptr;
  void* mapping_ = nullptr;
  const void* view_ = nullptr;
  std::atomic<bool> stop_{false};
  std::thread thread_;
  std::mutex mutex_;
  std::condition_variable arrived_;
  std::vector<std::string> texts_;
  size_t received_ = 0;
};

#endif  // TARVEX_TESTS_SUPPORT_DEBUG_VIEWER_WIN_H_
