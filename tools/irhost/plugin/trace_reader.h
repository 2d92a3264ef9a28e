// The one place where irhost reads the plug-in's trace. The trace is the
// plug-in's only report of a send the driver refused and of why a
// transceiver did not open; the tool reads those few lines as the text
// streams past and keeps nothing else of it.
#ifndef TARVEX_TOOLS_IRHOST_PLUGIN_TRACE_READER_H_
#define TARVEX_TOOLS_IRHOST_PLUGIN_TRACE_READER_H_

#include <cstddef>
#include <string>

// What the trace of a stretch of calls told.
struct TraceFindings {
  // ">>PlayCommand -- TransmitIR Failed:": codes the driver did not send.
  int sendFailures = 0;
  // "Null hDrvHandle!": the transceiver a send went to was not open.
  bool closedSlot = false;
  // "openHelper FAILED! -- returning NULL": a load gave up because the
  // transceiver of its last block did not open.
  bool loadOpenFailed = false;
  // The text of the last refused open ("Error: ..."), without a line end;
  // empty when no open was refused.
  std::string openFailure;
};

// Reads trace text in pieces of any size. A line is what comes before a
// line feed; a text that the plug-in writes without one runs on into the
// next text of the same line, so a line is read at both ends: a refused
// open's text where the line after an "OpenDevice: N" line begins, the
// texts that end a line at its end.
// Only a bounded part of each line is kept, however long the line (a code
// text can be).
class TraceReader {
 public:
  void feed(const char* data, size_t size);
  // Reads the line in hand as if it ended here: a stretch of calls ends
  // between two texts, and what follows begins a text of its own.
  void finish();
  const TraceFindings& findings() const { return findings_; }
  // Forgets the findings (the line in hand is kept).
  void clearFindings() { findings_ = TraceFindings(); }

  // The most of a line's start and end that is kept: more than the
  // longest text the tool looks for.
  static constexpr size_t kHeadBytes = 512;
  static constexpr size_t kTailBytes = 64;

 private:
  void endLine();

  TraceFindings findings_;
  std::string head_;  // the line's first kHeadBytes bytes
  std::string tail_;  // its last bytes, at most 2 * kTailBytes
  size_t lineLength_ = 0;
  bool afterOpen_ = false;  // the line before began with "OpenDevice: "
};

#endif  // TARVEX_TOOLS_IRHOST_PLUGIN_TRACE_READER_H_
