// Separating the tool's marks from the trace text, which may arrive in
// pieces of any size.
#include "trace_collector.h"

#include <chrono>
#include <cstdlib>

// Splits the channel into trace text and marks, a mark being a number between two mark bytes. Text
// before an unclosed mark is passed on at once and the rest waits in pending_: a piece ending in a
// mark byte and "1", followed by "2", a mark byte and "abc", gives mark 12 and the text "abc".
void TraceCollector::feed(const char* data, size_t size) {
  std::lock_guard<std::mutex> lock(mutex_);
  pending_.append(data, size);
  std::string text;
  bool sawMark = false;
  for (;;) {
    size_t open = pending_.find(kMarkByte);
    if (open == std::string::npos) {
      text += pending_;
      pending_.clear();
      break;
    }
    text.append(pending_, 0, open);
    size_t close = pending_.find(kMarkByte, open + 1);
    if (close == std::string::npos) {
      pending_.erase(0, open);  // the rest of this mark is still on its way
      break;
    }
    uint64_t id = std::strtoull(pending_.substr(open + 1, close - open - 1).c_str(), nullptr, 10);
    // Keeping the highest number lets one later mark also release those waiting for earlier ones.
    if (id > lastMark_) lastMark_ = id;
    sawMark = true;
    pending_.erase(0, close + 1);
  }
  collected_ += text;
  if (echo_ != nullptr && !text.empty()) {
    std::fwrite(text.data(), 1, text.size(), echo_);
    std::fflush(echo_);
    midLine_ = text.back() != '\n';
  }
  // Waiters are woken after collected_ has grown, so take() after a successful wait includes the
  // text before the mark.
  if (sawMark) markSeen_.notify_all();
}

void TraceCollector::setEcho(FILE* echo) {
  std::lock_guard<std::mutex> lock(mutex_);
  echo_ = echo;
}

std::string TraceCollector::newMark(uint64_t* id) {
  std::lock_guard<std::mutex> lock(mutex_);
  *id = ++nextMark_;
  return std::string(1, kMarkByte) + std::to_string(*id) + kMarkByte;
}

bool TraceCollector::waitForMark(uint64_t id, int timeoutMs) {
  std::unique_lock<std::mutex> lock(mutex_);
  // The condition is tested before sleeping, so a mark that came through earlier returns at once.
  return markSeen_.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                            [&] { return lastMark_ >= id; });
}

bool TraceCollector::endShownLine() {
  std::lock_guard<std::mutex> lock(mutex_);
  bool mid = echo_ != nullptr && midLine_;
  midLine_ = false;
  return mid;
}

std::string TraceCollector::take() {
  std::lock_guard<std::mutex> lock(mutex_);
  std::string text;
  text.swap(collected_);
  return text;
}
