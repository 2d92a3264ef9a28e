// Files in tests.
#include "support/test_files.h"

#include <algorithm>
#include <atomic>
#include <cassert>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

namespace fs = std::filesystem;

TempFolder::TempFolder() {
  // Shared by every TempFolder in the process, so two of them get different names even if the
  // random part repeats; the random part keeps separate processes apart.
  static std::atomic<unsigned> counter{0};
  std::random_device entropy;
  fs::path base = fs::temp_directory_path();
  for (;;) {
    std::ostringstream name;
    name << "tarvex-rf-" << entropy() << "-" << counter++;
    fs::path candidate = base / name.str();
    std::error_code error;
    // A folder that already exists gives false with no error set, so the loop tries the next name;
    // a folder is taken only when this call made it.
    if (fs::create_directory(candidate, error)) {
      path_ = candidate.string();
      return;
    }
    assert(!error && "cannot make a temporary folder");
  }
}

TempFolder::~TempFolder() {
  // With an error code to fill, remove_all reports a failed removal there instead of throwing out
  // of the destructor.
  std::error_code error;
  fs::remove_all(path_, error);
}

std::string TempFolder::file(const std::string& name) const {
  return (fs::path(path_) / name).string();
}

std::vector<std::string> TempFolder::names() const {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(path_)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

std::string readFile(const std::string& path, bool* ok) {
  std::ifstream in(path, std::ios::binary);
  // Taken right after the open, so an empty file gives true with "", which tells it apart from one
  // that cannot be opened.
  if (ok != nullptr) *ok = static_cast<bool>(in);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

std::string readStream(FILE* f) {
  // Repositioning is also what C requires between writing to a stream and reading from it. The
  // position is left at the end.
  std::rewind(f);
  std::string text;
  char buffer[256];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) text.append(buffer, n);
  return text;
}

void writeFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

bool fileExists(const std::string& path) {
  std::error_code error;
  // The link itself is examined, not its target, so a dangling symbolic link counts as existing. A
  // status that cannot be read gives false.
  return fs::exists(fs::symlink_status(path, error));
}

std::string crlf(const std::string& text) {
  std::string out;
  for (char c : text) {
    // What precedes the LF is not looked at: "a\n" becomes "a\r\n", but "a\r\n" becomes "a\r\r\n".
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

std::string sourceFile(const std::string& relative) {
  const char* dir = std::getenv("TARVEX_SOURCE_DIR");
  if (dir == nullptr || dir[0] == '\0') return "";
  return std::string(dir) + "/" + relative;
}

std::vector<std::string> handWrittenRemoteFiles() {
  std::vector<std::string> files;
  std::string folder = sourceFile("tests/data/remote_files");
  if (folder.empty()) return files;
  std::error_code error;
  // When the folder cannot be opened, the error code makes this an end iterator and the list stays
  // empty.
  for (const auto& entry : fs::directory_iterator(folder, error)) {
    if (entry.path().extension() == ".txt") files.push_back(entry.path().string());
  }
  // Directory order is unspecified; sorting makes it repeatable.
  std::sort(files.begin(), files.end());
  return files;
}

std::string corpusDir() {
  std::string dir = sourceFile("../shared/ir-corpus/");
  std::error_code ignored;
  return !dir.empty() && fs::is_directory(dir, ignored) ? dir : "";
}

std::vector<CorpusCode> loadCorpusCodes() {
  std::vector<CorpusCode> codes;
  std::string dir = corpusDir();
  if (dir.empty()) return codes;
  std::istringstream lines(readFile(dir + "codes.tsv"));
  std::string line;
  while (std::getline(lines, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty()) continue;
    CorpusCode code;
    std::istringstream fields(line);
    std::string carrier;
    std::getline(fields, code.source, '\t');
    std::getline(fields, code.button, '\t');
    std::getline(fields, carrier, '\t');
    // No tab delimiter here: the last field takes the rest of the line. A short line leaves its
    // missing fields empty, and an empty carrier becomes 0.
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
  for (const auto& entry : fs::directory_iterator(dir + "flipper", ignored)) {
    if (entry.path().extension() != ".ir") continue;
    files.emplace_back(entry.path().filename().string(), readFile(entry.path().string()));
  }
  std::sort(files.begin(), files.end());
  return files;
}
