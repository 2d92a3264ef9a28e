// A seam over the platform's file calls for tests: it logs every call by
// name and fails the one chosen, as a failing disk would.
#ifndef TARVEX_TESTS_SUPPORT_FILE_FAULTS_H_
#define TARVEX_TESTS_SUPPORT_FILE_FAULTS_H_

#include <cstddef>
#include <string>
#include <vector>

#include "platform/platform.h"

// While alive, every file call of the platform table is logged by name
// ("open-read", "create", "create-new", "can-write", "read", "write",
// "flush", "close", "replace", "remove", "folder-sync", "resolve") and the
// call numbered `failAt` (1 = the first) fails: opens and creates report
// `failError`, a write writes half its bytes first, a close still closes.
class FileFaults {
 public:
  FileFaults();
  ~FileFaults();
  FileFaults(const FileFaults&) = delete;
  FileFaults& operator=(const FileFaults&) = delete;

  std::vector<std::string> ops;
  size_t failAt = 0;
  OsOpenError failError = kOsOpenFailed;
  // A read returns at most this many bytes (0: as many as asked).
  size_t readChunk = 0;

 private:
  friend struct FileFaultCalls;
  OsTable saved_;
};

#endif  // TARVEX_TESTS_SUPPORT_FILE_FAULTS_H_
