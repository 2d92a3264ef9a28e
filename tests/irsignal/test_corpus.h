// The shared corpus of real infrared codes beside the source tree
// (../shared/ir-corpus), for the tests that check the library against real
// remotes. The corpus is never part of the repository: callers skip when it
// is absent.
#ifndef TARVEX_TESTS_IRSIGNAL_TEST_CORPUS_H_
#define TARVEX_TESTS_IRSIGNAL_TEST_CORPUS_H_

#include <string>
#include <vector>

namespace irsignal_test {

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

// The whole content of a file, or "" when it cannot be read.
std::string readWholeFile(const std::string& path);

}  // namespace irsignal_test

#endif  // TARVEX_TESTS_IRSIGNAL_TEST_CORPUS_H_
