// The remote file's rules in one place: what a line is, what the reader takes
// each line for and how it reads it, and the form in which a block is
// written. Plain functions over byte ranges, with no platform and no heap, so
// that the plug-in's reader and writer and the host tool's check of a file
// all follow the same rules.
#ifndef TARVEX_REMOTEFILE_FORMAT_H_
#define TARVEX_REMOTEFILE_FORMAT_H_

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "tarvex_irorvel.h"

// ---------------------------------------------------------------------------
// Lines and blanks.

// A line ends at a line feed; a CR just before it belongs to the line end.
// The byte 0x1A ends the file for the reader, wherever it stands.
constexpr char kLineFeed = '\n';
constexpr char kCarriageReturn = '\r';
constexpr char kEndOfFileByte = 0x1A;

// The length of the text of a line of `length` bytes (its line feed already
// taken off): a CR at its end is part of the line end, and the text ends at
// its first NUL byte.
size_t lineTextLength(const char* line, size_t length);

// Cuts a file's bytes into the lines the reader reads, as the bytes arrive
// in a buffer of the caller's: a line ends at a line feed, its text as
// lineTextLength takes it; the first byte 0x1A ends the file; a last line
// that no line feed ends is not read. Every reader of the file, the
// plug-in's and the tools', cuts its lines with this one class. It holds
// positions in the caller's buffer, never the bytes.
class LineCutter {
 public:
  // Takes the `size` bytes at `bytes`, which the caller put into its buffer
  // right behind the bytes in hand (at held()): those from a byte 0x1A on
  // are not taken, and the file ends there. Returns how many were taken.
  size_t take(const char* bytes, size_t size);
  // The file has no more bytes (it ended, or a read failed).
  void finish() { ended_ = true; }

  // The next line of `buffer` (the caller's, holding the bytes taken):
  // true with the offset of its first byte and its text length; false when
  // no whole line is in hand (more bytes are needed, unless ended()). The
  // line feed at *start + the line's whole length is `buffer[*end - 1]`.
  bool next(const char* buffer, size_t* start, size_t* length, size_t* end = nullptr);

  bool ended() const { return ended_; }
  // Whether the file ended at a byte 0x1A.
  bool endedAtEndByte() const { return endByte_; }
  // The bytes in hand that no line has taken yet: [pending(), held()). At
  // the end of the file they are the last line without a line end.
  size_t pending() const { return start_; }
  size_t held() const { return end_; }
  // The caller moved [pending(), held()) to the front of its buffer.
  void moved() {
    end_ -= start_;
    searched_ -= start_;
    start_ = 0;
  }

 private:
  size_t start_ = 0;     // the first byte not yet returned in a line
  size_t searched_ = 0;  // [start_, searched_) holds no line feed
  size_t end_ = 0;       // the bytes taken
  bool ended_ = false;
  bool endByte_ = false;
};

// Space and tab separate tokens; a tab never begins a continuation line.
inline bool isTokenBlank(char c) { return c == ' ' || c == '\t'; }

// Whether [line, end) holds nothing but blanks (an empty range does too).
bool isBlankLine(const char* line, const char* end);

// The next token of [*cursor, end): blanks skipped, then up to a blank or
// the end. False when there is none. On return *cursor is past the
// character that ended the token (a blank), or at `end`.
bool nextToken(const char** cursor, const char* end, const char** token, size_t* length);

// A code text: [from, end) with leading CRs and LFs skipped, up to the next
// CR or LF. Sets *text and returns the length (0 for none).
size_t codeText(const char* from, const char* end, const char** text);

// ---------------------------------------------------------------------------
// Numbers: 32-bit unsigned decimals, the same in every build.

// The most digits formatNumber writes.
constexpr size_t kNumberDigits = 10;

// Reads a number from [text, end): leading blanks (space, tab, CR, LF,
// vertical tab, form feed) skipped, an optional + or - sign (- negates
// modulo 2^32, so "-1" is 0xFFFFFFFF), then digits up to the first other
// character, the value wrapping modulo 2^32. False, with `*value` untouched,
// when no digit follows. With `stop`, sets *stop past the last digit read.
bool readNumber(const char* text, const char* end, uint32_t* value, const char** stop = nullptr);

// Writes `value` in decimal into `out` (room for kNumberDigits, no NUL) and
// returns the number of digits.
size_t formatNumber(uint32_t value, char* out);

// ---------------------------------------------------------------------------
// Settings: a block's "DeviceNumber" and "RepeatCount" lines.

enum Setting {
  kNoSetting,
  kDeviceSetting,  // "DeviceNumber": the remote's transceiver, 1 to 8
  kRepeatSetting,  // "RepeatCount": one repeat count for every remote
};

// The keyword of a setting, as the writer spells it.
const char* settingKeyword(Setting setting);

// The setting whose keyword [text, text + length) begins with, in any letter
// case (A to Z folded); kNoSetting for none. So a name such as
// "DeviceNumberUp" begins with a keyword, and a line that begins with it is
// a setting line, never a command.
Setting settingOf(const char* text, size_t length);

