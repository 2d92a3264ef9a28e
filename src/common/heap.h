// The module's one allocator pair. Every record and text that crosses the
// host boundary, and every buffer the module needs, is a block of the
// platform heap taken through here, so that the host can release what it is
// given and tests can fail any allocation.
#ifndef TARVEX_COMMON_HEAP_H_
#define TARVEX_COMMON_HEAP_H_

#include <cstddef>

// Every allocating call carries the source place it was made from (filled
// in by the compiler), so that tests can take a census of the allocation
// sites their failure walks reached.
#define TARVEX_ALLOC_SITE const char* site = __builtin_FILE(), int siteLine = __builtin_LINE()

// Allocates `size` bytes. On failure posts the quit request (exit code 0),
// writes no trace line and returns null; the caller gives up its operation.
void* heapAlloc(size_t size, TARVEX_ALLOC_SITE);

// Allocates like `heapAlloc`, but a failure is silent: no quit request.
// For blocks the module can do without (a longer trace line).
void* heapAllocQuiet(size_t size, TARVEX_ALLOC_SITE);

// Releases a block from either allocator. Null is ignored.
void heapFree(void* block);

// Copies `text` into a new block of length + 1 bytes. On failure: the quit
// request, and null.
char* dupString(const char* text, TARVEX_ALLOC_SITE);

// Copies the first `length` bytes of `text` and a NUL into a new block.
// On failure: the quit request, and null.
char* dupStringN(const char* text, size_t length, TARVEX_ALLOC_SITE);

// Test hook: when set, called with the source place of every allocating
// call before the allocation is tried. Null in normal use.
extern void (*heapSiteObserver)(const char* site, int siteLine);

#endif  // TARVEX_COMMON_HEAP_H_
