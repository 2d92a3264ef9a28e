// The shared set-up and checks of the fuzz targets.
#include "fuzz_support.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "memory_files.h"
#include "platform/scoped_os_call.h"
#include "records/dev_table.h"
#include "remotefile/remote_file.h"
#include "support/fake_driver.h"

namespace {

const char kPath[] = "/memory/remotes.txt";
FakeDriver* driver = nullptr;
int quitRequests = 0;

void silentTrace(const char*) {}
void countQuitRequest(int) { ++quitRequests; }

void checkText(const char* text, const char* forbidden, const char* what) {
  if (text == nullptr || text[0] == '\0') fuzzFail(what);
  if (strpbrk(text, forbidden) != nullptr) fuzzFail(what);
}

}  // namespace

void fuzzFail(const char* what) {
  fprintf(stderr, "fuzz finding: %s\n", what);
  abort();
}

void fuzzSetUp() {
  memory_files::install();
  // These live as long as the process: every input uses them.
  static const ScopedOsCall<&OsTable::debugOutput> silent(silentTrace);
  static const ScopedOsCall<&OsTable::quitRequest> counted(countQuitRequest);
  static FakeDriver fake;
  driver = &fake;
}

RemoteRecord* loadBytes(const uint8_t* data, size_t size) {
  memory_files::contents(kPath).assign(reinterpret_cast<const char*>(data), size);
  // Mostly whole reads; one input in four is read in small pieces.
  memory_files::setReadChunk(size % 4 == 0 ? 1 + size % 61 : static_cast<size_t>(-1));
  RemoteRecord* head = LoadRemotes(kPath);
  // The heap never fails here, so a quit request would be a false alarm.
  if (quitRequests != 0) fuzzFail("a quit request without a failed allocation");
  return head;
}

void checkWellFormed(const RemoteRecord* head) {
  for (const RemoteRecord* r = head; r != nullptr; r = r->next) {
    checkText(r->name, " \t\n", "a remote name that is not one token");
    for (const CommandRecord* c = r->commands; c != nullptr; c = c->next) {
      checkText(c->name, " \t\n", "a command name that is not one token");
      for (const CodeRecord* code = c->codes; code != nullptr; code = code->next) {
        checkText(code->text, "\r\n", "an empty code text, or one holding CR or LF");
        if (code->size != strlen(code->text) + 1) fuzzFail("a code record of the wrong size");
      }
    }
  }
}

void fuzzReset() {
  CloseDevice();
  if (driver->loads != driver->unloads) fuzzFail("the driver loaded more often than released");
  driver->opened.clear();
  driver->closed.clear();
  curDeviceNumber = 0;
  curRepeatCount = 0;
  memory_files::clear();
  if (devNoCount() != 0) fuzzFail("a device table entry outlives its remote");
}
