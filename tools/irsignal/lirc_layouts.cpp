// The LIRC descriptions of the protocols LIRC sends by bits, one row each,
// with the timing of the protocol table's frames in microseconds. A key's
// bits are read off its own durations (pulse-distance and pulse-width
// protocols) or set from its message (the bi-phase ones, whose half-bits
// merge on the air).
#include "irsignal/lirc_layouts.h"

#include <algorithm>

#include "irsignal/protocols.h"

namespace irsignal {
namespace {

// How a protocol's frame repeats while a key is held, in LIRC's terms.
enum class Repeats {
  kFrame,               // the whole frame again
  kRepeatCode,          // LIRC's repeat code: a pulse and a space, then ptrail
  kRepeatCodeHeaded,    // the same after the header (REPEAT_HEADER)
  kFrameWithoutHeader,  // the frame without its header (NO_HEAD_REP)
  kToggled,             // the frame with toggle_mask flipped, then the frame (Sharp, Denon)
};

struct Layout {
  Protocol protocol;
  uint32_t flags;  // the protocol flag, and CONST_LENGTH where the frame has a fixed period
  LircPair header, one, zero;
  uint32_t plead, ptrail;
  uint32_t bits;
  uint32_t prePairAfter;  // bits before a pulse and space inside the frame (LIRC's pre), or 0
  LircPair prePair;
  Repeats repeats;
  LircPair repeat;  // the repeat code; NECx1's space is set per key
  uint32_t gap;     // the period under CONST_LENGTH, else the space after the frame; 0: the frame's
  uint32_t repeatGap;
  uint64_t toggleMask;
  uint64_t rc6Mask;  // the double-width bit, counted from the last bit sent
};

constexpr uint32_t kSpace = kLircSpaceEnc;
constexpr uint32_t kConst = kLircConstLength;

// clang-format off
const Layout kLayouts[] = {
    // NEC forms: 564 µs, 16,-8 or 8,-8; ^108m.
    {Protocol::kNec1, kSpace | kConst, {9024, 4512}, {564, 1692}, {564, 564}, 0, 564, 32, 0, {},
     Repeats::kRepeatCode, {9024, 2256}, 108000, 0, 0, 0},
    {Protocol::kNec1F16, kSpace | kConst, {9024, 4512}, {564, 1692}, {564, 564}, 0, 564, 32, 0, {},
     Repeats::kRepeatCode, {9024, 2256}, 108000, 0, 0, 0},
    {Protocol::kNec2, kSpace | kConst, {9024, 4512}, {564, 1692}, {564, 564}, 0, 564, 32, 0, {},
     Repeats::kFrame, {}, 108000, 0, 0, 0},
    {Protocol::kNec2F16, kSpace | kConst, {9024, 4512}, {564, 1692}, {564, 564}, 0, 564, 32, 0, {},
     Repeats::kFrame, {}, 108000, 0, 0, 0},
    {Protocol::kNecx1, kSpace | kConst, {4512, 4512}, {564, 1692}, {564, 564}, 0, 564, 32, 0, {},
     Repeats::kRepeatCodeHeaded, {564, 0}, 108000, 0, 0, 0},
    {Protocol::kNecx2, kSpace | kConst, {4512, 4512}, {564, 1692}, {564, 564}, 0, 564, 32, 0, {},
     Repeats::kFrame, {}, 108000, 0, 0, 0},
    {Protocol::kPioneer, kSpace | kConst, {9024, 4512}, {564, 1692}, {564, 564}, 0, 564, 32, 0, {},
     Repeats::kFrame, {}, 108000, 0, 0, 0},
    // Aiwa: 550 µs, 42 bits, 1,-42; repeat 16,-8,1,-165.
    {Protocol::kAiwa, kSpace, {8800, 4400}, {550, 1650}, {550, 550}, 0, 550, 42, 0, {},
     Repeats::kRepeatCode, {8800, 4400}, 23100, 90750, 0, 0},
    // RC5: 889 µs bi-phase, the first start bit's pulse as plead; ^114m.
    {Protocol::kRc5, kLircShiftEnc | kConst, {}, {889, 889}, {889, 889}, 889, 0, 13, 0, {},
     Repeats::kFrame, {}, 114000, 0, 0, 0},
    // RC6: 444 µs bi-phase after a 6,-2 header, the trailer bit twice as long.
    {Protocol::kRc6, kLircRc6 | kConst, {2664, 888}, {444, 444}, {444, 444}, 0, 0, 21, 0, {},
     Repeats::kFrame, {}, 107000, 0, 0, uint64_t{1} << 16},
    {Protocol::kRc6620, kLircRc6 | kConst, {2664, 888}, {444, 444}, {444, 444}, 0, 0, 25, 0, {},
     Repeats::kFrame, {}, 0, 0, 0, uint64_t{1} << 20},
    {Protocol::kMce, kLircRc6 | kConst, {2664, 888}, {444, 444}, {444, 444}, 0, 0, 37, 0, {},
     Repeats::kFrame, {}, 107000, 0, 0, uint64_t{1} << 32},
    // Sony: 600 µs pulse width after 4,-1; ^45m.
    {Protocol::kSony12, kSpace | kConst, {2400, 600}, {1200, 600}, {600, 600}, 0, 0, 12, 0, {},
     Repeats::kFrame, {}, 45000, 0, 0, 0},
    {Protocol::kSony15, kSpace | kConst, {2400, 600}, {1200, 600}, {600, 600}, 0, 0, 15, 0, {},
     Repeats::kFrame, {}, 45000, 0, 0, 0},
    {Protocol::kSony20, kSpace | kConst, {2400, 600}, {1200, 600}, {600, 600}, 0, 0, 20, 0, {},
     Repeats::kFrame, {}, 45000, 0, 0, 0},
    // JVC: 527 µs; the repeat frame leaves out the header. LIRC takes the
    // header out of a first frame's constant length: 46.42 ms + the header.
    {Protocol::kJvc, kSpace | kConst | kLircNoHeadRep, {8432, 4216}, {527, 1581}, {527, 527}, 0,
     527, 16, 0, {}, Repeats::kFrameWithoutHeader, {}, 46420, 0, 0, 0},
    // Kaseikyo and Panasonic: 432 µs, 48 bits, 1,-173.
    {Protocol::kKaseikyo, kSpace, {3456, 1728}, {432, 1296}, {432, 432}, 0, 432, 48, 0, {},
     Repeats::kFrame, {}, 74736, 0, 0, 0},
    {Protocol::kPanasonic, kSpace, {3456, 1728}, {432, 1296}, {432, 432}, 0, 432, 48, 0, {},
     Repeats::kFrame, {}, 74736, 0, 0, 0},
    // Sharp and Denon: 264 µs, no header; the repeat flips F and the last two bits.
    {Protocol::kSharp, kSpace | kConst, {}, {264, 1848}, {264, 792}, 0, 264, 15, 0, {},
     Repeats::kToggled, {}, 67000, 0, 0x3FF, 0},
    {Protocol::kDenon, kSpace | kConst, {}, {264, 1848}, {264, 792}, 0, 264, 15, 0, {},
     Repeats::kToggled, {}, 67000, 0, 0x3FF, 0},
    // RCA: 460 µs, most significant bit first, 1,-16.
    {Protocol::kRca, kSpace, {3680, 3680}, {460, 1840}, {460, 920}, 0, 460, 24, 0, {},
     Repeats::kFrame, {}, 7360, 0, 0, 0},
    {Protocol::kRca38, kSpace, {3680, 3680}, {460, 1840}, {460, 920}, 0, 460, 24, 0, {},
     Repeats::kFrame, {}, 7360, 0, 0, 0},
    // Samsung36: 560 µs, a 1,-9 after the first 16 bits; ^108m.
    {Protocol::kSamsung36, kSpace | kConst, {4500, 4500}, {560, 1680}, {560, 560}, 0, 560, 36, 16,
     {560, 5040}, Repeats::kFrame, {}, 108000, 0, 0, 0},
    // Mitsubishi: 300 µs, no header, 1,-80.
    {Protocol::kMitsubishi, kSpace, {}, {300, 2100}, {300, 900}, 0, 300, 16, 0, {},
     Repeats::kFrame, {}, 24000, 0, 0, 0},
};
// clang-format on

const Layout* layoutOf(Protocol protocol) {
  for (const Layout& layout : kLayouts) {
    if (layout.protocol == protocol) return &layout;
  }
  return nullptr;
}

// Appends `count` bits of `value` to `code`, the most significant first.
void appendMsb(uint64_t* code, uint64_t value, uint32_t count) {
  for (uint32_t i = count; i-- > 0;) *code = *code << 1 | ((value >> i) & 1);
}

// The bits of a bi-phase frame as LIRC sends them. LIRC sends a 1 as a
// space then a pulse: RC5's 1, and RC6's 0, so that RC6's bits go
// complemented.
uint64_t biphaseCode(const Message& message) {
  const Params& p = message.params;
  uint64_t code = 0;
  switch (message.protocol) {
    case Protocol::kRc5:
      appendMsb(&code, ~p.f >> 6 & 1, 1);
      appendMsb(&code, p.t, 1);
      appendMsb(&code, p.d, 5);
      appendMsb(&code, p.f, 6);
      return code;
    case Protocol::kRc6:
      appendMsb(&code, 0x8, 4);  // the start bit and mode 0
      appendMsb(&code, p.t, 1);
      appendMsb(&code, p.d, 8);
      appendMsb(&code, p.f, 8);
      return ~code & ((uint64_t{1} << 21) - 1);
    case Protocol::kRc6620:
      appendMsb(&code, 0xE, 4);  // the start bit and mode 6
      appendMsb(&code, p.t, 1);
      appendMsb(&code, p.d, 8);
      appendMsb(&code, p.s, 4);
      appendMsb(&code, p.f, 8);
      return ~code & ((uint64_t{1} << 25) - 1);
    default:  // kMce
      appendMsb(&code, 0xE, 4);
      appendMsb(&code, 0, 1);    // the trailer bit, 0, twice as long
      appendMsb(&code, 128, 8);  // the OEM byte
      appendMsb(&code, p.s, 8);
      appendMsb(&code, p.t, 1);
      appendMsb(&code, p.d, 7);
      appendMsb(&code, p.f, 8);
      return ~code & ((uint64_t{1} << 37) - 1);
  }
}

uint64_t sum(const Durations& durations) {
  uint64_t total = 0;
  for (uint32_t d : durations) total += d;
  return total;
}

// Reads the bits of a pulse-distance or pulse-width frame off its
// durations, each pair taken as the nearer of the layout's one and zero,
// and takes the timing of the remote from the frame itself: its header,
// the first one and zero it sends, its trailing pulse and its pre pair, so
// that LIRC sends the key's own durations (a code keeps them in whole
// carrier periods, whose sums a protocol's nominal timing would miss). The
// last bit's space, which the gap swallows, gives no timing. False when the
// frame is shorter than the layout says.
bool readBits(const Layout& layout, const Durations& frame, LircRemote* r, uint64_t* code) {
  size_t at = 0;
  if (layout.header.isSet()) {
    if (frame.size() < 2) return false;
    r->header = {frame[0], frame[1]};
    at = 2;
  }
  bool byPulse = layout.one.pulse != layout.zero.pulse;
  auto distance = [](uint32_t a, uint32_t b) { return a > b ? a - b : b - a; };
  bool sawOne = false, sawZero = false;
  *code = 0;
  for (uint32_t bit = 0; bit < layout.bits; ++bit) {
    if (bit == layout.prePairAfter && layout.prePairAfter != 0) {
      if (at + 1 >= frame.size()) return false;
      r->pre = {frame[at], frame[at + 1]};
      at += 2;
    }
    if (at + 1 >= frame.size() + (byPulse ? 1 : 0)) return false;
    bool one = byPulse
                   ? distance(frame[at], layout.one.pulse) < distance(frame[at], layout.zero.pulse)
                   : distance(frame[at + 1], layout.one.space) <
                         distance(frame[at + 1], layout.zero.space);
    *code = *code << 1 | (one ? 1 : 0);
    bool spaceIsTheBits = at + 2 < frame.size();
    bool& saw = one ? sawOne : sawZero;
    if (!saw && spaceIsTheBits) {
      (one ? r->one : r->zero) = {frame[at], frame[at + 1]};
      saw = true;
    }
    at += 2;
  }
  if (layout.ptrail != 0) {
    if (at >= frame.size()) return false;
    r->ptrail = frame[at];
  }
  return true;
}

}  // namespace

bool lircEncodingOf(const Signal& signal, LircTiming timing, LircEncoding* encoding) {
  Decoded decoded = decode(signal);
  if (!decoded.onceIsFrame || !decoded.repeatIsRepeatFrame) return false;
  const Layout* layout = layoutOf(decoded.message.protocol);
  if (layout == nullptr) return false;
  LircEncoding out;
  LircRemote& r = out.remote;
  r.flags = layout->flags;
  r.header = layout->header;
  r.one = layout->one;
  r.zero = layout->zero;
  r.plead = layout->plead;
  r.ptrail = layout->ptrail;
  r.bits = layout->bits;
  r.gap = layout->gap;
  r.repeatGap = layout->repeatGap;
  r.toggleMask = layout->toggleMask;
  r.rc6Mask = layout->rc6Mask;
  r.frequency = signal.carrierHz;
  out.protocol = protocolInfo(decoded.message.protocol).name;
  out.family = out.protocol;
  if (layout->prePairAfter != 0) {
    // The pulse and space inside the frame go after pre_data: the bits
    // before them are pre_data, which the writer keeps apart.
    r.preDataBits = layout->prePairAfter;
    r.pre = layout->prePair;
  }
  if ((r.flags & (kLircShiftEnc | kLircRc6)) != 0) {
    out.code = biphaseCode(decoded.message);
    // The half-bit: the shortest duration after the header; RC5's first
    // start bit's pulse is one.
    size_t first = r.header.isSet() ? 2 : 0;
    if (signal.once.size() <= first + 1) return false;
    if (r.header.isSet()) r.header = {signal.once[0], signal.once[1]};
    uint32_t half =
        *std::min_element(signal.once.begin() + static_cast<long>(first), signal.once.end() - 1);
    r.one = r.zero = {half, half};
    if (r.plead != 0) r.plead = half;
  } else if (!readBits(*layout, signal.once, &r, &out.code)) {
    return false;
  }
  if (timing == LircTiming::kNominal) {
    // The protocol's own timing; a fixed length without a period of its
    // own (RC6-6-20's) is the frame's.
    LircRemote nominal = r;
    nominal.header = layout->header;
    nominal.one = layout->one;
    nominal.zero = layout->zero;
    nominal.plead = layout->plead;
    nominal.ptrail = layout->ptrail;
    nominal.pre = layout->prePair;
    nominal.gap = layout->gap != 0 ? layout->gap : static_cast<uint32_t>(sum(signal.once));
    nominal.repeatGap = layout->repeatGap;
    if (layout->repeats == Repeats::kRepeatCode) nominal.repeat = layout->repeat;
    if (layout->repeats == Repeats::kRepeatCodeHeaded) {
      nominal.flags |= kLircRepeatHeader;
      bool one = (decoded.message.params.d & 1) == 0;
      nominal.repeat = {layout->repeat.pulse, one ? layout->one.space : layout->zero.space};
      out.family += one ? " repeat 1" : " repeat 0";
    }
    r = nominal;
    *encoding = std::move(out);
    return true;
  }
  // The gap: a constant length is the frame's whole length (under
  // NO_HEAD_REP, the repeat frame's: LIRC adds the header to a first
  // frame's); else the space after the frame.
  if ((r.flags & kLircConstLength) != 0) {
    r.gap = static_cast<uint32_t>(
        layout->repeats == Repeats::kFrameWithoutHeader ? sum(signal.repeat) : sum(signal.once));
  } else {
    r.gap = signal.once.back();
  }
  // The repeat code's own gap, which LIRC sends after it whatever the
  // frame's: a frame and its repeat frame each keep their own length, which
  // rounding to carrier periods makes differ.
  if (layout->repeats == Repeats::kRepeatCode && signal.repeat.size() >= 4) {
    r.repeat = {signal.repeat[0], signal.repeat[1]};
    r.repeatGap = signal.repeat.back();
  }
  if (layout->repeats == Repeats::kRepeatCodeHeaded && signal.repeat.size() >= 6) {
    // NECx1's repeat frame carries D's lowest bit, complemented, after the
    // header: a remote holds the keys of one such bit.
    r.flags |= kLircRepeatHeader;
    r.repeat = {signal.repeat[2], signal.repeat[3]};
    r.repeatGap = signal.repeat.back();
    out.family += (decoded.message.params.d & 1) == 0 ? " repeat 1" : " repeat 0";
  }
  *encoding = std::move(out);
  return true;
}

}  // namespace irsignal
