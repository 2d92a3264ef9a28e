// The platform layer on Linux and other POSIX systems. Modules are shared
// objects ("tarvexdrv" loads libtarvexdrv.so), looked for first in the
// folder of the program or module that holds this code, the way Windows
// looks in the program's folder first, then by the dynamic loader's search.
// The debug channel is standard error, and only while the environment
// variable TARVEX_TRACE is set to a non-empty value, the way debug output
// reaches a debugger only while one is attached. The message box writes its
// caption and text to standard error and returns at once.
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <pthread.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <atomic>

#include "platform/platform.h"

namespace {

std::atomic<unsigned> quitRequests{0};

void* loadModule(const char* bareName) {
  char file[PATH_MAX];
  Dl_info self;
  if (dladdr(reinterpret_cast<void*>(&loadModule), &self) != 0 && self.dli_fname != nullptr) {
    const char* slash = strrchr(self.dli_fname, '/');
    if (slash != nullptr) {
      int n = snprintf(file, sizeof file, "%.*s/lib%s.so", static_cast<int>(slash - self.dli_fname),
                       self.dli_fname, bareName);
      if (n > 0 && static_cast<size_t>(n) < sizeof file && access(file, F_OK) == 0) {
        return dlopen(file, RTLD_NOW | RTLD_LOCAL);
      }
    }
  }
  int n = snprintf(file, sizeof file, "lib%s.so", bareName);
  if (n < 0 || static_cast<size_t>(n) >= sizeof file) return nullptr;
  return dlopen(file, RTLD_NOW | RTLD_LOCAL);
}

void* findEntry(void* module, const char* name) { return dlsym(module, name); }

void freeModule(void* module) { dlclose(module); }

// A POSIX driver reports the reason for a failure in errno, the thread's own
// last-error code on this platform.
uint32_t lastError() { return static_cast<uint32_t>(errno); }

void* threadMain(void* arg) {
  OsThread* thread = static_cast<OsThread*>(arg);
  thread->body(thread->arg);
  return nullptr;
}

bool startThread(OsThread* thread) {
  pthread_t id;
  thread->joined = 0;
  if (pthread_create(&id, nullptr, threadMain, thread) != 0) return false;
  thread->handle = static_cast<uintptr_t>(id);
  return true;
}

OsWaitResult waitThread(OsThread* thread, uint32_t milliseconds) {
  if (thread->joined) return kOsWaitEnded;
  struct timespec limit;
  clock_gettime(CLOCK_REALTIME, &limit);
  limit.tv_sec += milliseconds / 1000;
  limit.tv_nsec += static_cast<long>(milliseconds % 1000) * 1000000L;
  if (limit.tv_nsec >= 1000000000L) {
    limit.tv_sec += 1;
    limit.tv_nsec -= 1000000000L;
  }
  int rc = pthread_timedjoin_np(static_cast<pthread_t>(thread->handle), nullptr, &limit);
  if (rc == 0) {
    thread->joined = 1;
    return kOsWaitEnded;
  }
  return rc == ETIMEDOUT ? kOsWaitTimedOut : kOsWaitFailed;
}

void closeThread(OsThread* thread) {
  if (!thread->joined) pthread_detach(static_cast<pthread_t>(thread->handle));
  thread->handle = 0;
}

// The switch is looked at for every text, as Windows looks for a debug
// reader at every OutputDebugStringA: a host may set and clear it between
// calls (irhost does, to read the trace of one call only). A text that finds
// it clear costs a look-up of the environment and nothing else. Setting it
// while another thread is inside the module is the host's race to avoid.
void debugOutput(const char* text) {
  const char* sink = getenv("TARVEX_TRACE");
  if (sink == nullptr || sink[0] == '\0') return;
  fputs(text, stderr);
  fflush(stderr);
}

void messageBox(const char* text, const char* caption) {
  fprintf(stderr, "[%s] %s\n", caption, text);
  fflush(stderr);
}

void quitRequest(int) { quitRequests.fetch_add(1); }

void writeStdout(const char* text) {
  fputs(text, stdout);
  fflush(stdout);
}

void* heapAlloc(size_t size) { return malloc(size == 0 ? 1 : size); }

void heapFree(void* block) { free(block); }

// Files use plain descriptors: the module does its own text-mode handling,
// so no C runtime translation may sit in between.
void* asHandle(int fd) { return reinterpret_cast<void*>(static_cast<intptr_t>(fd) + 1); }
int asFd(void* file) { return static_cast<int>(reinterpret_cast<intptr_t>(file) - 1); }

// A folder opens for reading here but not on Windows: refuse it the same way.
void* fileOpenRead(const char* path, OsOpenError* error) {
  int fd = open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    *error = errno == ENOENT ? kOsOpenNotFound : kOsOpenFailed;
    return nullptr;
  }
  struct stat st;
  if (fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
    close(fd);
    *error = kOsOpenFailed;
    return nullptr;
  }
  *error = kOsOpenOk;
  return asHandle(fd);
}

void* fileOpenUpdate(const char* path) {
  int fd = open(path, O_WRONLY | O_CLOEXEC);
  return fd < 0 ? nullptr : asHandle(fd);
}

