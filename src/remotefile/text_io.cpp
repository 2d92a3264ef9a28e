// Line reading and writing in the remote file's text mode.
#include "remotefile/text_io.h"

#include <cstring>

#include "common/heap.h"
#include "platform/platform.h"

namespace {

constexpr size_t kFirstBufferSize = 64 * 1024;

}  // namespace

LineReader::~LineReader() { heapFree(buffer_); }

LineReader::Status LineReader::next() {
  for (;;) {
    size_t start;
    if (buffer_ != nullptr && lines_.next(buffer_, &start, &length_)) {
      line_ = buffer_ + start;
      line_[length_] = '\0';
      return kLine;
    }
    if (lines_.ended()) return kEnd;  // a last line without a line feed is not read
    if (!fill()) return kNoMemory;
  }
}

// Reads more of the file behind the bytes not yet returned, moving them to
// the front of the buffer or growing it when it is full.
bool LineReader::fill() {
  if (buffer_ == nullptr) {
    buffer_ = static_cast<char*>(heapAlloc(kFirstBufferSize));
    if (buffer_ == nullptr) return false;
    capacity_ = kFirstBufferSize;
  }
  size_t held = lines_.held();
  if (lines_.pending() > 0) {
    held -= lines_.pending();
    memmove(buffer_, buffer_ + lines_.pending(), held);
    lines_.moved();
  }
  if (held == capacity_) {
    // One line fills the whole buffer: double it (the old one is kept
    // until the new one is there, so a failure loses nothing).
    size_t capacity = capacity_ * 2;
    char* grown = capacity > capacity_ ? static_cast<char*>(heapAlloc(capacity)) : nullptr;
    if (grown == nullptr) return false;
    memcpy(grown, buffer_, held);
    heapFree(buffer_);
    buffer_ = grown;
    capacity_ = capacity;
  }
  long got = osFileRead(file_, buffer_ + held, capacity_ - held);
  if (got <= 0) {
    lines_.finish();  // the end of the file, or a read error, which ends it too
    return true;
  }
  lines_.take(buffer_ + held, static_cast<size_t>(got));
  return true;
}

LineWriter::~LineWriter() { heapFree(large_); }

void LineWriter::put(const char* data, size_t size) {
  if (!ok_) return;
  if (size > capacity_ - used_) {
    if (!drain() || !takeLargeBlockWhenDue()) return;
    if (size >= capacity_) {
      ok_ = osFileWrite(file_, data, size);
      written_ += size;
      return;
    }
  }
  memcpy(buffer_ + used_, data, size);
  used_ += size;
}

bool LineWriter::drain() {
  if (used_ > 0 && ok_) {
    ok_ = osFileWrite(file_, buffer_, used_);
    written_ += used_;
  }
  used_ = 0;
  return ok_;
}

// Moves gathering to the large block once the file has grown to its size;
// called with the buffer empty. False, with the quit request posted and
// writing stopped, when the block cannot be had.
bool LineWriter::takeLargeBlockWhenDue() {
  if (large_ != nullptr || written_ < kLargeBlockSize) return true;
  large_ = static_cast<char*>(heapAlloc(kLargeBlockSize));
  if (large_ == nullptr) {
    ok_ = false;
    return false;
  }
  buffer_ = large_;
  capacity_ = kLargeBlockSize;
  return true;
}

bool LineWriter::finish() { return drain(); }
