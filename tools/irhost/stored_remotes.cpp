// Reading and writing the plain model of a remote file through the format
// module's walk and block writer.
#include "stored_remotes.h"

#include <unordered_map>

#include "remotefile/format.h"

namespace {

// The lines of a file for readRemoteBlocks, and the handler that builds the
// model from what the walk says of each line.
class StoredReader {
 public:
  explicit StoredReader(std::string_view bytes) {
    size_t end = bytes.find(kEndOfFileByte);
    if (end != std::string_view::npos) bytes = bytes.substr(0, end);
    bytes_ = bytes;
  }

  StoredRemotes run() {
    readRemoteBlocks(*this, *this);
    if (!result_.remotes.empty()) result_.repeatCount = repeat_;
    return std::move(result_);
  }

  // The lines: each ends at a line feed; a last line without one is not read.
  bool next() {
    start_ = next_;
    size_t feed = bytes_.find(kLineFeed, start_);
    atLine_ = feed != std::string_view::npos;
    if (atLine_) {
      ++number_;
      length_ = lineTextLength(bytes_.data() + start_, feed - start_);
      next_ = feed + 1;
    }
    return true;
  }
  bool atLine() const { return atLine_; }
  const char* line() const { return bytes_.data() + start_; }
  size_t length() const { return length_; }

  // The handler.
  bool header(const HeaderFields& header) {
    StoredRemote& remote = result_.remotes.emplace_back();
    remote.name.assign(header.name, header.nameLength);
    remote.number1 = header.number1;
    remote.number2 = header.number2;
    remote.line = number_;
    repeat_ = 0;
    return true;
  }
  void setting(Setting setting, bool read, uint32_t value) {
    if (!read) return;
    if (setting == kDeviceSetting) result_.remotes.back().device = value;
    if (setting == kRepeatSetting) repeat_ = value;
  }
  bool command(const CommandFields& fields) {
    StoredCommand& command = result_.remotes.back().commands.emplace_back();
    command.name.assign(fields.name, fields.nameLength);
    command.line = number_;
    if (fields.codeLength > 0) command.codes.emplace_back(fields.code, fields.codeLength);
    return true;
  }
  bool code(const char* text, size_t length) {
    result_.remotes.back().commands.back().codes.emplace_back(text, length);
    return true;
  }
  bool endCommand() { return true; }
  void skipped(SkippedLine) {}
  bool endBlock(bool) { return true; }

 private:
  std::string_view bytes_;
  size_t start_ = 0;
  size_t next_ = 0;
  size_t length_ = 0;
  bool atLine_ = false;
  int number_ = 0;
  uint32_t repeat_ = 0;
  StoredRemotes result_;
};

// Collects what the block writer writes, with CR LF line ends as a save
// writes them.
struct TextOut {
  std::string text;
  void startLine(WrittenLine, const void*) {}
  void put(const char* bytes, size_t length) { text.append(bytes, length); }
  void endLine() { text += "\r\n"; }
};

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

StoredRemotes readStoredRemotes(std::string_view bytes) { return StoredReader(bytes).run(); }

std::string writeStoredRemotes(const StoredRemotes& remotes) {
  TextOut out;
  // The plug-in's table, keyed by name: the last block of a name sets it.
  std::unordered_map<std::string, uint32_t> table;
  for (const StoredRemote& remote : remotes.remotes) table[remote.name] = remote.device;
  // The block writer takes records: each remote is lent to it as records
  // that point into the model's strings.
  std::vector<std::vector<CodeRecord>> codes;
  std::vector<CommandRecord> commands;
  for (const StoredRemote& remote : remotes.remotes) {
    size_t count = remote.commands.size();
    codes.assign(count, {});
    commands.assign(count, CommandRecord{});
    for (size_t i = 0; i < count; ++i) {
      const StoredCommand& command = remote.commands[i];
      std::vector<CodeRecord>& chain = codes[i];
      chain.assign(command.codes.size(), CodeRecord{});
      for (size_t k = 0; k < chain.size(); ++k) {
        chain[k].text = const_cast<char*>(command.codes[k].c_str());
        chain[k].size = static_cast<uint32_t>(command.codes[k].size() + 1);
        chain[k].next = k + 1 < chain.size() ? &chain[k + 1] : nullptr;
      }
      commands[i].name = const_cast<char*>(command.name.c_str());
      commands[i].codes = chain.empty() ? nullptr : &chain[0];
      commands[i].next = i + 1 < count ? &commands[i + 1] : nullptr;
    }
    RemoteRecord record{const_cast<char*>(remote.name.c_str()), remote.number1, remote.number2,
                        count == 0 ? nullptr : &commands[0], nullptr};
    writeRemoteBlock(out, record, static_cast<int32_t>(table[remote.name]), remotes.repeatCount);
  }
  return out.text;
}