// Where the file system takes no reservation, the zeros are written
// themselves, and taken away again when the disk cannot hold them.
bool fileReserve(void* file, uint64_t size) {
  int fd = asFd(file);
  struct stat st;
  if (fstat(fd, &st) != 0) return false;
  uint64_t old = static_cast<uint64_t>(st.st_size);
  if (size <= old) return true;
  int error = posix_fallocate(fd, 0, static_cast<off_t>(size));
  if (error == 0) return true;
  if (error != EOPNOTSUPP && error != EINVAL) return false;
  static const char kZeros[16384] = {};
  bool ok = true;
  for (uint64_t at = old; ok && at < size;) {
    size_t piece = size - at < sizeof kZeros ? static_cast<size_t>(size - at) : sizeof kZeros;
    ssize_t n = pwrite(fd, kZeros, piece, static_cast<off_t>(at));
    if (n < 0 && errno == EINTR) continue;
    ok = n > 0;
    at += ok ? static_cast<uint64_t>(n) : 0;
  }
  ok = ok && fsync(fd) == 0;
  if (!ok && ftruncate(fd, static_cast<off_t>(old)) != 0) return false;
  return ok;
}

bool fileSetEnd(void* file, uint64_t size) {
  return ftruncate(asFd(file), static_cast<off_t>(size)) == 0;
}

OsOpenError openErrorFromErrno(int e) {
  switch (e) {
    case ENOENT:
      return kOsOpenNotFound;
    case EEXIST:
      return kOsOpenExists;
    case EACCES:
    case EPERM:
    case EROFS:
    case ENAMETOOLONG:
      return kOsOpenDenied;
    default:
      return kOsOpenFailed;
  }
}

// The new file takes the model's permission bits, and its owner where the
// process may give it away (as root): a replaced file keeps who may read it.
void* fileCreateNew(const char* path, const char* model, OsOpenError* error) {
  int fd = open(path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) {
    *error = openErrorFromErrno(errno);
    return nullptr;
  }
  struct stat st;
  if (model != nullptr && stat(model, &st) == 0) {
    if (fchown(fd, st.st_uid, st.st_gid) != 0) {
      // Not ours to give away: the file stays the caller's.
    }
    fchmod(fd, st.st_mode & 07777);
  }
  *error = kOsOpenOk;
  return asHandle(fd);
}

// O_NONBLOCK keeps a named pipe without a reader from blocking the probe.
OsOpenError fileCanWrite(const char* path) {
  int fd = open(path, O_WRONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return errno == EISDIR ? kOsOpenFailed : openErrorFromErrno(errno);
  struct stat st;
  bool plain = fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  close(fd);
  return plain ? kOsOpenOk : kOsOpenFailed;
}

long fileRead(void* file, void* buffer, size_t size) {
  for (;;) {
    ssize_t n = read(asFd(file), buffer, size);
    if (n >= 0) return static_cast<long>(n);
    if (errno != EINTR) return -1;
  }
}

bool fileWrite(void* file, const void* data, size_t size) {
  const char* p = static_cast<const char*>(data);
  while (size > 0) {
    ssize_t n = write(asFd(file), p, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    p += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

bool fileFlush(void* file) { return fsync(asFd(file)) == 0; }

bool fileClose(void* file) { return close(asFd(file)) == 0; }

bool fileReplace(const char* source, const char* target) { return rename(source, target) == 0; }

bool fileRemove(const char* path) { return unlink(path) == 0; }

bool folderSync(const char* path) {
  char folder[PATH_MAX];
  const char* slash = strrchr(path, '/');
  if (slash == nullptr) {
    strcpy(folder, ".");
  } else if (slash == path) {
    strcpy(folder, "/");
  } else {
    size_t n = static_cast<size_t>(slash - path);
    if (n >= sizeof folder) return false;
    memcpy(folder, path, n);
    folder[n] = '\0';
  }
  int fd = open(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  bool ok = fsync(fd) == 0;
  close(fd);
  return ok;
}

// Follows symbolic links one step at a time (at most 40 steps, as the kernel
// does); a relative link target is taken relative to the link's folder.
size_t resolvePath(const char* path, char* out, size_t size) {
  char current[PATH_MAX];
  size_t length = strlen(path);
  if (length >= sizeof current) return 0;
  memcpy(current, path, length + 1);
  for (int step = 0; step < 40; ++step) {
    char target[PATH_MAX];
    ssize_t n = readlink(current, target, sizeof target - 1);
    if (n < 0) break;  // not a link (or not there): this is the file
    target[n] = '\0';
    if (target[0] == '/') {
      memcpy(current, target, static_cast<size_t>(n) + 1);
    } else {
      char* slash = strrchr(current, '/');
      size_t keep = slash == nullptr ? 0 : static_cast<size_t>(slash - current) + 1;
      if (keep + static_cast<size_t>(n) >= sizeof current) return 0;
      memcpy(current + keep, target, static_cast<size_t>(n) + 1);
    }
  }
  length = strlen(current);
  if (length < size) memcpy(out, current, length + 1);
  return length;
}

uint32_t processId() { return static_cast<uint32_t>(getpid()); }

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
