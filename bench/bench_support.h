// What the benchmarks share: the real infrared codes they are built from,
// a remote list of many commands made of them, and the heap a loaded file
// holds. Native only: the benchmarks run on the development machine.
#ifndef TARVEX_BENCH_BENCH_SUPPORT_H_
#define TARVEX_BENCH_BENCH_SUPPORT_H_

#include <cstddef>
#include <string>
#include <vector>

#include "tarvex_irorvel.h"

namespace bench {

// The code texts (Pronto hex) of the corpus at ../shared/ir-corpus beside
// the source tree (TARVEX_SOURCE_DIR, or the tree this was built from).
// Where it is missing, says so on standard error and makes up valid codes
// of the same kind and mean length. Read once; never empty.
const std::vector<std::string>& codeTexts();

// One remote `remote` of `commands` commands named `prefix`1, `prefix`2,
// ..., each with one code, cycling through `codeTexts()`. The caller frees
// it with FreeRemotes. Aborts when the heap is exhausted.
RemoteRecord* makeRemote(const char* remote, const char* prefix, int commands);

// The plug-in's heap during one LoadRemotes of `path`: the most it held at
// once and what the loaded list holds, counted as the allocator's block
// sizes plus an 8-byte block header each. Zero both when the load fails.
struct HeapUse {
  size_t peak = 0;
  size_t held = 0;
};
HeapUse heapOfLoad(const std::string& path);

// The size of a file in bytes; -1 when it cannot be read.
long fileSize(const std::string& path);

}  // namespace bench

#endif  // TARVEX_BENCH_BENCH_SUPPORT_H_
