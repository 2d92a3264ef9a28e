// irhost's system calls on Linux and other POSIX systems. The plug-in writes
// its trace to standard error while TARVEX_TRACE is set, and looks at the
// switch for every text; so the trace channel sets it and puts a pipe in
// place of standard error while it is read, and clears it again after. The
// tool's own messages go to the original standard error.
#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

#include "os/host_os.h"

namespace host {

namespace {
constexpr char kTraceSwitch[] = "TARVEX_TRACE";
}  // namespace

void* openModule(const std::string& path, std::string* error) {
  // A bare file name would send dlopen to the library search path.
  std::string file = path.find('/') == std::string::npos ? "./" + path : path;
  void* module = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (module == nullptr) {
    const char* reason = dlerror();
    *error = reason != nullptr ? reason : "unknown error";
  }
  return module;
}

void* moduleEntry(void* module, const char* name) { return dlsym(module, name); }

void closeModule(void* module) { dlclose(module); }

std::string defaultPluginPath() {
  char self[PATH_MAX];
  ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  if (n <= 0) return "libtarvex_irorvel.so";
  self[n] = '\0';
  std::string path(self);
  return path.substr(0, path.rfind('/') + 1) + "libtarvex_irorvel.so";
}

void* sharedHeapAlloc(size_t size) { return malloc(size == 0 ? 1 : size); }
void sharedHeapFree(void* block) { free(block); }

void setEnv(const char* name, const char* value) { setenv(name, value, 1); }

bool getEnv(const char* name, std::string* value) {
  const char* v = getenv(name);
  if (v == nullptr) return false;
  *value = v;
  return true;
}

std::string newTempFile(const char* stem) {
  const char* dir = getenv("TMPDIR");
  std::string pattern =
      std::string(dir != nullptr && dir[0] != '\0' ? dir : "/tmp") + "/" + stem + "-XXXXXX";
  int fd = mkstemp(&pattern[0]);
  if (fd < 0) return "";
  close(fd);
  return pattern;
}

bool fileExists(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0;
}

bool removeFile(const std::string& path) { return unlink(path.c_str()) == 0; }

std::string lastErrorReason() {
  switch (errno) {
    case ENOENT:
      return "no such file or folder";
    case ENOTDIR:
      return "a part of the path is a file, not a folder";
    case EISDIR:
      return "it is a folder";
    case EACCES:
    case EPERM:
      return "permission denied";
    case EROFS:
      return "the disk is read-only";
    case ENOSPC:
      return "the disk is full";
#ifdef EDQUOT
    case EDQUOT:
      return "the disk quota is used up";
#endif
    case EFBIG:
      return "the file would be too large";
    case ENAMETOOLONG:
      return "the name is too long";
    case EBUSY:
    case ETXTBSY:
      return "it is in use";
    case EIO:
      return "the disk reported an error";
    case EMFILE:
    case ENFILE:
      return "too many files are open";
    default:
      return strerror(errno);
  }
}

bool pathState(const std::string& path, PathState* state, std::string* reason) {
  *state = PathState();
  struct stat info;
  if (stat(path.c_str(), &info) != 0) {
    if (errno == ENOENT) return true;
    *reason = lastErrorReason();
    return false;
  }
  state->kind = S_ISREG(info.st_mode)   ? PathKind::kFile
                : S_ISDIR(info.st_mode) ? PathKind::kFolder
                                        : PathKind::kOther;
  state->size = static_cast<uint64_t>(info.st_size);
  state->modified = static_cast<int64_t>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
  state->statusChanged =
      static_cast<int64_t>(info.st_ctim.tv_sec) * 1000000000 + info.st_ctim.tv_nsec;
  state->id.volume = static_cast<uint64_t>(info.st_dev);
  state->id.index = static_cast<uint64_t>(info.st_ino);
  state->id.known = true;
  return true;
}

FILE* openForReading(const std::string& path) { return fopen(path.c_str(), "rb"); }

std::string resolvedPath(const std::string& path) {
  // Follow the links one at a time, so that a link to a file not made yet
  // is followed too (realpath would give up).
  std::string current = path;
  for (int hops = 0; hops < 40; ++hops) {
    char target[PATH_MAX];
    ssize_t n = readlink(current.c_str(), target, sizeof target - 1);
    if (n <= 0) break;
    target[n] = '\0';
    if (target[0] == '/') {
      current = target;
    } else {
      size_t slash = current.rfind('/');
      current = (slash == std::string::npos ? "" : current.substr(0, slash + 1)) + target;
    }
  }
  return current;
}

namespace {
int fdOf(void* handle) { return static_cast<int>(reinterpret_cast<intptr_t>(handle) - 1); }
void* handleOf(int fd) { return reinterpret_cast<void*>(static_cast<intptr_t>(fd) + 1); }
}  // namespace

OutputFile::~OutputFile() {
  if (handle_ != nullptr) ::close(fdOf(handle_));
}

bool OutputFile::createNew(const std::string& path, const std::string& model, bool* taken,
                           std::string* reason) {
  *taken = false;
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) {
    *taken = errno == EEXIST;
    *reason = lastErrorReason();
    return false;
  }
  struct stat info;
  if (!model.empty() && stat(model.c_str(), &info) == 0) {
    fchmod(fd, info.st_mode & 07777);
    if (fchown(fd, info.st_uid, info.st_gid) != 0) {
      // Not ours to give away: the file stays the caller's.
    }
  }
  handle_ = handleOf(fd);
  return true;
}

