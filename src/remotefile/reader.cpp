// LoadRemotes: reads a remote file into a new remote list, enters each
// remote's device number in the device table, sets the module-wide repeat
// count, and opens the transceiver that the last block names.
//
// The file is a sequence of blocks. A block is a header line (name, number1,
// number2), then "DeviceNumber"/"RepeatCount" lines and command lines, each
// command line optionally followed by continuation lines (a line beginning
// with a space) holding further codes; an empty line or the end of the file
// ends the block.
#include <cinttypes>
#include <cstring>

#include "common/heap.h"
#include "common/trace.h"
#include "platform/platform.h"
#include "records/dev_table.h"
#include "records/records.h"
#include "remotefile/remote_file.h"
#include "remotefile/text_io.h"
#include "tarvex_irorvel.h"
#include "transceiver/device_slots.h"

uint32_t curDeviceNumber = 0;
uint32_t curRepeatCount = 0;

namespace {

// What the reader has built so far, and the line in hand.
//
// A failed allocation (the quit request is already posted) ends the load:
// the reader stops, every record it built is released (the remotes already
// in the list through FreeRemotes, which also takes their names out of the
// device table), and LoadRemotes returns null without opening a
// transceiver. The settings keep what the file had set up to there.
struct Loader {
  explicit Loader(void* file) : reader(file) {}
  LineReader reader;
  LineReader::Status status = LineReader::kEnd;  // of the line in hand
  RemoteRecord* head = nullptr;
  RemoteRecord* tail = nullptr;

