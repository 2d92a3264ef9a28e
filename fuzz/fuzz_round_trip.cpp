// Fuzz target: any bytes as a remote file, read, written back and read
// again. The second list must equal the first in everything the writer
// promises to keep (docs/remote-file.md, "What survives a save and a load"):
// remotes, their numbers, commands, codes, device numbers, the repeat count
// and the order of all of them. Any difference aborts: it is a disagreement
// between the writer and the reader, which would lose a user's codes.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "fuzz_support.h"
#include "memory_files.h"
#include "records/dev_table.h"
#include "records/records.h"
#include "remotefile/format.h"
#include "remotefile/remote_file.h"
#include "support/canonical_dump.h"
#include "tarvex_irorvel.h"

namespace {

const char kSavedPath[] = "/memory/saved.txt";
const char kSavedAgainPath[] = "/memory/saved-again.txt";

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
      if (settingOf(command->name, strlen(command->name)) != kNoSetting) {
        *link = command->next;
        command->next = nullptr;
        freeCommands(command);
      } else {
        link = &command->next;
      }
    }
  }
}

// Sets aside what a save does not keep, as documented: device numbers
// outside 1 to 8 and a repeat count outside 1 to 63 come back as 0. The
// bytes a save writes stay the same.
void keepWhatASaveKeeps(RemoteRecord* head) {
  for (RemoteRecord* r = head; r != nullptr; r = r->next) {
    if (!isWrittenDeviceNumber(GetDevNo(r))) SetDevNo(r, 0);
  }
  if (!isWrittenDeviceNumber(static_cast<int32_t>(curDeviceNumber))) curDeviceNumber = 0;
  if (!isWrittenRepeatCount(curRepeatCount)) curRepeatCount = 0;
}

// The list, each remote's device number and the settings.
std::string dump(RemoteRecord* head) { return dumpList(head) + dumpSettings(); }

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
  keepWhatASaveKeeps(first);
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
