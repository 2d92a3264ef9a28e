// How fast LoadRemotes and SaveRemotes are against a plain line-by-line read
// of the same file, for one remote of 1 000, 10 000 and 100 000 commands with
// real code lengths, and how much heap a loaded file holds against its size.
// A save is also set against the least any atomic replace of the file costs.
// At the end it prints the ratios of this run.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "common/heap.h"
#include "platform/platform.h"
#include "records/records.h"
#include "remotefile/remote_file.h"
#include "tarvex_irorvel.h"

namespace {

const int kSizes[] = {1000, 10000, 100000};

// Code texts: the real corpus when it is there, otherwise made-up ones of
// the same kind and mean length.
std::vector<std::string> codeTexts() {
  std::vector<std::string> codes;
  const char* dir = std::getenv("TARVEX_SOURCE_DIR");
  std::string root = dir != nullptr ? dir : TARVEX_DEFAULT_SOURCE_DIR;
  std::ifstream in(root + "/../shared/ir-corpus/codes.tsv", std::ios::binary);
  std::string line;
  while (std::getline(in, line)) {
    size_t tab = line.rfind('\t');
    if (tab != std::string::npos) codes.push_back(line.substr(tab + 1));
  }
  if (!codes.empty()) return codes;
  std::fprintf(stderr, "no IR corpus found: using made-up codes of the same mean length\n");
  std::mt19937 random(7);
  for (int i = 0; i < 3000; ++i) {
    std::string code = "0000 006D 0022 0002";
    size_t words = 20 + random() % 250;  // 5 characters each: about 560 on average
    for (size_t w = 0; w < words; ++w) {
      char word[8];
      std::snprintf(word, sizeof word, " %04X", static_cast<unsigned>(random() % 0x200));
      code += word;
    }
    codes.push_back(code);
  }
  return codes;
}

void noTrace(const char*) {}

// One remote of `commands` commands, each with one real code.
RemoteRecord* makeList(int commands) {
  static const std::vector<std::string> codes = codeTexts();
  CommandRecord* head = nullptr;
  CommandRecord* tail = nullptr;
  for (int i = 0; i < commands; ++i) {
    const std::string& code = codes[static_cast<size_t>(i) % codes.size()];
    std::string name = "Button" + std::to_string(i);
    CommandRecord* command =
        CreateCommand(dupString(name.c_str()), newCodeRecord(code.c_str(), code.size()));
    appendCommandAt(command, &head, tail);
    tail = command;
  }
  return CreateRemote(dupString("Bench"), 0, 0, head);
}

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

long fileSize(const std::string& path) {
  FILE* f = std::fopen(path.c_str(), "rb");
  std::fseek(f, 0, SEEK_END);
  long size = std::ftell(f);
  std::fclose(f);
  return size;
}

// Heap accounting for one load: bytes in use now and at most, counted as
// the allocator's block sizes plus its 8-byte block header.
size_t heapNow = 0;
size_t heapPeak = 0;
void* countingAlloc(size_t size) {
  void* block = osDefaultTable().heapAlloc(size);
  if (block != nullptr) {
    heapNow += malloc_usable_size(block) + 8;
    if (heapNow > heapPeak) heapPeak = heapNow;
  }
  return block;
}
void countingFree(void* block) {
  heapNow -= malloc_usable_size(block) + 8;
  osDefaultTable().heapFree(block);
}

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

  heapNow = heapPeak = 0;
  osTable.heapAlloc = countingAlloc;
  osTable.heapFree = countingFree;
  RemoteRecord* list = LoadRemotes(path.c_str());
  size_t peak = heapPeak;
  size_t held = heapNow;
  FreeRemotes(&list);
  osTable.heapAlloc = osDefaultTable().heapAlloc;
  osTable.heapFree = osDefaultTable().heapFree;
  state.counters["file_MB"] = static_cast<double>(size) / 1e6;
  state.counters["peak_heap/file"] = static_cast<double>(peak) / static_cast<double>(size);
  state.counters["held_heap/file"] = static_cast<double>(held) / static_cast<double>(size);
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
  osTable.fileWrite = countedWrite;
  SaveRemotes(list, path.c_str());
  osTable.fileWrite = osDefaultTable().fileWrite;
  state.counters["writes"] = static_cast<double>(writeCalls);
  FreeRemotes(&list);
}

// A whole save, the file and its folder synced to the disk.
void BM_SaveRemotes(benchmark::State& state) { saveLoop(state); }

bool noSync(void*) { return true; }
bool noFolderSync(const char*) { return true; }

