// Pronto hex, the text form of the simulated transceiver's codes (format
// 0x10): groups of four hex digits separated by blanks. A 0000 header, the
// carrier word, the number of burst pairs sent once, the number of burst
// pairs of the repeat part, then the pairs, each count in carrier periods.
#ifndef TARVEX_SIM_PRONTO_H_
#define TARVEX_SIM_PRONTO_H_

#include <stdint.h>

namespace sim {

struct ProntoCode {
  uint32_t carrierWord;  // carrier period in units of 0.241246 µs, nonzero
  uint32_t onceCount;    // burst pairs of the once part
  uint32_t repeatCount;  // burst pairs of the repeat part
  uint64_t periods;      // sum of all burst counts, once part and repeat part
};

// Checks `text` and decodes it. Blanks (space, tab) separate the groups;
// blanks and line ends before and after the code are allowed. False for
// anything else: a group that is not exactly four hex digits, a header other
// than 0000, a carrier word of 0, no burst pair at all, or a number of
// groups other than 4 + 2 × (onceCount + repeatCount).
bool parsePronto(const char* text, ProntoCode* code);

// The carrier frequency in Hz, rounded: 10^6 / (carrierWord × 0.241246).
uint32_t carrierHz(const ProntoCode& code);

// The length of one pass of the code (once part and repeat part) in tenths
// of a millisecond, rounded.
uint64_t durationTenthsMs(const ProntoCode& code);

}  // namespace sim

#endif  // TARVEX_SIM_PRONTO_H_
