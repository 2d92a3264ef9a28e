// Reading code texts in the simulated transceiver's format (Pronto hex: words
// of four hex digits) to show people what a code is: its carrier frequency
// and how long it lasts. The plug-in itself treats code texts as opaque.
#ifndef TARVEX_TOOLS_IRHOST_PRONTO_H_
#define TARVEX_TOOLS_IRHOST_PRONTO_H_

#include <string>

// What a learned (raw, modulated) Pronto hex code holds.
struct ProntoCode {
  double carrierHz = 0;  // 1e6 / (frequency word x 0.241246)
  int onceBursts = 0;    // on/off pairs sent once
  int repeatBursts = 0;  // on/off pairs of the part that repeats
  double onceMs = 0;     // length of the once part
  double repeatMs = 0;   // length of one pass of the repeating part
};

// The microseconds of one carrier period per unit of the frequency word.
constexpr double kProntoClockUs = 0.241246;

// Reads `text` as a raw Pronto hex code with the tools' shared reader
// (irsignal/pronto.h): groups of exactly four hex digits, the first 0000, the
// second (the frequency word) nonzero, the third and fourth the pair counts,
// at least one pair, then exactly that many pairs of durations. Returns
// false, leaving `code` unchanged, for any text that reader refuses.
bool readProntoCode(const std::string& text, ProntoCode* code);

// One line for people: "38029 Hz, 67.6 ms" with the repeating part added
// when there is one ("38029 Hz, 9.0 ms + 108.0 ms repeating"), or
// "not in Pronto hex (N characters)".
std::string describeCode(const std::string& text);

#endif  // TARVEX_TOOLS_IRHOST_PRONTO_H_
