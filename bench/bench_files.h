// The files the benchmarks read: the source tree, the shared corpus of real
// infrared codes beside it, and Debian's lirc-compat-remotes. Native only.
#ifndef TARVEX_BENCH_BENCH_FILES_H_
#define TARVEX_BENCH_BENCH_FILES_H_

#include <filesystem>
#include <string>
#include <vector>

namespace bench {

// The source tree: TARVEX_SOURCE_DIR, or the tree this was built from.
std::filesystem::path sourceDir();

// The folder of the running benchmark, where the tools it runs were built
// beside it ("." when it cannot be told).
std::filesystem::path ownFolder();

// The whole content of a file; "" when it cannot be read.
std::string readFile(const std::filesystem::path& path);

// One line of the corpus's codes.tsv.
struct CorpusCode {
  std::string source;
  std::string button;
  std::string carrier;
  std::string pronto;
};

// Every line of ../shared/ir-corpus/codes.tsv beside the source tree; empty
// when the corpus is not there.
std::vector<CorpusCode> corpusCodes();

// One line of the corpus's captures.tsv or ac-captures.tsv: a real raw
// capture and what two other decoders say of it.
struct CorpusCapture {
  std::string id, source, button;
  unsigned carrierHz = 0;
  std::string flipper;  // "NEC 0x4 0x8 repeat=0; ..." or "unknown"
  std::string esp;      // IRremoteESP8266's: "NEC bits=32 value=0x... ..." or "UNKNOWN"
  std::vector<unsigned long> durations;
};

// Every capture of such a file with a carrier and durations; empty when it
// is not there.
std::vector<CorpusCapture> corpusCaptures(const std::filesystem::path& path);

// The capture as a Pronto learned code, as codes.tsv's codes were made: a
// last space of 100 ms where the capture ends on a mark.
std::string prontoOf(const CorpusCapture& c);

// Writes a remote file of one remote, "Big", of `count` commands Cmd0,
// Cmd1, ... on transceiver 1: the corpus's learned codes in turn where the
// corpus is there, NEC codes otherwise.
void writeOneRemoteFile(const std::filesystem::path& path, size_t count);

// The shared corpus's folder of Flipper files.
std::filesystem::path flipperCorpusDir();

// Every lircd.conf* of lirc-compat-remotes (TARVEX_LIRC_REMOTES, or
// /usr/share/lirc/remotes), sorted; empty when it is not installed.
std::vector<std::filesystem::path> lircCompatFiles();

}  // namespace bench

#endif  // TARVEX_BENCH_BENCH_FILES_H_
