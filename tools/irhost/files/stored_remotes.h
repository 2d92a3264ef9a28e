// A remote file as the plug-in reads it, as plain data: its remotes in file
// order with their commands and code texts, each block's device number and
// the repeat count a load leaves. Read with the format module's own walk and
// written with its own block writer, so list can show a file, import can
// plan a save and export can read a file without the plug-in, and all agree
// with it exactly.
#ifndef TARVEX_TOOLS_IRHOST_FILES_STORED_REMOTES_H_
#define TARVEX_TOOLS_IRHOST_FILES_STORED_REMOTES_H_

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "remotefile/format.h"

struct StoredCommand {
  std::string name;
  std::vector<std::string> codes;  // in order; may be empty
  int line = 0;                    // 1-based line of the command
  std::vector<int> codeLines;      // the line of each code (the first's is `line`)
};

struct StoredRemote {
  std::string name;
  uint32_t number1 = 0;
  uint32_t number2 = 0;
  uint32_t device = 0;  // the block's device number as read, 0 when it sets none
  std::vector<StoredCommand> commands;
  int line = 0;  // of the header
};

// The model as the format's block writer reads it (writeRemoteBlock).
inline TextSpan nameOf(const StoredRemote& remote) {
  return {remote.name.data(), remote.name.size()};
}
inline TextSpan nameOf(const StoredCommand& command) {
  return {command.name.data(), command.name.size()};
}
template <class F>
void forEachCommand(const StoredRemote& remote, F f) {
  for (const StoredCommand& command : remote.commands) f(command);
}
template <class F>
void forEachCode(const StoredCommand& command, F f) {
  for (const std::string& code : command.codes) {
    f(TextSpan{code.data(), code.size()}, static_cast<const void*>(&code));
  }
}

// Names (of the remotes of a model, say) to a number each, in one compact
// table of hashes beside the names in the order they came: a lookup
// touches the table and, on a hash that matches, the one name, so that a
// file of many remotes costs time linear in them. The names are viewed,
// not copied: they must outlive the index.
class NameIndex {
 public:
  explicit NameIndex(size_t names);

  // The number of `name`, or null when it has none.
  const uint32_t* find(std::string_view name) const;
  // The number of `name`, entered as `value` when it has none (*added
  // then true).
  uint32_t& enter(std::string_view name, uint32_t value, bool* added);

 private:
  // The slot of `name` (of hash `hash`): its entry's, or the empty one
  // where it would go.
  size_t slotOf(std::string_view name, uint32_t hash) const;
  std::vector<uint64_t> slots_;  // the name's hash << 32 | its entry + 1; 0: empty
  std::vector<std::string_view> names_;
  std::vector<uint32_t> values_;
};

struct StoredRemotes {
  std::vector<StoredRemote> remotes;  // every block, in file order
  // The last block's repeat count, 0 when it sets none: the one count that
  // a load leaves for all remotes and that a save writes into every block.
  uint32_t repeatCount = 0;

  // The device number the plug-in keeps for `name` after a load: its table
  // is keyed by name, so the last block of that name sets it. 0 for a name
  // that no block has.
  uint32_t deviceOf(const std::string& name) const;
  // The index of the first remote called `name` (the one `play` and
  // `learn` find), or -1.
  long find(const std::string& name) const;
  // deviceOf() of every remote, in order, found in one pass.
  std::vector<uint32_t> deviceNumbers() const;
  // The last block's device number: a load opens that transceiver and
  // fails when it does not open. 0 when the file has no remotes or the last
  // block sets none.
  uint32_t openedDevice() const { return remotes.empty() ? 0 : remotes.back().device; }
};

// How much of the file a read keeps: the remotes alone (with their numbers
// and device numbers, no commands), or their commands and codes as well.
enum class StoredDetail { kRemotes, kCommands };

// The format walk's handler (readRemoteBlocks) that builds the model: one
// StoredRemote per block, with the settings as the loader takes them (each
// header starts the repeat count at 0; a setting line without a number
// leaves the value as it was). `Lines` tells the line number in hand
// (number()). Every reader of the model builds it with this one handler.
template <class Lines>
class StoredRemotesBuilder {
 public:
  StoredRemotesBuilder(const Lines& lines, StoredDetail detail) : lines_(lines), detail_(detail) {}

  StoredRemotes finish() {
    if (!result_.remotes.empty()) result_.repeatCount = repeat_;
    return std::move(result_);
  }

