// Separating the tool's marks from the trace text, which may arrive in
// pieces of any size; the text between marks goes on to the echo and the
// reader as it comes.
#include "plugin/trace_collector.h"

#include <chrono>
#include <cstdlib>
#include <cstring>

void TraceCollector::feed(const char* data, size_t size) {
  std::lock_guard<std::mutex> lock(mutex_);
  bool sawMark = false;
  const char* end = data + size;
  while (data < end) {
    const char* markByte = static_cast<const char*>(std::memchr(data, kMarkByte, end - data));
    if (inMark_) {
      // The digits of a mark, up to its closing byte.
      const char* stop = markByte != nullptr ? markByte : end;
      if (mark_.size() < kMarkMaxBytes) mark_.append(data, stop - data);
      if (markByte == nullptr) break;
      uint64_t id = std::strtoull(mark_.c_str(), nullptr, 10);
      if (id > lastMark_) lastMark_ = id;
      sawMark = true;
      inMark_ = false;
      mark_.clear();
      data = markByte + 1;
      continue;
    }
    const char* stop = markByte != nullptr ? markByte : end;
    size_t text = static_cast<size_t>(stop - data);
    if (text > 0) {
      reader_.feed(data, text);
      if (echo_ != nullptr) {
        std::fflush(stdout);  // what the tool printed before the calls comes first
        std::fwrite(data, 1, text, echo_);
        std::fflush(echo_);
        midLine_ = data[text - 1] != '\n';
      }
    }
    if (markByte == nullptr) break;
    inMark_ = true;
    data = markByte + 1;
  }
  if (sawMark) markSeen_.notify_all();
}

std::string TraceCollector::newMark(uint64_t* id) {
  std::lock_guard<std::mutex> lock(mutex_);
  *id = ++nextMark_;
  return std::string(1, kMarkByte) + std::to_string(*id) + kMarkByte;
}

bool TraceCollector::waitForMark(uint64_t id, int timeoutMs) {
  std::unique_lock<std::mutex> lock(mutex_);
  return markSeen_.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                            [&] { return lastMark_ >= id; });
}

TraceFindings TraceCollector::takeFindings() {
  std::lock_guard<std::mutex> lock(mutex_);
  reader_.finish();
  TraceFindings findings = reader_.findings();
  reader_.clearFindings();
  return findings;
}

bool TraceCollector::endShownLine() {
  std::lock_guard<std::mutex> lock(mutex_);
  bool mid = echo_ != nullptr && midLine_;
  midLine_ = false;
  return mid;
}
