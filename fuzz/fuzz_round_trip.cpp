// Fuzz target: any bytes as a remote file, read, written back and read
// again. The second list must equal the first in everything the writer
// promises to keep (docs/remote-file.md, "What survives a save and a load"):
// remotes, their numbers, commands, codes, device numbers, the repeat count
// and the order of all of them. Any difference aborts: it is a disagreement
// between the writer and the reader, which would lose a user's codes.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "fuzz_support.h"
#include "memory_files.h"
#include "records/dev_table.h"
#include "records/records.h"
#include "remotefile/remote_file.h"
#include "tarvex_irorvel.h"

namespace {

const char kSavedPath[] = "/memory/saved.txt";
const char kSavedAgainPath[] = "/memory/saved-again.txt";

// Whether `name` begins with `keyword` as the reader folds letters (A to Z).
bool beginsWith(const char* name, const char* keyword) {
  for (; *keyword != '\0'; ++name, ++keyword) {
    char c = *name;
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (c != *keyword) return false;  // also at the name's end
  }
  return true;
}

// Takes out of the list what the format cannot carry, so that the rest
// must come back exactly.
//
// A command whose name begins with "DeviceNumber" or "RepeatCount" (any
// letter case) is read from a line that does not begin with the keyword (a
// blank comes first), but the writer puts the name at the line's start: read
// back, that line sets a setting instead of making a command. The format
// says command names must not begin with a keyword, so such commands are
// dropped here before the save.
//
// Nothing else is taken out: the reader cannot make the other texts that do
// not survive (names with blanks or LF, empty code texts, code texts with
// CR, LF, NUL or 0x1A), and checkWellFormed has already made sure of that.
void dropKeywordCommands(RemoteRecord* head) {
  for (RemoteRecord* r = head; r != nullptr; r = r->next) {
    CommandRecord** link = &r->commands;
    while (*link != nullptr) {
      CommandRecord* command = *link;
      if (beginsWith(command->name, "DEVICENUMBER") || beginsWith(command->name, "REPEATCOUNT")) {
        *link = command->next;
        command->next = nullptr;
        freeCommands(command);
      } else {
        link = &command->next;
      }
    }
  }
}

// The writer writes "DeviceNumber" only for 1 to 8 and "RepeatCount" only
// for 1 to 63; any other value comes back as 0 (as documented).
uint32_t keptDevice(int64_t device) {
  return device >= 1 && device <= 8 ? static_cast<uint32_t>(device) : 0;
}
uint32_t keptRepeatCount(uint32_t count) { return count >= 1 && count <= 63 ? count : 0; }

// Appends `text` in quotes, bytes outside printable ASCII (and the quote and
// the backslash) as \xHH, so that no two texts look alike.
void appendQuoted(std::string* out, const char* text) {
  static const char kHex[] = "0123456789ABCDEF";
  *out += '"';
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p) {
    if (*p >= 0x20 && *p < 0x7F && *p != '"' && *p != '\\') {
      *out += static_cast<char>(*p);
    } else {
      const char escaped[4] = {'\\', 'x', kHex[*p >> 4], kHex[*p & 0xF]};
      out->append(escaped, 4);
    }
  }
  *out += '"';
}

void appendNumber(std::string* out, uint32_t value) {
  char digits[16];
  out->append(digits, static_cast<size_t>(snprintf(digits, sizeof digits, "%u", value)));
}

// The list and the settings as text, one line per item, texts quoted. Device
// numbers come from the device table, as the writer would keep them. Built
// in one string: the targets spend most of their time allocating.
std::string dump(RemoteRecord* head) {
  std::string out;
  out.reserve(4096);
  for (RemoteRecord* r = head; r != nullptr; r = r->next) {
    out += "remote ";
    appendQuoted(&out, r->name);
    out += ' ';
    appendNumber(&out, r->number1);
    out += ' ';
    appendNumber(&out, r->number2);
    out += " device ";
    appendNumber(&out, keptDevice(GetDevNo(r)));
    out += '\n';
    for (CommandRecord* c = r->commands; c != nullptr; c = c->next) {
      out += "  command ";
      appendQuoted(&out, c->name);
      out += '\n';
      for (CodeRecord* code = c->codes; code != nullptr; code = code->next) {
        out += "    code ";
        appendQuoted(&out, code->text);
        out += '\n';
      }
    }
  }
  out += "device number ";
  appendNumber(&out, keptDevice(curDeviceNumber));
  out += "\nrepeat count ";
  appendNumber(&out, keptRepeatCount(curRepeatCount));
  out += '\n';
  return out;
}

// Aborts, showing the first line that differs, unless the dumps are equal.
void compare(const std::string& first, const std::string& second) {
  if (first == second) return;
  size_t at = 0;
  while (at < first.size() && at < second.size() && first[at] == second[at]) ++at;
  size_t lineStart = 0;  // of the line that holds the first difference, in both
  if (at > 0) {
    size_t lineFeed = first.rfind('\n', at - 1);
    if (lineFeed != std::string::npos) lineStart = lineFeed + 1;
  }
  auto lineOf = [lineStart](const std::string& dumped) {
    size_t end = dumped.find('\n', lineStart);
    return lineStart >= dumped.size() ? std::string("(none)")
                                      : dumped.substr(lineStart, end - lineStart);
  };
  fprintf(stderr, "first load:  %s\nsecond load: %s\n", lineOf(first).c_str(),
          lineOf(second).c_str());
  fuzzFail("the list read back differs from the list saved");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzSetUp();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  RemoteRecord* first = loadBytes(data, size);
  if (first == nullptr) {  // no remotes, or the transceiver it names did not open
    fuzzReset();
    return 0;
  }
  checkWellFormed(first);
  dropKeywordCommands(first);
  std::string expected = dump(first);

  if (SaveRemotes(first, kSavedPath) != 0) fuzzFail("SaveRemotes failed on memory files");
  std::string saved = memory_files::contents(kSavedPath);
  FreeRemotes(&first);
  if (devNoCount() != 0) fuzzFail("a device table entry outlives its remote");

  // Values no file sets, so that a setting the reader missed shows.
  curDeviceNumber = 0xA5A5A5A5u;
  curRepeatCount = 0xA5A5A5A5u;
  RemoteRecord* second = LoadRemotes(kSavedPath);
  if (second == nullptr) fuzzFail("the saved file did not load");
  compare(expected, dump(second));

  // The writer depends only on the list and the settings: the list read
  // back is written byte for byte as the first one was.
  if (SaveRemotes(second, kSavedAgainPath) != 0) fuzzFail("SaveRemotes failed on memory files");
  if (memory_files::contents(kSavedAgainPath) != saved) fuzzFail("the second save differs");

  FreeRemotes(&second);
  fuzzReset();
  return 0;
}
