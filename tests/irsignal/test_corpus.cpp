// Finding and reading the shared corpus of real codes for the tests.
#include "irsignal/test_corpus.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace irsignal_test {

std::string corpusDir() {
  const char* source = std::getenv("TARVEX_SOURCE_DIR");
  // An unset and an empty variable are treated alike; otherwise an empty one would make the path
  // start at "/../shared".
  if (source == nullptr || *source == '\0') return "";
  std::string dir = std::string(source) + "/../shared/ir-corpus/";
  // With an error_code argument is_directory reports failure as false instead of throwing, so a
  // folder that can't be examined counts as absent.
  std::error_code ignored;
  return std::filesystem::is_directory(dir, ignored) ? dir : "";
}

std::string readWholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  // A file that did not open adds nothing here, and str() then still returns "".
  text << in.rdbuf();
  return text.str();
}

std::vector<CorpusCode> loadCorpusCodes() {
  std::vector<CorpusCode> codes;
  std::string dir = corpusDir();
  if (dir.empty()) return codes;
  std::istringstream lines(readWholeFile(dir + "codes.tsv"));
  std::string line;
  while (std::getline(lines, line)) {
    if (line.empty()) continue;
    CorpusCode code;
    std::istringstream fields(line);
    std::string carrier;
    std::getline(fields, code.source, '\t');
    std::getline(fields, code.button, '\t');
    std::getline(fields, carrier, '\t');
    // The last field has no tab delimiter, so it takes the rest of the line.
    // "a.ir\tMute\t38000\t0000 006D" gives carrierHz 38000 and pronto "0000 006D".
    std::getline(fields, code.pronto);
    code.carrierHz = static_cast<unsigned>(std::strtoul(carrier.c_str(), nullptr, 10));
    codes.push_back(std::move(code));
  }
  return codes;
}

std::vector<std::pair<std::string, std::string>> loadFlipperFiles() {
  std::vector<std::pair<std::string, std::string>> files;
  std::string dir = corpusDir();
  if (dir.empty()) return files;
  std::error_code ignored;
  // If the folder can't be opened, the iterator equals the end and the loop body is skipped.
  for (const auto& entry : std::filesystem::directory_iterator(dir + "flipper", ignored)) {
    if (entry.path().extension() != ".ir") continue;
    files.emplace_back(entry.path().filename().string(), readWholeFile(entry.path().string()));
  }
  // Directory order is unspecified, so sorting keeps runs comparable.
  std::sort(files.begin(), files.end());
  return files;
}

}  // namespace irsignal_test
