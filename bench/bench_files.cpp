/*
 * Finds the benchmarks' input files and reads them whole into memory. The corpus paths are built
 * on sourceDir(), and corpusCodes() splits the text from readFile() into records. A missing file
 * or folder gives an empty result rather than an exception, so callers test for emptiness.
 */
#include "bench_files.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace bench {

namespace fs = std::filesystem;

fs::path sourceDir() {
  const char* dir = std::getenv("TARVEX_SOURCE_DIR");
  return dir != nullptr ? dir : TARVEX_DEFAULT_SOURCE_DIR;
}

fs::path ownFolder() {
  std::error_code error;
  fs::path self = fs::read_symlink("/proc/self/exe", error);
  return error ? fs::path(".") : self.parent_path();
}

std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::vector<CorpusCode> corpusCodes() {
  std::vector<CorpusCode> codes;
  std::istringstream lines(readFile(sourceDir() / ".." / "shared" / "ir-corpus" / "codes.tsv"));
  std::string line;
  while (std::getline(lines, line)) {
    std::istringstream fields(line);
    CorpusCode code;
    std::getline(fields, code.source, '\t');
    std::getline(fields, code.button, '\t');
    std::getline(fields, code.carrier, '\t');
    std::getline(fields, code.pronto);
    // The fourth field runs to the end of the line; a line with fewer than three tabs leaves it
    // empty and is skipped.
    if (!code.pronto.empty()) codes.push_back(std::move(code));
  }
  return codes;
}

fs::path flipperCorpusDir() { return sourceDir() / ".." / "shared" / "ir-corpus" / "flipper"; }

std::vector<fs::path> lircCompatFiles() {
  const char* folder = std::getenv("TARVEX_LIRC_REMOTES");
  fs::path root = folder != nullptr ? folder : "/usr/share/lirc/remotes";
  std::vector<fs::path> files;
  std::error_code error;
  // With the error_code forms, a missing folder ends the walk instead of throwing.
  for (fs::recursive_directory_iterator it(root, error), end; !error && it != end;
       it.increment(error)) {
    if (it->path().filename().string().rfind("lircd.conf", 0) == 0) files.push_back(it->path());
  }
  std::sort(files.begin(), files.end());
  return files;
}

}  // namespace bench
