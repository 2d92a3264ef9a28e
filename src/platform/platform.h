// The plug-in's whole view of the operating system: module loading, threads,
// the debug channel, the message box, the quit request, the heap and files.
// Every call goes through one table of function pointers (`osTable`) so that
// tests can swap any of them: capture the trace, count quit requests, fail the
// Nth allocation, or stand in for the timed wait.
#ifndef TARVEX_PLATFORM_PLATFORM_H_
#define TARVEX_PLATFORM_PLATFORM_H_

#include <cstddef>
#include <cstdint>

// Result of a timed wait for a thread.
enum OsWaitResult {
  kOsWaitEnded = 0,     // the thread has ended
  kOsWaitTimedOut = 1,  // the time limit ran out first
  kOsWaitFailed = 2,    // the wait itself failed
};

// A thread started by `osStartThread`. The caller owns the record and keeps
// it alive until `osCloseThread` has been called for it.
struct OsThread {
  void (*body)(void* arg);  // what the thread runs
  void* arg;                // handed to `body`
  uintptr_t handle;         // platform handle, set by `osStartThread`
  int joined;               // POSIX: set once a wait has seen the end
};

// Why a file could not be opened or created.
enum OsOpenError {
  kOsOpenOk = 0,
  kOsOpenNotFound = 1,  // no such file
  kOsOpenFailed = 2,    // exists (or may exist) but cannot be opened
  kOsOpenExists = 3,    // a new file was asked for, and the name is taken
  kOsOpenDenied = 4,    // the folder or the file refuses us (access rights, read-only,
                        // or a name too long for the folder)
};

// The table of system calls. Each member is one call of the platform;
// the defaults are the real ones (win32/ or posix/).
struct OsTable {
  // Loads a module by bare name ("tarvexdrv"): the platform adds its prefix
  // and extension and searches as it normally does. Null on failure.
  void* (*loadModule)(const char* bareName);
  // Looks an entry point up by name. Null when missing.
  void* (*findEntry)(void* module, const char* name);
  void (*freeModule)(void* module);
  // The calling thread's last-error code.
  uint32_t (*lastError)(void);

  // Starts `thread->body(thread->arg)` at once with the default stack size.
  // Returns false when no thread could be started.
  bool (*startThread)(OsThread* thread);
  // Waits at most `milliseconds` for the thread to end.
  OsWaitResult (*waitThread)(OsThread* thread, uint32_t milliseconds);
  // Releases the thread's handle (it does not stop the thread).
  void (*closeThread)(OsThread* thread);

  // Writes one text to the debugger output channel.
  void (*debugOutput)(const char* text);
  // Shows a modal message box with one OK button and no owner window;
  // returns when the user has closed it.
  void (*messageBox)(const char* text, const char* caption);
  // Posts a quit request with the given exit code to the calling thread.
  void (*quitRequest)(int exitCode);
  // Writes a text to the process's standard output.
  void (*writeStdout)(const char* text);

  // The heap shared with the host. Null on failure; no other report.
  void* (*heapAlloc)(size_t size);
  void (*heapFree)(void* block);

  // Files. A handle is an opaque pointer, null on failure.
  // Opens an existing plain file for reading; `error` says why it failed (a
  // folder is kOsOpenFailed).
  void* (*fileOpenRead)(const char* path, OsOpenError* error);
  // Opens an existing plain file for writing from its start, keeping its
  // content (a save that must write in place).
  void* (*fileOpenUpdate)(const char* path);
  // Creates a new file for writing, failing with kOsOpenExists when the name
  // is taken (never opens or empties an existing file). With `model` the
  // existing file whose access rights the new one takes (POSIX: mode, and
  // owner where allowed; Windows leaves that to `fileReplace`); may be null.
  void* (*fileCreateNew)(const char* path, const char* model, OsOpenError* error);
  // Whether an existing file may be opened for writing, found out by opening
  // it (without emptying it) and closing it again: kOsOpenOk, kOsOpenNotFound,
  // kOsOpenDenied or kOsOpenFailed (not a plain file, for example).
  OsOpenError (*fileCanWrite)(const char* path);
  // Reads up to `size` bytes: the number read, 0 at the end, -1 on error.
  long (*fileRead)(void* file, void* buffer, size_t size);
  // Writes all `size` bytes; false on any failure.
  bool (*fileWrite)(void* file, const void* data, size_t size);
  // Makes the file at least `size` bytes long with the space taken on the
  // disk (new bytes read as zeros), leaving the write position where it
  // was. False when the disk cannot hold it; the file keeps its length then.
  bool (*fileReserve)(void* file, uint64_t size);
  // Cuts the file to `size` bytes; false on failure.
  bool (*fileSetEnd)(void* file, uint64_t size);
  // Pushes written data down to the disk; false on failure.
  bool (*fileFlush)(void* file);
  // Closes the file; false when the close reports a failure.
  bool (*fileClose)(void* file);
  // Replaces `target` with `source` in one step (both in the same folder).
  bool (*fileReplace)(const char* source, const char* target);
  // Removes a file; false on failure.
  bool (*fileRemove)(const char* path);
  // Makes a rename in the folder of `path` durable (POSIX); true elsewhere.
  bool (*folderSync)(const char* path);
  // Writes into `out` (of `size` bytes) the path that a save must replace:
  // the final target of a symbolic link, or `path` itself. Returns the
  // length needed, which is `size` or more when it did not fit; 0 on failure.
  size_t (*resolvePath)(const char* path, char* out, size_t size);
  // A process-unique number, used to name temporary files.
  uint32_t (*processId)(void);
};

