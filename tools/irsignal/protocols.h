// The consumer infrared protocols the tools can name: an encoder that renders
// a protocol message (device, subdevice, function...) with the protocol's
// timing, frame and repeat frame, and a decoder that says which message a
// signal sends, if any. Both run one description of each protocol: its row
// in the protocol table (protocol_table.h), IRP text read once.
//
// A Signal's once part is the protocol's first frame (what one press sends);
// its repeat part is the repeat frame, or the frame itself for protocols
// whose whole frame repeats.
#ifndef TARVEX_TOOLS_IRSIGNAL_PROTOCOLS_H_
#define TARVEX_TOOLS_IRSIGNAL_PROTOCOLS_H_

#include <cstdint>
#include <string>
#include <string_view>

#include "irsignal/pronto.h"
#include "irsignal/protocol_table.h"
#include "irsignal/signal.h"

namespace irsignal {

// The protocols, one per row of the protocol table (protocol_table.h), in
// the table's order.
enum class Protocol : uint8_t {
  kUnknown = 0,
#define IRSIGNAL_PROTOCOL_ENUM(id, ...) k##id,
  IRSIGNAL_PROTOCOL_TABLE(IRSIGNAL_PROTOCOL_ENUM)
#undef IRSIGNAL_PROTOCOL_ENUM
};
#define IRSIGNAL_PROTOCOL_COUNT(...) +1
constexpr int kProtocolCount = 1 IRSIGNAL_PROTOCOL_TABLE(IRSIGNAL_PROTOCOL_COUNT);
#undef IRSIGNAL_PROTOCOL_COUNT

// A message's parameters. Most protocols use some of D (device), S
// (subdevice), F (function, the key), T (the toggle that flips with each
// new press), E (an extra field), and M and N (Kaseikyo's vendor bytes); a
// protocol with parameters of other names keeps them in `more`, in the
// order its row lists them. Parameters a protocol does not have stay 0.
constexpr int kParamSlots = 10;
struct Params {
  uint32_t d = 0, s = 0, f = 0, t = 0, e = 0, m = 0, n = 0;
  uint32_t more[3] = {0, 0, 0};

  // The parameter in slot `i`: 0 to 6 are D S F T E M N, 7 to 9 `more`.
  uint32_t& slot(int i) {
    switch (i) {
      case 0:
        return d;
      case 1:
        return s;
      case 2:
        return f;
      case 3:
        return t;
      case 4:
        return e;
      case 5:
        return m;
      case 6:
        return n;
      default:
        return more[i - 7];
    }
  }
  uint32_t slot(int i) const { return const_cast<Params*>(this)->slot(i); }

  bool operator==(const Params& o) const {
    for (int i = 0; i < kParamSlots; ++i) {
      if (slot(i) != o.slot(i)) return false;
    }
    return true;
  }
  bool operator!=(const Params& o) const { return !(*this == o); }
};

// A protocol message: what one press of a key means.
struct Message {
  Protocol protocol = Protocol::kUnknown;
  Params params;

