// Files in tests: a fresh folder per test, whole-file reads and writes,
// files of the source tree, and the real IR codes of the shared corpus.
#ifndef TARVEX_TESTS_SUPPORT_TEST_FILES_H_
#define TARVEX_TESTS_SUPPORT_TEST_FILES_H_

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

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

// The bytes of the file at `path`; "" when it cannot be read (and *ok, when
// given, is false).
std::string readFile(const std::string& path, bool* ok = nullptr);
void writeFile(const std::string& path, const std::string& bytes);
// Everything written so far to the open file `f` (a tmpfile() standing in
// for a stream), read from its start.
std::string readStream(FILE* f);
bool fileExists(const std::string& path);

// `text` with every LF made CR LF, as the plug-in ends its lines.
std::string crlf(const std::string& text);

// A file of the source tree (via TARVEX_SOURCE_DIR), or "" when that is not
// set.
std::string sourceFile(const std::string& relative);

// The hand-written remote files (tests/data/remote_files/*.txt), full
// paths sorted; empty when TARVEX_SOURCE_DIR is not set.
std::vector<std::string> handWrittenRemoteFiles();

// The shared corpus of real infrared codes beside the source tree
// (../shared/ir-corpus, found through TARVEX_SOURCE_DIR). It is never part
// of the repository: callers skip when it is absent.

// One line of codes.tsv: source file, button, carrier in Hz, Pronto text.
struct CorpusCode {
  std::string source;
  std::string button;
  unsigned carrierHz = 0;
  std::string pronto;
};

// The corpus folder with a trailing slash, or "" when TARVEX_SOURCE_DIR is
// not set or the folder is not there.
std::string corpusDir();

// Every line of codes.tsv; empty when the corpus is absent.
std::vector<CorpusCode> loadCorpusCodes();

// The Flipper files of the corpus as (file name, whole content), sorted by
// name; empty when the corpus is absent.
std::vector<std::pair<std::string, std::string>> loadFlipperFiles();

#endif  // TARVEX_TESTS_SUPPORT_TEST_FILES_H_
