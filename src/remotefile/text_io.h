// The remote file's text mode on the platform's files, done by the module
// itself so that every build reads and writes the same bytes: lines end with
// CR LF on disk; a reader takes CR LF or a bare LF as a line end and stops at
// a byte 0x1A (the rules themselves are in format.h).
#ifndef TARVEX_REMOTEFILE_TEXT_IO_H_
#define TARVEX_REMOTEFILE_TEXT_IO_H_

#include <cstddef>
#include <cstdint>

#include "remotefile/format.h"

// Reads a file line by line in the module's text mode. Lines of any length
// are read whole, into one buffer of the module's heap that grows as needed.
class LineReader {
 public:
  enum Status {
    kLine,      // a line was read: `line()` and `length()` hold it
    kEnd,       // the end of the file: no more lines
    kNoMemory,  // the buffer could not grow; the quit request is posted
  };

  // Reads from `file`, an open handle of the platform table; does not take
  // it over (the caller closes it).
  explicit LineReader(void* file) : file_(file) {}
  ~LineReader();
  LineReader(const LineReader&) = delete;
  LineReader& operator=(const LineReader&) = delete;

  // Reads the next line: what comes before a line feed, its text as
  // lineTextLength takes it. The end of the file comes at the real end, at the
  // first byte 0x1A, and at a read error; a last line that no line feed ends
  // is not returned. After kEnd every call returns kEnd again.
  Status next();

  // The line of the last kLine, NUL-terminated, valid until the next call.
  char* line() const { return line_; }
  size_t length() const { return length_; }

 private:
  bool fill();  // false when out of memory

  void* file_;
  char* buffer_ = nullptr;
  size_t capacity_ = 0;
  LineCutter lines_;
  char* line_ = nullptr;
  size_t length_ = 0;
};

// Writes text to a file of the platform table through a buffer, with CR LF
// line ends. The first failed write stops all further writing.
//
// The first bytes of a file go through a small buffer inside the writer, so
// that a small file costs no allocation. Once as much has been written as
// the large block holds, the writer takes that block from the module's heap
// and writes in blocks of its size: a large file then costs a few dozen
// write calls instead of thousands. The block is of one fixed size, never
// more than the part of the file already written.
class LineWriter {
 public:
  explicit LineWriter(void* file) : file_(file) {}
  ~LineWriter();
  LineWriter(const LineWriter&) = delete;
  LineWriter& operator=(const LineWriter&) = delete;

  // Appends bytes. A failed write, or a large block that cannot be had (the
  // quit request is posted then), makes this and every later call do nothing
  // and `ok()` false.
  void put(const char* data, size_t size);
  void endLine() { put("\r\n", 2); }
  // What the line is does not matter to the file (see writeRemoteBlock).
  void startLine(WrittenLine, const void*) {}

  // Writes what is buffered. False when this or any earlier write failed.
  bool finish();
  bool ok() const { return ok_; }

  static constexpr size_t kSmallBufferSize = 16 * 1024;
  static constexpr size_t kLargeBlockSize = 1024 * 1024;

 private:
  bool drain();
  bool takeLargeBlockWhenDue();

  void* file_;
  char* buffer_ = small_;  // where pieces are gathered: small_, later large_
  size_t capacity_ = kSmallBufferSize;
  size_t used_ = 0;
  size_t written_ = 0;     // bytes written to the file so far
  char* large_ = nullptr;  // the large block, once taken
  bool ok_ = true;
  char small_[kSmallBufferSize];
};

#endif  // TARVEX_REMOTEFILE_TEXT_IO_H_
