// An infrared signal as the tools see it, whatever system it came from: a
// carrier frequency, a sequence sent once for a key press, and a sequence
// sent again for each repeat while the key is held. The plug-in itself keeps
// codes as opaque text; this is what the tools read that text into, and what
// they make of other systems' remote definitions.
#ifndef TARVEX_TOOLS_IRSIGNAL_SIGNAL_H_
#define TARVEX_TOOLS_IRSIGNAL_SIGNAL_H_

#include <cstdint>
#include <vector>

namespace irsignal {

// Durations in microseconds, alternating mark (carrier on) and space
// (carrier off), starting with a mark. A sequence that is not empty has an
// even number of durations: it ends with a space (the gap before whatever is
// sent next).
using Durations = std::vector<uint32_t>;

struct Signal {
  uint32_t carrierHz = 0;  // 0: not modulated, or not known
  uint32_t dutyCycle = 0;  // percent, 0 when not known
  Durations once;          // sent once per key press (may be empty)
  Durations repeat;        // sent for each repeat (may be empty)

  bool operator==(const Signal& other) const {
    return carrierHz == other.carrierHz && dutyCycle == other.dutyCycle && once == other.once &&
           repeat == other.repeat;
  }
  bool operator!=(const Signal& other) const { return !(*this == other); }
};

}  // namespace irsignal

#endif  // TARVEX_TOOLS_IRSIGNAL_SIGNAL_H_
