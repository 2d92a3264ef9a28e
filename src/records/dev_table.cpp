// The remote-to-device table. Entries live in an array in index order (the
// lowest free entry is reused first); a hash index over the names keeps
// every lookup constant-time, so loading a file of many remotes stays linear.
// Both arrays are released when the last name leaves the table.
#include "records/dev_table.h"

#include <cstring>

#include "common/heap.h"
#include "common/trace.h"

namespace {

struct DevEntry {
  char* name;  // heap copy, or null for a free entry
  int32_t number;
};

constexpr uint32_t kEmptySlot = 0;              // index slot never used
constexpr uint32_t kDeletedSlot = 0xFFFFFFFFu;  // index slot whose name left

DevEntry* entries = nullptr;  // entries [0, entryEnd) have been used
size_t entryCapacity = 0;
size_t entryEnd = 0;
size_t liveCount = 0;
size_t lowestFree = 0;  // no free entry lies below this index

uint32_t* slots = nullptr;  // open addressing: entry index + 1, or a marker
size_t slotCount = 0;       // a power of two, or 0
size_t slotsInUse = 0;      // live and deleted

uint32_t hashName(const char* name) {
  uint32_t h = 2166136261u;
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(name); *p; ++p) {
    h = (h ^ *p) * 16777619u;
  }
  return h;
}

// The index slot that holds `name`, or -1.
long findSlot(const char* name) {
  if (slotCount == 0) return -1;
  size_t mask = slotCount - 1;
  for (size_t i = hashName(name) & mask;; i = (i + 1) & mask) {
    uint32_t s = slots[i];
    if (s == kEmptySlot) return -1;
    if (s != kDeletedSlot && strcmp(entries[s - 1].name, name) == 0) return static_cast<long>(i);
  }
}

void placeInSlots(uint32_t* table, size_t count, const char* name, uint32_t value) {
  size_t mask = count - 1;
  size_t i = hashName(name) & mask;
  while (table[i] != kEmptySlot && table[i] != kDeletedSlot) i = (i + 1) & mask;
  table[i] = value;
}

// Makes room in the index for one more name: at most half the slots in use.
bool reserveSlot() {
  if ((slotsInUse + 1) * 2 <= slotCount) return true;
  size_t count = slotCount == 0 ? 16 : slotCount;
  while ((liveCount + 1) * 4 > count) count *= 2;
  uint32_t* table = static_cast<uint32_t*>(heapAlloc(count * sizeof(uint32_t)));
  if (table == nullptr) return false;
  memset(table, 0, count * sizeof(uint32_t));
  for (size_t i = 0; i < slotCount; ++i) {
    uint32_t s = slots[i];
    if (s != kEmptySlot && s != kDeletedSlot) placeInSlots(table, count, entries[s - 1].name, s);
  }
  heapFree(slots);
  slots = table;
  slotCount = count;
  slotsInUse = liveCount;
  return true;
}

// The lowest free entry, growing the array when every entry is taken.
// Returns -1 when no memory can be had.
long takeFreeEntry() {
  while (lowestFree < entryEnd && entries[lowestFree].name != nullptr) ++lowestFree;
  if (lowestFree < entryEnd) return static_cast<long>(lowestFree);
  if (entryEnd == entryCapacity) {
    size_t capacity = entryCapacity == 0 ? 8 : entryCapacity * 2;
    DevEntry* grown = static_cast<DevEntry*>(heapAlloc(capacity * sizeof(DevEntry)));
    if (grown == nullptr) return -1;
    if (entryEnd > 0) memcpy(grown, entries, entryEnd * sizeof(DevEntry));
    heapFree(entries);
    entries = grown;
    entryCapacity = capacity;
  }
  entries[entryEnd].name = nullptr;
  return static_cast<long>(entryEnd++);
}

void releaseTableIfEmpty() {
  if (liveCount != 0) return;
  heapFree(entries);
  heapFree(slots);
  entries = nullptr;
  slots = nullptr;
  entryCapacity = entryEnd = lowestFree = slotCount = slotsInUse = 0;
}

}  // namespace

void SetDevNo(RemoteRecord* remote, int32_t number) {
  traceFormat(kTraceLineSize, "SetDevNo(%s,%d)\n", remote->name, number);
  long slot = findSlot(remote->name);
  if (slot >= 0) {
    entries[slots[slot] - 1].number = number;
    return;
  }
  long index = -1;
  char* copy = nullptr;
  if (!reserveSlot() || (index = takeFreeEntry()) < 0 ||
      (copy = dupString(remote->name)) == nullptr) {
    releaseTableIfEmpty();  // nothing stored: the quit request is posted
    return;
  }
  entries[index].name = copy;
  entries[index].number = number;
  ++liveCount;
  ++slotsInUse;
  placeInSlots(slots, slotCount, copy, static_cast<uint32_t>(index) + 1);
}

int32_t devNoOf(const RemoteRecord* remote) {
  long slot = findSlot(remote->name);
  return slot < 0 ? 0 : entries[slots[slot] - 1].number;
}

int32_t GetDevNo(RemoteRecord* remote) {
  long slot = findSlot(remote->name);
  if (slot < 0) {
    traceFormat(kTraceLineSize, "GetDevNo(%s)=NOT FOUND\n", remote->name);
    return 0;
  }
  int32_t number = entries[slots[slot] - 1].number;
  traceFormat(kTraceLineSize, "GetDevNo(%s)=%d\n", remote->name, number);
  return number;
}

void ClearDevNo(RemoteRecord* remote) {
  long slot = findSlot(remote->name);
  if (slot < 0) return;
  size_t index = slots[slot] - 1;
  heapFree(entries[index].name);
  entries[index].name = nullptr;
  slots[slot] = kDeletedSlot;
  --liveCount;
  if (index < lowestFree) lowestFree = index;
  releaseTableIfEmpty();
}

size_t devNoCount() { return liveCount; }

const char* devNoEntryName(size_t index) {
  return index < entryEnd ? entries[index].name : nullptr;
}
