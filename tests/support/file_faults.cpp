// The file-fault seam.
#include "support/file_faults.h"

#include <cassert>

namespace {
FileFaults* faults = nullptr;
}

struct FileFaultCalls {
  // Logs the call; true when it is the one to fail.
  static bool fails(const char* name) {
    faults->ops.emplace_back(name);
    return faults->ops.size() == faults->failAt;
  }
  static void* fileOpenRead(const char* path, OsOpenError* error) {
    if (fails("open-read")) {
      *error = faults->failError;
      return nullptr;
    }
    return faults->saved_.fileOpenRead(path, error);
  }
  static void* fileCreate(const char* path) {
    if (fails("create")) return nullptr;
    return faults->saved_.fileCreate(path);
  }
  static void* fileCreateNew(const char* path, const char* model, OsOpenError* error) {
    if (fails("create-new")) {
      *error = faults->failError;
      return nullptr;
    }
    return faults->saved_.fileCreateNew(path, model, error);
  }
  static OsOpenError fileCanWrite(const char* path) {
    if (fails("can-write")) return faults->failError;
    return faults->saved_.fileCanWrite(path);
  }
  static long fileRead(void* file, void* buffer, size_t size) {
    if (fails("read")) return -1;
    if (faults->readChunk != 0 && size > faults->readChunk) size = faults->readChunk;
    return faults->saved_.fileRead(file, buffer, size);
  }
  static bool fileWrite(void* file, const void* data, size_t size) {
    if (fails("write")) {
      faults->saved_.fileWrite(file, data, size / 2);
      return false;
    }
    return faults->saved_.fileWrite(file, data, size);
  }
  static bool fileFlush(void* file) {
    if (fails("flush")) return false;
    return faults->saved_.fileFlush(file);
  }
  static bool fileClose(void* file) {
    bool failing = fails("close");
    bool closed = faults->saved_.fileClose(file);
    return closed && !failing;
  }
  static bool fileReplace(const char* source, const char* target) {
    if (fails("replace")) return false;
    return faults->saved_.fileReplace(source, target);
  }
  static bool fileRemove(const char* path) {
    if (fails("remove")) return false;
    return faults->saved_.fileRemove(path);
  }
  static bool folderSync(const char* path) {
    if (fails("folder-sync")) return false;
    return faults->saved_.folderSync(path);
  }
  static size_t resolvePath(const char* path, char* out, size_t size) {
    if (fails("resolve")) return 0;
    return faults->saved_.resolvePath(path, out, size);
  }
};

FileFaults::FileFaults() : saved_(osTable) {
  assert(faults == nullptr && "one FileFaults at a time");
  faults = this;
  osTable.fileOpenRead = FileFaultCalls::fileOpenRead;
  osTable.fileCreate = FileFaultCalls::fileCreate;
  osTable.fileCreateNew = FileFaultCalls::fileCreateNew;
  osTable.fileCanWrite = FileFaultCalls::fileCanWrite;
  osTable.fileRead = FileFaultCalls::fileRead;
  osTable.fileWrite = FileFaultCalls::fileWrite;
  osTable.fileFlush = FileFaultCalls::fileFlush;
  osTable.fileClose = FileFaultCalls::fileClose;
  osTable.fileReplace = FileFaultCalls::fileReplace;
  osTable.fileRemove = FileFaultCalls::fileRemove;
  osTable.folderSync = FileFaultCalls::folderSync;
  osTable.resolvePath = FileFaultCalls::resolvePath;
}

FileFaults::~FileFaults() {
  osTable.fileOpenRead = saved_.fileOpenRead;
  osTable.fileCreate = saved_.fileCreate;
  osTable.fileCreateNew = saved_.fileCreateNew;
  osTable.fileCanWrite = saved_.fileCanWrite;
  osTable.fileRead = saved_.fileRead;
  osTable.fileWrite = saved_.fileWrite;
  osTable.fileFlush = saved_.fileFlush;
  osTable.fileClose = saved_.fileClose;
  osTable.fileReplace = saved_.fileReplace;
  osTable.fileRemove = saved_.fileRemove;
  osTable.folderSync = saved_.folderSync;
  osTable.resolvePath = saved_.resolvePath;
  faults = nullptr;
}
