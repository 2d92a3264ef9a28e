// The remote-file check. It reads the lines with the format's walk into a
// model of the list that LoadRemotes would make (records, device table,
// repeat count), writes the model with the format's block writer, and ties
// each written line to the line it came from. A line that nothing is written
// for, that is written otherwise, or out of its place, and a line that the
// save adds, is a problem, said in the terms of why it happens.
#include "files/remote_file_check.h"

#include <algorithm>
#include <cstdint>
#include <deque>
#include <map>
#include <string_view>
#include <unordered_map>

#include "console.h"
#include "irsignal/pronto.h"
#include "remotefile/format.h"
#include "files/stored_remotes.h"

namespace {

// A line of the file: its bytes before its line end (LF, or the CR LF
// pair), and the length of the text the reader sees in them.
struct InputLine {
  std::string_view bytes;  // in the checker's copy of the file
  size_t textLength;
};

// What the walk made of a line.
enum LineRole {
  kUnread,  // the walk did not come to it
  kHeaderRole,
  kSettingRole,
  kCommandRole,
  kCodeRole,
  kSkippedRole,
  kEndRole,  // the empty line that ends a block
};

struct LineInfo {
  LineRole role = kUnread;
  size_t block = 0;
  Setting setting = kNoSetting;
  bool settingRead = false;
  uint32_t settingValue = 0;
  int settingStop = 0;   // index after the number's last digit
  int supersededBy = 0;  // a later line of the same setting in the block
  SkippedLine skipped = kBlankInBlock;
  bool written = false;     // a save writes a line for it ...
  bool same = false;        // ... and that line is the same
  std::string writtenText;  // the line written, when not the same
};

// Where a block's lines are, beside its remote in the model.
struct Block {
  int header;
  int deviceLine = 0;  // the last device line that read a number, or 0
  int repeatLine = 0;
  int end = 0;  // the empty line that ended it; 0 for the end of the file
};

// One line a save writes, and what of the model it is written for.
struct WrittenLineText {
  WrittenLine kind;
  const void* record;
  std::string text;
};

// The block writer's output, line by line.
struct WrittenLines {
  std::vector<WrittenLineText> lines;
  void startLine(WrittenLine kind, const void* record) { lines.push_back({kind, record, ""}); }
  void put(const char* data, size_t size) { lines.back().text.append(data, size); }
  void endLine() {}
};

std::string quoted(std::string_view text) { return quotedText(text); }

std::vector<std::string> splitBlanks(std::string_view text) {
  std::vector<std::string> words;
  const char* cursor = text.data();
  const char* end = cursor + text.size();
  const char* token;
  size_t length;
  while (nextToken(&cursor, end, &token, &length)) words.emplace_back(token, length);
  return words;
}

std::string joinWords(const std::vector<std::string>& words, size_t from, size_t to) {
  std::string joined;
  for (size_t i = from; i < to; ++i) joined += (joined.empty() ? "" : " ") + words[i];
  return joined;
}

// Whether `token` reads as a number whole, and whether a save writes it
// back as the same text.
bool readsAsNumber(const std::string& token) {
  uint32_t value;
  return readNumber(token.data(), token.data() + token.size(), &value);
}
bool isPlainNumber(const std::string& token) {
  uint32_t value = 0;
  const char* stop = nullptr;
  if (!readNumber(token.data(), token.data() + token.size(), &value, &stop)) return false;
  char digits[kNumberDigits];
  return stop == token.data() + token.size() &&
         token == std::string(digits, formatNumber(value, digits));
}

bool isHexWord(const std::string& word) { return irsignal::prontoWordValue(word) >= 0; }

class Checker {
 public:
  explicit Checker(std::string_view content)
      : content_(content), builder_(*this, StoredDetail::kCommands) {
    split();
  }

