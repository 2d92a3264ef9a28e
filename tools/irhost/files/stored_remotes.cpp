// Reading and writing the plain model of a remote file through the format
// module's walk and block writer. The walk reads lines from the bytes in
// memory or from the file in pieces; one handler builds the model from both.
#include "files/stored_remotes.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "remotefile/format.h"
#include "files/user_files.h"

namespace {

// The lines of bytes in memory for readRemoteBlocks, cut by the reader's
// rules (LineCutter).
class BytesLines {
 public:
  explicit BytesLines(std::string_view bytes) : bytes_(bytes) {
    lines_.take(bytes.data(), bytes.size());
    lines_.finish();
  }

  bool next() {
    atLine_ = lines_.next(bytes_.data(), &start_, &length_);
    if (atLine_) ++number_;
    return true;
  }
  bool atLine() const { return atLine_; }
  const char* line() const { return bytes_.data() + start_; }
  size_t length() const { return length_; }
  int number() const { return number_; }

 private:
  std::string_view bytes_;
  LineCutter lines_;
  size_t start_ = 0;
  size_t length_ = 0;
  bool atLine_ = false;
  int number_ = 0;
};

// The same lines read from a file in pieces, into a buffer that holds the
// line in hand and grows only for a line longer than it, up to
// kLongestLine.
class FileLines {
 public:
  explicit FileLines(FILE* file) : file_(file) {}

  bool next() {
    for (;;) {
      if (lines_.next(buffer_.data(), &start_, &length_)) {
        ++number_;
        atLine_ = true;
        return true;
      }
      if (lines_.held() - lines_.pending() > kLongestLine) {
        // No line is that long: stop rather than hold more of it.
        tooLong_ = true;
        atLine_ = false;
        return true;
      }
      if (lines_.ended() || !fill()) {
        atLine_ = false;
        return true;
      }
    }
  }
  bool atLine() const { return atLine_; }
  const char* line() const { return buffer_.data() + start_; }
  size_t length() const { return length_; }
  int number() const { return number_; }
  // Whether the read stopped at a line longer than kLongestLine (the line
  // after number()).
  bool tooLong() const { return tooLong_; }

 private:
  static constexpr size_t kPiece = 64 * 1024;

  // Reads the next piece behind what is in hand, moving the line in hand to
  // the front first. False at the end of the file.
  bool fill() {
    size_t held = lines_.held() - lines_.pending();
    if (lines_.pending() > 0) {
      std::memmove(&buffer_[0], buffer_.data() + lines_.pending(), held);
      lines_.moved();
    }
    if (buffer_.size() < held + kPiece) buffer_.resize(std::max(held + kPiece, 2 * buffer_.size()));
    size_t n = std::fread(&buffer_[held], 1, buffer_.size() - held, file_);
    if (n == 0) {
      lines_.finish();
      return false;
    }
    lines_.take(&buffer_[held], n);
    return true;
  }

  FILE* file_;
  std::string buffer_;
  LineCutter lines_;
  size_t start_ = 0;
  size_t length_ = 0;
  int number_ = 0;
  bool atLine_ = false;
  bool tooLong_ = false;
};

// The walk's handler for a visit: the remotes as a read of kRemotes detail
// builds them, and one command at a time in a command object that is
// reused (its strings keep their room), so that a command costs no
// allocation once the first few have been read.
template <class Lines>
class CommandVisitor {
 public:
  CommandVisitor(const Lines& lines, const std::function<void(size_t, const StoredCommand&)>& visit)
      : lines_(lines), builder_(lines, StoredDetail::kRemotes), visit_(visit) {}

  StoredRemotes finish() { return builder_.finish(); }

  bool header(const HeaderFields& header) {
    ++blocks_;
    return builder_.header(header);
  }
  void setting(Setting setting, bool read, uint32_t value) {
    builder_.setting(setting, read, value);
  }
  bool command(const CommandFields& fields) {
    builder_.command(fields);
    command_.name.assign(fields.name, fields.nameLength);
    command_.line = lines_.number();
    codes_ = 0;
    if (fields.codeLength > 0) code(fields.code, fields.codeLength);
    return true;
  }
  bool code(const char* text, size_t length) {
    if (codes_ == command_.codes.size()) command_.codes.emplace_back();
    command_.codes[codes_++].assign(text, length);
    return true;
  }
  bool endCommand() {
    if (command_.codes.size() > codes_) command_.codes.resize(codes_);
    visit_(blocks_ - 1, command_);
    return true;
  }
  void skipped(SkippedLine) {}
  bool endBlock(bool) { return true; }

 private:
  const Lines& lines_;
  StoredRemotesBuilder<Lines> builder_;
  const std::function<void(size_t, const StoredCommand&)>& visit_;
  size_t blocks_ = 0;
  size_t codes_ = 0;
  StoredCommand command_;
};

template <class Lines>
StoredRemotes readLines(Lines& lines, StoredDetail detail) {
  StoredRemotesBuilder<Lines> builder(lines, detail);
  readRemoteBlocks(lines, builder);
  return builder.finish();
}

}  // namespace

uint32_t StoredRemotes::deviceOf(const std::string& name) const {
  for (auto remote = remotes.rbegin(); remote != remotes.rend(); ++remote) {
    if (remote->name == name) return remote->device;
  }
  return 0;
}

long StoredRemotes::find(const std::string& name) const {
  for (size_t i = 0; i < remotes.size(); ++i) {
    if (remotes[i].name == name) return static_cast<long>(i);
  }
  return -1;
}

NameIndex::NameIndex(size_t names) {
  size_t size = 16;
  while (size < 2 * names) size *= 2;  // at most half full
  slots_.resize(size);
  names_.reserve(names);
  values_.reserve(names);
}

