// The server's system calls on Linux and other POSIX systems.
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "serve/serve_os.h"

extern char** environ;

namespace serve_os {

bool randomBytes(unsigned char* out, size_t size) {
  int fd = open("/dev/urandom", O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  size_t got = 0;
  while (got < size) {
    ssize_t n = read(fd, out + got, size - got);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += static_cast<size_t>(n);
  }
  close(fd);
  return got == size;
}

namespace {

// Whether `path` is a folder (not a link to one) of this user's that no
// one else may enter or change.
bool isPrivateFolder(const std::string& path) {
  struct stat info;
  return lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == getuid() &&
         (info.st_mode & 077) == 0;
}

}  // namespace

bool makePrivateFolder(const std::string& path, std::string* error) {
  if (mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) {
    *error = "cannot make the folder " + path + ": " + std::strerror(errno);
    return false;
  }
  if (!isPrivateFolder(path)) {
    *error = path + " is not a folder of this user's that only this user may enter";
    return false;
  }
  return true;
}

bool writeNewPrivateFile(const std::string& path, const std::string& content,
                         std::string* error) {
  // Made anew, never an old file or a link opened: only this user's file
  // of mode 0600 holds the content.
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) {
    *error = "cannot make " + path + ": " + std::strerror(errno);
    return false;
  }
  size_t done = 0;
  while (done < content.size()) {
    ssize_t n = write(fd, content.data() + done, content.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  bool closed = close(fd) == 0;
  if (done != content.size() || !closed) {
    *error = "cannot write " + path + ": " + std::strerror(errno);
    unlink(path.c_str());
    return false;
  }
  return true;
}

bool removeEmptyFolder(const std::string& path) { return rmdir(path.c_str()) == 0; }

std::string writePrivateFile(const std::string& name, const std::string& content,
                             std::string* error) {
  // The folder for private files: irhost in the user's runtime folder, or
  // irhost-UID in the temporary one.
  std::string folder;
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime != nullptr && runtime[0] == '/' && isPrivateFolder(runtime)) {
    folder = std::string(runtime) + "/irhost";
  } else {
    const char* temporary = std::getenv("TMPDIR");
    folder = std::string(temporary != nullptr && temporary[0] == '/' ? temporary : "/tmp") +
             "/irhost-" + std::to_string(getuid());
  }
  if (!makePrivateFolder(folder, error)) return "";
  std::string path = folder + "/" + name;
  if (unlink(path.c_str()) != 0 && errno != ENOENT) {
    *error = "cannot replace " + path + ": " + std::strerror(errno);
    return "";
  }
  return writeNewPrivateFile(path, content, error) ? path : "";
}

bool openInBrowser(const std::string& path) {
  // xdg-open returns once it has handed the file on; its output would mix
  // with irhost's, so it goes nowhere.
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  char program[] = "xdg-open";
  std::string argument = path;
  char* argv[] = {program, &argument[0], nullptr};
  pid_t pid = 0;
  int failed = posix_spawnp(&pid, program, &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  if (failed != 0) return false;
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace serve_os