  FileScan run() {
    readRemoteBlocks(*this, *this);
    model_ = builder_.finish();
    write();
    report();
    noteByteOrderMark();
    auto byLine = [](const FileProblem& a, const FileProblem& b) { return a.line < b.line; };
    std::stable_sort(scan_.problems.begin(), scan_.problems.end(), byLine);
    std::stable_sort(scan_.notes.begin(), scan_.notes.end(), byLine);
    return std::move(scan_);
  }

  // The lines, for readRemoteBlocks.
  bool next() {
    ++at_;
    return true;
  }
  bool atLine() const { return at_ < lines_.size(); }
  const char* line() const { return lines_[at_].bytes.data(); }
  size_t length() const { return lines_[at_].textLength; }

  // The line in hand, 1-based (for the model's builder too).
  int number() const { return static_cast<int>(at_) + 1; }

  // The walk's handler: the model's builder builds the model, and each line
  // is told what it was.
  bool header(const HeaderFields& header) {
    builder_.header(header);
    blocks_.push_back({number()});
    role(kHeaderRole);
    scan_.remotes.push_back({std::string(header.name, header.nameLength), number(), {}});
    return true;
  }

  void setting(Setting setting, bool read, uint32_t value) {
    builder_.setting(setting, read, value);
    LineInfo& info = role(kSettingRole);
    info.setting = setting;
    info.settingRead = read;
    info.settingValue = value;
    if (!read) return;
    const char* stop = line();
    readSetting(line(), line() + length(), setting, &value, &stop);
    info.settingStop = static_cast<int>(stop - line());
    Block& block = blocks_.back();
    int& last = setting == kDeviceSetting ? block.deviceLine : block.repeatLine;
    if (last != 0) lineInfo_[last].supersededBy = number();
    last = number();
  }

  bool command(const CommandFields& fields) {
    builder_.command(fields);
    role(kCommandRole);
    scan_.remotes.back().commands.emplace_back(fields.name, fields.nameLength);
    return true;
  }

  bool code(const char* text, size_t length) {
    builder_.code(text, length);
    role(kCodeRole);
    return true;
  }

  bool endCommand() { return true; }

  void skipped(SkippedLine why) { role(kSkippedRole).skipped = why; }

  bool endBlock(bool atEmptyLine) {
    if (atEmptyLine) {
      blocks_.back().end = number();
      role(kEndRole);
    }
    return true;
  }

 private:
  LineInfo& role(LineRole role) {
    LineInfo& info = lineInfo_[number()];
    info.role = role;
    info.block = blocks_.empty() ? 0 : blocks_.size() - 1;
    return info;
  }

  // The lines as the reader takes them (LineCutter): LF and CR LF end a
  // line, the first byte 0x1A ends the file, and a last line without a
  // line end is not read. A line's bytes are kept without the CR of its
  // line end, as a save writes them.
  void split() {
    std::string_view content = content_;
    LineCutter cutter;
    size_t taken = cutter.take(content.data(), content.size());
    cutter.finish();
    size_t start;
    size_t textLength;
    size_t end;
    while (cutter.next(content.data(), &start, &textLength, &end)) {
      std::string_view bytes = content.substr(start, end - 1 - start);
      if (!bytes.empty() && bytes.back() == kCarriageReturn) bytes.remove_suffix(1);
      lines_.push_back({bytes, textLength});
    }
    if (cutter.pending() < cutter.held()) {
      fileEndLine_ = static_cast<int>(lines_.size()) + 1;
      problem(fileEndLine_, "the last line has no line end: the plug-in's reader never reads it");
    }
    // One 0x1A at the very end is a spelling of the end of the file.
    if (cutter.endedAtEndByte() && taken + 1 < content.size()) {
      int line =
          1 + static_cast<int>(std::count(content.begin(), content.begin() + taken, kLineFeed));
      if (fileEndLine_ == 0 || line < fileEndLine_) fileEndLine_ = line;
      problem(line,
              "a byte 0x1A: the plug-in's reader stops there, so all that follows it is lost");
    }
    lineInfo_.resize(lines_.size() + 1);
  }

