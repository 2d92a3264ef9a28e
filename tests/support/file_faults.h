// A seam over the platform's file calls for tests: it logs every call by
// name and fails the one chosen, as a failing disk would.
#ifndef TARVEX_TESTS_SUPPORT_FILE_FAULTS_H_
#define TARVEX_TESTS_SUPPORT_FILE_FAULTS_H_

#include <cstddef>
#include <string>
#include <vector>

#include "platform/scoped_os_call.h"
#include "support/active_fake.h"

// While alive, every file call of the platform table is logged by name
// ("open-read", "open-update", "create-new", "can-write", "read", "write",
// "reserve", "set-end", "flush", "close", "replace", "remove",
// "folder-sync", "resolve") and the
// call numbered `failAt` (1 = the first) fails: opens and creates report
// `failError`, a write writes half its bytes first, a close still closes.
class FileFaults : public ActiveFake<FileFaults> {
 public:
  FileFaults();

  std::vector<std::string> ops;
  size_t failAt = 0;
  OsOpenError failError = kOsOpenFailed;
  // A read returns at most this many bytes (0: as many as asked).
  size_t readChunk = 0;

 private:
  friend struct FileFaultCalls;
  ScopedOsCall<&OsTable::fileOpenRead> fileOpenRead_;
  ScopedOsCall<&OsTable::fileOpenUpdate> fileOpenUpdate_;
  ScopedOsCall<&OsTable::fileCreateNew> fileCreateNew_;
  ScopedOsCall<&OsTable::fileCanWrite> fileCanWrite_;
  ScopedOsCall<&OsTable::fileRead> fileRead_;
  ScopedOsCall<&OsTable::fileWrite> fileWrite_;
  ScopedOsCall<&OsTable::fileReserve> fileReserve_;
  ScopedOsCall<&OsTable::fileSetEnd> fileSetEnd_;
  ScopedOsCall<&OsTable::fileFlush> fileFlush_;
  ScopedOsCall<&OsTable::fileClose> fileClose_;
  ScopedOsCall<&OsTable::fileReplace> fileReplace_;
  ScopedOsCall<&OsTable::fileRemove> fileRemove_;
  ScopedOsCall<&OsTable::folderSync> folderSync_;
  ScopedOsCall<&OsTable::resolvePath> resolvePath_;
};

#endif  // TARVEX_TESTS_SUPPORT_FILE_FAULTS_H_
