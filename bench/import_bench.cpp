// How fast irhost's import brings codes in, short of the plug-in's load and
// save: sources recognised and read, every key rendered to a Pronto code,
// names fitted, and the plan with its staging file and expected file made
// against the example remote file. Counters give codes per second (target:
// 100 000 natively); all of Debian's lirc-compat-remotes in one import,
// read from disk, is one iteration. The same import as a user runs it, the
// irhost process beside this one into a copy of the example file, is timed
// whole (target: under a second), and the run ends with that figure. The
// shared corpus's codes written as one lircd.conf are imported beside LIRC's
// own read_config of the same file (target: 100 000 codes/s), and a large
// lircd.conf is imported by a whole irhost process, whose peak memory is set
// against twice the source plus the remote file; and 10 000 and 100 000
// one-command remotes are imported by a whole process each, whose times
// are set against each other (10 times the remotes in at most 12 times
// the time). Built by the native preset: build/native/bin/import_bench.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "bench_files.h"
#include "transfer/import_plan.h"
#include "transfer/import_sources.h"
#include "irsignal/lirc_writer.h"
#include "irsignal/pronto.h"

#if defined(TARVEX_HAVE_LIRC)
#include <lirc/config_file.h>
#endif

namespace {

namespace fs = std::filesystem;

using bench::lircCompatFiles;
using bench::ownFolder;
using bench::readFile;
using bench::sourceDir;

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
  std::vector<fs::path> files = lircCompatFiles();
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
  fs::path dir = bench::flipperCorpusDir();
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
  std::string list;
  for (const bench::CorpusCode& code : bench::corpusCodes()) {
    list += code.button + " " + code.pronto + "\n";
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

// The corpus's real codes as a lircd.conf of raw codes, `copies` times over
// (one remote per copy, a remote of its own for each carrier), as irhost
// export --raw writes them: the same file for every build, whatever the
// exporter describes by bits. Empty without the corpus.
std::string corpusLircdConf(size_t copies) {
  std::vector<irsignal::LircExportKey> keys;
  for (const bench::CorpusCode& code : bench::corpusCodes()) {
    irsignal::Signal signal;
    if (irsignal::prontoToSignal(code.pronto, &signal)) {
      keys.push_back({"K" + std::to_string(keys.size()), std::move(signal)});
    }
  }
  if (keys.empty()) return "";
  std::vector<irsignal::LircExportRemote> remotes;
  for (size_t i = 0; i < copies; ++i) remotes.push_back({"Corpus" + std::to_string(i), keys});
  return irsignal::writeLirc(remotes, nullptr, /*rawOnly=*/true);
}

// A file of this run in the temporary folder, written once and removed at
// the end.
class BenchFile {
 public:
  BenchFile(const std::string& name, const std::string& text)
      : path_(fs::temp_directory_path() / (name + "-" + std::to_string(getpid()))) {
    std::ofstream out(path_, std::ios::binary);
    out << text;
  }
  ~BenchFile() {
    std::error_code ignored;
    fs::remove(path_, ignored);
  }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

const BenchFile& corpusConf() {
  static const BenchFile file("corpus.lircd.conf", corpusLircdConf(1));
  return file;
}

// The corpus as one lircd.conf, read from disk and imported in each
// iteration: codes per second, beside LIRC's read_config below.
void BM_ImportCorpusAsLircdConf(benchmark::State& state) {
  if (fs::file_size(corpusConf().path()) == 0) {
    state.SkipWithError("../shared/ir-corpus/codes.tsv is not there");
    return;
  }
  size_t codes = 0;
  for (auto _ : state) {
    std::vector<std::pair<std::string, std::string>> sources;
    sources.emplace_back("corpus.lircd.conf", readFile(corpusConf().path()));
    codes = importOnce(sources);
  }
  state.counters["codes"] = static_cast<double>(codes);
  state.counters["codes/s"] =
      benchmark::Counter(static_cast<double>(codes), benchmark::Counter::kIsIterationInvariantRate);
  state.counters["MB"] = static_cast<double>(fs::file_size(corpusConf().path())) / 1e6;
}
BENCHMARK(BM_ImportCorpusAsLircdConf)->Unit(benchmark::kMillisecond);

#if defined(TARVEX_HAVE_LIRC)
// LIRC's read_config of the same file: the remotes and their codes in
// memory, as lircd and irsend hold them.
void BM_LircReadConfigCorpusAsLircdConf(benchmark::State& state) {
  if (fs::file_size(corpusConf().path()) == 0) {
    state.SkipWithError("../shared/ir-corpus/codes.tsv is not there");
    return;
  }
  const std::string path = corpusConf().path().string();
  size_t codes = 0;
  for (auto _ : state) {
    FILE* in = std::fopen(path.c_str(), "r");
    ir_remote* remotes = in != nullptr ? read_config(in, path.c_str()) : nullptr;
    if (in != nullptr) std::fclose(in);
    if (remotes == nullptr) {
      state.SkipWithError("read_config did not read the file");
      return;
    }
    codes = 0;
    for (ir_remote* remote = remotes; remote != nullptr; remote = remote->next) {
      for (ir_ncode* code = remote->codes; code != nullptr && code->name != nullptr; ++code)
        ++codes;
    }
    free_config(remotes);
  }
  state.counters["codes"] = static_cast<double>(codes);
  state.counters["codes/s"] =
      benchmark::Counter(static_cast<double>(codes), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_LircReadConfigCorpusAsLircdConf)->Unit(benchmark::kMillisecond);
#endif

// The folder of this program, where the build puts irhost, the plug-in and
// the simulated transceiver too.
// Runs `argv` with its output thrown away and waits for it. The seconds it
// took on the clock; `cpu` gets its user and system time, `peakKb` (when not
// null) its peak resident memory in KiB. -1 when it could not be run or did
// not exit with 0.
double timeProcess(const std::vector<std::string>& argv, double* cpu, long* peakKb = nullptr) {
  std::vector<char*> args;
  for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  auto start = std::chrono::steady_clock::now();
  pid_t child = -1;
  int spawned = posix_spawn(&child, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return -1;
  int status = 0;
  rusage usage{};
  if (wait4(child, &status, 0, &usage) != child) return -1;
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  *cpu = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
  if (peakKb != nullptr) *peakKb = usage.ru_maxrss;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? seconds : -1;
}

// Each iteration: a fresh copy of the example file at `target`, then the
// process `argv` (an irhost import into it) timed as a whole. Its cpu time
// summed over the iterations.
double timeImports(benchmark::State& state, const std::vector<std::string>& argv,
                   const fs::path& target) {
  double cpuTotal = 0;
  for (auto _ : state) {
    {
      std::ofstream copy(target, std::ios::binary);
      copy << exampleFile();
    }
    double cpu = 0;
    double seconds = timeProcess(argv, &cpu);
    if (seconds < 0) {
      state.SkipWithError(("irhost import failed: " + argv[0]).c_str());
      break;
    }
    state.SetIterationTime(seconds);
    cpuTotal += cpu;
  }
  return cpuTotal;
}

// `irhost import` of every lircd.conf of lirc-compat-remotes into a fresh
// copy of the example remote file, the whole process: start, the sources
// read, the plug-in loaded, the file and the staged remotes loaded, the
// save, the file read back. Wall time per process; its cpu time a counter.
void BM_IrhostImportAllLircCompatRemotes(benchmark::State& state) {
  std::vector<fs::path> files = lircCompatFiles();
  if (files.empty()) {
    state.SkipWithError("lirc-compat-remotes is not installed (/usr/share/lirc/remotes)");
    return;
  }
  fs::path irhost = ownFolder() / "irhost";
  fs::path target = fs::temp_directory_path() / ("import-bench-" + std::to_string(getpid()));
  std::vector<std::string> argv = {irhost.string(), "import"};
  for (const fs::path& file : files) argv.push_back(file.string());
  argv.insert(argv.end(), {"--into", target.string()});
  // The example file's last block sends through Tarvex-2.
  setenv("TARVEX_SIM_DEVICES", "Tarvex,Tarvex-2", 1);
  double cpuTotal = timeImports(state, argv, target);
  std::error_code ignored;
  fs::remove(target, ignored);
  state.counters["files"] = static_cast<double>(files.size());
  state.counters["cpu_ms"] = benchmark::Counter(cpuTotal * 1e3, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_IrhostImportAllLircCompatRemotes)->UseManualTime()->Unit(benchmark::kMillisecond);

// The corpus as a lircd.conf of about 75 MB (24 copies), imported by one
// irhost process into a fresh copy of the example file. Its peak memory is
// a counter, set against twice the source plus the remote file at the end:
// the example file as it was (the first figure), and the file the import
// wrote, which then holds every imported code (the fair one).
constexpr size_t kLargeCopies = 24;

void BM_IrhostImportLargeLircdConf(benchmark::State& state) {
  static const BenchFile source("large.lircd.conf", corpusLircdConf(kLargeCopies));
  uintmax_t sourceBytes = fs::file_size(source.path());
  if (sourceBytes == 0) {
    state.SkipWithError("../shared/ir-corpus/codes.tsv is not there");
    return;
  }
  fs::path irhost = ownFolder() / "irhost";
  fs::path target = fs::temp_directory_path() / ("import-large-" + std::to_string(getpid()));
  std::vector<std::string> argv = {irhost.string(), "import", source.path().string(), "--into",
                                   target.string()};
  setenv("TARVEX_SIM_DEVICES", "Tarvex,Tarvex-2", 1);
  long peakKb = 0;
  uintmax_t writtenBytes = 0;
  for (auto _ : state) {
    {
      std::ofstream copy(target, std::ios::binary);
      copy << exampleFile();
    }
    double cpu = 0;
    long peak = 0;
    double seconds = timeProcess(argv, &cpu, &peak);
    if (seconds < 0) {
      state.SkipWithError(("irhost import failed: " + irhost.string()).c_str());
      break;
    }
    state.SetIterationTime(seconds);
    peakKb = std::max(peakKb, peak);
    std::error_code unknown;
    uintmax_t written = fs::file_size(target, unknown);
    if (!unknown) writtenBytes = written;
  }
  std::error_code ignored;
  fs::remove(target, ignored);
  state.counters["source_MB"] = static_cast<double>(sourceBytes) / 1e6;
  state.counters["file_MB"] = static_cast<double>(exampleFile().size()) / 1e6;
  state.counters["written_MB"] = static_cast<double>(writtenBytes) / 1e6;
  state.counters["peak_MB"] = static_cast<double>(peakKb) * 1024 / 1e6;
}
BENCHMARK(BM_IrhostImportLargeLircdConf)->UseManualTime()->Unit(benchmark::kMillisecond);

// `count` remotes of one command each, as another remote file: the import
// that shows whether its time grows with the remotes alone.
std::string oneCommandRemotes(size_t count) {
  std::string text;
  char block[96];
  for (size_t i = 0; i < count; ++i) {
    std::snprintf(block, sizeof block, "R%zu 0 0\r\nPower 0000 006D 0000 0001 0010 %04zX\r\n\r\n",
                  i, 16 + i % 200);
    text += block;
  }
  return text;
}

// `irhost import` of 10 000 and of 100 000 one-command remotes into a fresh
// copy of the example file, the whole process; the run ends with the ratio
// of the two times (target: 10 times the remotes in at most 12 times the
// time).
void BM_IrhostImportOneCommandRemotes(benchmark::State& state) {
  size_t count = static_cast<size_t>(state.range(0));
  BenchFile source("remotes-" + std::to_string(count) + ".remotes", oneCommandRemotes(count));
  fs::path irhost = ownFolder() / "irhost";
  fs::path target = fs::temp_directory_path() / ("import-many-" + std::to_string(getpid()));
  std::vector<std::string> argv = {irhost.string(), "import", source.path().string(), "--into",
                                   target.string()};
  setenv("TARVEX_SIM_DEVICES", "Tarvex,Tarvex-2", 1);
  timeImports(state, argv, target);
  std::error_code ignored;
  fs::remove(target, ignored);
  state.counters["remotes"] = static_cast<double>(count);
}
BENCHMARK(BM_IrhostImportOneCommandRemotes)
    ->Arg(10000)
    ->Arg(100000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// Prints the usual table, then the whole-process import against its
// target of one second, beside the same import short of the plug-in.
class TargetReporter : public benchmark::ConsoleReporter {
 public:
  TargetReporter() : ConsoleReporter(OO_Tabular) {}  // plain text: no colours in logs

  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.error_occurred) continue;
      // By the function, and its argument where it has one ("/10000").
      std::string name = run.run_name.function_name +
                         (run.run_name.args.empty() ? "" : "/" + run.run_name.args);
      // A repetition's median wins over single runs.
      if (run.run_type == Run::RT_Aggregate && run.aggregate_name != "median") continue;
      bool median = run.run_type == Run::RT_Aggregate;
      if (!median && medians_.count(name) != 0) continue;
      if (median) medians_.insert(name);
      ms_[name] = run.GetAdjustedRealTime();
      for (const auto& [counter, value] : run.counters) counters_[name + " " + counter] = value;
    }
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    corpusFigures();
    largeFigures();
    manyRemotesFigures();
    auto whole = ms_.find("BM_IrhostImportAllLircCompatRemotes");
    if (whole == ms_.end()) return;
    std::printf(
        "\nirhost import of all of lirc-compat-remotes into the example file, one process:\n"
        "  %.1f ms against the target of 1000 ms (%.3f of it)\n",
        whole->second, whole->second / 1000.0);
    auto inProcess = ms_.find("BM_ImportAllLircCompatRemotes");
    if (inProcess != ms_.end()) {
      std::printf("  of which the import short of the plug-in, in process: %.1f ms\n",
                  inProcess->second);
    }
  }

 private:
  double counter(const std::string& name) const {
    auto found = counters_.find(name);
    return found == counters_.end() ? -1 : found->second;
  }

  // The corpus as one lircd.conf: irhost's import against its target and
  // beside LIRC's read_config of the same file.
  void corpusFigures() const {
    double ours = counter("BM_ImportCorpusAsLircdConf codes/s");
    if (ours < 0) return;
    std::printf(
        "\nthe corpus as one lircd.conf (%.0f codes, %.1f MB), read from disk:\n"
        "  irhost import: %.0f codes/s against the target of 100000 (%.2f of it)\n",
        counter("BM_ImportCorpusAsLircdConf codes"), counter("BM_ImportCorpusAsLircdConf MB"), ours,
        ours / 100000.0);
    double lirc = counter("BM_LircReadConfigCorpusAsLircdConf codes/s");
    if (lirc < 0) {
      std::printf("  LIRC's read_config: not linked (liblirc-dev missing at the build)\n");
      return;
    }
    std::printf("  LIRC's read_config: %.0f codes/s (irhost import %.2f times as fast)\n", lirc,
                ours / lirc);
  }

  // The large lircd.conf: time, and peak memory against its bound, with
  // the example file before the import and with the file it wrote.
  void largeFigures() const {
    auto time = ms_.find("BM_IrhostImportLargeLircdConf");
    double peak = counter("BM_IrhostImportLargeLircdConf peak_MB");
    if (time == ms_.end() || peak < 0) return;
    double source = counter("BM_IrhostImportLargeLircdConf source_MB");
    double file = counter("BM_IrhostImportLargeLircdConf file_MB");
    double bound = 2 * source + file;
    std::printf(
        "\nirhost import of a %.1f MB lircd.conf into the example file, one process:\n"
        "  %.0f ms; peak memory %.1f MB against 2 x source + file = %.1f MB (%.2f of it)\n",
        source, time->second, peak, bound, peak / bound);
    double written = counter("BM_IrhostImportLargeLircdConf written_MB");
    if (written <= 0) return;
    double fair = 2 * source + written;
    std::printf("  against 2 x source + the file written (%.1f MB) = %.1f MB (%.2f of it)\n",
                written, fair, peak / fair);
  }

  // The import of 10 000 and 100 000 one-command remotes: the ratio of
  // their times against 12.
  void manyRemotesFigures() const {
    auto small = ms_.find("BM_IrhostImportOneCommandRemotes/10000");
    auto large = ms_.find("BM_IrhostImportOneCommandRemotes/100000");
    if (small == ms_.end() || large == ms_.end() || small->second <= 0) return;
    double ratio = large->second / small->second;
    std::printf(
        "\nirhost import of one-command remotes into the example file, one process:\n"
        "  10 000 remotes %.0f ms, 100 000 remotes %.0f ms: 10 times the remotes in %.1f times "
        "the time, against the target of at most 12 (%.2f of it)\n",
        small->second, large->second, ratio, ratio / 12.0);
  }

  std::map<std::string, double> counters_;  // "benchmark counter" of the figures kept
  std::map<std::string, double> ms_;        // milliseconds, by benchmark
  std::set<std::string> medians_;           // those whose figure is a median
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  TargetReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