  // Writes the model as SaveRemotes would and ties each written line to its
  // source line. Every remote of a name has the device number of the last
  // block of that name (the table is keyed by name); every block gets the
  // last block's repeat count. Then checks that each setting line stands
  // where a save writes it.
  void write() {
    if (blocks_.empty()) return;
    // What a load does with the file, as the model says.
    std::vector<uint32_t> devices = model_.deviceNumbers();
    repeat_ = model_.repeatCount;
    loadFails_ = model_.openedDevice() > static_cast<uint32_t>(kLastDeviceNumber);
    for (const StoredRemote& remote : model_.remotes) {
      for (const StoredCommand& command : remote.commands) {
        sources_[&command] = command.line;
        for (size_t k = 1; k < command.codes.size(); ++k) {
          sources_[&command.codes[k]] = command.codeLines[k];
        }
      }
    }
    struct Placed {
      WrittenLine kind;
      int previous;  // the source of the line written before it
      int source;
    };
    std::vector<Placed> settings;
    for (size_t b = 0; b < blocks_.size(); ++b) {
      Block& block = blocks_[b];
      WrittenLines out;
      int32_t device = static_cast<int32_t>(devices[b]);
      writeRemoteBlock(out, model_.remotes[b], device, repeat_);
      int previous = 0;
      for (WrittenLineText& line : out.lines) {
        int source = sourceOf(block, line);
        if (source == 0) {
          added(b, line.kind, device);
          continue;
        }
        LineInfo& info = lineInfo_[source];
        info.written = true;
        info.same = line.text == lines_[source - 1].bytes;
        if (!info.same) info.writtenText = std::move(line.text);
        if (line.kind == kWrittenDevice || line.kind == kWrittenRepeat) {
          settings.push_back({line.kind, previous, source});
        }
        previous = source;
      }
    }
    for (const Placed& placed : settings) {
      if (inPlace(placed.previous, placed.source)) continue;
      problem(placed.source, std::string("the ") +
                                 settingKeyword(lineInfo_[placed.source].setting) +
                                 " line stands after other lines of its block: a save writes it " +
                                 (placed.kind == kWrittenDevice ? "right after the header"
                                                                : "right after the header and the "
                                                                  "DeviceNumber line"));
    }
  }

  int sourceOf(const Block& block, const WrittenLineText& line) const {
    switch (line.kind) {
      case kWrittenHeader:
        return block.header;
      case kWrittenDevice:
        return block.deviceLine;
      case kWrittenRepeat:
        return block.repeatLine;
      case kWrittenEnd:
        return block.end;
      case kWrittenCommand:
      case kWrittenCode:
        break;
    }
    return sources_.at(line.record);
  }

  // Whether the line `source`, written right after the line `previous`,
  // stands there in the file too: after it, with only lines between that a
  // save drops.
  bool inPlace(int previous, int source) const {
    if (source < previous) return false;
    for (int n = previous + 1; n < source; ++n) {
      if (lineInfo_[n].written) return false;
    }
    return true;
  }

  // A line a save writes that the file does not hold.
  void added(size_t b, WrittenLine kind, int32_t device) {
    const Block& block = blocks_[b];
    const std::string& name = model_.remotes[b].name;
    if (kind == kWrittenDevice) {
      problem(block.header, "this block has no DeviceNumber line, but the remote name " +
                                quoted(name) + " is used again at line " +
                                std::to_string(laterBlockOf(b)->header) +
                                ": both remotes share that block's DeviceNumber " +
                                std::to_string(device) + ", and a save writes it here too");
    } else if (kind == kWrittenRepeat) {
      problem(block.header,
              "this block has no RepeatCount line, but the plug-in keeps one "
              "repeat count for every remote, the last block's, and writes "
              "RepeatCount " +
                  std::to_string(repeat_) + " into it");
    } else if (kind == kWrittenEnd && fileEndLine_ == 0) {
      problem(static_cast<int>(lines_.size()),
              "the last remote block has no empty line after it: a save adds one");
    }
  }

