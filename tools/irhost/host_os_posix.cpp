// irhost's system calls on Linux and other POSIX systems. The plug-in writes
// its trace to standard error while TARVEX_TRACE is set, and looks at the
// switch for every text; so the trace channel sets it and puts a pipe in
// place of standard error while it is read, and clears it again after. The
// tool's own messages go to the original standard error.
#include <dlfcn.h>
#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <thread>

#include "host_os.h"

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

bool stdoutIsTerminal() { return isatty(STDOUT_FILENO) != 0; }

bool stdinIsTerminal() { return isatty(STDIN_FILENO) != 0; }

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

void quietPluginTrace() { unsetenv(kTraceSwitch); }

struct TraceChannel::State {
  int savedStderr = -1;  // the original standard error
  int readEnd = -1;      // the pipe's end that the reader reads
  std::thread reader;
};

TraceChannel::~TraceChannel() { stop(); }

bool TraceChannel::start(std::function<void(const char*, size_t)> sink, std::string* error,
                         std::string*) {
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
