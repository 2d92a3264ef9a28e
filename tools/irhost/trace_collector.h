// Collects the plug-in's debug trace as it arrives from the platform's
// channel (a reader thread feeds it), shows it to the user when asked, and
// hands the text of one stretch of calls to the tool. Marks that the tool
// writes into the same channel tell it when everything traced before a
// point has arrived.
#ifndef TARVEX_TOOLS_IRHOST_TRACE_COLLECTOR_H_
#define TARVEX_TOOLS_IRHOST_TRACE_COLLECTOR_H_

#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <string>

class TraceCollector {
 public:
  // `echo` receives the trace as it arrives (marks left out); null shows
  // nothing. The stream is not closed.
  explicit TraceCollector(FILE* echo) : echo_(echo) {}

  // Changes where the trace is shown from now on.
  void setEcho(FILE* echo);

  // Takes the next piece of the channel. Any thread; pieces arrive in order.
  void feed(const char* data, size_t size);

  // The text of a new mark, to be written into the channel after the calls
  // whose trace the tool wants; `id` receives its number.
  std::string newMark(uint64_t* id);

  // Waits until mark `id` has come through the channel, at most
  // `timeoutMs` milliseconds. False when it did not come in time.
  bool waitForMark(uint64_t id, int timeoutMs);

  // The trace collected since the previous call, marks left out.
  std::string take();

  // Whether the trace shown so far stops inside a line (the plug-in writes
  // some texts without a line end). True once: the caller then ends that
  // line before its own message on the same stream.
  bool endShownLine();

 private:
  static constexpr char kMarkByte = '\x1f';  // never part of a trace line

  FILE* echo_;
  std::mutex mutex_;
  std::condition_variable markSeen_;
  std::string pending_;    // a piece that may hold the start of a mark
  std::string collected_;  // trace not yet taken
  uint64_t lastMark_ = 0;  // the highest mark that has come through
  uint64_t nextMark_ = 0;  // the highest mark handed out
  bool midLine_ = false;   // the shown trace does not end with a line end
};

#endif  // TARVEX_TOOLS_IRHOST_TRACE_COLLECTOR_H_
