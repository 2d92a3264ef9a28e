// The remote-file scan. It walks the lines the way the plug-in's reader
// does — header, then "DeviceNumber", "RepeatCount", command and
// continuation lines up to a blank line — and notes every line that a load
// followed by a save would drop or change.
#include "remote_file_check.h"

#include <algorithm>
#include <cstdint>
#include <map>

namespace {

// The highest device number: transceivers 1 to 8.
constexpr uint32_t kLastDevice = 8;
// Matched without regard to case and as a bare prefix, so a command whose name merely begins with
// one of these words is caught as well; keyword() tells the two apart.
constexpr char kDeviceKeyword[] = "DeviceNumber";
constexpr char kRepeatKeyword[] = "RepeatCount";

struct Line {
  int number;
  std::string text;  // without its line end
  bool ended;        // false for a last line without a line end
};

// A carriage return is not a blank here, so splitBlanks leaves it inside a word; readNumber skips
// it by a test of its own.
bool isBlank(char c) { return c == ' ' || c == '\t'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

// A number read the reader's way: blanks skipped, an optional sign, then
// decimal digits, wrapping modulo 2^32; a minus sign negates modulo 2^32.
// `read` is false when no digit follows.
struct ReadNumber {
  bool read = false;
  uint32_t value = 0;
  size_t end = 0;  // index after the last digit
};

// Without a digit, `value` stays 0 and `end` lies past the blanks and sign that were skipped. "-1"
// gives 4294967295 and "4294967297" wraps to 1.
ReadNumber readNumber(const std::string& text, size_t from) {
  ReadNumber n;
  size_t i = from;
  while (i < text.size() && (isBlank(text[i]) || text[i] == '\r')) ++i;
  bool negative = false;
  // The index moves past either sign, but only a minus sets the flag.
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  while (i < text.size() && isDigit(text[i])) {
    n.value = n.value * 10u + static_cast<uint32_t>(text[i] - '0');
    n.read = true;
    ++i;
  }
  if (negative) n.value = 0u - n.value;
  n.end = i;
  return n;
}

// Whether `token` reads as a number that is written back as the same text.
bool isPlainNumber(const std::string& token) {
  // The round trip through to_string turns away what reads as a number but is written differently:
  // "007" comes back as "7", "+5" as "5", and "4294967296" wraps to "0".
  ReadNumber n = readNumber(token, 0);
  return n.read && n.end == token.size() && std::to_string(n.value) == token;
}

bool isHexWord(const std::string& word) {
  if (word.size() != 4) return false;
  for (char c : word) {
    if (!isDigit(c) && !(c >= 'a' && c <= 'f') && !(c >= 'A' && c <= 'F')) return false;
  }
  return true;
}

// A run of blanks counts as one separator and no word is empty, so a text of blanks alone gives an
// empty list.
std::vector<std::string> splitBlanks(const std::string& text) {
  std::vector<std::string> words;
  size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && isBlank(text[i])) ++i;
    size_t start = i;
    while (i < text.size() && !isBlank(text[i])) ++i;
    if (i > start) words.push_back(text.substr(start, i - start));
  }
  return words;
}

// Joins the half-open range [from, to) with single spaces, whatever blanks stood between the words
// in the file.
std::string joinWords(const std::vector<std::string>& words, size_t from, size_t to) {
  std::string joined;
  for (size_t i = from; i < to; ++i) {
    if (!joined.empty()) joined += ' ';
    joined += words[i];
  }
  return joined;
}

bool startsWithKeyword(const std::string& text, const char* keyword) {
  size_t n = std::char_traits<char>::length(keyword);
  if (text.size() < n) return false;
  for (size_t i = 0; i < n; ++i) {
    char a = text[i];
    char b = keyword[i];
    if (a >= 'a' && a <= 'z') a = static_cast<char>(a - 'a' + 'A');
    if (b >= 'a' && b <= 'z') b = static_cast<char>(b - 'a' + 'A');
    if (a != b) return false;
  }
  return true;
}

// `format` with its one or two "%s" filled in; long names come out whole.
std::string formatted(const std::string& format, const std::string& a,
                      const std::string& b = "") {
  std::string text;
  size_t used = 0;
  for (size_t i = 0; i < format.size(); ++i) {
    if (format.compare(i, 2, "%s") == 0) {
      // The first "%s" takes `a`, a later one `b`. Filled-in text is not searched again, so a "%s"
      // inside a remote's name comes out as it is.
      text += used++ == 0 ? a : b;
      ++i;
    } else {
      text += format[i];
    }
  }
  return text;
}