// Reads the number that follows the keyword of a setting line (no separator
// needed). False when none follows; *value is then untouched. `stop` as for
// readNumber.
bool readSetting(const char* line, const char* end, Setting setting, uint32_t* value,
                 const char** stop = nullptr);

// Which values the writer writes back; the others come back as no line.
constexpr int32_t kFirstDeviceNumber = 1;
constexpr int32_t kLastDeviceNumber = 8;
constexpr uint32_t kFirstRepeatCount = 1;
constexpr uint32_t kLastRepeatCount = 63;
inline bool isWrittenDeviceNumber(int32_t number) {
  return number >= kFirstDeviceNumber && number <= kLastDeviceNumber;
}
inline bool isWrittenRepeatCount(uint32_t count) {
  return count >= kFirstRepeatCount && count <= kLastRepeatCount;
}

// ---------------------------------------------------------------------------
// The lines of a block.

// A header: the first token is the remote's name, the second and third its
// numbers (a missing or non-numeric one reads as 0); the rest is not read.
struct HeaderFields {
  const char* name;
  size_t nameLength;
  uint32_t number1;
  uint32_t number2;
};
// Reads a header line, which holds at least one token.
void readHeader(const char* line, const char* end, HeaderFields* header);

// A command line: the first token is the name; the first code text is what
// follows the character that ended the name (see codeText).
struct CommandFields {
  const char* name;
  size_t nameLength;
  const char* code;
  size_t codeLength;  // 0: the command has no first code
};
// Reads a command line, which holds at least one token.
void readCommand(const char* line, const char* end, CommandFields* command);

// Whether a line read right after a command line (or after another such
// line) continues that command: it begins with a space (a tab does not do).
inline bool isContinuationLine(const char* line, size_t length) {
  return length > 0 && line[0] == ' ';
}

// The code text of a continuation line: its first two tokens (for the writer
// "0" and "0") are read over, and the text after the character that ended
// the second one is the code. Returns its length, 0 when there is none.
size_t readContinuation(const char* line, const char* end, const char** code);

// The lines the reader passes over without keeping anything of them.
enum SkippedLine {
  kBlankBetweenBlocks,      // blanks only, or nothing, outside a block
  kBlankInBlock,            // blanks only (an empty line ends the block)
  kContinuationWithoutCode  // a continuation line with no code text
};

// Reads a remote file line by line, as LoadRemotes does, and tells `handler`
// what each line is. The file is a sequence of blocks: a header line, then
// setting and command lines, each command line followed by its continuation
// lines; an empty line or the end of the file ends a block. Lines of blanks
// are passed over, between blocks and inside one.
//
// `lines` gives the lines of the file: next() reads the next one (false when
// reading failed), atLine() is false at the end of the file, line() and
// length() are the line's text (see lineTextLength).
//
// `handler` is told, in file order:
//   bool header(const HeaderFields&)        a block begins
//   void setting(Setting, bool read, uint32_t value)
//   bool command(const CommandFields&)      a command line
//   bool code(const char* text, size_t length)   a further code of it
//   bool endCommand()                       after its last continuation line
//   void skipped(SkippedLine)
//   bool endBlock(bool atEmptyLine)         false atEmptyLine: the file ended
// A handler call that returns false stops the walk. Returns false when the
// walk stopped (the handler keeps what it had built, to release it).
template <class Lines, class Handler>
bool readRemoteBlocks(Lines& lines, Handler& handler);

// ---------------------------------------------------------------------------
// The written form.

// The prefix of each further code's line; the reader reads over its two
// words.
constexpr char kContinuationPrefix[] = " 0 0 ";

// What a written line is, for a writer that wants to know.
enum WrittenLine {
  kWrittenHeader,   // of `record`, the remote
  kWrittenDevice,   // of the remote
  kWrittenRepeat,   // of the remote
  kWrittenCommand,  // of the command, with its first code
  kWrittenCode,     // a further code of a command, the code record
  kWrittenEnd,      // the empty line that ends the remote's block
};

// Writes one remote's block: the header ("name number1 number2"), a
// "DeviceNumber" line for a `device` of 1 to 8, a "RepeatCount" line for a
// `repeatCount` of 1 to 63, one line per command (its name and, after a
// space, its first code; a command without codes is its name alone), each
// further code on a line of its own after kContinuationPrefix, and an empty
// line. `out` takes put(const char*, size_t) and endLine(), and is told
// startLine(WrittenLine, const void* what) before each line, `what` being
// the remote, the command or the code the line is written for.
//
// The remote may be kept in any form: the writer reads it through these
// functions, found beside its type (the plug-in's records below; the tools
// have their own):
//   TextSpan nameOf(const Remote&)           number1, number2: members
//   forEachCommand(const Remote&, f)         f(const Command&) in order
//   TextSpan nameOf(const Command&)
//   forEachCode(const Command&, f)           f(TextSpan text, const void* code)
template <class Out, class Remote>
void writeRemoteBlock(Out& out, const Remote& remote, int32_t device, uint32_t repeatCount);

