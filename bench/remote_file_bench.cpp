// How fast LoadRemotes and SaveRemotes are against a plain line-by-line read
// of the same file, for one remote of 1 000, 10 000 and 100 000 commands with
// real code lengths, and how much heap a loaded file holds against its size.
// A save is also set against the least any atomic replace of the file costs.
// At the end it prints the ratios of this run.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "bench_support.h"
#include "common/heap.h"
#include "platform/scoped_os_call.h"
#include "records/records.h"
#include "remotefile/remote_file.h"
#include "tarvex_irorvel.h"

namespace {

// The numbers of commands measured; --sizes=LIST chooses others.
std::vector<int> sizesRun = {1000, 10000, 100000};

void noTrace(const char*) {}

// One remote of `commands` commands, each with one real code.
RemoteRecord* makeList(int commands) { return bench::makeRemote("Bench", "Button", commands); }

std::string benchFolder() {
  static std::string folder = [] {
    char pattern[] = "/tmp/tarvex-bench-XXXXXX";
    const char* made = mkdtemp(pattern);
    if (made == nullptr) std::abort();
    return std::string(made);
  }();
  return folder;
}

// The file of `commands` commands, written once by SaveRemotes.
const std::string& fileOf(int commands) {
  static std::map<int, std::string> files;
  auto found = files.find(commands);
  if (found != files.end()) return found->second;
  std::string path = benchFolder() + "/remotes-" + std::to_string(commands) + ".txt";
  RemoteRecord* list = makeList(commands);
  if (SaveRemotes(list, path.c_str()) != 0) std::abort();
  FreeRemotes(&list);
  return files[commands] = path;
}

using bench::fileSize;

// The floor: every line of the file read whole by the C library.
void BM_ReadLines(benchmark::State& state) {
  const std::string& path = fileOf(static_cast<int>(state.range(0)));
  char* line = nullptr;
  size_t capacity = 0;
  for (auto _ : state) {
    FILE* f = std::fopen(path.c_str(), "rb");
    size_t lines = 0;
    while (getline(&line, &capacity, f) > 0) ++lines;
    std::fclose(f);
    benchmark::DoNotOptimize(lines);
  }
  free(line);
  state.SetBytesProcessed(state.iterations() * fileSize(path));
}

void BM_LoadRemotes(benchmark::State& state) {
  const std::string& path = fileOf(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    RemoteRecord* list = LoadRemotes(path.c_str());
    state.PauseTiming();
    if (list == nullptr) state.SkipWithError("load failed");
    FreeRemotes(&list);
    state.ResumeTiming();
  }
  long size = fileSize(path);
  state.SetBytesProcessed(state.iterations() * size);

  bench::HeapUse heap = bench::heapOfLoad(path);
  state.counters["file_MB"] = static_cast<double>(size) / 1e6;
  state.counters["peak_heap/file"] = static_cast<double>(heap.peak) / static_cast<double>(size);
  state.counters["held_heap/file"] = static_cast<double>(heap.held) / static_cast<double>(size);
}

// Write calls of the platform table, counted while a save runs.
long writeCalls = 0;
bool countedWrite(void* file, const void* data, size_t size) {
  ++writeCalls;
  return osDefaultTable().fileWrite(file, data, size);
}

void saveLoop(benchmark::State& state) {
  const int commands = static_cast<int>(state.range(0));
  RemoteRecord* list = makeList(commands);
  std::string path = benchFolder() + "/saved-" + std::to_string(commands) + ".txt";
  for (auto _ : state) {
    if (SaveRemotes(list, path.c_str()) != 0) state.SkipWithError("save failed");
  }
  state.SetBytesProcessed(state.iterations() * fileSize(path));
  writeCalls = 0;
  {
    ScopedOsCall<&OsTable::fileWrite> counted(countedWrite);
    SaveRemotes(list, path.c_str());
  }
  state.counters["writes"] = static_cast<double>(writeCalls);
  FreeRemotes(&list);
}

// A whole save, the file and its folder synced to the disk.
void BM_SaveRemotes(benchmark::State& state) { saveLoop(state); }

bool noSync(void*) { return true; }
bool noFolderSync(const char*) { return true; }

// The same without the two syncs: what the module itself costs.
void BM_SaveRemotesNoSync(benchmark::State& state) {
  ScopedOsCall<&OsTable::fileFlush> fileSyncOff(noSync);
  ScopedOsCall<&OsTable::folderSync> folderSyncOff(noFolderSync);
  saveLoop(state);
}

// Writes all of `size` bytes to `fd`; false on a failure.
bool writeAll(int fd, const char* data, size_t size) {
  while (size > 0) {
    ssize_t n = write(fd, data, size);
    if (n < 0) return false;
    data += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

// The floor for a save: the least any atomic replace of `bytes` at `path`
// costs. The bytes, already in memory, go in one write to a new file beside
// the target, which is synced and renamed over the target; then the folder
// is synced so that the rename lasts. False on a failure.
bool replaceFloor(const std::string& bytes, const std::string& path) {
  std::string temp = path + ".tmp";
  int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  bool ok = fd >= 0 && writeAll(fd, bytes.data(), bytes.size()) && fsync(fd) == 0;
  ok = fd >= 0 && close(fd) == 0 && ok;
  ok = ok && rename(temp.c_str(), path.c_str()) == 0;
  int folder = open(benchFolder().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ok = ok && folder >= 0 && fsync(folder) == 0;
  if (folder >= 0) close(folder);
  return ok;
}

double medianOf(std::vector<double> values) {
  if (values.empty()) return 0.0;
  std::sort(values.begin(), values.end());
  size_t n = values.size();
  return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// A save against the floor. The time of a sync swings widely with what else
// the disk is doing, so each iteration does one save and one floor replace
// of the same bytes, each first in turn, and both meet the same disk; the
// counters are the medians of each and their ratio.
void BM_SaveAgainstFloor(benchmark::State& state) {
  using Clock = std::chrono::steady_clock;
  const int commands = static_cast<int>(state.range(0));
  std::string bytes;
  {
    std::ifstream in(fileOf(commands), std::ios::binary);  // what SaveRemotes writes of the list
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  RemoteRecord* list = makeList(commands);
  std::string saved = benchFolder() + "/paired-save-" + std::to_string(commands) + ".txt";
  std::string floor = benchFolder() + "/paired-floor-" + std::to_string(commands) + ".txt";
  std::vector<double> saves;
  std::vector<double> floors;
  bool saveFirst = true;
  for (auto _ : state) {
    for (int turn = 0; turn < 2; ++turn) {
      bool isSave = (turn == 0) == saveFirst;
      Clock::time_point start = Clock::now();
      bool ok = isSave ? SaveRemotes(list, saved.c_str()) == 0 : replaceFloor(bytes, floor);
      double seconds = std::chrono::duration<double>(Clock::now() - start).count();
      (isSave ? saves : floors).push_back(seconds);
      if (!ok) state.SkipWithError("a save or the floor's replace failed");
    }
    saveFirst = !saveFirst;
  }
  FreeRemotes(&list);
  state.SetBytesProcessed(state.iterations() * 2 * static_cast<int64_t>(bytes.size()));
  state.counters["save_ms"] = medianOf(saves) * 1e3;
  state.counters["floor_ms"] = medianOf(floors) * 1e3;
  state.counters["save/floor"] = medianOf(saves) / medianOf(floors);
}

// The floor for writing: the same bytes written by the C library, unsynced.
void BM_WriteLines(benchmark::State& state) {
  const std::string& source = fileOf(static_cast<int>(state.range(0)));
  std::vector<std::string> lines;
  {
    std::ifstream in(source, std::ios::binary);
    std::string line;
    while (std::getline(in, line)) lines.push_back(line + "\n");
  }
  std::string path = source + ".plain";
  for (auto _ : state) {
    FILE* f = std::fopen(path.c_str(), "wb");
    for (const std::string& line : lines) std::fwrite(line.data(), 1, line.size(), f);
    std::fclose(f);
  }
  state.SetBytesProcessed(state.iterations() * fileSize(path));
}

void sizes(benchmark::internal::Benchmark* b) {
  for (int n : sizesRun) b->Arg(n);
  b->Unit(benchmark::kMillisecond);
}

// The benchmarks, for the sizes chosen. Those that wait for the disk count
// their iterations by the clock, not by the little cpu time they take.
void registerBenchmarks() {
  benchmark::RegisterBenchmark("BM_ReadLines", BM_ReadLines)->Apply(sizes);
  benchmark::RegisterBenchmark("BM_LoadRemotes", BM_LoadRemotes)->Apply(sizes);
  benchmark::RegisterBenchmark("BM_WriteLines", BM_WriteLines)->Apply(sizes);
  benchmark::RegisterBenchmark("BM_SaveRemotes", BM_SaveRemotes)->Apply(sizes)->UseRealTime();
  benchmark::RegisterBenchmark("BM_SaveAgainstFloor", BM_SaveAgainstFloor)
      ->Apply(sizes)
      ->UseRealTime()
      ->MinTime(1.0);  // enough pairs for steady medians, whatever the other benchmarks take
  benchmark::RegisterBenchmark("BM_SaveRemotesNoSync", BM_SaveRemotesNoSync)->Apply(sizes);
}

// Prints the usual table, then the ratios between the runs of this process.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  RatioReporter() : ConsoleReporter(OO_Tabular) {}  // plain text: no colours in logs

  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.error_occurred) continue;
      // "BM_SaveRemotes/10000", without a "/real_time" or repetition suffix.
      std::string name = run.run_name.function_name;
      if (!run.run_name.args.empty()) name += "/" + run.run_name.args;
      // The time under the name, each counter under "name:counter".
      std::map<std::string, double> values = {{name, run.GetAdjustedRealTime()}};
      for (const auto& counter : run.counters) values[name + ":" + counter.first] = counter.second;
      for (const auto& value : values) {
        if (run.run_type == Run::RT_Iteration) {
          seconds_[value.first].push_back(value.second);
        } else if (run.aggregate_name == "median") {
          medians_[value.first] = value.second;
        }
      }
    }
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    std::printf("\nRatios of this run (time per file):\n");
    std::printf("%10s %12s %12s %18s %18s\n", "commands", "load/read", "save/read",
                "save-no-sync/read", "save-no-sync/write");
    for (int n : sizesRun) {
      std::string arg = "/" + std::to_string(n);
      std::string noSync = "BM_SaveRemotesNoSync" + arg;
      std::printf("%10d %12s %12s %18s %18s\n", n,
                  ratio("BM_LoadRemotes" + arg, "BM_ReadLines" + arg).c_str(),
                  ratio("BM_SaveRemotes" + arg, "BM_ReadLines" + arg).c_str(),
                  ratio(noSync, "BM_ReadLines" + arg).c_str(),
                  ratio(noSync, "BM_WriteLines" + arg).c_str());
    }
    std::printf(
        "\nA save against the atomic-replace floor (the same bytes in one write, sync, rename,\n"
        "folder sync), the two in turns in every iteration (medians):\n");
    std::printf("%10s %12s %12s %12s\n", "commands", "save ms", "floor ms", "save/floor");
    for (int n : sizesRun) {
      std::string name = "BM_SaveAgainstFloor/" + std::to_string(n);
      std::printf("%10d %12s %12s %12s\n", n, number(name + ":save_ms").c_str(),
                  number(name + ":floor_ms").c_str(), number(name + ":save/floor").c_str());
    }
    std::printf("\nGrowth from 10 000 to 100 000 commands (10x the file; 10.00 is linear):\n");
    for (const char* name :
         {"BM_ReadLines", "BM_LoadRemotes", "BM_SaveRemotes", "BM_SaveRemotesNoSync"}) {
      std::string base = name;
      std::printf("  %-22s %8s\n", name, ratio(base + "/100000", base + "/10000").c_str());
    }
  }

 private:
  // The median time of the repetitions of one benchmark; 0 when it did not
  // run. Shown aggregates only, the runs themselves never come here.
  double median(const std::string& name) const {
    auto aggregate = medians_.find(name);
    if (aggregate != medians_.end()) return aggregate->second;
    auto found = seconds_.find(name);
    if (found == seconds_.end()) return 0.0;
    std::vector<double> times = found->second;
    std::sort(times.begin(), times.end());
    size_t n = times.size();
    return n % 2 == 1 ? times[n / 2] : (times[n / 2 - 1] + times[n / 2]) / 2;
  }

  // The median of a value, or "-" when it was not measured.
  std::string number(const std::string& name) const {
    double x = median(name);
    if (x <= 0.0) return "-";
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", x);
    return text;
  }

  // The median time of benchmark `a` over that of `b`, or "-" when one did
  // not run.
  std::string ratio(const std::string& a, const std::string& b) const {
    double x = median(a);
    double y = median(b);
    if (x <= 0.0 || y <= 0.0) return "-";
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", x / y);
    return text;
  }
  std::map<std::string, std::vector<double>> seconds_;  // by name, one per repetition
  std::map<std::string, double> medians_;               // by name, where repeated
};

}  // namespace

int main(int argc, char** argv) {
  // The trace lines are still built; where they go (a debugger, standard
  // error) is not the module's cost.
  ScopedOsCall<&OsTable::debugOutput> silent(noTrace);
  int kept = 1;
  for (int i = 1; i < argc; ++i) {
    if (std::strncmp(argv[i], "--sizes=", 8) == 0) {
      sizesRun.clear();
      for (const char* p = argv[i] + 8; *p != '\0'; p += *p == ',' ? 1 : 0) {
        char* end = nullptr;
        long n = std::strtol(p, &end, 10);
        if (end == p) break;
        if (n > 0) sizesRun.push_back(static_cast<int>(n));
        p = end;
      }
    } else {
      argv[kept++] = argv[i];
    }
  }
  argc = kept;
  registerBenchmarks();
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  std::error_code error;
  std::filesystem::remove_all(benchFolder(), error);
  return 0;
}
