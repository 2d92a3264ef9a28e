// irhost's system calls on Windows. The plug-in writes its trace with
// OutputDebugStringA, which raises a DBG_PRINTEXCEPTION_C exception for a
// debugger first and, when none takes it, hands the text to the session's
// debug-output readers through the shared "DBWIN_BUFFER" block, waiting for
// a reader's answer to each text. The trace channel takes each text at the
// exception, in this process, so that the plug-in's trace never goes out to
// that shared block at all.
#include <fcntl.h>
#include <io.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <windows.h>

#include <cerrno>
#include <cstring>
#include <functional>

#include "os/host_os.h"

namespace host {

namespace {

std::string systemMessage(DWORD code) {
  char text[512];
  DWORD n = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                           code, 0, text, sizeof text, nullptr);
  while (n > 0 && (text[n - 1] == '\r' || text[n - 1] == '\n' || text[n - 1] == ' ')) --n;
  std::string message(text, n);
  return message + (message.empty() ? "" : " ") + "(error " + std::to_string(code) + ")";
}

}  // namespace

void* openModule(const std::string& path, std::string* error) {
  HMODULE module = LoadLibraryA(path.c_str());
  if (module == nullptr) *error = systemMessage(GetLastError());
  return reinterpret_cast<void*>(module);
}

void* moduleEntry(void* module, const char* name) {
  return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(module), name));
}

void closeModule(void* module) { FreeLibrary(static_cast<HMODULE>(module)); }

std::string defaultPluginPath() {
  char self[MAX_PATH];
  DWORD n = GetModuleFileNameA(nullptr, self, sizeof self);
  if (n == 0 || n >= sizeof self) return "tarvex_irorvel.dll";
  std::string path(self, n);
  return path.substr(0, path.find_last_of("\\/") + 1) + "tarvex_irorvel.dll";
}

void* sharedHeapAlloc(size_t size) { return HeapAlloc(GetProcessHeap(), 0, size); }
void sharedHeapFree(void* block) { HeapFree(GetProcessHeap(), 0, block); }

void setEnv(const char* name, const char* value) {
  // _putenv changes the C runtime's copy, which getenv reads in every module
  // that shares the runtime, and the process environment as well.
  std::string assignment = std::string(name) + "=" + value;
  _putenv(assignment.c_str());
  SetEnvironmentVariableA(name, value);
}

bool getEnv(const char* name, std::string* value) {
  const char* v = getenv(name);
  if (v == nullptr) return false;
  *value = v;
  return true;
}

std::string newTempFile(const char* stem) {
  char folder[MAX_PATH];
  char file[MAX_PATH];
  DWORD n = GetTempPathA(sizeof folder, folder);
  if (n == 0 || n >= sizeof folder) return "";
  if (GetTempFileNameA(folder, stem, 0, file) == 0) return "";
  return file;
}