  // The last block after block `b` with the same remote name.
  const Block* laterBlockOf(size_t b) const {
    const Block* later = nullptr;
    for (size_t k = b + 1; k < blocks_.size(); ++k) {
      if (model_.remotes[k].name == model_.remotes[b].name) later = &blocks_[k];
    }
    return later;
  }

  // A problem or note for every line read, by what the walk made of it and
  // what a save writes for it.
  void report() {
    std::map<std::string, int> firstHeader;
    for (size_t i = 0; i < lines_.size(); ++i) {
      int n = static_cast<int>(i) + 1;
      const InputLine& input = lines_[i];
      const LineInfo& info = lineInfo_[n];
      size_t problemsBefore = scan_.problems.size();
      if (input.bytes.find('\0') != std::string::npos) {
        problem(n, "a NUL byte inside the line: the plug-in's reader ends the line there");
      } else if (!info.written) {
        dropped(n, input, info);
      } else if (!info.same) {
        changed(n, input, info);
      }
      bool clean = scan_.problems.size() == problemsBefore;
      if (info.role == kSettingRole && info.supersededBy != 0) {
        problem(info.supersededBy, std::string("a second ") + settingKeyword(info.setting) +
                                       " line in this block (the first is at line " +
                                       std::to_string(n) +
                                       "): only the last one counts and is written back");
      }
      if (info.role == kHeaderRole) {
        const std::string& name = model_.remotes[info.block].name;
        auto first = firstHeader.emplace(name, n).first;
        if (first->second != n && clean) {
          note(n, "the remote name " + quoted(name) + " is used twice (first at line " +
                      std::to_string(first->second) +
                      "): both remotes share one device number, the later block's");
        }
      }
      if (info.role == kCommandRole && clean) commandNote(n, input);
    }
    if (loadFails_) {
      problem(blocks_.back().deviceLine,
              "the last block's device number names no transceiver, so the plug-in refuses "
              "to load the file (a save after it writes an empty file)");
    }
  }

  // A line read that a save does not write back.
  void dropped(int n, const InputLine& input, const LineInfo& info) {
    std::string_view bytes = input.bytes;
    if (info.role == kSkippedRole) {
      if (info.skipped == kBlankBetweenBlocks) {
        problem(n,
                "a blank line between remote blocks: the plug-in skips it, and a save does "
                "not write it back (one empty line ends a block)");
      } else if (isBlankLine(bytes.data(), bytes.data() + bytes.size())) {
        problem(n,
                "a line of blanks inside a remote block: the plug-in skips it, and a save "
                "does not write it back");
      } else {
        continuationProblem(n);
      }
      return;
    }
    if (info.role != kSettingRole) {
      problem(n, "a save does not write this line back");  // the walk writes every other line
      return;
    }
    const std::string keyword = settingKeyword(info.setting);
    if (!info.settingRead) {
      size_t tokenEnd = std::min(bytes.find_first_of(" \t"), bytes.size());
      if (tokenEnd > keyword.size()) {
        problem(n, "the command " + quoted(bytes.substr(0, tokenEnd)) +
                       " begins with the keyword " + keyword +
                       ": the plug-in reads the line as a setting, and the command is lost");
      } else {
        problem(n, "a " + keyword + " line without a number: the plug-in ignores it");
      }
    } else if (info.supersededBy != 0) {
      // Said at the line that supersedes it.
    } else if (info.setting == kDeviceSetting && isWrittenDeviceNumber(info.settingValue)) {
      problem(n, "the remote name " + quoted(model_.remotes[info.block].name) +
                     " is used again at line " + std::to_string(laterBlockOf(info.block)->header) +
                     ", and both remotes share that block's device number: this line is not "
                     "written back");
    } else if (info.setting == kRepeatSetting && isWrittenRepeatCount(info.settingValue)) {
      problem(n,
              "the plug-in keeps one repeat count for every remote, the last block's, and "
              "writes back none here");
    } else {
      problem(n, std::string(bytes.substr(0, info.settingStop)) + " is outside " +
                     (info.setting == kDeviceSetting ? "1 to 8" : "1 to 63") +
                     ": it is not written back");
    }
  }

