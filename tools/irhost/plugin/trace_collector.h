// Takes the plug-in's debug trace as it arrives from the platform's channel
// (a reader thread feeds it), shows it to the user when asked, and reads it
// with the trace reader as it goes; nothing of the text is kept. Marks that
// the tool writes into the same channel tell it when everything traced
// before a point has arrived.
#ifndef TARVEX_TOOLS_IRHOST_PLUGIN_TRACE_COLLECTOR_H_
#define TARVEX_TOOLS_IRHOST_PLUGIN_TRACE_COLLECTOR_H_

#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <string>

#include "plugin/trace_reader.h"

class TraceCollector {
 public:
  // `echo` receives the trace as it arrives (marks left out), after
  // whatever standard output holds in its buffer; null shows nothing. The
  // stream is not closed.
  explicit TraceCollector(FILE* echo) : echo_(echo) {}

  // Takes the next piece of the channel. Any thread; pieces arrive in order.
  void feed(const char* data, size_t size);

  // The text of a new mark, to be written into the channel after the calls
  // whose trace the tool wants; `id` receives its number.
  std::string newMark(uint64_t* id);

  // Waits until mark `id` has come through the channel, at most
  // `timeoutMs` milliseconds. False when it did not come in time.
  bool waitForMark(uint64_t id, int timeoutMs);

  // What the trace told since the previous call. The stretch ends here: a
  // line without a line end so far is read as it stands.
  TraceFindings takeFindings();

  // Whether the trace shown so far stops inside a line (the plug-in writes
  // some texts without a line end). True once: the caller then ends that
  // line before its own message on the same stream.
  bool endShownLine();

 private:
  static constexpr char kMarkByte = '\x1f';  // never part of a trace line
  static constexpr size_t kMarkMaxBytes = 24;

  FILE* echo_;
  std::mutex mutex_;
  std::condition_variable markSeen_;
  TraceReader reader_;
  std::string mark_;       // a mark whose rest is still on its way
  bool inMark_ = false;    // mark_ holds the start of a mark
  uint64_t lastMark_ = 0;  // the highest mark that has come through
  uint64_t nextMark_ = 0;  // the highest mark handed out
  bool midLine_ = false;   // the shown trace does not end with a line end
};

#endif  // TARVEX_TOOLS_IRHOST_PLUGIN_TRACE_COLLECTOR_H_
