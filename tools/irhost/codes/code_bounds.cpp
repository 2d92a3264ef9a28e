// The bounds of a code irhost sends; see code_bounds.h.
#include "codes/code_bounds.h"

#include <vector>

#include "irsignal/pronto.h"

namespace {

// Digits past the first decimal are dropped, not rounded: 38029 gives 38029 / 1000 = 38 and 38029
// / 100 % 10 = 0, so "38.0 kHz".
std::string hertzText(uint32_t hz) {
  if (hz >= 1000000) {
    return std::to_string(hz / 1000000) + "." + std::to_string(hz / 100000 % 10) + " MHz";
  }
  if (hz >= 1000) return std::to_string(hz / 1000) + "." + std::to_string(hz / 100 % 10) + " kHz";
  return std::to_string(hz) + " Hz";
}

}  // namespace

std::string codeOutOfBounds(std::string_view code) {
  irsignal::ProntoCode header;
  // A Pronto word is four hex digits, so a quarter of the text's length has room for every burst
  // word; the extra one keeps the buffer from being empty.
  std::vector<uint16_t> bursts(code.size() / 4 + 1);
  if (irsignal::readPronto(code.data(), code.size(), &header, bursts.data(), bursts.size()) !=
      irsignal::ProntoError::kNone) {
    return "";
  }
  uint32_t hz = irsignal::prontoCarrierHz(header.carrierWord);
  if (hz < kLowestCarrierHz || hz > kHighestCarrierHz) {
    return "its carrier, " + hertzText(hz) + ", is outside " + hertzText(kLowestCarrierHz) +
           " to " + hertzText(kHighestCarrierHz);
  }
  // The counts are on/off pairs, two words each, with the repeat part's words following the once
  // part's.
  size_t words = 2 * (header.onceCount + header.repeatCount);
  for (size_t i = 0; i < words; ++i) {
    if (bursts[i] == 0) {
      return "burst " + std::to_string(i + 1) + " has no length (0 carrier periods)";
    }
  }
  // Multiplying in 64 bits before dividing keeps the precision: 4000 periods at word 109 give
  // 105183 µs.
  auto micros = [&header](uint64_t periods) {
    // periods × word × 0.241246 µs, in integers.
    return periods * header.carrierWord * 241246 / 1000000;
  };
  uint64_t onceMicros = micros(header.oncePeriods);
  uint64_t repeatMicros = micros(header.periods - header.oncePeriods);
  // Each part is held to the limit by itself, so 9 s once plus 9 s repeating passes.
  if (onceMicros > kLongestPartMicros || repeatMicros > kLongestPartMicros) {
    uint64_t longest = onceMicros > repeatMicros ? onceMicros : repeatMicros;
    return "its " + std::string(onceMicros > repeatMicros ? "once" : "repeat") + " part lasts " +
           std::to_string(longest / 1000000) + " s, longer than the 10 s a code may last";
  }
  return "";
}