// The file as the reader sees its lines: CR LF and LF both end a line, and a
// byte 0x1A ends the file.
std::vector<Line> splitLines(std::string content, std::vector<FileProblem>* problems) {
  // `content` is a copy because it is cut here. The line number is one more than the line feeds
  // before the byte. A 0x1A as the very last byte loses nothing and gets no note.
  size_t eof = content.find('\x1a');
  if (eof != std::string::npos) {
    if (eof + 1 < content.size()) {
      int line = 1 + static_cast<int>(std::count(content.begin(), content.begin() + eof, '\n'));
      problems->push_back({line, "a byte 0x1A: the plug-in's reader stops there, so all that "
                                 "follows it is lost"});
    }
    content.resize(eof);
  }
  std::vector<Line> lines;
  size_t start = 0;
  int number = 1;
  while (start < content.size()) {
    size_t end = content.find('\n', start);
    if (end == std::string::npos) {
      // Also reached when the cut at 0x1A leaves text with no line feed after it. A content that
      // ends in a line feed does not come here, so "a\n" is one line, not two.
      lines.push_back({number, content.substr(start), false});
      break;
    }
    std::string text = content.substr(start, end - start);
    // Just one CR belongs to the line end; a further one stays in the text and take() reports it.
    if (!text.empty() && text.back() == '\r') text.pop_back();
    lines.push_back({number++, text, true});
    start = end + 1;
  }
  return lines;
}

// What the scan keeps of each block for the checks that span blocks.
struct Block {
  int header = 0;
  // Line numbers start at 1, so 0 in deviceLine or repeatLine means that the block has had no such
  // line with a number.
  int deviceLine = 0;
  uint32_t device = 0;
  bool deviceInRange = false;
  int repeatLine = 0;
  uint32_t repeat = 0;
  bool repeatInRange = false;
};

// Takes the lines one by one, with two flags for where in a block it stands, and leaves what
// depends on the last block to finish(). The state is not reset, so one Scanner serves one run.
class Scanner {
 public:
  FileScan run(const std::string& content) {
    std::vector<Line> lines = splitLines(content, &scan_.problems);
    for (const Line& line : lines) take(line);
    finish();
    // finish() adds notes for lines far back, so the list needs sorting. The stable sort keeps
    // notes on the same line in the order they were found.
    std::stable_sort(scan_.problems.begin(), scan_.problems.end(),
                     [](const FileProblem& a, const FileProblem& b) { return a.line < b.line; });
    return scan_;
  }

 private:
  void note(int line, const std::string& text) { scan_.problems.push_back({line, text}); }

  void take(const Line& line) {
    // Returns before the line is sorted into a kind, so an unended header or command adds no
    // remote, block or command.
    if (!line.ended) {
      note(line.number, "the last line has no line end: the plug-in's reader never reads it");
      return;
    }
    const std::string& text = line.text;
    if (text.find('\0') != std::string::npos) {
      note(line.number, "a NUL byte inside the line: the plug-in's reader ends the line there");
    }
    if (text.find('\r') != std::string::npos) {
      note(line.number, "a carriage return inside the line: the name or code ends there");
    }
    // The order of these tests matters. Outside a block any line is a header, even one that begins
    // with a keyword. An empty text must be ruled out before text[0] is looked at, and keywords go
    // before commands because the plug-in reads such lines as settings.
    if (!inBlock_) {
      header(line);
    } else if (text.empty()) {
      inBlock_ = false;
    } else if (startsWithKeyword(text, kDeviceKeyword)) {
      keyword(line, kDeviceKeyword, 1, kLastDevice, &Block::deviceLine, &Block::device,
              &Block::deviceInRange);
    } else if (startsWithKeyword(text, kRepeatKeyword)) {
      keyword(line, kRepeatKeyword, 1, 63, &Block::repeatLine, &Block::repeat,
              &Block::repeatInRange);
    } else if (text[0] == ' ' && afterCommand_) {
      // afterCommand_ stays set, so several further codes can follow one command.
      continuation(line);
    } else {
      command(line);
    }
  }