  bool operator==(const Message& o) const { return protocol == o.protocol && params == o.params; }
  bool operator!=(const Message& o) const { return !(*this == o); }
};

// Which parameters a protocol has: a bit per slot.
enum ParamBit : uint16_t {
  kParamD = 1,
  kParamS = 2,
  kParamF = 4,
  kParamT = 8,
  kParamE = 16,
  kParamM = 32,
  kParamN = 64,
  kParamMore0 = 128,
  kParamMore1 = 256,
  kParamMore2 = 512
};
struct ProtocolInfo {
  const char* name;    // "NEC1", "RC6-6-20"...; "unknown" for kUnknown
  uint32_t carrierHz;  // the protocol's carrier
  uint32_t dutyCycle;  // percent, 0 where the protocol gives none
  uint16_t params;     // ParamBit set
  uint16_t defaulted;  // the parameters the row gives a default (ParamBit set)
  Params maxima;       // the largest value of each parameter it has
  Params minima;       // and the smallest
  // Each slot's name as the protocol's row gives it ("D", "OEM"); "" for
  // the slots it does not use.
  const char* paramNames[kParamSlots];
  // The slots in the order the row lists them, kParamSlots-terminated.
  uint8_t order[kParamSlots + 1];
  const char* irp;  // the row's IRP text
  // The row's carrier rule: it names signals of a carrier from the first up
  // and below the second, in Hz (0: no bound).
  uint32_t carrierFrom, carrierBelow;
};

// The table entry of `protocol`; kUnknown has no parameters.
const ProtocolInfo& protocolInfo(Protocol protocol);

// The protocol called `name` (case does not matter, "-" and "_" alike);
// false when there is none.
bool protocolFromName(std::string_view name, Protocol* protocol);

// The row that names `message`'s frames at a carrier `message`'s own row
// refuses, where that row's carrier rule alone tells the two apart:
// NEC2's frame is Pioneer's from 39.2 kHz up, RCA-38's RCA's from 48 kHz.
// kUnknown for a row without a carrier rule, or whose frames no other row
// sends.
Protocol carrierTwin(const Message& message);

// Whether a protocol's repeat frame is its first frame: the whole frame is
// sent again while a key is held (NEC2, RC5, Sony...). False for kUnknown.
bool repeatFrameIsFrame(Protocol protocol);

// Whether the protocol keeps a value from one press of a key to the next
// (a toggle: RC5's, RC6's and MCE's T flips with each new press, so that a
// device tells a second press from a key held down), and if so the message
// the next press of the same key sends: `message` with those values changed
// as the protocol's row changes them after each press. False, and
// `message` unchanged, for a protocol that keeps nothing.
bool nextPress(Message* message);

// The subdevice a protocol sends when none is given, by its row's default:
// 255 - D for the NEC forms (NEC1, NEC2, their -f16 forms, NECx1, NECx2,
// Pioneer); 0 where the row gives none.
uint32_t defaultSubdevice(Protocol protocol, uint32_t device);

// Sets the parameters whose bit is not in `given` to their defaults by the
// protocol's row (S = 255 - D; a toggle's 0); those without a default are
// left as they are.
void applyDefaults(Protocol protocol, uint16_t given, Params* params);

// "NEC1 D=4 S=251 F=8": the parameters in the order the protocol's row
// lists them.
std::string describe(const Message& message);

// Appends " D=4 S=251 F=8": the parameters `protocol` has, in that order,
// in decimal. Builds no string of its own, for listings of many codes.
void appendParams(std::string* out, Protocol protocol, const Params& params);

// Renders `message`: the protocol's carrier and duty cycle, its first frame
// as the once part and its repeat frame as the repeat part. False (and
// `signal` unchanged) for kUnknown or a parameter out of range. The -f16
// forms also take a function whose high byte is the complement of the low.
bool encode(const Message& message, Signal* signal);

// What a signal is.
//
// Tolerances, as receivers use them, the same for every protocol: every
// duration within ±25 % of its nominal length or ±100 µs, whichever is
// more; the lead-in (the first mark and space of a frame that opens with a
// mark and a space of its own rather than a bit field's: NEC forms, Aiwa,
// Pioneer, RC6 forms, Sony, JVC, Kaseikyo, Panasonic, RCA, Samsung36...)
// within ±35 %. The space that ends a frame: between two frames within
// ±25 % or ±1 ms; at the end of the once or the repeat part, anything from
// half its nominal length (or 5 ms, if that is less) up. Where neighbours of
// the same kind merge on the air (bi-phase half-bits, a last space and a
// gap) the limit applies to the merged duration. Protocols whose bit
// patterns are not each a mark and then a space (bi-phase: RC5, RC5x, RC6,
// RC6-6-20, MCE) are read as their receivers read them, in whole units: each
// duration must also be nearer to its own number of units than to one more
// or less (±25 % for one and two units, ±16 % for RC6's three, ±10 % for
// RC5x's five), but for a duration of eight units or more (Blaupunkt's 44
// between its frames), held to ±25 % only. Where a bit pattern has more
// than two symbols, a duration is read as the nearest. The carrier is not
// checked except where it alone tells two protocols apart (the carrier rule
// of a row): RCA from 48 kHz up, RCA-38 below; ScAtl-6 from 47 kHz up,
// Emerson below; Grundig16 from 33 kHz up, Grundig16-30 below (a carrier of
// 0, unknown, counts as low). Pioneer's frames are NEC's: Pioneer, from
// 39.2 kHz up, is tried before the NEC forms, which take any carrier, so
// that a NEC frame at 40 kHz is Pioneer's unless its structure says
// otherwise (NEC1's ditto after it, NEC2's 108 ms period).
//
// A signal is claimed only when every duration of both parts matches the
// message rendered again from the decoded parameters: the first frame,
// then any number of repeat frames in the once part; one or more repeat
// frames in the repeat part (or, when the once part is empty, the first
// frame and repeat frames there). So a broken complement or checksum, a
// wrong number of bits or a duration out of tolerance leaves it unknown.
struct Decoded {
  Message message;  // protocol kUnknown when no protocol claims the signal
  // The once part is exactly the first frame, and the repeat part exactly
  // one repeat frame (or nothing, for a protocol sent once): the signal is
  // what encode() renders, within tolerance.
  bool onceIsFrame = false;
  bool repeatIsRepeatFrame = false;
  // The once part is empty: the repeat part holds the first frame.
  bool onceEmpty = false;
  // Repeat frames found after the first frame in the once part, or in the
  // repeat part when the once part is empty.
  uint32_t extraFrames = 0;
  // Repeat frames in the repeat part when the once part is not empty.
  uint32_t repeatFrames = 0;
  // The last repeat frame of the repeat part stops early: a capture holds
  // the first of the two frames of Sharp's or Denon's repeat.
  bool repeatCut = false;
  // For an unknown signal: a protocol whose frame structure it has but whose
  // timing, complement, checksum or parameter range does not hold.
  Protocol nearMiss = Protocol::kUnknown;
  // For an unknown signal that holds nothing but repeat frames of a protocol
  // whose repeat frame is not its first frame (NEC1, NECx1, Aiwa, JVC,
  // Sharp, Denon; NEC1-f16 sends NEC1's): that protocol. The repeat frames
  // of JVC, Sharp and Denon send every parameter whole (repeatParamsWhole,
  // the values in repeatParams); the others send none or part of one. The
  // counts above then tell the repeat frames of the once part (extraFrames;
  // of the repeat part when the once part is empty) and of the repeat part.
  Protocol repeatFramesOf = Protocol::kUnknown;
  bool repeatParamsWhole = false;
  Params repeatParams;
};

// Decodes with every protocol; the first claim in the order of the rows'
// decode preferences wins (Pioneer, Anthem, NEC1, NEC2, Apple, NEC1-f16,
// ...). The overlaps are a single NEC frame with no repeat (NEC1 and NEC2,
// NECx1 and NECx2, with the same parameters), and the messages a row leaves
// to another. A protocol whose frame cannot start with the signal's first
// mark and space (its lead-in) is passed over unwalked, and protocols that
// share a first frame read it once. When no protocol claims the signal, it
// is tried as repeat frames alone.
Decoded decode(const Signal& signal);

// Decodes as `protocol` alone (the same rules; nearMiss names `protocol`
// when the structure fits but the rest does not).
Decoded decodeAs(Protocol protocol, const Signal& signal);

// Decodes as `protocol` alone, and claims also the messages it leaves to
// another row: what its layout reads from the signal (NEC1-f16's fields of
// an Apple frame), for writers of other systems' names of the frames.
Decoded decodeAsLayout(Protocol protocol, const Signal& signal);

// Decodes a learned code that readPronto has read: its header and its
// 2 × (once + repeat) burst words. The same answer as decode() of the
// signal prontoToSignal makes of the text, without a Signal: a code of up to
// 256 pairs allocates nothing.
Decoded decodeBursts(const ProntoCode& code, const uint16_t* bursts);

// Reads `text` as a Pronto learned code and decodes it; false when it is not
// one (the reason in `error` when that is not null). Reads the text once.
bool decodePronto(std::string_view text, Decoded* decoded, std::string* error = nullptr);

// For tests: turns off (and on again) the decoder's shortcuts, which only
// save time (the first durations that rule a protocol out before its walk,
// the walk shared by protocols of one first frame, bits read and compared in
// bulk, counts of durations checked first). Answers must not change.
void setFastPathsForTesting(bool on);

}  // namespace irsignal

#endif  // TARVEX_TOOLS_IRSIGNAL_PROTOCOLS_H_
