// What irhost needs from the operating system, in one file per platform
// (host_os_posix.cpp, host_os_win32.cpp): loading the plug-in module by its
// file as a host does, reading the plug-in's debug trace channel, the heap
// shared with the plug-in, the environment, files and the terminal.
#ifndef TARVEX_TOOLS_IRHOST_OS_HOST_OS_H_
#define TARVEX_TOOLS_IRHOST_OS_HOST_OS_H_

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace host {

// Loads a module by its file. Null on failure, with the system's reason in
// `error`.
void* openModule(const std::string& path, std::string* error);
// An entry point of a loaded module by name, or null.
void* moduleEntry(void* module, const char* name);
void closeModule(void* module);

// The plug-in module built beside the running program.
std::string defaultPluginPath();

// A block of the heap that the plug-in releases its records from
// (HeapAlloc(GetProcessHeap()) on Windows, malloc on POSIX). Null on failure.
void* sharedHeapAlloc(size_t size);
void sharedHeapFree(void* block);

// Sets an environment variable of this process, in the form that a module
// loaded afterwards reads.
void setEnv(const char* name, const char* value);
// The value of an environment variable; false when it is not set.
bool getEnv(const char* name, std::string* value);

// Creates a new empty file in the system's temporary folder and returns its
// path; empty on failure.
std::string newTempFile(const char* stem);
bool fileExists(const std::string& path);
bool removeFile(const std::string& path);

// ---------------------------------------------------------------------------
// Files a user owns. Every failure comes with its reason in words ("no such
// file", "permission denied", "the disk is full", ...), never a code alone.

// What a path names.
enum class PathKind { kMissing, kFile, kFolder, kOther };

// Which file a path names, however it is spelled: its disk and its number
// on that disk. Two paths name one file exactly when their ids are equal
// and known.
struct FileId {
  uint64_t volume = 0;
  uint64_t index = 0;
  bool known = false;
  bool operator==(const FileId& other) const {
    return known && other.known && volume == other.volume && index == other.index;
  }
};

struct PathState {
  PathKind kind = PathKind::kMissing;
  uint64_t size = 0;
  int64_t modified = 0;  // the time of the last change, in the system's own units
  // The time of the last change of its content or its attributes, which no
  // program can set back (ctime; ChangeTime on Windows); 0 where the file
  // system keeps none.
  int64_t statusChanged = 0;
  FileId id;
};

// What is at `path` (following symbolic links). A missing path is no
// failure (kMissing); false, with the reason in `reason`, when it cannot be
// found out (the path holds a file where a folder should be, or a folder on
// the way may not be searched).
bool pathState(const std::string& path, PathState* state, std::string* reason);

// The path a write to `path` must replace: the final target of a symbolic
// link, or `path` itself.
std::string resolvedPath(const std::string& path);

// Opens a file for reading as a stream ("rb"), letting other programs
// replace it meanwhile (on Windows a plain fopen would make their saves
// fail). Null on failure, with errno set.
FILE* openForReading(const std::string& path);

// The reason of the last failed C library call (errno), in words.
std::string lastErrorReason();

// A file opened for writing. Closed (without a report) when destroyed.
class OutputFile {
 public:
  OutputFile() = default;
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;
  ~OutputFile();

  // Makes a new file that does not exist yet (never opens an existing one:
  // false with *taken set when the name is taken). With a `model` file, the
  // new file takes its access rights (and owner where allowed).
  bool createNew(const std::string& path, const std::string& model, bool* taken,
                 std::string* reason);
  // Opens an existing file for writing from its start, keeping its content.
  bool openExisting(const std::string& path, std::string* reason);
  bool write(const void* data, size_t size, std::string* reason);
  // Makes the file at least `size` bytes long with its space taken on the
  // disk (the new bytes are zeros), leaving the write position where it
  // was. False when the disk cannot hold that much; the file keeps its
  // length then.
  bool reserve(uint64_t size, std::string* reason);
  // Cuts the file to `size` bytes.
  bool setEnd(uint64_t size, std::string* reason);
  // Pushes what was written down to the disk.
  bool flushToDisk(std::string* reason);
  // Closes the file; false when the close reports a failure.
  bool close(std::string* reason);
  bool isOpen() const { return handle_ != nullptr; }

 private:
  void* handle_ = nullptr;
};

// What keeps a file from being written, in kind, for a diagnosis that must
// tell the causes apart (the words come with it).
enum class FileFault {
  kNone,
  kDenied,        // the access rights refuse it
  kReadOnlyFile,  // the file is marked read-only
  kReadOnlyDisk,  // the disk (or its file system) takes no writes
  kNoFileRoom,    // the disk has room for no more files (no free inodes)
  kDiskFull,      // the disk has no room for the bytes
  kHeldOpen,      // another program has the file open and will not let it go (Windows)
  kTaken,         // the name of a new file is taken
  kOther,
};

// Whether the existing file `path` may be changed, and replaced by a file
// made beside it, found without writing to it: kNone, or kDenied,
// kReadOnlyFile, kReadOnlyDisk, kHeldOpen or kOther with the reason in
// words. The file's bytes and times are never touched.
FileFault changeAccess(const std::string& path, std::string* reason);

// Makes `path` as a new file (never opening an existing one, nor following
// a link), takes `size` bytes for it on the disk, and removes it again:
// kNone when all of that goes, else what stopped it (kTaken for a name in
// use, which is left alone), with the reason in words.
FileFault probeNewFile(const std::string& path, uint64_t size, std::string* reason);

// The bytes this process may still put on the disk that holds `path`'s
// folder; false when that cannot be told.
bool freeBytesBeside(const std::string& path, uint64_t* bytes);

// Replaces `target` with `source` in one step (both in one folder).
bool replaceFile(const std::string& source, const std::string& target, std::string* reason);
// Makes a rename in the folder of `path` durable (POSIX); nothing elsewhere.
void syncFolderOf(const std::string& path);
// The names of the entries of `folder` (not "." or ".."); empty when it
// cannot be read.
std::vector<std::string> folderEntries(const std::string& folder);

// This process's id, and whether a process of the given id is running.
uint32_t processId();
bool processRunning(uint32_t id);

// An exclusive lock between processes, held on a lock file while this
// object holds it. The lock file is made when missing and removed again on
// release. On POSIX it is a whole-file lock; on Windows the file is opened
// for this process alone.
class FileLock {
 public:
  FileLock() = default;
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;
  ~FileLock() { release(); }

  enum Result { kLocked, kBusy, kFailed, kRefused };
  // Tries once to take the lock of `path`: kBusy while another holds it;
  // kFailed, with the reason, when the lock file cannot be made or locked;
  // kRefused, with the reason, when `path` is something no lock of irhost
  // is (a symbolic link, a folder, a device or a pipe), which is never
  // opened through: a link planted there makes no file at its target.
  Result tryLock(const std::string& path, std::string* reason);
  void release();

 private:
  void* handle_ = nullptr;
  std::string path_;
};

// Waits about `milliseconds`.
void sleepFor(int milliseconds);

// Whether standard output is a terminal (for the live learn countdown).
bool stdoutIsTerminal();
// Whether standard input is a terminal (decode reads codes from it when it
// is not and no code is given).
bool stdinIsTerminal();
// Whether standard error is a terminal (import's progress line rewrites
// itself there, and is plain lines elsewhere).
bool stderrIsTerminal();

// Where the tool writes its own messages: the standard error the tool was
// started with (on POSIX the trace channel takes over standard error while
// it is read).
FILE* messages();

// The plug-in's debug trace in this process. While a channel exists the
// trace costs next to nothing and goes nowhere; between start() and stop()
// every text goes to the sink. On POSIX the channel clears TARVEX_TRACE,
// the switch the plug-in looks at for every text, and while started sets
// it and reads standard error through a pipe. On Windows it takes each
// OutputDebugStringA text of the process where a debugger would, before the
// text goes out to the session's debug-output viewers: no viewer is waited
// for, and none sees the texts. Make it before the plug-in module is
// loaded; one channel is started at a time.
class TraceChannel {
 public:
  TraceChannel();
  TraceChannel(const TraceChannel&) = delete;
  TraceChannel& operator=(const TraceChannel&) = delete;
  ~TraceChannel();

  // Starts reading; `sink` receives every piece of trace text of this
  // process, in order, until stop(): on POSIX on a reader thread, on
  // Windows on the thread that wrote it. False with a reason in `error`
  // when the trace cannot be read.
  bool start(std::function<void(const char*, size_t)> sink, std::string* error);
  // Writes `text` into the channel behind everything traced so far.
  void write(const std::string& text);
  // Stops reading. On POSIX what was written before reaches the sink
  // first; on Windows it has already. Does nothing when not started.
  void stop();

 private:
  struct State;
  State* state_ = nullptr;
};

}  // namespace host

#endif  // TARVEX_TOOLS_IRHOST_OS_HOST_OS_H_
