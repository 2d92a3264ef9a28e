// The copies kept for Undo (undo_copies.h). A copy's name tells when it was
// made, in the computer's local time, and by which process:
// YYYYMMDD-HHMMSS-PID-N.remotes, so that the newest sorts last.
#include "serve/undo_copies.h"

#include <cstdio>
#include <ctime>

#include "os/host_os.h"
#include "serve/serve_os.h"

namespace {

int64_t systemNow() { return static_cast<int64_t>(std::time(nullptr)); }

// The stamp is 15 characters of fixed width with zeros filled in, so comparing names as text
// compares their times, and madeAt() can read each part at a fixed place.
std::string stampOf(int64_t seconds) {
  std::time_t t = static_cast<std::time_t>(seconds);
  std::tm local = *std::localtime(&t);
  char text[32];
  std::snprintf(text, sizeof text, "%04d%02d%02d-%02d%02d%02d", local.tm_year + 1900,
                local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
  return text;
}

// The time a copy's name says it was made; -1 for a name of no copy.
int64_t madeAt(const std::string& name) {
  constexpr char kEnding[] = ".remotes";
  // The shortest name accepted has 24 characters: 15 of stamp, a dash and the 8 of the ending
  // (sizeof also counts the terminating zero). The size test comes first, so name[8] and name[15]
  // exist when read. What stands between the second dash and the ending is not looked at.
  if (name.size() < 16 + sizeof kEnding - 1 ||
      name.compare(name.size() - (sizeof kEnding - 1), sizeof kEnding - 1, kEnding) != 0 ||
      name[8] != '-' || name[15] != '-') {
    return -1;
  }
  int value[6] = {};
  const int starts[6] = {0, 4, 6, 9, 11, 13};
  const int widths[6] = {4, 2, 2, 2, 2, 2};
  for (int part = 0; part < 6; ++part) {
    for (int i = 0; i < widths[part]; ++i) {
      char c = name[static_cast<size_t>(starts[part] + i)];
      if (c < '0' || c > '9') return -1;
      value[part] = value[part] * 10 + (c - '0');
    }
  }
  // std::tm counts years from 1900 and months from 0, so 20240315 becomes year 124, month 2, day
  // 15.
  std::tm local = {};
  local.tm_year = value[0] - 1900;
  local.tm_mon = value[1] - 1;
  local.tm_mday = value[2];
  local.tm_hour = value[3];
  local.tm_min = value[4];
  local.tm_sec = value[5];
  // Lets mktime work out whether daylight saving held on that date, since the name does not record
  // it.
  local.tm_isdst = -1;
  return static_cast<int64_t>(std::mktime(&local));
}

}  // namespace

UndoCopies::UndoCopies(std::string file, int64_t (*now)())
    : file_(std::move(file)), now_(now != nullptr ? now : systemNow) {
  folder_ = host::resolvedPath(file_) + ".irhost-undo";
  // What a server that did not stop cleanly left: gone after a week.
  int64_t today = now_();
  for (const std::string& name : host::folderEntries(folder_)) {
    int64_t made = madeAt(name);
    // A name that madeAt() does not know gives -1 and its file stays. A copy exactly 604800
    // seconds old stays too; one second more and it goes.
    if (made >= 0 && today - made > kUndoKeptSeconds) host::removeFile(folder_ + "/" + name);
  }
  serve_os::removeEmptyFolder(folder_);
}

UndoCopies::~UndoCopies() {
  std::lock_guard<std::mutex> lock(mutex_);
  for (const UndoStep& step : steps_) {
    if (!step.copy.empty()) host::removeFile(step.copy);
  }
  // Set only once keep() has got its folder, so a server that kept no copy leaves the folder alone
  // here.
  if (folderMade_) serve_os::removeEmptyFolder(folder_);
}

std::optional<std::string> UndoCopies::keep(const std::string& bytes, bool existed,
                                            std::string* error) {
  // An empty path is a success and differs from nullopt: it records that there was no file, and
  // the other methods then have no copy to delete.
  if (!existed) return std::string();
  std::lock_guard<std::mutex> lock(mutex_);
  if (!serve_os::makePrivateFolder(folder_, error)) return std::nullopt;
  folderMade_ = true;
  // The process id and the running count keep names apart when copies are made within the same
  // second. No step is added yet: the caller follows with saved() or dropped().
  std::string path = folder_ + "/" + stampOf(now_()) + "-" + std::to_string(host::processId()) +
                     "-" + std::to_string(++count_) + ".remotes";
  if (!serve_os::writeNewPrivateFile(path, bytes, error)) return std::nullopt;
  return path;
}

void UndoCopies::saved(const std::string& copy, const std::string& after,
                       const std::string& said) {
  std::lock_guard<std::mutex> lock(mutex_);
  steps_.push_back({copy, after, said});
  // With kUndoSteps at 20, the 21st step pushes out the first one together with its copy.
  while (steps_.size() > kUndoSteps) {
    if (!steps_.front().copy.empty()) host::removeFile(steps_.front().copy);
    steps_.erase(steps_.begin());
  }
}

void UndoCopies::dropped(const std::string& copy) {
  if (!copy.empty()) host::removeFile(copy);
}

std::optional<UndoStep> UndoCopies::last() const {
  std::lock_guard<std::mutex> lock(mutex_);
  if (steps_.empty()) return std::nullopt;
  return steps_.back();
}

void UndoCopies::undone() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (steps_.empty()) return;
  // The copy is deleted here, so its bytes must have been read before this call; last() then gives
  // the step before.
  if (!steps_.back().copy.empty()) host::removeFile(steps_.back().copy);
  steps_.pop_back();
}
