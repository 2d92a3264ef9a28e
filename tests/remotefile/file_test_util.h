// What the remote-file tests share: a fresh folder per test, whole-file
// reads and writes, a canonical text of a loaded list, the real IR codes, and
// a seam over the platform's file calls that logs them and fails one.
#ifndef TARVEX_TESTS_REMOTEFILE_FILE_TEST_UTIL_H_
#define TARVEX_TESTS_REMOTEFILE_FILE_TEST_UTIL_H_

#include <string>
#include <vector>

#include "platform/platform.h"
#include "tarvex_irorvel.h"

// A new empty folder in the system's temporary folder, removed with all it
// holds at the end.
class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::string& path() const { return path_; }
  // The path of `name` inside the folder.
  std::string file(const std::string& name) const;
  // The names in the folder, sorted.
  std::vector<std::string> names() const;

 private:
  std::string path_;
};

std::string readFile(const std::string& path);
void writeFile(const std::string& path, const std::string& bytes);
bool fileExists(const std::string& path);

// A file of the source tree (via TARVEX_SOURCE_DIR), or "" when that is not
// set.
std::string sourceFile(const std::string& relative);

// The loaded list as text: one line per remote ("name number1 number2 dev
// D", D from the device table) and one per command (" name=" and each code
// in brackets). Writes GetDevNo trace lines.
std::string dumpList(const RemoteRecord* head);

// One real code of the corpus.
struct CorpusCode {
  std::string source;
  std::string button;
  std::string code;
};
// The corpus at ../shared/ir-corpus/codes.tsv beside the source tree; empty
// when it is not there (the caller skips).
std::vector<CorpusCode> loadCorpus();
std::string corpusPath();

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

#endif  // TARVEX_TESTS_REMOTEFILE_FILE_TEST_UTIL_H_
