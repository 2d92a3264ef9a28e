// How fast irhost's import brings codes in, short of the plug-in's load and
// save: sources recognised and read, every key rendered to a Pronto code,
// names fitted, and the plan with its staging file and expected file made
// against the example remote file. Counters give codes per second (target:
// 100 000 natively); all of Debian's lirc-compat-remotes in one import,
// read from disk, is one iteration (target: under a second). Built by the
// native preset: build/native/bin/import_bench.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "import_plan.h"
#include "import_sources.h"

namespace {

namespace fs = std::filesystem;

std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

fs::path sourceDir() {
  const char* dir = std::getenv("TARVEX_SOURCE_DIR");
  return dir != nullptr ? dir : TARVEX_DEFAULT_SOURCE_DIR;
}

const std::string& exampleFile() {
  static const std::string text = readFile(sourceDir() / "examples" / "living-room.remotes");
  return text;
}

// One import of `sources` (name, bytes) into the example file; returns the
// codes imported.
size_t importOnce(const std::vector<std::pair<std::string, std::string>>& sources) {
  SourceReader reader;
  for (const auto& [name, bytes] : sources) reader.add(name, bytes);
  ImportedSources imported = reader.finish();
  ImportPlan plan = planImport("living-room.remotes", exampleFile(), imported, {});
  benchmark::DoNotOptimize(plan);
  return imported.codes();
}

void runImport(benchmark::State& state,
               const std::vector<std::pair<std::string, std::string>>& sources) {
  size_t codes = 0;
  for (auto _ : state) codes = importOnce(sources);
  state.counters["codes"] = static_cast<double>(codes);
  state.counters["codes/s"] =
      benchmark::Counter(static_cast<double>(codes), benchmark::Counter::kIsIterationInvariantRate);
}

// Every file of lirc-compat-remotes, read from disk in each iteration, in
// one import.
void BM_ImportAllLircCompatRemotes(benchmark::State& state) {
  const char* folder = std::getenv("TARVEX_LIRC_REMOTES");
  fs::path root = folder != nullptr ? folder : "/usr/share/lirc/remotes";
  std::vector<fs::path> files;
  std::error_code error;
  for (fs::recursive_directory_iterator it(root, error), end; !error && it != end; ++it) {
    if (it->path().filename().string().rfind("lircd.conf", 0) == 0) files.push_back(it->path());
  }
  if (files.empty()) {
    state.SkipWithError("lirc-compat-remotes is not installed (/usr/share/lirc/remotes)");
    return;
  }
  size_t codes = 0;
  for (auto _ : state) {
    std::vector<std::pair<std::string, std::string>> sources;
    for (const fs::path& path : files) sources.emplace_back(path.string(), readFile(path));
    codes = importOnce(sources);
  }
  state.counters["files"] = static_cast<double>(files.size());
  state.counters["codes"] = static_cast<double>(codes);
  state.counters["codes/s"] =
      benchmark::Counter(static_cast<double>(codes), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_ImportAllLircCompatRemotes)->Unit(benchmark::kMillisecond);

// The Flipper files of the shared corpus, in memory.
void BM_ImportFlipperCorpus(benchmark::State& state) {
  std::vector<std::pair<std::string, std::string>> sources;
  std::error_code error;
  fs::path dir = sourceDir() / ".." / "shared" / "ir-corpus" / "flipper";
  for (fs::directory_iterator it(dir, error), end; !error && it != end; ++it) {
    if (it->path().extension() == ".ir")
      sources.emplace_back(it->path().string(), readFile(it->path()));
  }
  if (sources.empty()) {
    state.SkipWithError("../shared/ir-corpus/flipper is not there");
    return;
  }
  runImport(state, sources);
}
BENCHMARK(BM_ImportFlipperCorpus)->Unit(benchmark::kMillisecond);

// The corpus's real codes (their lengths up to 4 800 characters) as one
// Pronto list.
void BM_ImportCorpusAsProntoList(benchmark::State& state) {
  std::istringstream lines(readFile(sourceDir() / ".." / "shared" / "ir-corpus" / "codes.tsv"));
  std::string line, list;
  while (std::getline(lines, line)) {
    std::istringstream fields(line);
    std::string source, button, carrier, code;
    std::getline(fields, source, '\t');
    std::getline(fields, button, '\t');
    std::getline(fields, carrier, '\t');
    std::getline(fields, code);
    if (!code.empty()) list += button + " " + code + "\n";
  }
  if (list.empty()) {
    state.SkipWithError("../shared/ir-corpus/codes.tsv is not there");
    return;
  }
  runImport(state, {{"corpus.txt", list}});
}
BENCHMARK(BM_ImportCorpusAsProntoList)->Unit(benchmark::kMillisecond);

// A Flipper file of 20 000 signals, parsed (NEC, RC5, SIRC) and raw in turn,
// with repeated names: no data needed.
void BM_ImportLargeFlipperFile(benchmark::State& state) {
  static const std::string text = [] {
    std::mt19937 random(7);
    std::string text = "Filetype: IR signals file\nVersion: 1\n";
    char block[256];
    const char* protocols[] = {"NEC", "RC5", "SIRC"};
    for (int i = 0; i < 20000; ++i) {
      if (i % 4 == 3) {
        std::snprintf(block, sizeof block,
                      "# \nname: Raw %d\ntype: raw\nfrequency: 38000\nduty_cycle: 0.33\n"
                      "data: 9000 4500",
                      i % 500);
        text += block;
        for (int bit = 0; bit < 32; ++bit) text += random() % 2 ? " 560 1690" : " 560 560";
        text += " 560 40000\n";
      } else {
        std::snprintf(block, sizeof block,
                      "# \nname: Key %d\ntype: parsed\nprotocol: %s\naddress: %02X 00 00 00\n"
                      "command: %02X 00 00 00\n",
                      i % 500, protocols[i % 3], static_cast<unsigned>(random() % 31),
                      static_cast<unsigned>(random() % 63));
        text += block;
      }
    }
    return text;
  }();
  runImport(state, {{"large.ir", text}});
}
BENCHMARK(BM_ImportLargeFlipperFile)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
