// What a code text in the simulated transceiver's format (Pronto hex) is,
// told to people: its carrier frequency and how long its parts last. Which
// texts are codes is the tools' shared strict reader's to say; the plug-in
// itself treats code texts as opaque.
#ifndef TARVEX_TOOLS_IRHOST_CODES_CODE_DESCRIPTION_H_
#define TARVEX_TOOLS_IRHOST_CODES_CODE_DESCRIPTION_H_

#include <string>

#include "irsignal/captures.h"
#include "irsignal/protocols.h"

// The timing of a learned (raw, modulated) Pronto hex code.
struct CodeTiming {
  double carrierHz = 0;  // 1e6 / (frequency word x 0.241246)
  int onceBursts = 0;    // on/off pairs sent once
  int repeatBursts = 0;  // on/off pairs of the part that repeats
  double onceMs = 0;     // length of the once part
  double repeatMs = 0;   // length of one pass of the repeating part
};

// The microseconds of one carrier period per unit of the frequency word.
constexpr double kProntoClockUs = 0.241246;

// Reads `text` with the shared Pronto reader and works out its timing.
// Returns false, leaving `timing` unchanged, for any text the reader
// refuses (a code without burst pairs among them).
bool measureCode(const std::string& text, CodeTiming* timing);

// Reads `text` once for both its timing and what it sends, read as a
// capture (captures.h): the one reading of a code that every place that
// shows one gives. Returns false, leaving both unchanged, for any text the
// reader refuses. A code of up to 256 burst pairs costs no allocation.
bool readCode(const std::string& text, CodeTiming* timing, irsignal::Reading* reading);

// The timing for people: "38029 Hz, 67.6 ms" with the repeating part added
// when there is one ("38029 Hz, 9.0 ms + 108.0 ms repeating").
std::string timingText(const CodeTiming& timing);
// The same, appended to `line`.
void appendTiming(std::string* line, const CodeTiming& timing);

// timingText() of a code's text, or "not in Pronto hex (N characters)".
std::string describeCode(const std::string& text);

#endif  // TARVEX_TOOLS_IRHOST_CODES_CODE_DESCRIPTION_H_
