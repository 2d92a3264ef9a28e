// A run of the plug-in as a host loads it: the module and its exports, the
// plug-in's trace (read only around the calls whose result shows nowhere
// else, and shown throughout with --trace), the list a load gave, and the
// simulated transceiver's transmit log. The commands are built on it.
#ifndef TARVEX_TOOLS_IRHOST_PLUGIN_SESSION_H_
#define TARVEX_TOOLS_IRHOST_PLUGIN_SESSION_H_

#include <cstddef>
#include <string>

#include "commands.h"
#include "os/host_os.h"
#include "plugin/plugin_api.h"
#include "files/stored_remotes.h"
#include "plugin/trace_collector.h"
#include "plugin/trace_reader.h"

class PluginSession {
 public:
  explicit PluginSession(const GlobalOptions& options);
  ~PluginSession();
  PluginSession(const PluginSession&) = delete;
  PluginSession& operator=(const PluginSession&) = delete;

  // Starts reading the trace with --trace, then loads the plug-in module.
  // False after saying why; the exit code is then kExitPlugin.
  bool open();

  // Reads the trace of the calls made from here to endTrace. False after
  // saying why (the trace channel cannot be read; kExitPlugin).
  bool beginTrace();
  // What the trace of those calls told, once all of it has come through.
  TraceFindings endTrace();

  // Opens the first transceiver (OpenDevice) and reads the trace of the
  // open: on a failure, *failure is the reason it gave ("" when none).
  // False when the trace cannot be read (kExitPlugin); else *opened says
  // whether the transceiver opened.
  bool openDevice(bool* opened, std::string* failure);

  const std::string& path() const { return path_; }
  // Whether the trace is read all along (--trace): then every call's trace
  // is there to read, and nothing needs doing twice to read it.
  bool tracedThroughout() const { return options_.trace; }

  PluginApi api;

 private:
  bool startChannel();
  // Waits until everything traced so far has come through the channel.
  void settle();
  static void settleBeforeMessage(void* session);

  GlobalOptions options_;
  host::TraceChannel channel_;  // made before the module is loaded
  TraceCollector trace_;
  bool read_ = false;  // the channel is being read
  bool markMissed_ = false;
  void* module_ = nullptr;
  std::string path_;
};

// The list LoadRemotes gave, released with FreeRemotes, and the
// transceivers closed with CloseDevice, when the command is done.
class LoadedRemotes {
 public:
  explicit LoadedRemotes(PluginApi* api) : api_(api) {}
  ~LoadedRemotes();
  LoadedRemotes(const LoadedRemotes&) = delete;
  LoadedRemotes& operator=(const LoadedRemotes&) = delete;

  RemoteRecord* head = nullptr;

 private:
  PluginApi* api_;
};

// Loads `file` into `list` with LoadRemotes, as a host does. When the load
// gives no list, says why and returns false: in the terms of the file
// (`model`, read before) and with the plug-in's failure text. A load traces
// every code it reads, so it is not traced; the failure text comes from a
// second load that is, unless the trace is read throughout anyway.
bool loadRemoteFile(PluginSession* session, const std::string& file, const StoredRemotes& model,
                    LoadedRemotes* list);

// The first remote of the list named `name`, as a host finds it; null for
// none. Names are matched byte for byte.
RemoteRecord* findRemote(RemoteRecord* first, const std::string& name);
CommandRecord* findCommandIn(RemoteRecord* remote, const std::string& name);
size_t codeCount(const CommandRecord* command);
// Releases a command record that no list holds (a learned one, or one whose
// codes were handed over), name and codes included, as FreeRemotes would.
void releaseCommand(CommandRecord* command);

// The simulated transceiver's transmit log for this run: a temporary file
// unless the user points TARVEX_SIM_LOG somewhere, in which case the lines
// this run adds to it are the run's. Made before the plug-in loads the
// driver, which reads where to log when it is loaded.
class TransmitLog {
 public:
  TransmitLog();
  ~TransmitLog();
  TransmitLog(const TransmitLog&) = delete;
  TransmitLog& operator=(const TransmitLog&) = delete;

  // The lines added since the tool started; empty when there is no log.
  std::string added() const;

 private:
  std::string path_;
  long start_ = 0;
  bool temporary_ = false;
};

#endif  // TARVEX_TOOLS_IRHOST_PLUGIN_SESSION_H_
