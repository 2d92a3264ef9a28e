// The allocator pair and text copies of the module.
#include "common/heap.h"

#include <cstring>

#include "platform/platform.h"

void* heapAlloc(size_t size) {
  void* block = osHeapAlloc(size);
  if (block == nullptr) osQuitRequest(0);
  return block;
}

void* heapAllocQuiet(size_t size) { return osHeapAlloc(size); }

void heapFree(void* block) {
  if (block != nullptr) osHeapFree(block);
}

char* dupStringN(const char* text, size_t length) {
  char* copy = static_cast<char*>(heapAlloc(length + 1));
  if (copy == nullptr) return nullptr;
  memcpy(copy, text, length);
  copy[length] = '\0';
  return copy;
}

char* dupString(const char* text) { return dupStringN(text, strlen(text)); }