  // A line that a save writes otherwise.
  void changed(int n, const InputLine& input, const LineInfo& info) {
    std::string_view bytes = input.bytes;
    const std::string& written = info.writtenText;
    switch (info.role) {
      case kHeaderRole:
        headerProblem(n, bytes);
        return;
      case kSettingRole: {
        const std::string keyword = settingKeyword(info.setting);
        if (info.setting == kDeviceSetting && written != deviceLineOf(info.settingValue)) {
          problem(n, "the remote name " + quoted(model_.remotes[info.block].name) +
                         " is used again at line " +
                         std::to_string(laterBlockOf(info.block)->header) +
                         ", and both remotes share that block's device number: this line comes "
                         "back as " +
                         quoted(written));
        } else if (info.setting == kRepeatSetting && info.settingValue != repeat_) {
          problem(n,
                  "the plug-in keeps one repeat count for every remote, the last block's, "
                  "and writes back " +
                      written + " here");
        } else {
          problem(n, "the " + keyword + " line comes back as " + quoted(written) +
                         ": a save writes the keyword so, one space and the number");
        }
        return;
      }
      case kCommandRole:
        commandProblem(n, bytes, written);
        return;
      case kCodeRole:
        continuationProblem(n);
        return;
      default:
        problem(n, "the line comes back as " + quoted(written));
        return;
    }
  }

  static std::string deviceLineOf(uint32_t value) {
    return std::string(settingKeyword(kDeviceSetting)) + " " + std::to_string(value);
  }

  void headerProblem(int n, std::string_view bytes) {
    std::vector<std::string> tokens = splitBlanks(bytes);
    size_t count = tokens.size();
    if (count > 3 && isPlainNumber(tokens[count - 2]) && isPlainNumber(tokens[count - 1])) {
      problem(n, "the remote name " + quoted(joinWords(tokens, 0, count - 2)) +
                     " has a blank: the plug-in takes " + quoted(tokens[0]) + " for the name");
    } else if (count >= 3 && isPlainNumber(tokens[1]) && isPlainNumber(tokens[2])) {
      if (count > 3) {
        problem(
            n, quoted(joinWords(tokens, 3, count)) + " after the header's two numbers is not read");
      } else {
        problem(n, "the header comes back as " + quoted(joinWords(tokens, 0, 3)) +
                       ": a save writes one space between its words, and none before or "
                       "after them");
      }
    } else if (count >= 3 && readsAsNumber(tokens[1]) && readsAsNumber(tokens[2])) {
      problem(n, "the header's numbers " + quoted(joinWords(tokens, 1, 3)) +
                     " are not written back as they stand (they are read as plain decimal "
                     "numbers)");
    } else {
      problem(n, "the header of " + quoted(tokens[0]) +
                     " lacks its two numbers: the plug-in reads 0 for a missing one and writes "
                     "back " +
                     quoted(tokens[0] + " 0 0"));
    }
  }

  void commandProblem(int n, std::string_view bytes, const std::string& written) {
    CommandFields fields;
    readCommand(bytes.data(), bytes.data() + bytes.size(), &fields);
    size_t afterName = static_cast<size_t>(fields.name - bytes.data()) + fields.nameLength;
    if (bytes[0] == ' ') {
      problem(n,
              "the line begins with a blank but follows no command: the plug-in reads it as "
              "a command, and a save writes it back as " +
                  quoted(written));
    } else if (bytes[0] == '\t') {
      problem(n,
              "the line begins with a tab: the plug-in reads it as a command, and a save "
              "writes it back as " +
                  quoted(written));
    } else if (bytes.find(kCarriageReturn, afterName) != std::string::npos) {
      problem(n, "a carriage return inside the line: the name or code ends there");
    } else if (fields.codeLength == 0) {
      problem(n,
              "blanks after a command's name without a code: a save does not write them "
              "back");
    } else if (bytes[afterName] == '\t') {
      problem(n, "a tab between the command's name and its code: a save writes a space there");
    } else {
      problem(n, "the command line comes back as " + quoted(written));
    }
  }