  void header(const Line& line) {
    std::vector<std::string> tokens = splitBlanks(line.text);
    // The empty line that ends a block is used up in take(); a second one arrives here, and the
    // scan stays outside a block.
    if (tokens.empty()) {
      note(line.number, "a blank line between remote blocks: the plug-in skips it, and a save "
                        "does not write it back (one empty line ends a block)");
      return;
    }
    inBlock_ = true;
    afterCommand_ = false;
    // Each header adds one entry here and one to scan_.remotes below, so back() of both lists is
    // the same block when keyword() and command() use them.
    blocks_.push_back(Block());
    blocks_.back().header = line.number;

    // The blank in a name is tested first: "Living Room 0 0" has four words, the last two plain
    // numbers, so "Living Room" is reported and "Living" is what the plug-in takes. "TV 0 0" gets
    // no note from this chain, "TV 0 0 x" one for "x", and "TV 007 0" one for its numbers.
    size_t n = tokens.size();
    if (n > 3 && isPlainNumber(tokens[n - 2]) && isPlainNumber(tokens[n - 1])) {
      note(line.number,
           formatted("the remote name \"%s\" has a blank: the plug-in takes \"%s\" for the name",
                     joinWords(tokens, 0, n - 2), tokens[0]));
    } else if (n >= 3 && isPlainNumber(tokens[1]) && isPlainNumber(tokens[2])) {
      if (n > 3) {
        note(line.number, formatted("\"%s\" after the header's two numbers is not read",
                                    joinWords(tokens, 3, n)));
      }
    } else if (n >= 3 && readNumber(tokens[1], 0).read && readNumber(tokens[2], 0).read) {
      note(line.number, formatted("the header's numbers \"%s\" are not written back as they "
                                  "stand (they are read as plain decimal numbers)",
                                  joinWords(tokens, 1, 3)));
    } else {
      note(line.number, formatted("the header of \"%s\" lacks its two numbers: the plug-in "
                                  "reads 0 for a missing one and writes back \"%s 0 0\"",
                                  tokens[0], tokens[0]));
    }

    const std::string& name = tokens[0];
    // The map keeps the line of the first use, so a third block of the same name still points
    // there. The repeated block is listed as a remote all the same.
    auto first = firstLine_.find(name);
    if (first != firstLine_.end()) {
      note(line.number, formatted("the remote name \"%s\" is used twice (first at line %s): both "
                                  "remotes share one device number, the later block's",
                                  name, std::to_string(first->second)));
    } else {
      firstLine_[name] = line.number;
    }
    scan_.remotes.push_back({name, line.number, {}});
  }

  void keyword(const Line& line, const char* keyword, uint32_t least, uint32_t most,
               int Block::*lineField, uint32_t Block::*valueField, bool Block::*inRangeField) {
    // A line that begins with a space after a setting is thus read as a command, not as a further
    // code.
    afterCommand_ = false;
    const std::string& text = line.text;
    Block& block = blocks_.back();
    size_t length = std::char_traits<char>::length(keyword);
    size_t tokenEnd = std::min(text.find_first_of(" \t"), text.size());
    // A line that ends with the keyword counts as if a blank followed.
    char next = text.size() > length ? text[length] : ' ';
    ReadNumber number = readNumber(text, length);
    // "RepeatCounter 5" has 'e' after the keyword and is reported as a lost command, while
    // "RepeatCount5" has a digit there and passes as a setting of 5.
    if (tokenEnd > length && !isDigit(next) && next != '+' && next != '-') {
      note(line.number, formatted("the command \"%s\" begins with the keyword %s: the plug-in "
                                  "reads the line as a setting, and the command is lost",
                                  text.substr(0, tokenEnd), keyword));
    } else if (!number.read) {
      note(line.number, formatted("a %s line without a number: the plug-in ignores it",
                                  keyword));
    } else if (block.*lineField != 0) {
      note(line.number, formatted("a second %s line in this block (the first is at line %s): "
                                  "only the last one counts and is written back",
                                  keyword, std::to_string(block.*lineField)));
    }
    // A line without a number leaves the block's earlier value in force; one with a number
    // replaces it, even when out of range.
    if (!number.read) return;
    block.*lineField = line.number;
    block.*valueField = number.value;
    // The value is kept even when it is outside, since finish() needs the last block's device
    // number. A negative number has wrapped to a large one and so fails the upper bound.
    block.*inRangeField = number.value >= least && number.value <= most;
    if (!(block.*inRangeField)) {
      std::string range = std::to_string(least) + " to " + std::to_string(most);
      note(line.number, formatted("%s is outside " + range + ": it is not written back",
                                  text.substr(0, number.end)));
    }
  }

