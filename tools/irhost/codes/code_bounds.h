// What irhost takes at its door as a code to send: a Pronto learned code
// whose carrier a transceiver can send (10 kHz to 500 kHz), whose bursts all
// have a length, and whose once and repeat parts each last at most 10 s. A
// code outside these is refused where it comes in (import) or goes out
// (play), and noted where the file holds it already (check, learn); what a
// file holds is never changed for it.
#ifndef TARVEX_TOOLS_IRHOST_CODES_CODE_BOUNDS_H_
#define TARVEX_TOOLS_IRHOST_CODES_CODE_BOUNDS_H_

#include <cstdint>
#include <string>
#include <string_view>

constexpr uint32_t kLowestCarrierHz = 10000;
constexpr uint32_t kHighestCarrierHz = 500000;
constexpr uint64_t kLongestPartMicros = 10000000;

// Why `code` is out of those bounds, in words ("its carrier, 63 Hz, is
// outside 10 kHz to 500 kHz"); "" when it is within them, and also for a
// text that is no Pronto learned code at all (that has refusals of its own).
std::string codeOutOfBounds(std::string_view code);

#endif  // TARVEX_TOOLS_IRHOST_CODES_CODE_BOUNDS_H_
