// Reading and writing a user's files safely; see user_files.h.
#include "files/user_files.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "console.h"

namespace {

// The folder part of `path` ("" for a bare name) and the name after it.
std::string folderOf(const std::string& path) {
  size_t slash = path.find_last_of("/\\");
  if (slash == std::string::npos) return "";
  return slash == 0 ? path.substr(0, 1) : path.substr(0, slash);
}
std::string nameOf(const std::string& path) {
  size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// "<target>.<process id, 8 hex digits>-<n>.tmp": the name the plug-in's
// save gives its new file too, so that one rule finds what either left.
std::string tempNameFor(const std::string& target, uint32_t n) {
  char tail[32];
  std::snprintf(tail, sizeof tail, ".%08x-%u.tmp", static_cast<unsigned>(host::processId()), n);
  return target + tail;
}

// The process id in the name of a save's temporary file for `base`, or
// false when `name` is no such file.
bool tempFileProcess(const std::string& name, const std::string& base, uint32_t* process) {
  if (name.size() < base.size() + 15 || name.compare(0, base.size(), base) != 0) return false;
  size_t at = base.size();
  if (name[at] != '.') return false;
  uint32_t id = 0;
  for (size_t i = at + 1; i < at + 9; ++i) {
    char c = name[i];
    int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
    if (digit < 0) return false;
    id = id * 16 + static_cast<uint32_t>(digit);
  }
  if (name[at + 9] != '-') return false;
  size_t digits = at + 10;
  size_t end = name.size() - 4;
  if (end <= digits || name.compare(end, 4, ".tmp") != 0) return false;
  for (size_t i = digits; i < end; ++i) {
    if (name[i] < '0' || name[i] > '9') return false;
  }
  *process = id;
  return true;
}

// Another program's save may replace a file in two steps (the old file
// moved aside, then the new one moved in; so does the system call that
// keeps a file's attributes, under Wine). A file found missing that way is
// looked for again, for up to a second: always when it was there a moment
// before the open, and from the start when `known` (the caller has just
// seen it). Opens the plain file at `path`, or returns null with "PATH:
// REASON" in `error`.
FILE* openPlainFile(const std::string& path, bool known, host::PathState* state,
                    std::string* error) {
  constexpr int kStepMs = 20;
  constexpr int kSteps = 50;
  std::string reason;
  for (int step = 0;; ++step) {
    bool waiting = step < kSteps;
    if (!isPlainFile(path, false, state, &reason)) {
      if (known && waiting && state->kind == host::PathKind::kMissing) {
        host::sleepFor(kStepMs);
        continue;
      }
      *error = path + ": " + reason;
      return nullptr;
    }
    FILE* in = host::openForReading(path);
    if (in != nullptr) return in;
    if (errno != ENOENT || !waiting) {
      *error = path + ": " + host::lastErrorReason();
      return nullptr;
    }
    host::sleepFor(kStepMs);
  }
}

// What a file holds now, to tell afterwards whether it is as it was: its
// bytes (a file irhost writes is one it could hold in memory anyway).
struct Snapshot {
  bool exists = false;
  std::string bytes;
};
Snapshot snapshotOf(const std::string& path) {
  Snapshot snapshot;
  std::string error;
  host::PathState state;
  std::string reason;
  if (host::pathState(path, &state, &reason) && state.kind == host::PathKind::kFile) {
    snapshot.exists = readUserFile(path, &snapshot.bytes, &error, true);
  }
  return snapshot;
}
bool stillAs(const std::string& path, const Snapshot& before) {
  Snapshot now = snapshotOf(path);
  return now.exists == before.exists && now.bytes == before.bytes;
}

// Writes `bytes` over the file's own content: its new length taken on the
// disk first, so that running out of space stops the write before a byte
// of the old content is changed.
bool writeInPlace(const std::string& target, std::string_view bytes, bool* touched,
                  std::string* reason) {
  *touched = false;
  host::OutputFile out;
  if (!out.openExisting(target, reason)) return false;
  if (!out.reserve(bytes.size(), reason)) return false;
  *touched = true;
  return out.write(bytes.data(), bytes.size(), reason) && out.setEnd(bytes.size(), reason) &&
         out.flushToDisk(reason) && out.close(reason);
}

}  // namespace

bool isPlainFile(const std::string& path, bool missingIsFine, host::PathState* state,
                 std::string* reason) {
  if (path.empty()) {
    *reason = "no file name given";
    return false;
  }
  if (!host::pathState(path, state, reason)) return false;
  switch (state->kind) {
    case host::PathKind::kFile:
      return true;
    case host::PathKind::kFolder:
      *reason = "it is a folder, not a file";
      return false;
    case host::PathKind::kOther:
      *reason = "not a plain file (a device, a pipe or a socket)";
      return false;
    case host::PathKind::kMissing:
      break;
  }
  std::string folder = folderOf(path);
  host::PathState folderState;
  std::string folderReason;
  if (!folder.empty() && (!host::pathState(folder, &folderState, &folderReason) ||
                          folderState.kind != host::PathKind::kFolder)) {
    *reason = folderState.kind == host::PathKind::kMissing ? "no such folder: " + folder
                                                           : "not a folder: " + folder;
    return false;
  }
  if (missingIsFine) return true;
  *reason = "no such file";
  return false;
}

bool readUserFile(const std::string& path, std::string* content, std::string* error,
                  bool known) {
  host::PathState state;
  content->clear();
  FILE* in = openPlainFile(path, known, &state, error);
  if (in == nullptr) return false;
  content->reserve(static_cast<size_t>(state.size));
  char buffer[64 * 1024];
  size_t n;
  size_t lineLength = 0;  // of the line in hand, so far
  size_t lines = 1;
  while ((n = std::fread(buffer, 1, sizeof buffer, in)) > 0) {
    for (const char* p = buffer; p < buffer + n;) {
      const char* feed = static_cast<const char*>(std::memchr(p, '\n', buffer + n - p));
      size_t piece = static_cast<size_t>((feed != nullptr ? feed : buffer + n) - p);
      lineLength += piece;
      if (lineLength > kLongestLine) {
        std::fclose(in);
        *error = path + ": " + longLineError(lines);
        return false;
      }
      if (feed == nullptr) break;
      lineLength = 0;
      ++lines;
      p = feed + 1;
    }
    content->append(buffer, n);
  }
  bool failed = std::ferror(in) != 0;
  if (failed) *error = path + ": " + host::lastErrorReason();
  std::fclose(in);
  return !failed;
}

bool readUserFileStart(const std::string& path, size_t limit, std::string* start,
                       std::string* error) {
  host::PathState state;
  start->clear();
  FILE* in = openPlainFile(path, false, &state, error);
  if (in == nullptr) return false;
  start->resize(limit + 1);
  size_t n = std::fread(&(*start)[0], 1, limit + 1, in);
  bool failed = std::ferror(in) != 0;
  if (failed) *error = path + ": " + host::lastErrorReason();
  std::fclose(in);
  if (failed) return false;
  start->resize(n);
  if (n > limit) {
    // After an LF (a CR LF kept whole), or a CR where the lines end so.
    size_t end = start->rfind('\n', limit - 1);
    if (end == std::string::npos) end = start->rfind('\r', limit - 1);
    start->resize(end == std::string::npos ? limit : end + 1);
  }
  return true;
}

bool fileHolds(const std::string& path, std::string_view text, bool* holds, std::string* error) {
  *holds = false;
  host::PathState state;
  FILE* in = openPlainFile(path, true, &state, error);
  if (in == nullptr) return false;
  char buffer[64 * 1024];
  size_t n;
  size_t at = 0;  // of `text`, the bytes the file has matched so far
  bool same = true;
  while (same && (n = std::fread(buffer, 1, sizeof buffer, in)) > 0) {
    same = n <= text.size() - at && std::memcmp(buffer, text.data() + at, n) == 0;
    at += n;
  }
  bool failed = std::ferror(in) != 0;
  if (failed) *error = path + ": " + host::lastErrorReason();
  std::fclose(in);
  *holds = !failed && same && at == text.size();
  return !failed;
}

std::string longLineError(size_t line) {
  return "line " + std::to_string(line) +
         " is longer than 1 MiB (irhost reads lines of up to 1 MiB): is this a file of codes?";
}

SaveRoute findSaveRoute(const std::string& path, uint64_t size, std::string* why) {
  why->clear();
  std::string target = host::resolvedPath(path);
  std::string folder = folderOf(target);
  if (folder.empty()) folder = ".";
  std::string reason;
  host::PathState state;
  bool exists = host::pathState(target, &state, &reason) && state.kind == host::PathKind::kFile;
  if (exists) {
    switch (host::changeAccess(target, &reason)) {
      case host::FileFault::kNone:
        break;
      case host::FileFault::kReadOnlyFile:
        *why = "permission denied: " + path + " is read-only (clear its read-only mark, or give " +
               "yourself the right to change it)";
        return SaveRoute::kFails;
      case host::FileFault::kDenied:
        *why = "permission denied: you may not change " + path;
        return SaveRoute::kFails;
      case host::FileFault::kHeldOpen:
        *why = "another program holds " + path + " open and does not let it be replaced (an " +
               "editor, a virus scanner or a host application): close it, and try again";
        return SaveRoute::kFails;
      case host::FileFault::kReadOnlyDisk:
        *why = "the disk that holds " + path + " is read-only";
        return SaveRoute::kFails;
      default:
        *why = path + " cannot be changed: " + reason;
        return SaveRoute::kFails;
    }
  }
  host::FileFault fault = host::FileFault::kTaken;
  for (uint32_t n = 0; n < 64 && fault == host::FileFault::kTaken; ++n) {
    fault = host::probeNewFile(tempNameFor(target, 2000000 + n), size, &reason);
  }
  switch (fault) {
    case host::FileFault::kNone:
    case host::FileFault::kTaken:
      return SaveRoute::kReplace;
    case host::FileFault::kDenied:
      if (!exists) {
        *why = "permission denied: the folder " + folder + " takes no new file from you, and " +
               path + " would be one";
        return SaveRoute::kFails;
      }
      // The plug-in then writes the file over its own bytes, which need
      // the room of what the file grows by.
      {
        uint64_t free = 0;
        if (host::freeBytesBeside(target, &free) && size > state.size &&
            free < size - state.size) {
          *why = "the disk is full: the file grows by " + std::to_string(size - state.size) +
                 " bytes, and its disk has room for " + std::to_string(free);
          return SaveRoute::kFails;
        }
      }
      *why = "the folder " + folder + " takes no new file from you (" + reason + ")";
      return SaveRoute::kInPlace;
    case host::FileFault::kNoFileRoom:
      *why = "the folder " + folder + " takes no new file: its disk has room for no more " +
             "files (no free inodes), and a save makes its new file beside the old one before " +
             "it replaces it: remove files from that disk, or keep the file on another";
      return SaveRoute::kFails;
    case host::FileFault::kDiskFull:
      *why = "the disk is full: a save needs room for " + std::to_string(size) + " bytes " +
             (exists ? "beside " + path + ", for the new file it puts in the old one's place"
                     : "for " + path);
      return SaveRoute::kFails;
    case host::FileFault::kReadOnlyDisk:
      *why = "the disk that holds " + folder + " is read-only";
      return SaveRoute::kFails;
    default:
      *why = "a new file cannot be made in the folder " + folder + ": " + reason;
      return SaveRoute::kFails;
  }
}

WriteOutcome writeUserFile(const std::string& path, std::string_view bytes) {
  WriteOutcome outcome;
  std::string target = host::resolvedPath(path);
  host::PathState state;
  std::string reason;
  if (!host::pathState(target, &state, &reason) || state.kind == host::PathKind::kFolder) {
    outcome.error = path + ": " + (reason.empty() ? "it is a folder, not a file" : reason);
    outcome.leftAsItWas = true;  // nothing was opened for writing
    return outcome;
  }
  if (state.kind == host::PathKind::kOther) {
    // A device or a pipe: there is nothing to replace, only to write to.
    host::OutputFile out;
    outcome.written = out.openExisting(target, &reason) &&
                      out.write(bytes.data(), bytes.size(), &reason) && out.close(&reason);
    if (!outcome.written) outcome.error = path + ": " + reason;
    return outcome;
  }
  bool existed = state.kind == host::PathKind::kFile;
  Snapshot before = existed ? snapshotOf(target) : Snapshot();

  host::OutputFile out;
  std::string temp;
  std::string createReason;
  for (uint32_t n = 0; n < 64 && !out.isOpen(); ++n) {
    temp = tempNameFor(target, n);
    bool taken = false;
    if (!out.createNew(temp, existed ? target : "", &taken, &createReason) && !taken) break;
  }
  if (!out.isOpen()) {
    if (!existed) {
      outcome.error = path + ": cannot make the file: " + createReason;
      outcome.leftAsItWas = true;
      return outcome;
    }
    bool touched = false;
    if (writeInPlace(target, bytes, &touched, &reason)) {
      outcome.written = true;
      outcome.inPlace = true;
      outcome.inPlaceWhy = "its folder takes no new file (" + createReason + ")";
      return outcome;
    }
    outcome.error = path + ": " + reason;
    outcome.leftAsItWas = stillAs(target, before);
    return outcome;
  }
  bool ok = out.write(bytes.data(), bytes.size(), &reason) && out.flushToDisk(&reason) &&
            out.close(&reason);
  if (ok) ok = host::replaceFile(temp, target, &reason);
  if (!ok) {
    out.close(&createReason);
    host::removeFile(temp);
    outcome.error = path + ": " + reason;
    outcome.leftAsItWas = stillAs(target, before);
    return outcome;
  }
  host::syncFolderOf(target);
  outcome.written = true;
  return outcome;
}

std::vector<std::string> leftoverSaves(const std::string& target) {
  std::string resolved = host::resolvedPath(target);
  std::string base = nameOf(resolved);
  std::vector<std::string> found;
  uint32_t self = host::processId();
  for (const std::string& name : host::folderEntries(folderOf(resolved))) {
    uint32_t process = 0;
    if (tempFileProcess(name, base, &process) && process != self &&
        !host::processRunning(process)) {
      found.push_back(name);
    }
  }
  return found;
}

std::vector<std::string> removeLeftoverSaves(const std::string& target) {
  std::string resolved = host::resolvedPath(target);
  std::string folder = folderOf(resolved);
  std::vector<std::string> removed;
  // Without the file itself, a leftover may be the only copy of it.
  if (!host::fileExists(resolved)) return removed;
  for (const std::string& name : leftoverSaves(target)) {
    std::string path = folder.empty() ? name : folder + "/" + name;
    if (host::removeFile(path)) removed.push_back(name);
  }
  return removed;
}

bool UserFileLock::take(const std::string& target, int waitSeconds, std::string* error,
                        std::string* note) {
  note->clear();
  std::string lockPath = host::resolvedPath(target) + ".irhost-lock";
  const int kStepMs = 25;
  bool said = false;
  std::string reason;
  for (int waited = 0;; waited += kStepMs) {
    switch (lock_.tryLock(lockPath, &reason)) {
      case host::FileLock::kLocked:
        held_ = true;
        return true;
      case host::FileLock::kFailed:
        // A folder that takes no lock file takes no new file either: such a
        // file is written in place, and said to be so.
        *note = target + " cannot be locked against another irhost (" + lockPath + ": " +
                reason + ")";
        return true;
      case host::FileLock::kRefused:
        *error = lockPath + " is not irhost's lock: " + reason + " (remove it: irhost makes its " +
                 "lock anew each time)";
        return false;
      case host::FileLock::kBusy:
        break;
    }
    if (waited >= waitSeconds * 1000) {
      *error = "another irhost has been changing " + target + " for " +
               std::to_string(waitSeconds) + " s (it holds " + lockPath +
               "): try again when it is done";
      return false;
    }
    if (!said && waited >= 1000) {
      message("irhost: waiting for another irhost that is changing %s...\n", target.c_str());
      said = true;
    }
    host::sleepFor(kStepMs);
  }
}
