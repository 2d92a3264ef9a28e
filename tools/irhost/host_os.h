// What irhost needs from the operating system, in one file per platform
// (host_os_posix.cpp, host_os_win32.cpp): loading the plug-in module by its
// file as a host does, reading the plug-in's debug trace channel, the heap
// shared with the plug-in, the environment, files and the terminal.
#ifndef TARVEX_TOOLS_IRHOST_HOST_OS_H_
#define TARVEX_TOOLS_IRHOST_HOST_OS_H_

#include <cstddef>
#include <cstdio>
#include <functional>
#include <string>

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

// Whether standard output is a terminal (for the live learn countdown).
bool stdoutIsTerminal();
// Whether standard input is a terminal (decode reads codes from it when it
// is not and no code is given).
bool stdinIsTerminal();

// Where the tool writes its own messages: the standard error the tool was
// started with (on POSIX the trace channel takes over standard error while
// it is read).
FILE* messages();

// Keeps the plug-in's trace from costing anything while no channel reads
// it. On POSIX this clears TARVEX_TRACE, the switch the plug-in looks at for
// every text; on Windows nothing needs doing, as no reader is attached.
void quietPluginTrace();

// The plug-in's debug trace channel, read on a thread of its own while it
// is started. It may be started and stopped again, between calls into the
// plug-in.
class TraceChannel {
 public:
  TraceChannel() = default;
  TraceChannel(const TraceChannel&) = delete;
  TraceChannel& operator=(const TraceChannel&) = delete;
  ~TraceChannel();

  // Starts reading; `sink` receives every piece of trace text of this
  // process, in order, on the reader thread, until stop().
  // False with a reason in `error` when the channel cannot be read.
  // `warning` receives a note when the channel is shared with another
  // reader, which may then take some of the lines.
  bool start(std::function<void(const char*, size_t)> sink, std::string* error,
             std::string* warning);
  // Writes `text` into the channel behind everything traced so far.
  void write(const std::string& text);
  // Stops reading, after what was written before has reached the sink on
  // POSIX (on Windows a mark written before tells that). Does nothing when
  // the channel is not started.
  void stop();

 private:
  struct State;
  State* state_ = nullptr;
};

}  // namespace host

#endif  // TARVEX_TOOLS_IRHOST_HOST_OS_H_