  bool header(const HeaderFields& header) {
    StoredRemote& remote = result_.remotes.emplace_back();
    remote.name.assign(header.name, header.nameLength);
    remote.number1 = header.number1;
    remote.number2 = header.number2;
    remote.line = lines_.number();
    repeat_ = 0;
    return true;
  }
  void setting(Setting setting, bool read, uint32_t value) {
    if (!read) return;
    if (setting == kDeviceSetting) result_.remotes.back().device = value;
    if (setting == kRepeatSetting) repeat_ = value;
  }
  bool command(const CommandFields& fields) {
    if (detail_ == StoredDetail::kRemotes) return true;
    StoredCommand& command = result_.remotes.back().commands.emplace_back();
    command.name.assign(fields.name, fields.nameLength);
    command.line = lines_.number();
    if (fields.codeLength > 0) {
      command.codes.emplace_back(fields.code, fields.codeLength);
      command.codeLines.push_back(command.line);
    }
    return true;
  }
  bool code(const char* text, size_t length) {
    if (detail_ == StoredDetail::kRemotes) return true;
    StoredCommand& command = result_.remotes.back().commands.back();
    command.codes.emplace_back(text, length);
    command.codeLines.push_back(lines_.number());
    return true;
  }
  bool endCommand() { return true; }
  void skipped(SkippedLine) {}
  bool endBlock(bool) { return true; }

 private:
  const Lines& lines_;
  StoredDetail detail_;
  uint32_t repeat_ = 0;
  StoredRemotes result_;
};

// Reads the bytes of a remote file by the plug-in's reading rules. Never
// fails: any bytes give a list, empty for an empty file.
StoredRemotes readStoredRemotes(std::string_view bytes,
                                StoredDetail detail = StoredDetail::kCommands);

// Reads the remote file at `path` the same way, in pieces: a file of any
// size costs the buffer of its longest line and what `detail` keeps. False
// when it is no plain file, cannot be opened or read, or has a line longer
// than kLongestLine (user_files.h), with "PATH: REASON" in `error`; a
// missing file is such an error (LoadRemotes would create it).
bool readStoredRemotesFile(const std::string& path, StoredDetail detail, StoredRemotes* remotes,
                           std::string* error);

// Reads the remote file at `path` as readStoredRemotesFile does with
// kRemotes detail, and hands each command to `visit` as soon as its last
// code is read, with the index of its block in file order: the file is
// read once, and no command is kept, so that a file of any size costs one
// command at a time. The command is lent for the call. False when the file
// cannot be opened or read, with the reason in `error`.
bool visitStoredRemotesFile(const std::string& path,
                            const std::function<void(size_t, const StoredCommand&)>& visit,
                            StoredRemotes* remotes, std::string* error);

// The bytes SaveRemotes writes for `remotes` once they are loaded: every
// block with the device number deviceOf() gives for its name (written when
// 1 to 8) and the repeat count (written into every block when 1 to 63),
// each line ended with CR LF. readStoredRemotes of the result gives the
// same remotes.
std::string writeStoredRemotes(const StoredRemotes& remotes);

// The same bytes for blocks of any model the format's block writer reads
// (nameOf, forEachCommand, ...; number1 and number2 members), `devices[i]`
// being the device number of block i (as deviceNumbers() gives it). The
// text is measured before it is written, so that it is allocated once at
// its size: a large file costs no growing copies on the way.
template <class Block>
std::string writeBlocksText(const std::vector<Block>& blocks,
                            const std::vector<uint32_t>& devices, uint32_t repeatCount) {
  struct SizeOut {
    size_t size = 0;
    void startLine(WrittenLine, const void*) {}
    void put(const char*, size_t length) { size += length; }
    void endLine() { size += 2; }
  } measure;
  struct TextOut {
    std::string text;
    void startLine(WrittenLine, const void*) {}
    void put(const char* bytes, size_t length) { text.append(bytes, length); }
    void endLine() { text.append("\r\n", 2); }
  } out;
  for (size_t i = 0; i < blocks.size(); ++i) {
    writeRemoteBlock(measure, blocks[i], static_cast<int32_t>(devices[i]), repeatCount);
  }
  out.text.reserve(measure.size);
  for (size_t i = 0; i < blocks.size(); ++i) {
    writeRemoteBlock(out, blocks[i], static_cast<int32_t>(devices[i]), repeatCount);
  }
  return std::move(out.text);
}

// What the plug-in does with a loaded file's settings.

// The repeat count PlayCommand sends with when the host asks for
// `requested`: the file's RepeatCount of 1 to 63 wins; without one, the
// host's, but at least 4; one of 64 or more leaves the host's as it is.
int32_t repeatsSent(uint32_t fileRepeatCount, int32_t requested);

// The repeat count a file's `repeatCount` (its last block's) gives, in
// words, for list and the page: "the host's, at least 4 (no RepeatCount in
// the file's last block)", "5 (the file's RepeatCount, for every remote)".
std::string repeatCountText(uint32_t repeatCount);

// The transceiver a device number sends through: "Tarvex" for 0 (none set)
// and 1, "Tarvex-2" to "Tarvex-8" for 2 to 8; empty for any other number.
std::string transceiverName(int64_t deviceNumber);

#endif  // TARVEX_TOOLS_IRHOST_FILES_STORED_REMOTES_H_