bool OutputFile::openExisting(const std::string& path, std::string* reason) {
  int fd = open(path.c_str(), O_WRONLY | O_CLOEXEC);
  if (fd < 0) {
    *reason = lastErrorReason();
    return false;
  }
  handle_ = handleOf(fd);
  return true;
}

bool OutputFile::write(const void* data, size_t size, std::string* reason) {
  const char* p = static_cast<const char*>(data);
  while (size > 0) {
    ssize_t n = ::write(fdOf(handle_), p, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n == 0) errno = ENOSPC;
      *reason = lastErrorReason();
      return false;
    }
    p += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

bool OutputFile::reserve(uint64_t size, std::string* reason) {
  int fd = fdOf(handle_);
  struct stat info;
  if (fstat(fd, &info) != 0) {
    *reason = lastErrorReason();
    return false;
  }
  uint64_t old = static_cast<uint64_t>(info.st_size);
  if (size <= old) return true;
  int error = posix_fallocate(fd, 0, static_cast<off_t>(size));
  if (error == 0) return true;
  if (error != EOPNOTSUPP && error != EINVAL) {
    errno = error;
    *reason = lastErrorReason();
    return false;
  }
  // The file system takes no reservation: write the zeros themselves, and
  // take them back when the disk cannot hold them.
  off_t position = lseek(fd, 0, SEEK_CUR);
  static const char kZeros[64 * 1024] = {};
  bool ok = lseek(fd, static_cast<off_t>(old), SEEK_SET) >= 0;
  for (uint64_t at = old; ok && at < size;) {
    size_t piece = static_cast<size_t>(std::min<uint64_t>(sizeof kZeros, size - at));
    ok = write(kZeros, piece, reason);
    at += piece;
  }
  if (ok) ok = fsync(fd) == 0 || (*reason = lastErrorReason(), false);
  if (!ok && ftruncate(fd, static_cast<off_t>(old)) != 0) {
    // The file keeps the zeros; the caller cuts it when it is done.
  }
  lseek(fd, position, SEEK_SET);
  return ok;
}

bool OutputFile::setEnd(uint64_t size, std::string* reason) {
  if (ftruncate(fdOf(handle_), static_cast<off_t>(size)) == 0) return true;
  *reason = lastErrorReason();
  return false;
}

bool OutputFile::flushToDisk(std::string* reason) {
  if (fsync(fdOf(handle_)) == 0) return true;
  *reason = lastErrorReason();
  return false;
}

bool OutputFile::close(std::string* reason) {
  if (handle_ == nullptr) return true;
  int fd = fdOf(handle_);
  handle_ = nullptr;
  if (::close(fd) == 0) return true;
  *reason = lastErrorReason();
  return false;
}

namespace {

// The folder part of `path`, for the calls that look at its disk.
std::string folderPart(const std::string& path) {
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

// A failed open's or reservation's errno (`error`) in kind. ENOSPC is told
// apart by the disk's free file entries: a file system out of inodes
// refuses a new file while it still has room for bytes.
FileFault faultOf(int error, const std::string& path) {
  switch (error) {
    case EACCES:
    case EPERM:
      return FileFault::kDenied;
    case EROFS:
      return FileFault::kReadOnlyDisk;
    case EEXIST:
      return FileFault::kTaken;
    case ENOSPC: {
      struct statvfs disk;
      if (statvfs(folderPart(path).c_str(), &disk) == 0 && disk.f_files > 0 && disk.f_favail == 0) {
        return FileFault::kNoFileRoom;
      }
      return FileFault::kDiskFull;
    }
#ifdef EDQUOT
    case EDQUOT:
      return FileFault::kDiskFull;
#endif
    default:
      return FileFault::kOther;
  }
}

}  // namespace

FileFault changeAccess(const std::string& path, std::string* reason) {
  // The rights of the process as it runs (as the plug-in's own open would
  // meet them), asked without opening the file.
  if (faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) == 0) return FileFault::kNone;
  int error = errno;
  *reason = lastErrorReason();
  struct stat info;
  if ((error == EACCES || error == EPERM) && stat(path.c_str(), &info) == 0 &&
      (info.st_mode & 0222) == 0) {
    return FileFault::kReadOnlyFile;
  }
  return faultOf(error, path);
}

FileFault probeNewFile(const std::string& path, uint64_t size, std::string* reason) {
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) {
    int error = errno;
    *reason = lastErrorReason();
    FileFault fault = faultOf(error, path);
    if (fault == FileFault::kNoFileRoom) *reason = "its disk has room for no more files";
    return fault;
  }
  FileFault fault = FileFault::kNone;
  if (size > 0) {
    int error = posix_fallocate(fd, 0, static_cast<off_t>(size));
    if (error == EOPNOTSUPP || error == EINVAL) {
      // A file system that takes no reservation: its free space tells.
      struct statvfs disk;
      error = fstatvfs(fd, &disk) == 0 &&
                      static_cast<uint64_t>(disk.f_bavail) * disk.f_frsize < size
                  ? ENOSPC
                  : 0;
    }
    if (error != 0) {
      errno = error;
      *reason = lastErrorReason();
      fault = error == ENOSPC ? FileFault::kDiskFull : faultOf(error, path);
    }
  }
  ::close(fd);
  unlink(path.c_str());
  return fault;
}

