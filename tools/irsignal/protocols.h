// The consumer infrared protocols the tools can name: an encoder that renders
// a protocol message (device, subdevice, function...) with the protocol's
// timing, frame and repeat frame, and a decoder that says which message a
// signal sends, if any. Both run one shared description of each protocol.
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
#include "irsignal/signal.h"

namespace irsignal {

// Parameters: D device, S subdevice, F function, T toggle, E extra field,
// M and N the two vendor bytes of Kaseikyo. Each protocol uses some of them
// (ProtocolInfo::params) and leaves the others 0.
//
// clang-format off
//  protocol    carrier   frame (IRP notation; the unit in µs in parentheses)
//              ranges
//  NEC1        38.4 kHz  16,-8,D:8,S:8,F:8,~F:8,1,^108m; repeat 16,-4,1,^108m (564)
//              D S F 0..255
//  NEC2        38.4 kHz  the NEC1 frame, repeated whole; D S F 0..255
//  NEC1-f16    38.4 kHz  16,-8,D:8,S:8,F:16,1,^108m; repeat as NEC1
//              D S 0..255, F 0..65535
//  NEC2-f16    38.4 kHz  the NEC1-f16 frame, repeated whole; D S 0..255, F 0..65535
//  NECx1       38.4 kHz  8,-8,D:8,S:8,F:8,~F:8,1,^108m; repeat 8,-8,~D:1,1,^108m
//              D S F 0..255
//  NECx2       38.4 kHz  the NECx1 frame, repeated whole; D S F 0..255
//  Aiwa        38.123k   16,-8,D:8,S:5,~D:8,~S:5,F:8,~F:8,1,-42; repeat 16,-8,1,-165 (550)
//              D 0..255, S 0..31, F 0..255
//  Pioneer     40 kHz    the NEC2 frame; D S F 0..255
//  RC5         36 kHz    msb, bi-phase: 1,~F:1:6,T:1,D:5,F:6,^114m, repeated (889)
//              D 0..31, F 0..127, T 0..1
//  RC5x        36 kHz    1,~S:1:6,T:1,D:5,-4,S:6,F:6,^114m, repeated (889)
//              D 0..31, S 0..127, F 0..63, T 0..1
//  RC6         36 kHz    6,-2,1:1,0:3,T:1 (double),D:8,F:8,^107m, repeated (444)
//              D F 0..255, T 0..1
//  RC6-6-20    36 kHz    6,-2,1:1,6:3,T:1 (double),D:8,S:4,F:8,-100m, repeated
//              D 0..255, S 0..15, F 0..255, T 0..1
//  MCE         36 kHz    6,-2,1:1,6:3,-2,2,128:8,S:8,T:1,D:7,F:8,^107m, repeated
//              D 0..127, S 0..255, F 0..255, T 0..1
//  Sony12      40 kHz    pulse width 1|2: 4,-1,F:7,D:5,^45m, repeated (600)
//              D 0..31, F 0..127
//  Sony15      40 kHz    4,-1,F:7,D:8,^45m, repeated; D 0..255, F 0..127
//  Sony20      40 kHz    4,-1,F:7,D:5,S:8,^45m, repeated; D 0..31, S 0..255, F 0..127
//  JVC         37.9 kHz  16,-8,D:8,F:8,1,^59.08m; repeat D:8,F:8,1,^46.42m (527)
//              D F 0..255
//  Kaseikyo    37 kHz    8,-4,M:8,N:8,X:4,D:4,S:8,F:8,E:4,C:4,1,-173, repeated (432)
//              X = low nibble of (M^N)>>4 ^ (M^N); chk = D^S^F^(E×16),
//              C = low nibble of chk>>4 ^ chk
//              D 0..15, S F 0..255, E 0..15, M N 0..255
//  Panasonic   37 kHz    8,-4,2:8,32:8,D:8,S:8,F:8,(D^S^F):8,1,-173, repeated
//              D S F 0..255
//  Sharp       38 kHz    D:5,F:8,1:2,1,^67m; repeat D:5,~F:8,2:2,1,^67m,(the frame)
//              (264, bits 1,-3|1,-7); D 0..31, F 0..255
//  Denon       38 kHz    as Sharp with 0:2 in the frame and 3:2 in the inverted one
//              D 0..31, F 0..255
//  RCA         58 kHz    msb, 8,-8,D:4,F:8,~D:4,~F:8,1,-16, repeated (460, 1,-2|1,-4)
//              D 0..15, F 0..255
//  RCA-38      38.7 kHz  the RCA frame; D 0..15, F 0..255
//  Samsung36   37.9 kHz  4500u,-4500u,D:8,S:8,1,-9,E:4,F:8,~F:8,1,^108m, repeated (560)
//              D S F 0..255, E 0..15
//  Mitsubishi  32.6 kHz  D:8,F:8,1,-80, repeated (300, bits 1,-3|1,-7)
//              D 0..127, F 0..255
// clang-format on
//
// Bits go least significant first unless marked msb; pulse-distance bits
// are 1,-1|1,-3 unless given; ^T ends a frame T after the frame's start.
// The -f16 forms carry a 16-bit function with no complement: they name only
// messages that the plain form cannot (whose high function byte is not the
// complement of the low one). So an NEC code whose complement is broken is,
// bit for bit, an -f16 message and is named so; likewise a Panasonic code
// whose checksum's low nibble is broken is a Kaseikyo message.
enum class Protocol : uint8_t {
  kUnknown = 0,
  kNec1,
  kNec2,
  kNec1F16,
  kNec2F16,
  kNecx1,
  kNecx2,
  kAiwa,
  kPioneer,
  kRc5,
  kRc5x,
  kRc6,
  kRc6620,
  kMce,
  kSony12,
  kSony15,
  kSony20,
  kJvc,
  kKaseikyo,
  kPanasonic,
  kSharp,
  kDenon,
  kRca,
  kRca38,
  kSamsung36,
  kMitsubishi,
};
constexpr int kProtocolCount = static_cast<int>(Protocol::kMitsubishi) + 1;

struct Params {
  uint32_t d = 0, s = 0, f = 0, t = 0, e = 0, m = 0, n = 0;