bool fileExists(const std::string& path) {
  return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

bool removeFile(const std::string& path) { return DeleteFileA(path.c_str()) != 0; }

namespace {

// A Windows error in the tool's words.
std::string reasonOf(DWORD code) {
  switch (code) {
    case ERROR_FILE_NOT_FOUND:
      return "no such file";
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
      return "no such folder";
    case ERROR_ACCESS_DENIED:
      return "permission denied (or it is a folder, or a read-only file)";
    case ERROR_WRITE_PROTECT:
      return "the disk is read-only";
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return "the disk is full";
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
      return "another program has it open";
    case ERROR_FILENAME_EXCED_RANGE:
      return "the name is too long";
    case ERROR_INVALID_NAME:
      return "the name is not a valid file name";
    default:
      return systemMessage(code);
  }
}

std::string lastReason() { return reasonOf(GetLastError()); }

HANDLE handleOf(void* handle) { return static_cast<HANDLE>(handle); }

}  // namespace

std::string lastErrorReason() {
  switch (errno) {
    case ENOENT:
      return "no such file or folder";
    case EACCES:
      return "permission denied (or it is a folder)";
    case ENOSPC:
      return "the disk is full";
    case EROFS:
      return "the disk is read-only";
    case EISDIR:
      return "it is a folder";
    default:
      return strerror(errno);
  }
}

bool pathState(const std::string& path, PathState* state, std::string* reason) {
  *state = PathState();
  DWORD attributes = GetFileAttributesA(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    DWORD error = GetLastError();
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) return true;
    *reason = reasonOf(error);
    return false;
  }
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    state->kind = PathKind::kFolder;
    return true;
  }
  HANDLE file = CreateFileA(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                            nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    // Gone since its attributes were read (a save that moves the old file
    // aside first): missing now.
    DWORD error = GetLastError();
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) return true;
    *reason = reasonOf(error);
    return false;
  }
  BY_HANDLE_FILE_INFORMATION info;
  bool ok = GetFileInformationByHandle(file, &info) != 0;
  DWORD type = GetFileType(file);
  // Where the file system keeps no change time (FAT), it stays 0.
  FILE_BASIC_INFO basic = {};
  if (ok && GetFileInformationByHandleEx(file, FileBasicInfo, &basic, sizeof basic)) {
    state->statusChanged = basic.ChangeTime.QuadPart;
  }
  CloseHandle(file);
  if (!ok) {
    *reason = lastReason();
    return false;
  }
  state->kind = type == FILE_TYPE_DISK ? PathKind::kFile : PathKind::kOther;
  state->size = (static_cast<uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
  state->modified =
      static_cast<int64_t>((static_cast<uint64_t>(info.ftLastWriteTime.dwHighDateTime) << 32) |
                           info.ftLastWriteTime.dwLowDateTime);
  state->id.volume = info.dwVolumeSerialNumber;
  state->id.index = (static_cast<uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
  state->id.known = true;
  return true;
}

std::string resolvedPath(const std::string& path) { return path; }

FILE* openForReading(const std::string& path) {
  HANDLE file = CreateFileA(path.c_str(), GENERIC_READ,
                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    DWORD error = GetLastError();
    errno = error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? ENOENT : EACCES;
    return nullptr;
  }
  int fd = _open_osfhandle(reinterpret_cast<intptr_t>(file), _O_RDONLY | _O_BINARY);
  if (fd < 0) {
    CloseHandle(file);
    return nullptr;
  }
  FILE* stream = _fdopen(fd, "rb");
  if (stream == nullptr) _close(fd);
  return stream;
}

OutputFile::~OutputFile() {
  if (handle_ != nullptr) CloseHandle(handleOf(handle_));
}

bool OutputFile::createNew(const std::string& path, const std::string&, bool* taken,
                           std::string* reason) {
  *taken = false;
  HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    DWORD error = GetLastError();
    *taken = error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS;
    *reason = reasonOf(error);
    return false;
  }
  handle_ = file;
  return true;
}

bool OutputFile::openExisting(const std::string& path, std::string* reason) {
  HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    *reason = lastReason();
    return false;
  }
  handle_ = file;
  return true;
}

bool OutputFile::write(const void* data, size_t size, std::string* reason) {
  const char* p = static_cast<const char*>(data);
  while (size > 0) {
    DWORD piece = static_cast<DWORD>(size > (1u << 30) ? (1u << 30) : size);
    DWORD written = 0;
    if (!WriteFile(handleOf(handle_), p, piece, &written, nullptr) || written == 0) {
      *reason = written == 0 && GetLastError() == 0 ? "the disk is full" : lastReason();
      return false;
    }
    p += written;
    size -= written;
  }
  return true;
}

