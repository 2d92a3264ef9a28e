// The files a user owns, as irhost reads and writes them: a read says why it
// failed in words and refuses what is not a plain file; a write never
// leaves a file cut short (a new file beside the target, pushed to the disk,
// then put in its place in one step, as the plug-in saves); one irhost at a
// time changes a file (a lock beside it); and what an interrupted save left
// behind is found and cleared.
#ifndef TARVEX_TOOLS_IRHOST_FILES_USER_FILES_H_
#define TARVEX_TOOLS_IRHOST_FILES_USER_FILES_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "os/host_os.h"

// Whether `path` names a plain file, with the reason in words when it does
// not: "no such file", "no such folder: DIR", "it is a folder", "not a
// plain file (a device, a pipe or a socket)", or why it cannot be looked
// at. `missingIsFine`: a missing file (in a folder that is there) passes.
bool isPlainFile(const std::string& path, bool missingIsFine, host::PathState* state,
                 std::string* reason);

// The longest line irhost reads in a user's file: far above any real one (a
// long learned code is some 5,000 bytes), low enough that a file that is no
// text at all cannot make a line eat the memory.
constexpr size_t kLongestLine = 1024 * 1024;

// "line N is longer than 1 MiB (irhost reads lines of up to 1 MiB): is
// this a file of codes?"
std::string longLineError(size_t line);

// Reads the whole plain file at `path`. False with "PATH: REASON" in
// `error` when it is not one, cannot be read, or has a line longer than
// kLongestLine (the read stops there). A file that vanishes between its
// check and its open is looked for again for up to a second (another
// program may be replacing it in two steps), and so is a missing one when
// `known`: the caller has just found it there.
bool readUserFile(const std::string& path, std::string* content, std::string* error,
                  bool known = false);

// Reads the first `limit` bytes of the plain file at `path`, cut after the
// last line end in them when the file goes on (the whole file when it is
// shorter): what a decision by a file's first lines needs of a file of any
// size. False with "PATH: REASON" in `error` as readUserFile says it.
bool readUserFileStart(const std::string& path, size_t limit, std::string* start,
                       std::string* error);

// Reads the plain file at `path` (a file just written, so known to be
// there) a piece at a time and sets `*holds` to whether it holds exactly
// `text`, without keeping it: a large file read back after a save costs no
// second copy. False with "PATH: REASON" in `error` when it is not one or
// cannot be read (`*holds` is false then).
bool fileHolds(const std::string& path, std::string_view text, bool* holds, std::string* error);

// How a save of a remote file reaches the disk, as the plug-in's save goes.
enum class SaveRoute {
  kReplace,  // a new file beside it, put in its place in one step
  kInPlace,  // over its own bytes: the folder refuses a new file, the file may be written
  kFails,    // it cannot be saved at all
};

// Finds out how a save of `size` bytes as `path` (a plain file, or a new
// one in a folder that is there) would go, and for kFails why, without
// writing a byte to the file: it asks for the file's rights
// (host::changeAccess), then makes a scratch file of its own beside it
// (named as a save's temporary file, so that one left by a kill is
// cleared like theirs), takes `size` bytes for it on the disk and removes
// it. `why` gets, for kFails, the cause in words ("permission denied: ...",
// "the disk is full: ...", "the folder ... takes no new file: its disk has
// room for no more files ...", "another program holds ... open ..."); for
// kInPlace, why the folder takes no new file; else it is cleared.
SaveRoute findSaveRoute(const std::string& path, uint64_t size, std::string* why);

// How a write of a whole file went.
struct WriteOutcome {
  bool written = false;
  // Written over the old file's own bytes, because its folder takes no new
  // file (`inPlaceWhy` says why): not crash-safe. The new size was taken on
  // the disk first, so a full disk cannot cut the file short.
  bool inPlace = false;
  std::string inPlaceWhy;
  // When not written: why, in words, and whether the target holds what it
  // held before (checked byte for byte, not assumed).
  std::string error;
  bool leftAsItWas = false;
};

// Writes `bytes` as the whole of the file at `path` (the final target of a
// symbolic link): to a new file beside it, pushed to the disk, put in the
// target's place in one step, the folder then synced; so that a failure, a
// full disk or a crash leaves the old file or the new one, never a part.
// Where the folder takes no new file but the file may be written, it is
// written in place: its new size taken first, then the bytes, then cut to
// that size (said in the outcome).
WriteOutcome writeUserFile(const std::string& path, std::string_view bytes);

// The files that a save of `target` left beside it when it was stopped
// before its end ("<name>.<process id>-<n>.tmp", by this tool or the
// plug-in), of processes that no longer run: their names (not paths).
std::vector<std::string> leftoverSaves(const std::string& target);
// Removes them while the file itself is there (without it, a leftover may
// be the only copy); returns the names removed.
std::vector<std::string> removeLeftoverSaves(const std::string& target);

// The lock by which irhost processes change one file at a time: held on a
// lock file beside it ("<name>.irhost-lock"), removed again when let go.
class UserFileLock {
 public:
  UserFileLock() = default;
  UserFileLock(const UserFileLock&) = delete;
  UserFileLock& operator=(const UserFileLock&) = delete;

  // Takes the lock of `target`, waiting while another process holds it (a
  // message says so after a moment) for at most `waitSeconds`. False with
  // the reason in `error` when it cannot be had (another holds it too long,
  // or something that is not irhost's lock stands at its name: a symbolic
  // link is never followed). Where the folder takes no lock file, the lock
  // is not held (`held()` false) and *note says so.
  bool take(const std::string& target, int waitSeconds, std::string* error, std::string* note);
  bool held() const { return held_; }
  void release() {
    lock_.release();
    held_ = false;
  }

 private:
  host::FileLock lock_;
  bool held_ = false;
};

#endif  // TARVEX_TOOLS_IRHOST_FILES_USER_FILES_H_