bool freeBytesBeside(const std::string& path, uint64_t* bytes) {
  struct statvfs disk;
  if (statvfs(folderPart(path).c_str(), &disk) != 0) return false;
  *bytes = static_cast<uint64_t>(disk.f_bavail) * disk.f_frsize;
  return true;
}

bool replaceFile(const std::string& source, const std::string& target, std::string* reason) {
  if (rename(source.c_str(), target.c_str()) == 0) return true;
  *reason = lastErrorReason();
  return false;
}

void syncFolderOf(const std::string& path) {
  size_t slash = path.rfind('/');
  std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
  int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  fsync(fd);
  ::close(fd);
}

std::vector<std::string> folderEntries(const std::string& folder) {
  std::vector<std::string> names;
  DIR* dir = opendir(folder.empty() ? "." : folder.c_str());
  if (dir == nullptr) return names;
  while (struct dirent* entry = readdir(dir)) {
    std::string name = entry->d_name;
    if (name != "." && name != "..") names.push_back(name);
  }
  closedir(dir);
  return names;
}

uint32_t processId() { return static_cast<uint32_t>(getpid()); }

bool processRunning(uint32_t id) {
  if (id == 0 || id > static_cast<uint32_t>(INT32_MAX)) return false;
  return kill(static_cast<pid_t>(id), 0) == 0 || errno == EPERM;
}

