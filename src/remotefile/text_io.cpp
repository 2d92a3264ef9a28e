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
    if (searched_ < end_) {
      char* from = buffer_ + searched_;
      char* lineFeed = static_cast<char*>(memchr(from, kLineFeed, end_ - searched_));
      if (lineFeed != nullptr) {
        line_ = buffer_ + start_;
        length_ = lineTextLength(line_, static_cast<size_t>(lineFeed - line_));
        start_ = searched_ = static_cast<size_t>(lineFeed - buffer_) + 1;
        line_[length_] = '\0';
        return kLine;
      }
      searched_ = end_;
    }
    if (atEnd_) {
      start_ = searched_ = end_;  // a last line without a line feed is not read
      return kEnd;
    }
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
  if (start_ > 0) {
    memmove(buffer_, buffer_ + start_, end_ - start_);
    end_ -= start_;
    searched_ -= start_;
    start_ = 0;
  }
  if (end_ == capacity_) {
    // One line fills the whole buffer: double it (the old one is kept
    // until the new one is there, so a failure loses nothing).
    size_t capacity = capacity_ * 2;
    char* grown = capacity > capacity_ ? static_cast<char*>(heapAlloc(capacity)) : nullptr;
    if (grown == nullptr) return false;
    memcpy(grown, buffer_, end_);
    heapFree(buffer_);
    buffer_ = grown;
    capacity_ = capacity;
  }
  long got = osFileRead(file_, buffer_ + end_, capacity_ - end_);
  if (got <= 0) {
    atEnd_ = true;  // the end of the file, or a read error, which ends it too
    return true;
  }
  char* read = buffer_ + end_;
  const char* stop =
      static_cast<const char*>(memchr(read, kEndOfFileByte, static_cast<size_t>(got)));
  if (stop != nullptr) {
    got = stop - read;
    atEnd_ = true;
  }
  end_ += static_cast<size_t>(got);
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
