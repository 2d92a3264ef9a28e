// The corpus, the many-command remote and the heap count of the benchmarks.
#include "bench_support.h"

#include <malloc.h>

#include <cstdio>
#include <cstdlib>
#include <random>

#include "bench_files.h"
#include "common/heap.h"
#include "platform/scoped_os_call.h"
#include "records/records.h"

namespace bench {

namespace {

std::vector<std::string> readCodeTexts() {
  std::vector<std::string> codes;
  for (CorpusCode& code : corpusCodes()) codes.push_back(std::move(code.pronto));
  if (!codes.empty()) return codes;
  std::fprintf(stderr, "no IR corpus found: using made-up codes of the same mean length\n");
  // The fixed seed gives the same codes in every run, so figures stay comparable.
  std::mt19937 random(7);
  for (int i = 0; i < 3000; ++i) {
    // 10 to 98 burst pairs sent once: about 560 characters on average.
    unsigned pairs = 10 + random() % 89;
    char word[8];
    std::snprintf(word, sizeof word, "%04X", pairs);
    std::string code = std::string("0000 006D ") + word + " 0000";
    // Two durations per pair, each 1 to 0x200 and so never zero. With 10 pairs the count word is
    // 000A and 20 durations follow: 19 + 20 x 5 = 119 characters.
    for (unsigned w = 0; w < 2 * pairs; ++w) {
      std::snprintf(word, sizeof word, " %04X", 1 + static_cast<unsigned>(random() % 0x200));
      code += word;
    }
    codes.push_back(code);
  }
  return codes;
}

// Heap accounting for one load: bytes in use now and at most.
size_t heapNow = 0;
size_t heapPeak = 0;

// Counts the block's usable size, which can exceed the request, because countingFree() can ask for
// that same figure again from the pointer alone.
void* countingAlloc(size_t size) {
  void* block = osDefaultTable().heapAlloc(size);
  if (block != nullptr) {
    heapNow += malloc_usable_size(block) + 8;
    if (heapNow > heapPeak) heapPeak = heapNow;
  }
  return block;
}

void countingFree(void* block) {
  // The size has to be read before the block is released.
  heapNow -= malloc_usable_size(block) + 8;
  osDefaultTable().heapFree(block);
}

}  // namespace

const std::vector<std::string>& codeTexts() {
  static const std::vector<std::string> codes = readCodeTexts();
  return codes;
}

RemoteRecord* makeRemote(const char* remote, const char* prefix, int commands) {
  const std::vector<std::string>& codes = codeTexts();
  CommandRecord* head = nullptr;
  CommandRecord* tail = nullptr;
  for (int i = 0; i < commands; ++i) {
    // The made-up codes keep the modulus above zero even without a corpus; with those 3000,
    // command 3001 takes the first code again.
    const std::string& code = codes[static_cast<size_t>(i) % codes.size()];
    std::string name = prefix + std::to_string(i + 1);
    CommandRecord* command =
        CreateCommand(dupString(name.c_str()), newCodeRecord(code.c_str(), code.size()));
    if (command == nullptr) std::abort();
    appendCommandAt(command, &head, tail);
    tail = command;
  }
  RemoteRecord* list = CreateRemote(dupString(remote), 0, 0, head);
  if (list == nullptr) std::abort();
  return list;
}

HeapUse heapOfLoad(const std::string& path) {
  // Both counters restart here, so an earlier load does not add to this one.
  heapNow = heapPeak = 0;
  ScopedOsCall<&OsTable::heapAlloc> counting(countingAlloc);
  ScopedOsCall<&OsTable::heapFree> countingRelease(countingFree);
  RemoteRecord* list = LoadRemotes(path.c_str());
  HeapUse use;
  if (list != nullptr) {
    // Copied before FreeRemotes, whose releases would lower heapNow; after a failed load the zeros
    // of HeapUse stay.
    use.peak = heapPeak;
    use.held = heapNow;
  }
  FreeRemotes(&list);
  return use;
}

long fileSize(const std::string& path) {
  FILE* f = std::fopen(path.c_str(), "rb");
  if (f == nullptr) return -1;
  std::fseek(f, 0, SEEK_END);
  // At the end of a binary stream the offset is the size in bytes.
  long size = std::ftell(f);
  std::fclose(f);
  return size;
}

}  // namespace bench