bool OutputFile::reserve(uint64_t size, std::string* reason) {
  HANDLE file = handleOf(handle_);
  LARGE_INTEGER old;
  LARGE_INTEGER here;
  LARGE_INTEGER zero;
  zero.QuadPart = 0;
  if (!GetFileSizeEx(file, &old) || !SetFilePointerEx(file, zero, &here, FILE_CURRENT)) {
    *reason = lastReason();
    return false;
  }
  if (size <= static_cast<uint64_t>(old.QuadPart)) return true;
  // Setting the end further out takes the space on the disk (the new bytes
  // read as zeros), or fails when the disk cannot hold it.
  LARGE_INTEGER end;
  end.QuadPart = static_cast<LONGLONG>(size);
  bool ok = SetFilePointerEx(file, end, nullptr, FILE_BEGIN) && SetEndOfFile(file);
  if (!ok) {
    *reason = lastReason();
    SetFilePointerEx(file, old, nullptr, FILE_BEGIN);
    SetEndOfFile(file);
  }
  SetFilePointerEx(file, here, nullptr, FILE_BEGIN);
  return ok;
}

bool OutputFile::setEnd(uint64_t size, std::string* reason) {
  HANDLE file = handleOf(handle_);
  LARGE_INTEGER here;
  LARGE_INTEGER zero;
  zero.QuadPart = 0;
  LARGE_INTEGER end;
  end.QuadPart = static_cast<LONGLONG>(size);
  bool ok = SetFilePointerEx(file, zero, &here, FILE_CURRENT) &&
            SetFilePointerEx(file, end, nullptr, FILE_BEGIN) && SetEndOfFile(file);
  if (!ok) *reason = lastReason();
  SetFilePointerEx(file, here, nullptr, FILE_BEGIN);
  return ok;
}

bool OutputFile::flushToDisk(std::string* reason) {
  if (FlushFileBuffers(handleOf(handle_))) return true;
  *reason = lastReason();
  return false;
}

bool OutputFile::close(std::string* reason) {
  if (handle_ == nullptr) return true;
  HANDLE file = handleOf(handle_);
  handle_ = nullptr;
  if (CloseHandle(file)) return true;
  *reason = lastReason();
  return false;
}

namespace {

// A failed call's error in kind.
FileFault faultOf(DWORD error) {
  switch (error) {
    case ERROR_ACCESS_DENIED:
      return FileFault::kDenied;
    case ERROR_WRITE_PROTECT:
      return FileFault::kReadOnlyDisk;
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
      return FileFault::kHeldOpen;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
      return FileFault::kTaken;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return FileFault::kDiskFull;
    case ERROR_CANNOT_MAKE:
      return FileFault::kNoFileRoom;
    default:
      return FileFault::kOther;
  }
}

// The folder part of `path`, with its separator, for the disk calls.
std::string folderWithSeparator(const std::string& path) {
  size_t slash = path.find_last_of("\\/");
  return slash == std::string::npos ? ".\\" : path.substr(0, slash + 1);
}

}  // namespace

FileFault changeAccess(const std::string& path, std::string* reason) {
  DWORD attributes = GetFileAttributesA(path.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0) {
    *reason = "it is marked read-only";
    return FileFault::kReadOnlyFile;
  }
  // Opened as a save needs it (to write, and to be replaced), letting every
  // other program go on: a program that holds it without letting it be
  // replaced makes this fail with a sharing violation. Nothing is written.
  HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE | DELETE,
                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    DWORD error = GetLastError();
    *reason = reasonOf(error);
    return faultOf(error);
  }
  CloseHandle(file);
  return FileFault::kNone;
}

FileFault probeNewFile(const std::string& path, uint64_t size, std::string* reason) {
  HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                            FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    DWORD error = GetLastError();
    *reason = reasonOf(error);
    return faultOf(error);
  }
  FileFault fault = FileFault::kNone;
  LARGE_INTEGER end;
  end.QuadPart = static_cast<LONGLONG>(size);
  if (size > 0 && !(SetFilePointerEx(file, end, nullptr, FILE_BEGIN) && SetEndOfFile(file))) {
    DWORD error = GetLastError();
    *reason = reasonOf(error);
    fault = faultOf(error);
  }
  CloseHandle(file);  // removes it
  return fault;
}