FileLock::Result FileLock::tryLock(const std::string& path, std::string* reason) {
  release();
  for (;;) {
    // Never through a link, and never blocking on a pipe planted there.
    int fd = open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0666);
    if (fd < 0) {
      int error = errno;
      *reason = lastErrorReason();
      if (error == ELOOP) {
        *reason = "it is a symbolic link, and irhost's lock never is";
        return kRefused;
      }
      if (faultOf(error, path) == FileFault::kNoFileRoom) {
        *reason = "its disk has room for no more files (no free inodes)";
      }
      return kFailed;
    }
    struct stat opened;
    if (fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode)) {
      ::close(fd);
      *reason = "it is not a plain file, and irhost's lock always is";
      return kRefused;
    }
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
      bool busy = errno == EWOULDBLOCK;
      if (!busy) *reason = lastErrorReason();
      ::close(fd);
      return busy ? kBusy : kFailed;
    }
    // The holder before us may have removed the file as it let go: then
    // this lock is on a file nobody else will find. Lock the one at the
    // path instead.
    struct stat held;
    struct stat named;
    if (fstat(fd, &held) == 0 && stat(path.c_str(), &named) == 0 && held.st_dev == named.st_dev &&
        held.st_ino == named.st_ino) {
      handle_ = handleOf(fd);
      path_ = path;
      return kLocked;
    }
    ::close(fd);
  }
}

void FileLock::release() {
  if (handle_ == nullptr) return;
  // Removed while still locked, so that whoever opens it next makes a new
  // one or finds that the one it locked is gone.
  unlink(path_.c_str());
  ::close(fdOf(handle_));
  handle_ = nullptr;
}

void sleepFor(int milliseconds) {
  std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

bool stdoutIsTerminal() { return isatty(STDOUT_FILENO) != 0; }

bool stdinIsTerminal() { return isatty(STDIN_FILENO) != 0; }

bool stderrIsTerminal() { return isatty(STDERR_FILENO) != 0; }

// A stream of its own on a copy of the first standard error, made at the
// first call (before the channel has ever taken standard error over: the
// channel asks for it as it starts).
FILE* messages() {
  static FILE* const stream = [] {
    int fd = dup(STDERR_FILENO);
    FILE* f = fd >= 0 ? fdopen(fd, "w") : nullptr;
    if (f == nullptr) return stderr;
    fcntl(fd, F_SETFD, FD_CLOEXEC);
    setvbuf(f, nullptr, _IONBF, 0);
    return f;
  }();
  return stream;
}

struct TraceChannel::State {
  int savedStderr = -1;  // the original standard error
  int readEnd = -1;      // the pipe's end that the reader reads
  std::thread reader;
};

TraceChannel::TraceChannel() { unsetenv(kTraceSwitch); }

TraceChannel::~TraceChannel() { stop(); }

bool TraceChannel::start(std::function<void(const char*, size_t)> sink, std::string* error) {
  if (state_ != nullptr) return true;
  messages();
  int ends[2];
  if (pipe(ends) != 0) {
    *error = std::string("cannot make a pipe for the trace: ") + strerror(errno);
    return false;
  }
  fflush(stderr);
  int saved = dup(STDERR_FILENO);
  if (saved < 0 || dup2(ends[1], STDERR_FILENO) < 0) {
    *error = std::string("cannot redirect standard error for the trace: ") + strerror(errno);
    if (saved >= 0) close(saved);
    close(ends[0]);
    close(ends[1]);
    return false;
  }
  close(ends[1]);
  fcntl(saved, F_SETFD, FD_CLOEXEC);
  fcntl(ends[0], F_SETFD, FD_CLOEXEC);
  setenv(kTraceSwitch, "1", 1);

  state_ = new State;
  state_->savedStderr = saved;
  state_->readEnd = ends[0];
  int readEnd = ends[0];
  state_->reader = std::thread([readEnd, sink] {
    char buffer[4096];
    for (;;) {
      ssize_t n = read(readEnd, buffer, sizeof buffer);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      sink(buffer, static_cast<size_t>(n));
    }
  });
  return true;
}

void TraceChannel::write(const std::string& text) {
  if (state_ == nullptr) return;
  fflush(stderr);
  size_t done = 0;
  while (done < text.size()) {
    ssize_t n = ::write(STDERR_FILENO, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
}

void TraceChannel::stop() {
  if (state_ == nullptr) return;
  unsetenv(kTraceSwitch);
  fflush(stderr);
  // Putting standard error back closes the pipe's last writing end, so the
  // reader drains the pipe and ends.
  dup2(state_->savedStderr, STDERR_FILENO);
  close(state_->savedStderr);
  if (state_->reader.joinable()) state_->reader.join();
  close(state_->readEnd);
  delete state_;
  state_ = nullptr;
}

}  // namespace host
