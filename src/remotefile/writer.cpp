// SaveRemotes: writes a remote list to a remote file, so that a failed save
// leaves the previous file as it was. The list goes to a new file beside the
// target, which is flushed to the disk, closed, and then put in the target's
// place in one step; only where no file can be made beside the target is it
// written in place.
#include <cstring>

#include "common/heap.h"
#include "common/trace.h"
#include "platform/platform.h"
#include "records/dev_table.h"
#include "remotefile/remote_file.h"
#include "remotefile/text_io.h"
#include "tarvex_irorvel.h"

namespace {

// How many names a save tries for its temporary file before it gives up.
constexpr uint32_t kTempNameAttempts = 64;

// Counts saves in this process, so that two saves never try the same
// temporary name first.
uint32_t saveCounter = 0;

// Writes one block per remote in the written form (writeRemoteBlock), each
// with its device number from the table and the module's repeat count.
// Stops at the first failed write; false then.
bool writeBlocks(void* file, RemoteRecord* first) {
  LineWriter out(file);
  for (RemoteRecord* remote = first; remote != nullptr && out.ok(); remote = remote->next) {
    writeRemoteBlock(out, *remote, GetDevNo(remote), curRepeatCount);
  }
  return out.finish();
}

// Writes the list into `file` and pushes it to the disk; closes the file in
// every case. True when every step succeeded.
bool writeFlushClose(void* file, RemoteRecord* first) {
  bool ok = writeBlocks(file, first) && osFileFlush(file);
  bool closed = osFileClose(file);
  return ok && closed;
}

// The path that the save replaces, in a new block (the final target of a
// symbolic link, a full path on Windows). Null on failure.
char* resolveTarget(const char* path) {
  char small[512];
  size_t length = osResolvePath(path, small, sizeof small);
  if (length == 0) return nullptr;
  if (length < sizeof small) return dupStringN(small, length);
  char* target = static_cast<char*>(heapAlloc(length + 1));
  if (target == nullptr) return nullptr;
  size_t again = osResolvePath(path, target, length + 1);
  if (again == 0 || again > length) {
    heapFree(target);
    return nullptr;
  }
  return target;
}

// "<target>.<process id>-<n>.tmp" in `out` (room for the target and 32 more).
void tempName(const char* target, size_t targetLength, uint32_t n, char* out) {
  static const char kHex[] = "0123456789abcdef";
  memcpy(out, target, targetLength);
  char* p = out + targetLength;
  *p++ = '.';
  uint32_t id = osProcessId();
  for (int shift = 28; shift >= 0; shift -= 4) *p++ = kHex[(id >> shift) & 0xFu];
  *p++ = '-';
  p += formatNumber(n, p);
  memcpy(p, ".tmp", 5);
}

// Counts the bytes the blocks of the list take, as writeBlocks writes
// them (device numbers read without a trace line).
struct CountingOut {
  uint64_t size = 0;
  void put(const char*, size_t n) { size += n; }
  void endLine() { size += 2; }
  void startLine(WrittenLine, const void*) {}
};
uint64_t blocksSize(RemoteRecord* first) {
  CountingOut out;
  for (RemoteRecord* remote = first; remote != nullptr; remote = remote->next) {
    writeRemoteBlock(out, *remote, devNoOf(remote), curRepeatCount);
  }
  return out.size;
}

// Writes the list over the target's own content: for a target in a folder
// that lets us make no file beside it. The new size is taken on the disk
// first, so a full disk fails the save before a byte of the old content is
// changed; then the list is written from the start and the file cut to its
// size. Only a crash while it writes can still leave a mixed file.
int32_t saveInPlace(RemoteRecord* first, const char* target) {
  uint64_t size = blocksSize(first);
  void* file = osFileOpenUpdate(target);
  if (file == nullptr) return -1;
  if (!osFileReserve(file, size)) {
    osFileClose(file);
    return -1;
  }
  bool ok = writeBlocks(file, first) && osFileSetEnd(file, size) && osFileFlush(file);
  bool closed = osFileClose(file);
  return ok && closed ? 0 : -1;
}

int32_t saveTo(RemoteRecord* first, const char* target) {
  // A target we may not write stays as it is, even where the folder would
  // let us replace it.
  OsOpenError state = osFileCanWrite(target);
  if (state != kOsOpenOk && state != kOsOpenNotFound) return -1;
  bool existed = state == kOsOpenOk;

  size_t targetLength = strlen(target);
  char* temp = static_cast<char*>(heapAlloc(targetLength + 32));
  if (temp == nullptr) return -1;
  void* file = nullptr;
  OsOpenError error = kOsOpenFailed;
  for (uint32_t attempt = 0; attempt < kTempNameAttempts && file == nullptr; ++attempt) {
    tempName(target, targetLength, saveCounter++, temp);
    file = osFileCreateNew(temp, existed ? target : nullptr, &error);
    if (file == nullptr && error != kOsOpenExists) break;  // a taken name: try the next
  }
  if (file == nullptr) {
    heapFree(temp);
    return error == kOsOpenDenied ? saveInPlace(first, target) : -1;
  }

  int32_t result = -1;
  if (!writeFlushClose(file, first)) {
    osFileRemove(temp);
  } else if (!osFileReplace(temp, target)) {
    // Should a failed replace have taken the old file away already, the new
    // one under the temporary name is the only copy left: keep it.
    if (!existed || osFileCanWrite(target) != kOsOpenNotFound) osFileRemove(temp);
  } else {
    // The new file is in place. Making the rename itself durable is the last
    // step; where the folder cannot be synced the save still happened.
    osFolderSync(target);
    result = 0;
  }
  heapFree(temp);
  return result;
}

}  // namespace

extern "C" int32_t TARVEX_CALL SaveRemotes(RemoteRecord* first, const char* path) TARVEX_NOTHROW {
  traceFormat(kTracePathLineSize, "SaveRemotes: %s\n", path != nullptr ? path : "(null)");
  if (path == nullptr) return -1;
  char* target = resolveTarget(path);
  if (target == nullptr) return -1;
  int32_t result = saveTo(first, target);
  heapFree(target);
  return result;
}