bool freeBytesBeside(const std::string& path, uint64_t* bytes) {
  ULARGE_INTEGER available;
  if (!GetDiskFreeSpaceExA(folderWithSeparator(path).c_str(), &available, nullptr, nullptr)) {
    return false;
  }
  *bytes = available.QuadPart;
  return true;
}

bool replaceFile(const std::string& source, const std::string& target, std::string* reason) {
  if (MoveFileExA(source.c_str(), target.c_str(),
                  MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    return true;
  }
  *reason = lastReason();
  return false;
}

void syncFolderOf(const std::string&) {}

std::vector<std::string> folderEntries(const std::string& folder) {
  std::vector<std::string> names;
  std::string pattern = (folder.empty() ? std::string(".") : folder) + "\\*";
  WIN32_FIND_DATAA found;
  HANDLE search = FindFirstFileA(pattern.c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return names;
  do {
    std::string name = found.cFileName;
    if (name != "." && name != "..") names.push_back(name);
  } while (FindNextFileA(search, &found));
  FindClose(search);
  return names;
}

uint32_t processId() { return GetCurrentProcessId(); }

bool processRunning(uint32_t id) {
  if (id == 0) return false;
  HANDLE process = OpenProcess(SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, id);
  if (process == nullptr) return GetLastError() == ERROR_ACCESS_DENIED;
  bool running = WaitForSingleObject(process, 0) == WAIT_TIMEOUT;
  CloseHandle(process);
  return running;
}

FileLock::Result FileLock::tryLock(const std::string& path, std::string* reason) {
  release();
  // Opened for this process alone and removed when closed: another open
  // fails with a sharing violation while we hold it, or with access denied
  // in the moment the file is being removed.
  // A reparse point (a symbolic link, a junction) is opened as itself,
  // never followed, and refused.
  DWORD attributes = GetFileAttributesA(path.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES &&
      (attributes & (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY)) != 0) {
    *reason = "it is a link or a folder, and irhost's lock never is";
    return kRefused;
  }
  HANDLE file = CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS,
                            FILE_ATTRIBUTE_HIDDEN | FILE_FLAG_DELETE_ON_CLOSE |
                                FILE_FLAG_OPEN_REPARSE_POINT,
                            nullptr);
  BY_HANDLE_FILE_INFORMATION info;
  if (file != INVALID_HANDLE_VALUE &&
      (!GetFileInformationByHandle(file, &info) ||
       (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 ||
       GetFileType(file) != FILE_TYPE_DISK)) {
    CloseHandle(file);
    *reason = "it is not a plain file, and irhost's lock always is";
    return kRefused;
  }
  if (file == INVALID_HANDLE_VALUE) {
    DWORD error = GetLastError();
    if (error == ERROR_SHARING_VIOLATION || error == ERROR_ACCESS_DENIED) {
      *reason = reasonOf(error);
      return kBusy;
    }
    *reason = reasonOf(error);
    return kFailed;
  }
  handle_ = file;
  path_ = path;
  return kLocked;
}

void FileLock::release() {
  if (handle_ == nullptr) return;
  CloseHandle(handleOf(handle_));
  handle_ = nullptr;
}

void sleepFor(int milliseconds) { Sleep(static_cast<DWORD>(milliseconds)); }

bool stdoutIsTerminal() {
  DWORD mode = 0;
  return GetConsoleMode(GetStdHandle(STD_OUTPUT_HANDLE), &mode) != 0;
}

bool stdinIsTerminal() {
  DWORD mode = 0;
  return GetConsoleMode(GetStdHandle(STD_INPUT_HANDLE), &mode) != 0;
}

bool stderrIsTerminal() {
  DWORD mode = 0;
  return GetConsoleMode(GetStdHandle(STD_ERROR_HANDLE), &mode) != 0;
}

FILE* messages() { return stderr; }

namespace {

// The process's debug texts, for every TraceChannel of it: one vectored
// exception handler while any channel exists, and the sink of the one that
// is started. The handler reads them under the lock shared; channels
// change them under it alone, so a sink is never called once stop() has
// returned.
struct DebugTexts {
  SRWLOCK lock = SRWLOCK_INIT;
  int channels = 0;
  void* handler = nullptr;
  DWORD handlerError = 0;  // why AddVectoredExceptionHandler failed
  const std::function<void(const char*, size_t)>* sink = nullptr;
};

DebugTexts& debugTexts() {
  static DebugTexts texts;
  return texts;
}

// OutputDebugStringA's exception, taken before any debugger-less fallback:
// continuing execution returns from OutputDebugStringA at once, as when a
// debugger has shown the text. Its arguments are the text's length with
// its terminating zero, and the text. Every other exception goes on.
LONG CALLBACK takeDebugText(EXCEPTION_POINTERS* exception) {
  const EXCEPTION_RECORD* record = exception->ExceptionRecord;
  if (record->ExceptionCode != DBG_PRINTEXCEPTION_C || record->NumberParameters < 2) {
    return EXCEPTION_CONTINUE_SEARCH;
  }
  size_t size = static_cast<size_t>(record->ExceptionInformation[0]);
  const char* text = reinterpret_cast<const char*>(record->ExceptionInformation[1]);
  DebugTexts& texts = debugTexts();
  AcquireSRWLockShared(&texts.lock);
  if (texts.sink != nullptr && text != nullptr) (*texts.sink)(text, strnlen(text, size));
  ReleaseSRWLockShared(&texts.lock);
  return EXCEPTION_CONTINUE_EXECUTION;
}

}  // namespace

struct TraceChannel::State {
  std::function<void(const char*, size_t)> sink;
};

TraceChannel::TraceChannel() {
  DebugTexts& texts = debugTexts();
  AcquireSRWLockExclusive(&texts.lock);
  if (texts.channels++ == 0) {
    // First in line, ahead of any handler the plug-in or a runtime adds.
    texts.handler = AddVectoredExceptionHandler(1, takeDebugText);
    texts.handlerError = texts.handler == nullptr ? GetLastError() : 0;
  }
  ReleaseSRWLockExclusive(&texts.lock);
}

TraceChannel::~TraceChannel() {
  stop();
  DebugTexts& texts = debugTexts();
  AcquireSRWLockExclusive(&texts.lock);
  if (--texts.channels == 0 && texts.handler != nullptr) {
    RemoveVectoredExceptionHandler(texts.handler);
    texts.handler = nullptr;
  }
  ReleaseSRWLockExclusive(&texts.lock);
}

bool TraceChannel::start(std::function<void(const char*, size_t)> sink, std::string* error) {
  if (state_ != nullptr) return true;
  DebugTexts& texts = debugTexts();
  AcquireSRWLockExclusive(&texts.lock);
  bool taken = texts.handler != nullptr;
  if (taken) {
    state_ = new State{std::move(sink)};
    texts.sink = &state_->sink;
  } else {
    *error = "cannot read the plug-in's trace: " + systemMessage(texts.handlerError);
  }
  ReleaseSRWLockExclusive(&texts.lock);
  return taken;
}

void TraceChannel::write(const std::string& text) {
  if (state_ != nullptr) OutputDebugStringA(text.c_str());
}

void TraceChannel::stop() {
  if (state_ == nullptr) return;
  DebugTexts& texts = debugTexts();
  AcquireSRWLockExclusive(&texts.lock);
  if (texts.sink == &state_->sink) texts.sink = nullptr;
  ReleaseSRWLockExclusive(&texts.lock);
  delete state_;
  state_ = nullptr;
}

}  // namespace host
