/*
 * Locates the benchmarks' input on disk, parses the corpus tables, turns raw captures into Pronto
 * text and writes a large remote file to load. The corpus paths built here start at sourceDir(),
 * and both table parsers go through readFile(), so a missing table comes out as an empty list, not
 * an error. Nothing is cached: each call reads the environment and the disk again.
 */
#include "bench_files.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "irsignal/pronto.h"
#include "irsignal/protocols.h"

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
    // The last getline takes the rest of the line; a line with fewer than four fields leaves
    // pronto empty and is dropped.
    if (!code.pronto.empty()) codes.push_back(std::move(code));
  }
  return codes;
}

std::vector<CorpusCapture> corpusCaptures(const fs::path& path) {
  std::vector<CorpusCapture> captures;
  std::istringstream lines(readFile(path));
  std::string line;
  while (std::getline(lines, line)) {
    std::istringstream fields(line);
    CorpusCapture c;
    std::string carrier, durations;
    std::getline(fields, c.id, '\t');
    std::getline(fields, c.source, '\t');
    std::getline(fields, c.button, '\t');
    std::getline(fields, carrier, '\t');
    std::getline(fields, c.flipper, '\t');
    std::getline(fields, c.esp, '\t');
    std::getline(fields, durations);
    c.carrierHz = static_cast<unsigned>(std::strtoul(carrier.c_str(), nullptr, 10));
    std::istringstream words(durations);
    unsigned long d;
    while (words >> d) c.durations.push_back(d);
    // strtoul gives 0 for text that is no number, so a heading line is dropped here too.
    // prontoOf() divides by the carrier and relies on this.
    if (c.carrierHz != 0 && !c.durations.empty()) captures.push_back(std::move(c));
  }
  return captures;
}

std::string prontoOf(const CorpusCapture& c) {
  // 38000 Hz gives 109.08, so word 109 (006D) and a period of 26.296 us. Durations are counted in
  // this rounded period, the one a reader derives from the word.
  long word = std::lround(1e6 / (c.carrierHz * 0.241246));
  double period = static_cast<double>(word) * 0.241246;
  std::vector<long> periods;
  for (unsigned long d : c.durations) {
    // 9000 us is 342 periods (0156). The clamp keeps a very short duration from becoming 0 and a
    // long one within four hex digits.
    periods.push_back(std::clamp(std::lround(static_cast<double>(d) / period), 1L, 0xFFFFL));
  }
  if (periods.size() % 2 != 0) periods.push_back(std::min(std::lround(100000 / period), 0xFFFFL));
  char hex[8];
  std::string text = "0000";
  // The carrier word, the pairs sent once, and no repeat pairs.
  for (long w : {word, static_cast<long>(periods.size() / 2), 0L}) {
    std::snprintf(hex, sizeof hex, " %04lX", w);
    text += hex;
  }
  for (long p : periods) {
    std::snprintf(hex, sizeof hex, " %04lX", p);
    text += hex;
  }
  return text;
}

void writeOneRemoteFile(const fs::path& path, size_t count) {
  std::vector<std::string> codes;
  for (const CorpusCode& code : corpusCodes()) {
    if (code.pronto.rfind("0000 ", 0) == 0) codes.push_back(code.pronto);
  }
  // Without learned codes, 256 NEC1 codes with F from 0 to 255 stand in, so the modulo below never
  // divides by zero.
  if (codes.empty()) {
    for (uint32_t f = 0; f < 256; ++f) {
      irsignal::Signal signal;
      std::string text;
      irsignal::encode({irsignal::Protocol::kNec1, {4, 251, f}}, &signal);
      irsignal::signalToPronto(signal, &text);
      codes.push_back(text);
    }
  }
  std::ofstream out(path, std::ios::binary);
  out << "Big 0 0\r\nDeviceNumber 1\r\n";
  for (size_t i = 0; i < count; ++i) {
    out << "Cmd" << i << ' ' << codes[i % codes.size()] << "\r\n";
  }
  out << "\r\n";
}

fs::path flipperCorpusDir() { return sourceDir() / ".." / "shared" / "ir-corpus" / "flipper"; }

std::vector<fs::path> lircCompatFiles() {
  const char* folder = std::getenv("TARVEX_LIRC_REMOTES");
  fs::path root = folder != nullptr ? folder : "/usr/share/lirc/remotes";
  std::vector<fs::path> files;
  std::error_code error;
  // A missing root sets error at once and the loop never runs; an error midway ends the walk but
  // keeps the files found so far.
  for (fs::recursive_directory_iterator it(root, error), end; !error && it != end;
       it.increment(error)) {
    if (it->path().filename().string().rfind("lircd.conf", 0) == 0) files.push_back(it->path());
  }
  // Directory iteration has no specified order; sorting makes runs comparable.
  std::sort(files.begin(), files.end());
  return files;
}

}  // namespace bench