  void continuation(const Line& line) {
    // The reader takes a number and one character, and the code after them.
    const std::string& text = line.text;
    // For " 0 0 0000" the number ends at index 2 and the next word is the '0' at index 3. It must
    // be a single character with a blank at 4, and index 5 must exist so that something follows.
    ReadNumber number = readNumber(text, 0);
    size_t i = number.end;
    bool form = number.read && i < text.size() && isBlank(text[i]);
    while (form && i < text.size() && isBlank(text[i])) ++i;
    form = form && i + 2 < text.size() && !isBlank(text[i]) && isBlank(text[i + 1]);
    if (!form) {
      note(line.number, "a further code not in the form \" 0 0 <code>\": the plug-in drops the "
                        "line's first two words (and the line, when no code follows them)");
    }
  }

  void command(const Line& line) {
    const std::string& text = line.text;
    size_t i = 0;
    while (i < text.size() && isBlank(text[i])) ++i;
    size_t start = i;
    while (i < text.size() && !isBlank(text[i])) ++i;
    if (i == start) {
      note(line.number, "a line of blanks inside a remote block: the plug-in skips it, and a "
                        "save does not write it back");
      // No command was taken from this line, so a next line that begins with a space has none to
      // continue.
      afterCommand_ = false;
      return;
    }
    if (text[0] == ' ') {
      note(line.number, "the line begins with a blank but follows no command: the plug-in "
                        "reads it as a command");
    }
    std::string name = text.substr(start, i - start);
    // Exactly one blank is dropped after the name; further blanks stay in `code`, and splitBlanks
    // passes over them.
    std::string code = i < text.size() ? text.substr(i + 1) : "";
    // A name with a blank shows as words in front of a run of hex words.
    std::vector<std::string> words = splitBlanks(code);
    // `hex` counts the words before the first hex word. In "Volume Up 0000 006D 0022 0000" it is 1
    // and four hex words follow, so "Volume Up" is reported. The limits of three such words and at
    // least four hex words, with nothing else after them, keep other code texts from being taken
    // for names.
    size_t hex = 0;
    while (hex < words.size() && !isHexWord(words[hex])) ++hex;
    bool restHex = hex > 0 && hex <= 3 && words.size() - hex >= 4;
    for (size_t k = hex; restHex && k < words.size(); ++k) restHex = isHexWord(words[k]);
    if (restHex) {
      note(line.number, formatted("the command name \"%s\" has a blank: the plug-in takes "
                                  "\"%s\" for the name and the rest for its code",
                                  name + " " + joinWords(words, 0, hex), name));
    }
    // Stored as the plug-in takes it, so a name with a blank is listed by its first word.
    scan_.remotes.back().commands.push_back(name);
    afterCommand_ = true;
  }

  // The checks that need the whole file: one repeat count for every remote,
  // and the last block's transceiver.
  void finish() {
    if (blocks_.empty()) return;
    const Block& last = blocks_.back();
    // The last block's count is written only if it has a line and the value is in range. With
    // counts 3 and then 5, the first block's line is noted as becoming "RepeatCount 5"; if the
    // last block has no count, it is noted as "none".
    bool written = last.repeatLine != 0 && last.repeatInRange;
    std::string writtenText = written ? "RepeatCount " + std::to_string(last.repeat) : "none";
    for (const Block& block : blocks_) {
      // Counts out of range are left out because keyword() has already noted them. The last block
      // cannot match either test, being compared with itself.
      if (block.repeatLine != 0 && block.repeatInRange && (!written || block.repeat != last.repeat)) {
        note(block.repeatLine,
             formatted("the plug-in keeps one repeat count for every remote, the last block's, "
                       "and writes back %s here",
                       writtenText));
      } else if (block.repeatLine == 0 && written) {
        // The block has no line of its own for the count, so the note goes to its header.
        note(block.header,
             formatted("this block has no RepeatCount line, but the plug-in keeps one repeat "
                       "count for every remote, the last block's, and writes %s into it",
                       writtenText));
      }
    }
    // Only the last block's device decides this. 0 passes, as it does in transceiverName, while
    // "-1" has wrapped to 4294967295 and is noted.
    if (last.deviceLine != 0 && last.device > kLastDevice) {
      note(last.deviceLine, "the last block's device number names no transceiver, so the "
                            "plug-in refuses to load the file");
    }
  }

  FileScan scan_;
  std::vector<Block> blocks_;
  std::map<std::string, int> firstLine_;
  // True from a header up to the next empty line.
  bool inBlock_ = false;
  // True after a command and through its further codes; a header, a setting or a line of blanks
  // read as a command clears it.
  bool afterCommand_ = false;
};

}  // namespace

// A new Scanner for each call, so nothing carries over from one file to the next.
FileScan scanRemoteFile(const std::string& content) { return Scanner().run(content); }