// The table in use. Starts as `osDefaultTable()`; tests swap members for a
// scope with ScopedOsCall (platform/scoped_os_call.h).
extern OsTable osTable;

// The platform's real calls.
const OsTable& osDefaultTable();

// How many quit requests the platform's real call has posted in this
// process (two posted requests may reach a message queue as one).
unsigned osQuitRequestsPosted();

// The module calls the platform only through these, one per member of the
// table; each does what its member says above.
inline void* osLoadModule(const char* n) { return osTable.loadModule(n); }
inline void* osFindEntry(void* m, const char* n) { return osTable.findEntry(m, n); }
inline void osFreeModule(void* m) { osTable.freeModule(m); }
inline uint32_t osLastError() { return osTable.lastError(); }
inline bool osStartThread(OsThread* t) { return osTable.startThread(t); }
inline OsWaitResult osWaitThread(OsThread* t, uint32_t ms) { return osTable.waitThread(t, ms); }
inline void osCloseThread(OsThread* t) { osTable.closeThread(t); }
inline void osDebugOutput(const char* s) { osTable.debugOutput(s); }
inline void osMessageBox(const char* text, const char* caption) {
  osTable.messageBox(text, caption);
}
inline void osQuitRequest(int exitCode) { osTable.quitRequest(exitCode); }
inline void osWriteStdout(const char* s) { osTable.writeStdout(s); }
inline void* osHeapAlloc(size_t n) { return osTable.heapAlloc(n); }
inline void osHeapFree(void* p) { osTable.heapFree(p); }
inline void* osFileOpenRead(const char* path, OsOpenError* error) {
  return osTable.fileOpenRead(path, error);
}
inline void* osFileOpenUpdate(const char* path) { return osTable.fileOpenUpdate(path); }
inline bool osFileReserve(void* f, uint64_t size) { return osTable.fileReserve(f, size); }
inline bool osFileSetEnd(void* f, uint64_t size) { return osTable.fileSetEnd(f, size); }
inline void* osFileCreateNew(const char* path, const char* model, OsOpenError* error) {
  return osTable.fileCreateNew(path, model, error);
}
inline OsOpenError osFileCanWrite(const char* path) { return osTable.fileCanWrite(path); }
inline long osFileRead(void* f, void* buffer, size_t n) { return osTable.fileRead(f, buffer, n); }
inline bool osFileWrite(void* f, const void* data, size_t n) {
  return osTable.fileWrite(f, data, n);
}
inline bool osFileFlush(void* f) { return osTable.fileFlush(f); }
inline bool osFileClose(void* f) { return osTable.fileClose(f); }
inline bool osFileReplace(const char* source, const char* target) {
  return osTable.fileReplace(source, target);
}
inline bool osFileRemove(const char* path) { return osTable.fileRemove(path); }
inline bool osFolderSync(const char* path) { return osTable.folderSync(path); }
inline size_t osResolvePath(const char* path, char* out, size_t size) {
  return osTable.resolvePath(path, out, size);
}
inline uint32_t osProcessId() { return osTable.processId(); }

#endif  // TARVEX_PLATFORM_PLATFORM_H_
