// The platform layer on Windows: one kernel or user call per member of the
// table. Modules are found by LoadLibraryA's normal search ("tarvexdrv"
// loads tarvexdrv.dll); the heap is the process heap, which the host shares.
#include <windows.h>

#include <atomic>

#include "platform/platform.h"

namespace {

std::atomic<unsigned> quitRequests{0};

void* loadModule(const char* bareName) { return reinterpret_cast<void*>(LoadLibraryA(bareName)); }

void* findEntry(void* module, const char* name) {
  return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(module), name));
}

void freeModule(void* module) { FreeLibrary(static_cast<HMODULE>(module)); }

uint32_t lastError() { return GetLastError(); }

DWORD WINAPI threadMain(LPVOID arg) {
  OsThread* thread = static_cast<OsThread*>(arg);
  thread->body(thread->arg);
  return 0;
}

bool startThread(OsThread* thread) {
  thread->joined = 0;
  HANDLE h = CreateThread(nullptr, 0, threadMain, thread, 0, nullptr);
  if (h == nullptr) return false;
  thread->handle = reinterpret_cast<uintptr_t>(h);
  return true;
}

OsWaitResult waitThread(OsThread* thread, uint32_t milliseconds) {
  switch (WaitForSingleObject(reinterpret_cast<HANDLE>(thread->handle), milliseconds)) {
    case WAIT_OBJECT_0:
      return kOsWaitEnded;
    case WAIT_TIMEOUT:
      return kOsWaitTimedOut;
    default:
      return kOsWaitFailed;
  }
}

void closeThread(OsThread* thread) {
  CloseHandle(reinterpret_cast<HANDLE>(thread->handle));
  thread->handle = 0;
}

void debugOutput(const char* text) { OutputDebugStringA(text); }

void messageBox(const char* text, const char* caption) {
  MessageBoxA(nullptr, text, caption, MB_OK);
}

void quitRequest(int exitCode) {
  quitRequests.fetch_add(1);
  PostQuitMessage(exitCode);
}

// Straight to the standard output handle, so that no C runtime buffer of the
// module holds the text back from the host's console.
void writeStdout(const char* text) {
  HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
  if (out == nullptr || out == INVALID_HANDLE_VALUE) return;
  DWORD written = 0;
  WriteFile(out, text, static_cast<DWORD>(lstrlenA(text)), &written, nullptr);
}

void* heapAlloc(size_t size) { return HeapAlloc(GetProcessHeap(), 0, size); }

void heapFree(void* block) { HeapFree(GetProcessHeap(), 0, block); }

void* fileOpenRead(const char* path, OsOpenError* error) {
  HANDLE h = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                         OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    DWORD e = GetLastError();
    *error =
        (e == ERROR_FILE_NOT_FOUND || e == ERROR_PATH_NOT_FOUND) ? kOsOpenNotFound : kOsOpenFailed;
    return nullptr;
  }
  *error = kOsOpenOk;
  return h;
}

void* fileOpenUpdate(const char* path) {
  HANDLE h = CreateFileA(path, GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  return h == INVALID_HANDLE_VALUE ? nullptr : h;
}

// Moves the end of `h` to `size` and puts the write position back.
bool moveEnd(HANDLE h, uint64_t size) {
  LARGE_INTEGER zero;
  zero.QuadPart = 0;
  LARGE_INTEGER here;
  if (!SetFilePointerEx(h, zero, &here, FILE_CURRENT)) return false;
  LARGE_INTEGER end;
  end.QuadPart = static_cast<LONGLONG>(size);
  bool ok = SetFilePointerEx(h, end, nullptr, FILE_BEGIN) && SetEndOfFile(h);
  SetFilePointerEx(h, here, nullptr, FILE_BEGIN);
  return ok;
}

// Setting the end further out takes the space on the disk, or fails when
// the disk cannot hold it.
bool fileReserve(void* file, uint64_t size) {
  HANDLE h = static_cast<HANDLE>(file);
  LARGE_INTEGER old;
  if (!GetFileSizeEx(h, &old)) return false;
  if (size <= static_cast<uint64_t>(old.QuadPart)) return true;
  if (moveEnd(h, size)) return true;
  moveEnd(h, static_cast<uint64_t>(old.QuadPart));
  return false;
}

bool fileSetEnd(void* file, uint64_t size) { return moveEnd(static_cast<HANDLE>(file), size); }

OsOpenError openErrorFromLastError(DWORD e) {
  switch (e) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
      return kOsOpenNotFound;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
      return kOsOpenExists;
    case ERROR_ACCESS_DENIED:
    case ERROR_WRITE_PROTECT:
    case ERROR_FILENAME_EXCED_RANGE:
      return kOsOpenDenied;
    default:
      return kOsOpenFailed;
  }
}