  bool operator==(const Params& o) const {
    return d == o.d && s == o.s && f == o.f && t == o.t && e == o.e && m == o.m && n == o.n;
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

// Which parameters a protocol has: a bit per parameter, and its maximum.
enum ParamBit : uint8_t {
  kParamD = 1,
  kParamS = 2,
  kParamF = 4,
  kParamT = 8,
  kParamE = 16,
  kParamM = 32,
  kParamN = 64
};
struct ProtocolInfo {
  const char* name;    // "NEC1", "RC6-6-20"...; "unknown" for kUnknown
  uint32_t carrierHz;  // the protocol's carrier
  uint32_t dutyCycle;  // percent, 0 where the protocol gives none
  uint8_t params;      // ParamBit set
  Params maxima;       // the largest value of each parameter it has
};

// The table entry of `protocol`; kUnknown has no parameters.
const ProtocolInfo& protocolInfo(Protocol protocol);

// The protocol called `name` (case does not matter, "-" and "_" alike);
// false when there is none.
bool protocolFromName(std::string_view name, Protocol* protocol);

// Whether a protocol's repeat frame is its first frame: the whole frame is
// sent again while a key is held (NEC2, RC5, Sony...). False for kUnknown.
bool repeatFrameIsFrame(Protocol protocol);

// The subdevice a protocol sends when none is given: 255 - D for the NEC
// forms (NEC1, NEC2, their -f16 forms, NECx1, NECx2, Pioneer), 0 otherwise.
uint32_t defaultSubdevice(Protocol protocol, uint32_t device);

// "NEC1 D=4 S=251 F=8", parameters in the order D S F T E M N.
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
// Tolerances, as receivers use them: every duration within ±25 % of its
// nominal length or ±100 µs, whichever is more; the lead-in (the first mark
// and space of a frame that starts with one: NEC forms, Aiwa, Pioneer, RC6
// forms, Sony, JVC, Kaseikyo, Panasonic, RCA, Samsung36) within ±35 %. The
// space that ends a frame: between two frames within ±25 % or ±1 ms; at the
// end of the once or the repeat part, anything from half its nominal length
// (or 5 ms, if that is less) up. Where neighbours of the same kind merge on
// the air (bi-phase half-bits, a last space and a gap) the limit applies to
// the merged duration. Bi-phase protocols (RC5, RC5x, RC6, RC6-6-20, MCE) are
// read as their receivers read them, in whole half-bit units: each duration
// must also be nearer to its own number of units than to one more or less
// (±25 % for one and two units, ±16 % for RC6's three, ±10 % for RC5x's
// five). The
// carrier is not checked except where it alone tells two protocols apart:
// Pioneer from 39.2 kHz up, the other NEC forms below; RCA from 48 kHz up,
// RCA-38 below (a carrier of 0, unknown, counts as low).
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
  // one repeat frame: the signal is what encode() renders, within tolerance.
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

// Decodes with every protocol; the first claim in this order wins: NEC1,
// NEC2, NEC1-f16, NEC2-f16, NECx2, NECx1, then the order of the enum. The
// only overlaps are a single NEC frame with no repeat (NEC1 and NEC2, NECx1
// and NECx2, with the same parameters). A protocol whose frame cannot start
// with the signal's first mark and space (its lead-in) is passed over
// unwalked, and protocols that share a first frame read it once. When no
// protocol claims the signal, it is tried as repeat frames alone.
Decoded decode(const Signal& signal);

// Decodes as `protocol` alone (the same rules; nearMiss names `protocol`
// when the structure fits but the rest does not).
Decoded decodeAs(Protocol protocol, const Signal& signal);

// Decodes a learned code that readPronto has read: its header and its
// 2 × (once + repeat) burst words. The same answer as decode() of the
// signal prontoToSignal makes of the text, without a Signal: a code of up to
// 256 pairs allocates nothing.
Decoded decodeBursts(const ProntoCode& code, const uint16_t* bursts);

// Reads `text` as a Pronto learned code and decodes it; false when it is not
// one (the reason in `error` when that is not null). Reads the text once.
bool decodePronto(std::string_view text, Decoded* decoded, std::string* error = nullptr);

}  // namespace irsignal

#endif  // TARVEX_TOOLS_IRSIGNAL_PROTOCOLS_H_