namespace {
uint32_t nameHash(std::string_view name) {
  uint64_t hash = std::hash<std::string_view>()(name);
  return static_cast<uint32_t>(hash ^ (hash >> 32));
}
}  // namespace

size_t NameIndex::slotOf(std::string_view name, uint32_t hash) const {
  size_t mask = slots_.size() - 1;
  for (size_t i = hash & mask;; i = (i + 1) & mask) {
    uint64_t slot = slots_[i];
    if (slot == 0) return i;
    if (static_cast<uint32_t>(slot >> 32) == hash &&
        names_[static_cast<uint32_t>(slot) - 1] == name) {
      return i;
    }
  }
}

const uint32_t* NameIndex::find(std::string_view name) const {
  uint64_t slot = slots_[slotOf(name, nameHash(name))];
  return slot == 0 ? nullptr : &values_[static_cast<uint32_t>(slot) - 1];
}

uint32_t& NameIndex::enter(std::string_view name, uint32_t value, bool* added) {
  uint32_t hash = nameHash(name);
  size_t at = slotOf(name, hash);
  *added = slots_[at] == 0;
  if (*added) {
    if (2 * (names_.size() + 1) > slots_.size()) {
      // More names than it was made for: twice the slots, every name again.
      std::vector<uint64_t> old(slots_.size() * 2);
      old.swap(slots_);
      for (uint64_t slot : old) {
        if (slot != 0) slots_[slotOf(names_[static_cast<uint32_t>(slot) - 1],
                                     static_cast<uint32_t>(slot >> 32))] = slot;
      }
      at = slotOf(name, hash);
    }
    names_.push_back(name);
    values_.push_back(value);
    slots_[at] = static_cast<uint64_t>(hash) << 32 | names_.size();
  }
  return values_[static_cast<uint32_t>(slots_[at]) - 1];
}

std::vector<uint32_t> StoredRemotes::deviceNumbers() const {
  NameIndex table(remotes.size());
  bool added = false;
  for (const StoredRemote& remote : remotes) table.enter(remote.name, 0, &added) = remote.device;
  std::vector<uint32_t> numbers;
  numbers.reserve(remotes.size());
  for (const StoredRemote& remote : remotes) numbers.push_back(*table.find(remote.name));
  return numbers;
}

StoredRemotes readStoredRemotes(std::string_view bytes, StoredDetail detail) {
  BytesLines lines(bytes);
  return readLines(lines, detail);
}

namespace {

// Opens a user's remote file for a read in pieces. Null with "PATH:
// REASON" in `error` when it is no plain file or cannot be opened.
FILE* openRemoteFile(const std::string& path, std::string* error) {
  host::PathState state;
  std::string reason;
  if (!isPlainFile(path, false, &state, &reason)) {
    *error = path + ": " + reason;
    return nullptr;
  }
  FILE* file = host::openForReading(path);
  if (file == nullptr) *error = path + ": " + host::lastErrorReason();
  return file;
}

// Ends a read in pieces: closes the file; false with the reason in
// `error` when a read failed or a line was too long.
bool closeRemoteFile(FILE* file, const FileLines& lines, const std::string& path,
                     std::string* error) {
  bool failed = std::ferror(file) != 0;
  if (failed) *error = path + ": " + host::lastErrorReason();
  std::fclose(file);
  if (!failed && lines.tooLong()) {
    *error = path + ": " + longLineError(static_cast<size_t>(lines.number()) + 1);
    failed = true;
  }
  return !failed;
}

}  // namespace

bool readStoredRemotesFile(const std::string& path, StoredDetail detail, StoredRemotes* remotes,
                           std::string* error) {
  FILE* file = openRemoteFile(path, error);
  if (file == nullptr) return false;
  FileLines lines(file);
  *remotes = readLines(lines, detail);
  return closeRemoteFile(file, lines, path, error);
}

bool visitStoredRemotesFile(const std::string& path,
                            const std::function<void(size_t, const StoredCommand&)>& visit,
                            StoredRemotes* remotes, std::string* error) {
  FILE* file = openRemoteFile(path, error);
  if (file == nullptr) return false;
  FileLines lines(file);
  CommandVisitor<FileLines> visitor(lines, visit);
  readRemoteBlocks(lines, visitor);
  *remotes = visitor.finish();
  return closeRemoteFile(file, lines, path, error);
}

std::string writeStoredRemotes(const StoredRemotes& remotes) {
  // The plug-in's table, keyed by name: the last block of a name sets it.
  return writeBlocksText(remotes.remotes, remotes.deviceNumbers(), remotes.repeatCount);
}

int32_t repeatsSent(uint32_t fileRepeatCount, int32_t requested) {
  if (fileRepeatCount == 0) return requested < 4 ? 4 : requested;
  if (fileRepeatCount <= 63) return static_cast<int32_t>(fileRepeatCount);
  return requested;
}

std::string repeatCountText(uint32_t repeatCount) {
  if (repeatCount == 0) return "the host's, at least 4 (no RepeatCount in the file's last block)";
  if (isWrittenRepeatCount(repeatCount)) {
    return std::to_string(repeatCount) + " (the file's RepeatCount, for every remote)";
  }
  return "the host's (the file's RepeatCount is " + std::to_string(kLastRepeatCount + 1) +
         " or more)";
}

std::string transceiverName(int64_t deviceNumber) {
  if (deviceNumber == 0 || deviceNumber == 1) return "Tarvex";
  if (deviceNumber >= 2 && deviceNumber <= 8) return "Tarvex-" + std::to_string(deviceNumber);
  return "";
}