  bool read() {
    status = reader.next();
    return status != LineReader::kNoMemory;
  }
  bool atLine() const { return status == LineReader::kLine; }
  const char* line() const { return reader.line(); }
  const char* lineEnd() const { return reader.line() + reader.length(); }
};

bool isBlank(char c) { return c == ' ' || c == '\t'; }

// The next token of [*cursor, end): blanks skipped, then up to a blank or
// the end. False when there is none. On return *cursor is past the
// character that ended the token (a blank), or at `end`.
bool nextToken(const char** cursor, const char* end, const char** token, size_t* length) {
  const char* p = *cursor;
  while (p < end && isBlank(*p)) ++p;
  if (p == end) {
    *cursor = end;
    return false;
  }
  const char* start = p;
  while (p < end && !isBlank(*p)) ++p;
  *token = start;
  *length = static_cast<size_t>(p - start);
  *cursor = p < end ? p + 1 : end;
  return true;
}

// A code text: [from, end) with leading CRs and LFs skipped, up to the first
// CR or LF. Returns its length (0 for none) and sets *text.
size_t codeText(const char* from, const char* end, const char** text) {
  while (from < end && (*from == '\r' || *from == '\n')) ++from;
  const char* stop = from;
  while (stop < end && *stop != '\r' && *stop != '\n') ++stop;
  *text = from;
  return static_cast<size_t>(stop - from);
}

// Whether the line begins with `keyword` in any letter case (A to Z folded).
bool startsWithKeyword(const char* line, size_t length, const char* keyword) {
  size_t n = strlen(keyword);
  if (length < n) return false;
  for (size_t i = 0; i < n; ++i) {
    char c = line[i];
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    char k = keyword[i];
    if (k >= 'a' && k <= 'z') k = static_cast<char>(k - 'a' + 'A');
    if (c != k) return false;
  }
  return true;
}

bool isBlankLine(const char* line, const char* end) {
  for (; line < end; ++line) {
    if (!isBlank(*line)) return false;
  }
  return true;
}

void freeCodes(CodeRecord* code) {
  while (code != nullptr) {
    CodeRecord* next = code->next;
    heapFree(code->text);
    heapFree(code);
    code = next;
  }
}

// Reads a command's codes: the first from `rest` (what follows the name on
// the command line), further ones from the continuation lines after it. A
// command line without a code text gives a command without a first code; a
// continuation line without one is skipped. Leaves the line after the last
// continuation line in hand. False when out of memory (nothing is held).
bool parseCodes(Loader& loader, const char* rest, const char* end, CodeRecord** codes) {
  CodeRecord* first = nullptr;
  CodeRecord* last = nullptr;
  const char* text;
  size_t length = codeText(rest, end, &text);
  if (length > 0) {
    first = last = newCodeRecord(text, length);
    if (first == nullptr) return false;
    debugTrace(first->text);
  }
  for (;;) {
    if (!loader.read()) {
      freeCodes(first);
      return false;
    }
    if (!loader.atLine() || loader.line()[0] != ' ') break;  // a tab does not count
    // A continuation line: a number, a single character, then the code text.
    // Neither of the first two is kept.
    const char* cursor = loader.line();
    const char* token;
    size_t tokenLength;
    if (!nextToken(&cursor, loader.lineEnd(), &token, &tokenLength) ||
        !nextToken(&cursor, loader.lineEnd(), &token, &tokenLength)) {
      continue;
    }
    length = codeText(cursor, loader.lineEnd(), &text);
    if (length == 0) continue;
    CodeRecord* code = newCodeRecord(text, length);
    if (code == nullptr) {
      freeCodes(first);
      return false;
    }
    (last != nullptr ? last->next : first) = code;
    last = code;
  }
  *codes = first;
  return true;
}

// Reads the lines of a block after its header, up to an empty line or the
// end of the file: keyword lines set the settings, lines of blanks are
// skipped, every other line is a command. Commands keep file order.
// False when out of memory (nothing is held).
bool parseCommands(Loader& loader, CommandRecord** commands) {
  CommandRecord* head = nullptr;
  CommandRecord* tail = nullptr;
  if (!loader.read()) return false;
  while (loader.atLine() && loader.reader.length() > 0) {
    const char* line = loader.line();
    size_t length = loader.reader.length();
    if (startsWithKeyword(line, length, "DeviceNumber")) {
      readNumber(line + 12, line + length, &curDeviceNumber);  // no number: unchanged
    } else if (startsWithKeyword(line, length, "RepeatCount")) {
      readNumber(line + 11, line + length, &curRepeatCount);
    } else if (!isBlankLine(line, line + length)) {
      const char* cursor = line;
      const char* token;
      size_t tokenLength;
      nextToken(&cursor, line + length, &token, &tokenLength);
      char* name = dupStringN(token, tokenLength);
      CodeRecord* codes = nullptr;
      if (name == nullptr || !parseCodes(loader, cursor, line + length, &codes)) {
        heapFree(name);
        freeCommands(head);
        return false;
      }
      CommandRecord* command = CreateCommand(name, codes);
      if (command == nullptr) {
        heapFree(name);
        freeCodes(codes);
        freeCommands(head);
        return false;
      }
      appendCommandAt(command, &head, tail);
      tail = command;
      continue;  // parseCodes left the next line in hand
    }
    if (!loader.read()) {
      freeCommands(head);
      return false;
    }
  }
  *commands = head;
  return true;
}

// Reads one block whose header is the line in hand and appends its remote
// to the list. Missing or non-numeric header numbers read as 0. False when
// out of memory (the block's records are released).
bool parseRemote(Loader& loader) {
  const char* cursor = loader.line();
  const char* end = loader.lineEnd();
  const char* token;
  size_t length;
  nextToken(&cursor, end, &token, &length);  // the caller saw a token
  char* name = dupStringN(token, length);
  if (name == nullptr) return false;
  uint32_t number1 = 0;
  uint32_t number2 = 0;
  if (nextToken(&cursor, end, &token, &length)) {
    readNumber(token, token + length, &number1);
    if (nextToken(&cursor, end, &token, &length)) readNumber(token, token + length, &number2);
  }

  curRepeatCount = 0;
  curDeviceNumber = 0;
  CommandRecord* commands = nullptr;
  if (!parseCommands(loader, &commands)) {
    heapFree(name);
    return false;
  }
  RemoteRecord* remote = CreateRemote(name, number1, number2, commands);
  if (remote == nullptr) {
    heapFree(name);
    freeCommands(commands);
    return false;
  }
  appendRemoteAt(remote, &loader.head, loader.tail);
  loader.tail = remote;
  SetDevNo(remote, static_cast<int32_t>(curDeviceNumber));
  return true;
}

// Reads every block of the file. Lines of blanks between blocks are skipped.
bool readBlocks(Loader& loader) {
  if (!loader.read()) return false;
  while (loader.atLine()) {
    if (!isBlankLine(loader.line(), loader.lineEnd()) && !parseRemote(loader)) return false;
    if (!loader.read()) return false;
  }
  return true;
}

// Opens the file for reading, creating it empty first when it does not
// exist. Null when it cannot be opened or created; an existing file is never
// changed.
void* openForReading(const char* path) {
  OsOpenError error;
  void* file = osTable.fileOpenRead(path, &error);
  if (file != nullptr || error != kOsOpenNotFound) return file;
  void* created = osTable.fileCreateNew(path, nullptr, &error);
  if (created != nullptr) {
    osTable.fileClose(created);
  } else if (error != kOsOpenExists) {
    return nullptr;
  }
  return osTable.fileOpenRead(path, &error);
}

void traceHead(RemoteRecord* head) {
  traceFormat(kTraceLineSize, "Head = %" PRIxPTR, reinterpret_cast<uintptr_t>(head));
}

}  // namespace

extern "C" RemoteRecord* TARVEX_CALL LoadRemotes(const char* path) TARVEX_NOTHROW {
  traceFormat(kTracePathLineSize, "LoadRemotes: %s\n", path != nullptr ? path : "(null)");
  if (path == nullptr) return nullptr;
  void* file = openForReading(path);
  if (file == nullptr) return nullptr;

  RemoteRecord* head;
  {
    Loader loader(file);
    bool complete = readBlocks(loader);
    head = loader.head;
    osTable.fileClose(file);
    if (!complete) {
      FreeRemotes(&head);
      traceHead(nullptr);
      return nullptr;
    }
  }

  if (curDeviceNumber != 0 && !openHelper(static_cast<int32_t>(curDeviceNumber - 1))) {
    debugTrace("openHelper FAILED! -- returning NULL\n");
    FreeRemotes(&head);
  }
  traceHead(head);
  return head;
}