// Access rights and attributes of `model` reach the file when
// `fileReplace` puts it in the model's place (ReplaceFileA).
void* fileCreateNew(const char* path, const char*, OsOpenError* error) {
  HANDLE h = CreateFileA(path, GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_NEW,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    *error = openErrorFromLastError(GetLastError());
    return nullptr;
  }
  *error = kOsOpenOk;
  return h;
}

OsOpenError fileCanWrite(const char* path) {
  DWORD share = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
  HANDLE h = CreateFileA(path, GENERIC_WRITE, share, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                         nullptr);
  if (h == INVALID_HANDLE_VALUE) return openErrorFromLastError(GetLastError());
  bool plain = GetFileType(h) == FILE_TYPE_DISK;
  CloseHandle(h);
  return plain ? kOsOpenOk : kOsOpenFailed;
}

long fileRead(void* file, void* buffer, size_t size) {
  DWORD got = 0;
  if (!ReadFile(static_cast<HANDLE>(file), buffer, static_cast<DWORD>(size), &got, nullptr))
    return -1;
  return static_cast<long>(got);
}

bool fileWrite(void* file, const void* data, size_t size) {
  const char* p = static_cast<const char*>(data);
  while (size > 0) {
    DWORD chunk = size > 0x40000000u ? 0x40000000u : static_cast<DWORD>(size);
    DWORD written = 0;
    if (!WriteFile(static_cast<HANDLE>(file), p, chunk, &written, nullptr) || written == 0)
      return false;
    p += written;
    size -= written;
  }
  return true;
}

bool fileFlush(void* file) { return FlushFileBuffers(static_cast<HANDLE>(file)) != 0; }

bool fileClose(void* file) { return CloseHandle(static_cast<HANDLE>(file)) != 0; }

// An existing target is replaced with ReplaceFileA, which carries its
// attributes and access rights over to the new file; a new one is moved
// into place. Both want full paths.
bool fileReplace(const char* source, const char* target) {
  if (GetFileAttributesA(target) != INVALID_FILE_ATTRIBUTES &&
      ReplaceFileA(target, source, nullptr, 0, nullptr, nullptr))
    return true;
  return MoveFileExA(source, target, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
}

bool fileRemove(const char* path) { return DeleteFileA(path) != 0; }

bool folderSync(const char*) { return true; }

size_t resolvePath(const char* path, char* out, size_t size) {
  DWORD n = GetFullPathNameA(path, static_cast<DWORD>(size), out, nullptr);
  return static_cast<size_t>(n);
}

uint32_t processId() { return GetCurrentProcessId(); }

// Each call by its member's name: two members of one type cannot trade
// places unseen, and a member left out draws a warning.
constexpr OsTable kPlatformCalls = {
    .loadModule = loadModule,
    .findEntry = findEntry,
    .freeModule = freeModule,
    .lastError = lastError,
    .startThread = startThread,
    .waitThread = waitThread,
    .closeThread = closeThread,
    .debugOutput = debugOutput,
    .messageBox = messageBox,
    .quitRequest = quitRequest,
    .writeStdout = writeStdout,
    .heapAlloc = heapAlloc,
    .heapFree = heapFree,
    .fileOpenRead = fileOpenRead,
    .fileOpenUpdate = fileOpenUpdate,
    .fileCreateNew = fileCreateNew,
    .fileCanWrite = fileCanWrite,
    .fileRead = fileRead,
    .fileWrite = fileWrite,
    .fileReserve = fileReserve,
    .fileSetEnd = fileSetEnd,
    .fileFlush = fileFlush,
    .fileClose = fileClose,
    .fileReplace = fileReplace,
    .fileRemove = fileRemove,
    .folderSync = folderSync,
    .resolvePath = resolvePath,
    .processId = processId,
};

}  // namespace

OsTable osTable = kPlatformCalls;

const OsTable& osDefaultTable() { return kPlatformCalls; }

unsigned osQuitRequestsPosted() { return quitRequests.load(); }
