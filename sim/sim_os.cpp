// System services of the simulated driver, on Windows and on POSIX systems.
// Files go through the system's own calls, so that no C runtime's text mode
// touches the bytes.
#include "sim_os.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <errno.h>
#include <fcntl.h>
#include <stdlib.h>
#include <time.h>
#include <unistd.h>
#endif

namespace sim {

#if defined(_WIN32)

// Tries a fixed stack buffer first and goes to the heap only for a longer value, so long values
// take a second call.
bool getEnv(const char* name, std::string* value) {
  char small[512];
  DWORD n = GetEnvironmentVariableA(name, small, sizeof small);
  if (n == 0) {
    if (GetLastError() == ERROR_ENVVAR_NOT_FOUND) return false;
    value->clear();
    return true;
  }
  // On success the count leaves out the NUL; when the buffer is too small it is the size needed,
  // NUL included. A 511-character value gives 511 and fits, one of 512 gives 513 and goes on to
  // the larger buffer.
  if (n < sizeof small) {
    value->assign(small, n);
    return true;
  }
  std::string big(n, '\0');
  DWORD got = GetEnvironmentVariableA(name, &big[0], n);
  // The variable can change between the two calls. If it has outgrown the buffer, the result is
  // false and `value` stays untouched.
  if (got == 0 || got >= n) return false;
  big.resize(got);
  *value = big;
  return true;
}

// The performance counter, not the tick count: its 15 ms steps would let a
// learn's delay end early by up to one step.
uint64_t nowMs() {
  LARGE_INTEGER frequency;
  LARGE_INTEGER count;
  QueryPerformanceFrequency(&frequency);
  QueryPerformanceCounter(&count);
  uint64_t f = static_cast<uint64_t>(frequency.QuadPart);
  uint64_t c = static_cast<uint64_t>(count.QuadPart);
  // Whole seconds and the remainder are scaled apart, because c * 1000 could overflow on a large
  // count. With f = 10000000 and c = 25000000 this is 2 * 1000 + 500 = 2500.
  return c / f * 1000u + c % f * 1000u / f;
}

void sleepMs(uint32_t ms) { Sleep(ms); }

std::string tempFolder() {
  char path[MAX_PATH + 1];
  DWORD n = GetTempPathA(sizeof path, path);
  // A count above MAX_PATH is the size needed, not a length written, so `path` is not read then.
  // The current folder stands in, with its separator.
  if (n == 0 || n > MAX_PATH) return ".\\";
  return std::string(path, n);
}

void setLastError(uint32_t code) { SetLastError(code); }

namespace {

bool writeAll(HANDLE h, const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    DWORD wrote = 0;
    // WriteFile takes a 32-bit count, so larger contents go out in pieces of at most 256 MiB.
    DWORD chunk = static_cast<DWORD>(bytes.size() - done > 0x10000000u ? 0x10000000u
                                                                       : bytes.size() - done);
    // A write that succeeds with zero bytes counts as failure; otherwise the loop would never end.
    if (!WriteFile(h, bytes.data() + done, chunk, &wrote, nullptr) || wrote == 0) return false;
    done += wrote;
  }
  return true;
}

bool putFile(const std::string& path, const std::string& bytes, bool append) {
  // FILE_APPEND_DATA without general write access makes the system put each write at the file's
  // end. CREATE_ALWAYS empties an existing file, OPEN_ALWAYS keeps it.
  HANDLE h = CreateFileA(path.c_str(), append ? FILE_APPEND_DATA : GENERIC_WRITE,
                         FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                         append ? OPEN_ALWAYS : CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  bool ok = writeAll(h, bytes);
  // The close comes first in the condition so that the handle is released even after a failed
  // write.
  return CloseHandle(h) != 0 && ok;
}

}  // namespace

bool readFile(const std::string& path, std::string* contents) {
  HANDLE h = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                         OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  // Cleared only once the file is open: a failed open leaves the caller's string alone, a failed
  // read leaves the part read so far.
  contents->clear();
  char chunk[4096];
  bool ok = true;
  for (;;) {
    DWORD got = 0;
    if (!ReadFile(h, chunk, sizeof chunk, &got, nullptr)) {
      ok = false;
      break;
    }
    // A successful read of zero bytes marks the end of the file.
    if (got == 0) break;
    contents->append(chunk, got);
  }
  CloseHandle(h);
  return ok;
}

bool writeFile(const std::string& path, const std::string& contents) {
  return putFile(path, contents, false);
}

bool appendFile(const std::string& path, const std::string& contents) {
  return putFile(path, contents, true);
}

#else  // POSIX

bool getEnv(const char* name, std::string* value) {
  const char* v = getenv(name);
  if (v == nullptr) return false;
  *value = v;
  return true;
}

uint64_t nowMs() {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<uint64_t>(t.tv_sec) * 1000u + static_cast<uint64_t>(t.tv_nsec) / 1000000u;
}

void sleepMs(uint32_t ms) {
  struct timespec t;
  t.tv_sec = ms / 1000;
  // Only the part below a second goes here, as tv_nsec must stay under 1000000000: 1500 ms becomes
  // 1 s and 500000000 ns.
  t.tv_nsec = static_cast<long>(ms % 1000) * 1000000L;
  // An interrupted nanosleep stores the time left in `t`, so the next round sleeps just the rest.
  while (nanosleep(&t, &t) != 0 && errno == EINTR) {
  }
}

std::string tempFolder() {
  const char* dir = getenv("TMPDIR");
  // An empty TMPDIR counts as unset, which also keeps `folder` non-empty for back() below.
  std::string folder = dir != nullptr && dir[0] != '\0' ? dir : "/tmp";
  if (folder.back() != '/') folder += '/';
  return folder;
}

void setLastError(uint32_t code) { errno = static_cast<int>(code); }

namespace {

bool writeAll(int fd, const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      // A signal arrived before any byte was written; `done` is unchanged, so the same range is
      // tried again.
      if (errno == EINTR) continue;
      return false;
    }
    done += static_cast<size_t>(n);
  }
  return true;
}

// `flags` picks the mode: O_TRUNC replaces the contents, O_APPEND adds at the end.
bool putFile(const std::string& path, const std::string& bytes, int flags) {
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | flags, 0666);
  if (fd < 0) return false;
  bool ok = writeAll(fd, bytes);
  // Closes whatever the write's outcome, and an error reported only at close also makes the result
  // false.
  return close(fd) == 0 && ok;
}

}  // namespace

bool readFile(const std::string& path, std::string* contents) {
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  contents->clear();
  char chunk[4096];
  bool ok = true;
  for (;;) {
    ssize_t n = read(fd, chunk, sizeof chunk);
    if (n < 0) {
      if (errno == EINTR) continue;
      ok = false;
      break;
    }
    if (n == 0) break;
    contents->append(chunk, static_cast<size_t>(n));
  }
  close(fd);
  return ok;
}

bool writeFile(const std::string& path, const std::string& contents) {
  return putFile(path, contents, O_TRUNC);
}

bool appendFile(const std::string& path, const std::string& contents) {
  return putFile(path, contents, O_APPEND);
}

#endif

}  // namespace sim
