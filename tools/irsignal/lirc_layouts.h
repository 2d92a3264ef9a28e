// LIRC's way of describing the protocols it sends by bits: for a signal
// that is a protocol message, the fields of a lircd.conf remote (header,
// one, zero, ptrail, repeat code, gap, ...) as irrecord writes them for
// such a remote, and the key's code in it. The writer puts the keys of one
// description into one remote and keeps such a remote only where LIRC's
// rendering of it gives every key back.
#ifndef TARVEX_TOOLS_IRSIGNAL_LIRC_LAYOUTS_H_
#define TARVEX_TOOLS_IRSIGNAL_LIRC_LAYOUTS_H_

#include <cstdint>
#include <string>

#include "irsignal/lirc.h"
#include "irsignal/signal.h"

namespace irsignal {

// One key described by bits.
struct LircEncoding {
  // The remote's fields: flags, timing, gap, masks, the carrier, and `bits`
  // the number of bits of a code (pre_data is the writer's to split off).
  LircRemote remote;
  uint64_t code = 0;          // the key's bits as LIRC sends them, the first sent the highest
  std::string family;         // keys of one family can share a remote: protocol and what it fixes
  const char* protocol = "";  // the protocol's name, for notes
};

// Where the timing of a description comes from.
enum class LircTiming {
  kMeasured,  // the signal's own durations: header, first one and zero, the
              // frame's length (a code keeps durations in whole carrier
              // periods, whose sums the protocol's timing misses)
  kNominal,   // the protocol's timing, as its encoder renders it
};

// The LIRC description of `signal` when decode() names it, once part the
// frame and repeat part the repeat frame, as a message of a protocol LIRC
// can send by bits, with the timing `timing` says. The description is worked
// out from the protocol's row: a frame of an optional header (or RC5's lead
// pulse), bits of two symbols (a pulse and a space each, or bi-phase, RC6's
// double-width trailer among them), perhaps one pulse and space between the
// bits (Samsung36's), an optional closing pulse and its gap or period; a
// repeat frame that is the frame, NEC's ditto, NECx1's headed bit, JVC's
// frame without its header, or Sharp's and Denon's alternate frame. False
// otherwise: RC5x, whose frame has a space between bits, protocols of
// symbols of several bits (XMP, RC-MM), rows sent once, and the like.
bool lircEncodingOf(const Signal& signal, LircTiming timing, LircEncoding* encoding);

}  // namespace irsignal

#endif  // TARVEX_TOOLS_IRSIGNAL_LIRC_LAYOUTS_H_