  void continuationProblem(int n) {
    std::string_view bytes = lines_[n - 1].bytes;
    const char* code = nullptr;
    size_t length = readContinuation(bytes.data(), bytes.data() + bytes.size(), &code);
    if (length > 0 && bytes.find(kCarriageReturn) != std::string::npos) {
      problem(n, "a carriage return inside the line: the name or code ends there");
      return;
    }
    problem(n,
            "a further code not in the form \" 0 0 <code>\": the plug-in drops the line's "
            "first two words (and the line, when no code follows them)");
  }

  // A command name with a blank shows as words in front of a run of hex
  // words: the plug-in takes the first word for the name, the rest for the
  // code, and writes it back the same.
  void commandNote(int n, const InputLine& input) {
    std::vector<std::string> words = splitBlanks(input.bytes);
    size_t hex = 1;
    while (hex < words.size() && !isHexWord(words[hex])) ++hex;
    bool restHex = hex > 1 && hex <= 4 && words.size() - hex >= 4;
    for (size_t k = hex; restHex && k < words.size(); ++k) restHex = isHexWord(words[k]);
    if (restHex) {
      note(n, "the command name " + quoted(joinWords(words, 0, hex)) +
                  " has a blank: the plug-in takes " + quoted(words[0]) +
                  " for the name and the rest for its code");
    }
  }

  void problem(int line, const std::string& text) { scan_.problems.push_back({line, text}); }
  void note(int line, const std::string& text) { scan_.notes.push_back({line, text}); }

  // Editors on Windows may begin a file with a UTF-8 byte-order mark. The
  // plug-in has no notion of it: the three bytes become part of the first
  // remote's name, and a host asking for that remote by its name does not
  // find it. A save keeps them, so this is no problem of the round trip.
  void noteByteOrderMark() {
    if (content_.substr(0, 3) != "\xEF\xBB\xBF" || scan_.remotes.empty()) return;
    std::string name = scan_.remotes.front().name.substr(3);
    note(scan_.remotes.front().line,
         "the file begins with a UTF-8 byte-order mark (bytes EF BB BF), which the plug-in "
         "reads as part of the first remote's name: a host asking for " +
             quoted(name) +
             " does not find it (save the file again without the mark: in Notepad, Save As with "
             "the encoding ANSI or UTF-8, not UTF-8 with BOM)");
  }

  FileScan scan_;
  std::string_view content_;
  std::vector<InputLine> lines_;
  std::vector<LineInfo> lineInfo_;  // by line number (1-based)
  size_t at_ = static_cast<size_t>(-1);
  int fileEndLine_ = 0;  // the line of a problem with the end of the file, or 0

  // The model, as every reader of the file in irhost builds it, and where
  // its parts stand in the file.
  StoredRemotesBuilder<Checker> builder_;
  StoredRemotes model_;
  std::vector<Block> blocks_;
  std::unordered_map<const void*, int> sources_;  // commands and further codes

  // What a save writes.
  uint32_t repeat_ = 0;
  bool loadFails_ = false;
};

}  // namespace

FileScan scanRemoteFile(std::string_view content) { return Checker(content).run(); }

std::vector<std::string> problemLines(const std::string& file, const FileScan& scan) {
  constexpr size_t kShown = 20;
  std::vector<std::string> lines;
  for (size_t i = 0; i < scan.problems.size() && i < kShown; ++i) {
    lines.push_back(file + ":" + std::to_string(scan.problems[i].line) + ": " +
                    scan.problems[i].text);
  }
  if (scan.problems.size() > kShown) {
    lines.push_back(file + ": " + std::to_string(scan.problems.size() - kShown) +
                    " more such lines (irhost check " + file + " shows every one)");
  }
  return lines;
}
