// How fast LoadRemotes and SaveRemotes are against a plain line-by-line read
// of the same file, for one remote of 1 000, 10 000 and 100 000 commands with
// real code lengths, and how much heap a loaded file holds against its size.
// At the end it prints the ratios of this run.
#include <benchmark/benchmark.h>
#include <malloc.h>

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

void saveLoop(benchmark::State& state) {
  const int commands = static_cast<int>(state.range(0));
  RemoteRecord* list = makeList(commands);
  std::string path = benchFolder() + "/saved-" + std::to_string(commands) + ".txt";
  for (auto _ : state) {
    if (SaveRemotes(list, path.c_str()) != 0) state.SkipWithError("save failed");
  }
  state.SetBytesProcessed(state.iterations() * fileSize(path));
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
      seconds_[run.benchmark_name()] = run.GetAdjustedRealTime();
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
    std::printf("\nGrowth from 10 000 to 100 000 commands (10x the file; 10.00 is linear):\n");
    for (const char* name :
         {"BM_ReadLines", "BM_LoadRemotes", "BM_SaveRemotes", "BM_SaveRemotesNoSync"}) {
      std::string base = name;
      std::printf("  %-22s %8s\n", name, ratio(base + "/100000", base + "/10000").c_str());
    }
  }

 private:
  // The time of run `a` over that of run `b`, or "-" when one did not run.
  std::string ratio(const std::string& a, const std::string& b) const {
    auto x = seconds_.find(a);
    auto y = seconds_.find(b);
    if (x == seconds_.end() || y == seconds_.end() || y->second <= 0.0) return "-";
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", x->second / y->second);
    return text;
  }
  std::map<std::string, double> seconds_;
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