// The same without the two syncs: what the module itself costs.
void BM_SaveRemotesNoSync(benchmark::State& state) {
  osTable.fileFlush = noSync;
  osTable.folderSync = noFolderSync;
  saveLoop(state);
  osTable.fileFlush = osDefaultTable().fileFlush;
  osTable.folderSync = osDefaultTable().folderSync;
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

// The floor for a save: the least any atomic replace of the file costs. The
// same bytes, already in memory, go in one write to a new file beside the
// target, which is synced and renamed over the target; then the folder is
// synced so that the rename lasts.
void BM_ReplaceFloor(benchmark::State& state) {
  const std::string& source = fileOf(static_cast<int>(state.range(0)));
  std::string bytes;
  {
    std::ifstream in(source, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  std::string path = source + ".floor";
  std::string temp = path + ".tmp";
  for (auto _ : state) {
    int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    bool ok = fd >= 0 && writeAll(fd, bytes.data(), bytes.size()) && fsync(fd) == 0;
    ok = fd >= 0 && close(fd) == 0 && ok;
    ok = ok && rename(temp.c_str(), path.c_str()) == 0;
    int folder = open(benchFolder().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ok = ok && folder >= 0 && fsync(folder) == 0;
    if (folder >= 0) close(folder);
    if (!ok) state.SkipWithError("the floor's replace failed");
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(bytes.size()));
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
  for (int n : kSizes) b->Arg(n);
  b->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_ReadLines)->Apply(sizes);
BENCHMARK(BM_LoadRemotes)->Apply(sizes);
BENCHMARK(BM_WriteLines)->Apply(sizes);
BENCHMARK(BM_ReplaceFloor)->Apply(sizes);
BENCHMARK(BM_SaveRemotes)->Apply(sizes);
BENCHMARK(BM_SaveRemotesNoSync)->Apply(sizes);

// Prints the usual table, then the ratios between the runs of this process.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  RatioReporter() : ConsoleReporter(OO_Tabular) {}  // plain text: no colours in logs

  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.run_type != Run::RT_Iteration || run.error_occurred) continue;
      seconds_[run.run_name.str()].push_back(run.GetAdjustedRealTime());
    }
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    std::printf("\nRatios of this run (time per file):\n");
    std::printf("%10s %12s %12s %18s %18s\n", "commands", "load/read", "save/read",
                "save-no-sync/read", "save-no-sync/write");
    for (int n : kSizes) {
      std::string arg = "/" + std::to_string(n);
      std::string noSync = "BM_SaveRemotesNoSync" + arg;
      std::printf("%10d %12s %12s %18s %18s\n", n,
                  ratio("BM_LoadRemotes" + arg, "BM_ReadLines" + arg).c_str(),
                  ratio("BM_SaveRemotes" + arg, "BM_ReadLines" + arg).c_str(),
                  ratio(noSync, "BM_ReadLines" + arg).c_str(),
                  ratio(noSync, "BM_WriteLines" + arg).c_str());
    }
    std::printf(
        "\nA save against the atomic-replace floor (one write, sync, rename, folder sync):\n");
    std::printf("%10s %12s\n", "commands", "save/floor");
    for (int n : kSizes) {
      std::string arg = "/" + std::to_string(n);
      std::printf("%10d %12s\n", n, ratio("BM_SaveRemotes" + arg, "BM_ReplaceFloor" + arg).c_str());
    }
    std::printf("\nGrowth from 10 000 to 100 000 commands (10x the file; 10.00 is linear):\n");
    for (const char* name :
         {"BM_ReadLines", "BM_LoadRemotes", "BM_SaveRemotes", "BM_SaveRemotesNoSync"}) {
      std::string base = name;
      std::printf("  %-22s %8s\n", name, ratio(base + "/100000", base + "/10000").c_str());
    }
  }

 private:
  // The median time of the repetitions of one benchmark; 0 when it did not run.
  double median(const std::string& name) const {
    auto found = seconds_.find(name);
    if (found == seconds_.end()) return 0.0;
    std::vector<double> times = found->second;
    std::sort(times.begin(), times.end());
    size_t n = times.size();
    return n % 2 == 1 ? times[n / 2] : (times[n / 2 - 1] + times[n / 2]) / 2;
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
};

}  // namespace

int main(int argc, char** argv) {
  // The trace lines are still built; where they go (a debugger, standard
  // error) is not the module's cost.
  osTable.debugOutput = noTrace;
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  std::error_code error;
  std::filesystem::remove_all(benchFolder(), error);
  return 0;
}