// Text of a name or code, for the writer.
struct TextSpan {
  const char* text;
  size_t length;
};

// The plug-in's records as the writer reads them.
inline TextSpan nameOf(const RemoteRecord& remote) {
  return {remote.name, strlen(remote.name)};
}
inline TextSpan nameOf(const CommandRecord& command) {
  return {command.name, strlen(command.name)};
}
template <class F>
void forEachCommand(const RemoteRecord& remote, F f) {
  for (const CommandRecord* command = remote.commands; command != nullptr;
       command = command->next) {
    f(*command);
  }
}
template <class F>
void forEachCode(const CommandRecord& command, F f) {
  for (const CodeRecord* code = command.codes; code != nullptr; code = code->next) {
    f(TextSpan{code->text, strlen(code->text)}, static_cast<const void*>(code));
  }
}

// ---------------------------------------------------------------------------
// The templates' bodies.

template <class Lines, class Handler>
bool readBlockLines(Lines& lines, Handler& handler) {
  HeaderFields header;
  readHeader(lines.line(), lines.line() + lines.length(), &header);
  if (!handler.header(header) || !lines.next()) return false;
  bool inCommand = false;
  while (lines.atLine() && lines.length() > 0) {
    const char* line = lines.line();
    const char* end = line + lines.length();
    if (inCommand && isContinuationLine(line, lines.length())) {
      const char* code;
      size_t length = readContinuation(line, end, &code);
      if (length == 0) {
        handler.skipped(kContinuationWithoutCode);
      } else if (!handler.code(code, length)) {
        return false;
      }
    } else {
      if (inCommand && !handler.endCommand()) return false;
      inCommand = false;
      Setting setting = settingOf(line, lines.length());
      if (setting != kNoSetting) {
        uint32_t value = 0;
        bool read = readSetting(line, end, setting, &value);
        handler.setting(setting, read, value);
      } else if (isBlankLine(line, end)) {
        handler.skipped(kBlankInBlock);
      } else {
        CommandFields command;
        readCommand(line, end, &command);
        if (!handler.command(command)) return false;
        inCommand = true;
      }
    }
    if (!lines.next()) return false;
  }
  if (inCommand && !handler.endCommand()) return false;
  return handler.endBlock(lines.atLine());
}

template <class Lines, class Handler>
bool readRemoteBlocks(Lines& lines, Handler& handler) {
  if (!lines.next()) return false;
  while (lines.atLine()) {
    if (isBlankLine(lines.line(), lines.line() + lines.length())) {
      handler.skipped(kBlankBetweenBlocks);
    } else if (!readBlockLines(lines, handler)) {
      return false;
    }
    if (!lines.next()) return false;
  }
  return true;
}

template <class Out>
void writeNumberTo(Out& out, uint32_t value) {
  char digits[kNumberDigits];
  out.put(digits, formatNumber(value, digits));
}

template <class Out>
void writeSettingLine(Out& out, WrittenLine kind, const void* remote, Setting setting,
                      uint32_t value) {
  const char* keyword = settingKeyword(setting);
  out.startLine(kind, remote);
  out.put(keyword, strlen(keyword));
  out.put(" ", 1);
  writeNumberTo(out, value);
  out.endLine();
}

template <class Out, class Remote>
void writeRemoteBlock(Out& out, const Remote& remote, int32_t device, uint32_t repeatCount) {
  out.startLine(kWrittenHeader, &remote);
  TextSpan name = nameOf(remote);
  out.put(name.text, name.length);
  out.put(" ", 1);
  writeNumberTo(out, remote.number1);
  out.put(" ", 1);
  writeNumberTo(out, remote.number2);
  out.endLine();
  if (isWrittenDeviceNumber(device)) {
    writeSettingLine(out, kWrittenDevice, &remote, kDeviceSetting, static_cast<uint32_t>(device));
  }
  if (isWrittenRepeatCount(repeatCount)) {
    writeSettingLine(out, kWrittenRepeat, &remote, kRepeatSetting, repeatCount);
  }
  forEachCommand(remote, [&out](const auto& command) {
    out.startLine(kWrittenCommand, &command);
    TextSpan commandName = nameOf(command);
    out.put(commandName.text, commandName.length);
    bool first = true;
    forEachCode(command, [&out, &first](TextSpan code, const void* what) {
      if (first) {
        out.put(" ", 1);
      } else {
        out.endLine();
        out.startLine(kWrittenCode, what);
        out.put(kContinuationPrefix, sizeof kContinuationPrefix - 1);
      }
      first = false;
      out.put(code.text, code.length);
    });
    out.endLine();
  });
  out.startLine(kWrittenEnd, &remote);
  out.endLine();
}

#endif  // TARVEX_REMOTEFILE_FORMAT_H_
