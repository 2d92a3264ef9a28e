// The allocator pair and text copies of the module.
#include "common/heap.h"

#include <cstring>

#include "platform/platform.h"

// When set, it is told the call site before each allocation attempt, including those that then
// fail; frees are not reported.
void (*heapSiteObserver)(const char* site, int siteLine) = nullptr;

// On failure asks the system layer to quit, yet still returns null if that request returns, so
// callers must check.
void* heapAlloc(size_t size, const char* site, int siteLine) {
  if (heapSiteObserver != nullptr) heapSiteObserver(site, siteLine);
  void* block = osHeapAlloc(size);
  if (block == nullptr) osQuitRequest(0);
  return block;
}

// Failure is left to the caller: null comes back without a quit request.
void* heapAllocQuiet(size_t size, const char* site, int siteLine) {
  if (heapSiteObserver != nullptr) heapSiteObserver(site, siteLine);
  return osHeapAlloc(size);
}

void heapFree(void* block) {
  if (block != nullptr) osHeapFree(block);
}

// `text` needs no NUL, but `length` bytes must be readable. The caller owns the copy.
char* dupStringN(const char* text, size_t length, const char* site, int siteLine) {
  char* copy = static_cast<char*>(heapAlloc(length + 1, site, siteLine));
  if (copy == nullptr) return nullptr;
  memcpy(copy, text, length);
  copy[length] = '\0';
  return copy;
}

char* dupString(const char* text, const char* site, int siteLine) {
  return dupStringN(text, strlen(text), site, siteLine);
}
