// The file-fault seam: each call logs itself, fails when its number comes
// up, and passes on to the call it replaced otherwise.
#include "support/file_faults.h"

// Each replacement calls fails() exactly once, so one file call makes one entry in ops, and then
// forwards through previous() of the matching guard in the live FileFaults. The functions are
// static and get no object, so they find it through current(); none of them may run without a
// living FileFaults.
struct FileFaultCalls {
  static FileFaults& faults() { return *FileFaults::current(); }
  // Logs the call; true when it is the one to fail.
  static bool fails(const char* name) {
    // The name is added before the comparison, so the size is this call's number counted from 1.
    // With failAt 3, the third call compares 3 == 3 and fails, and the fourth passes again. A
    // failAt of 0 never matches, as the size is at least 1 here. Clearing ops restarts the
    // numbering.
    faults().ops.emplace_back(name);
    return faults().ops.size() == faults().failAt;
  }
  static void* fileOpenRead(const char* path, OsOpenError* error) {
    if (fails("open-read")) {
      *error = faults().failError;
      return nullptr;
    }
    return faults().fileOpenRead_.previous()(path, error);
  }
  static void* fileOpenUpdate(const char* path) {
    if (fails("open-update")) return nullptr;
    return faults().fileOpenUpdate_.previous()(path);
  }
  static void* fileCreateNew(const char* path, const char* model, OsOpenError* error) {
    if (fails("create-new")) {
      *error = faults().failError;
      return nullptr;
    }
    return faults().fileCreateNew_.previous()(path, model, error);
  }
  static OsOpenError fileCanWrite(const char* path) {
    // The result is itself the error here, so failError is returned and not stored through a
    // pointer.
    if (fails("can-write")) return faults().failError;
    return faults().fileCanWrite_.previous()(path);
  }
  static long fileRead(void* file, void* buffer, size_t size) {
    if (fails("read")) return -1;
    // A cap forces short reads: with readChunk 4, a request for 10 bytes asks the replaced call
    // for 4. A caller that loops then logs one "read" per piece, which shifts the numbers of the
    // calls after it.
    if (faults().readChunk != 0 && size > faults().readChunk) size = faults().readChunk;
    return faults().fileRead_.previous()(file, buffer, size);
  }
  static bool fileWrite(void* file, const void* data, size_t size) {
    if (fails("write")) {
      // Half the data goes to the file before the failure, so a test can see what a broken write
      // leaves: 5 bytes write 5 / 2 = 2, and 1 byte writes none. The result is ignored because the
      // call reports failure either way.
      faults().fileWrite_.previous()(file, data, size / 2);
      return false;
    }
    return faults().fileWrite_.previous()(file, data, size);
  }
  static bool fileReserve(void* file, uint64_t size) {
    if (fails("reserve")) return false;
    return faults().fileReserve_.previous()(file, size);
  }
  static bool fileSetEnd(void* file, uint64_t size) {
    if (fails("set-end")) return false;
    return faults().fileSetEnd_.previous()(file, size);
  }
  static bool fileFlush(void* file) {
    if (fails("flush")) return false;
    return faults().fileFlush_.previous()(file);
  }
  static bool fileClose(void* file) {
    // The call is logged first, but the replaced close runs in both cases, so a chosen failure
    // does not keep the file open.
    bool failing = fails("close");
    bool closed = faults().fileClose_.previous()(file);
    return closed && !failing;
  }
  static bool fileReplace(const char* source, const char* target) {
    if (fails("replace")) return false;
    return faults().fileReplace_.previous()(source, target);
  }
  static bool fileRemove(const char* path) {
    if (fails("remove")) return false;
    return faults().fileRemove_.previous()(path);
  }
  static bool folderSync(const char* path) {
    if (fails("folder-sync")) return false;
    return faults().folderSync_.previous()(path);
  }
  static size_t resolvePath(const char* path, char* out, size_t size) {
    if (fails("resolve")) return 0;
    return faults().resolvePath_.previous()(path, out, size);
  }
};

// A further file call needs a function above, a guard member and an entry here; without them it
// would run unlogged and could not be failed.
FileFaults::FileFaults()
    : fileOpenRead_(FileFaultCalls::fileOpenRead),
      fileOpenUpdate_(FileFaultCalls::fileOpenUpdate),
      fileCreateNew_(FileFaultCalls::fileCreateNew),
      fileCanWrite_(FileFaultCalls::fileCanWrite),
      fileRead_(FileFaultCalls::fileRead),
      fileWrite_(FileFaultCalls::fileWrite),
      fileReserve_(FileFaultCalls::fileReserve),
      fileSetEnd_(FileFaultCalls::fileSetEnd),
      fileFlush_(FileFaultCalls::fileFlush),
      fileClose_(FileFaultCalls::fileClose),
      fileReplace_(FileFaultCalls::fileReplace),
      fileRemove_(FileFaultCalls::fileRemove),
      folderSync_(FileFaultCalls::folderSync),
      resolvePath_(FileFaultCalls::resolvePath) {}
