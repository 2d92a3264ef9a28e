// Signals worked out by hand from the protocols' frame descriptions, for the
// tests of the encoders, the decoders and the Flipper reader: bits written
// in sending order, complements and checksums computed by hand.
#ifndef TARVEX_TESTS_IRSIGNAL_HAND_SIGNALS_H_
#define TARVEX_TESTS_IRSIGNAL_HAND_SIGNALS_H_

#include <ostream>
#include <string>
#include <vector>

#include "irsignal/protocols.h"

namespace irsignal {
// Messages in test failures as people read them.
inline void PrintTo(const Message& message, std::ostream* out) { *out << describe(message); }
}  // namespace irsignal

namespace irsignal_test {

inline irsignal::Params params(uint32_t d, uint32_t s, uint32_t f, uint32_t t = 0, uint32_t e = 0,
                               uint32_t m = 0, uint32_t n = 0) {
  irsignal::Params p;
  p.d = d, p.s = s, p.f = f, p.t = t, p.e = e, p.m = m, p.n = n;
  return p;
}

// `p` with its parameters of other names (XMP's OEM; Epson's OBC, T1, T2)
// set, in the order the protocol's row lists them.
inline irsignal::Params withMore(irsignal::Params p, uint32_t more0, uint32_t more1 = 0,
                                 uint32_t more2 = 0) {
  p.more[0] = more0;
  p.more[1] = more1;
  p.more[2] = more2;
  return p;
}

// Expands a hand-written sequence: "+N" a mark and "-N" a space of N µs,
// "[0110]" bits as the given zero and one durations (signed µs), and
// neighbours of the same kind added up, as they go on the air.
irsignal::Durations expand(const std::string& text, const std::vector<int>& zero,
                           const std::vector<int>& one);

struct HandCase {
  irsignal::Message message;
  uint32_t carrierHz;
  std::vector<int> zero, one;  // a 0 and a 1 bit in µs
  const char* once;
  const char* repeat;  // "=": the frame itself; "": none (a frame sent once)

  irsignal::Durations onceDurations() const { return expand(once, zero, one); }
  irsignal::Durations repeatDurations() const {
    return std::string(repeat) == "=" ? onceDurations() : expand(repeat, zero, one);
  }
};

// At least one message of every protocol.
const std::vector<HandCase>& handCases();

}  // namespace irsignal_test

#endif  // TARVEX_TESTS_IRSIGNAL_HAND_SIGNALS_H_
