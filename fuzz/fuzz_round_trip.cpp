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
#include <vector>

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

std::string quoted(const char* text) {
  std::string out = "\"";
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p) {
    if (*p >= 0x20 && *p < 0x7F && *p != '"' && *p != '\\') {
      out += static_cast<char>(*p);
    } else {
      char hex[8];
      snprintf(hex, sizeof hex, "\\x%02X", *p);
      out += hex;
    }
  }
  return out + "\"";
}

// The list and the settings, one line per item, texts quoted so that no two
// different lists give the same lines. Device numbers come from the device
// table, and are given as the writer would keep them.
std::vector<std::string> dump(RemoteRecord* head) {
  std::vector<std::string> lines;
  for (RemoteRecord* r = head; r != nullptr; r = r->next) {
    lines.push_back("remote " + quoted(r->name) + " " + std::to_string(r->number1) + " " +
                    std::to_string(r->number2) + " device " +
                    std::to_string(keptDevice(GetDevNo(r))));
    for (CommandRecord* c = r->commands; c != nullptr; c = c->next) {
      lines.push_back("  command " + quoted(c->name));
      for (CodeRecord* code = c->codes; code != nullptr; code = code->next) {
        lines.push_back("    code " + quoted(code->text));
      }
    }
  }
  lines.push_back("device number " + std::to_string(keptDevice(curDeviceNumber)));
  lines.push_back("repeat count " + std::to_string(keptRepeatCount(curRepeatCount)));
  return lines;
}

void compare(const std::vector<std::string>& first, const std::vector<std::string>& second) {
  if (first == second) return;
  size_t i = 0;
  while (i < first.size() && i < second.size() && first[i] == second[i]) ++i;
  fprintf(stderr, "first load,  line %zu: %s\nsecond load, line %zu: %s\n", i,
          i < first.size() ? first[i].c_str() : "(none)", i,
          i < second.size() ? second[i].c_str() : "(none)");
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
  std::vector<std::string> expected = dump(first);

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
