// The protocol engine: each protocol is a short list of items (marks,
// spaces, bit fields, frame ends) in the order they go on the air. Encoding
// plays the list; decoding walks the same list over a signal's durations to
// read the fields, then renders the message again and requires every
// duration to match.
#include "irsignal/protocols.h"

#include <cstdint>
#include <cstdio>
#include <vector>

#include "irsignal/pronto.h"

namespace irsignal {

namespace {

// Where a bit field's value comes from.
enum class Src : uint8_t {
  kD,
  kS,
  kF,
  kT,
  kE,
  kM,
  kN,
  kConst,
  kKaseikyoX,    // the vendor check nibble: (M^N)>>4 ^ (M^N)
  kKaseikyoC,    // the checksum nibble: chk>>4 ^ chk, chk = D^S^F^(E×16)
  kPanasonicSum  // D^S^F
};

struct Item {
  enum Kind : uint8_t { kMark, kSpace, kBits, kEndAt };
  Kind kind;
  Src src = Src::kConst;
  uint8_t width = 0;
  uint8_t shift = 0;    // the field's lowest bit within its source
  bool invert = false;  // the complement goes on the air
  bool store = false;   // the decoder keeps what it reads (else it only checks)
  bool wide = false;    // bits twice as long (the RC6 toggle)
  bool micros = false;  // `amount` in µs rather than units
  uint32_t amount = 0;  // units or µs of a mark or space, µs of a frame end, a constant
};

constexpr Item mark(uint32_t units) {
  Item i{Item::kMark};
  i.amount = units;
  return i;
}
constexpr Item space(uint32_t units) {
  Item i{Item::kSpace};
  i.amount = units;
  return i;
}
constexpr Item markUs(uint32_t us) {
  Item i = mark(us);
  i.micros = true;
  return i;
}
constexpr Item spaceUs(uint32_t us) {
  Item i = space(us);
  i.micros = true;
  return i;
}
// ^T: a space that ends the frame T µs after its start.
constexpr Item endAt(uint32_t us) {
  Item i{Item::kEndAt};
  i.amount = us;
  return i;
}
// S:width:shift, read back into the parameter.
constexpr Item field(Src src, uint8_t width, uint8_t shift = 0) {
  Item i{Item::kBits, src, width, shift};
  i.store = true;
  return i;
}
// ~S:width:shift where the bits appear plain elsewhere: only checked.
constexpr Item complement(Src src, uint8_t width) {
  Item i{Item::kBits, src, width};
  i.invert = true;
  return i;
}
// ~S:width:shift where these are the only copy of the bits (RC5's field bit).
constexpr Item storedComplement(Src src, uint8_t width, uint8_t shift) {
  Item i = field(src, width, shift);
  i.invert = true;
  return i;
}
constexpr Item constant(uint32_t value, uint8_t width) {
  Item i{Item::kBits, Src::kConst, width};
  i.amount = value;
  return i;
}
// A field computed from others (checksums): only checked.
constexpr Item derived(Src src, uint8_t width) { return Item{Item::kBits, src, width}; }
constexpr Item wideField(Src src, uint8_t width) {
  Item i = field(src, width);
  i.wide = true;
  return i;
}

struct Frame {
  const Item* items;
  uint8_t count;
};
template <size_t N>
constexpr Frame frame(const Item (&items)[N]) {
  return Frame{items, static_cast<uint8_t>(N)};
}

// --- The frames, as the table in protocols.h gives them. -----------------
constexpr Item kNecFrame[] = {mark(16),          space(8),          field(Src::kD, 8),
                              field(Src::kS, 8), field(Src::kF, 8), complement(Src::kF, 8),
                              mark(1),           endAt(108000)};
constexpr Item kNecRepeat[] = {mark(16), space(4), mark(1), endAt(108000)};
constexpr Item kNecF16Frame[] = {mark(16),           space(8), field(Src::kD, 8), field(Src::kS, 8),
                                 field(Src::kF, 16), mark(1),  endAt(108000)};
constexpr Item kNecxFrame[] = {mark(8),           space(8),          field(Src::kD, 8),
                               field(Src::kS, 8), field(Src::kF, 8), complement(Src::kF, 8),
                               mark(1),           endAt(108000)};
constexpr Item kNecx1Repeat[] = {mark(8), space(8), complement(Src::kD, 1), mark(1), endAt(108000)};
constexpr Item kAiwaFrame[] = {mark(16),
                               space(8),
                               field(Src::kD, 8),
                               field(Src::kS, 5),
                               complement(Src::kD, 8),
                               complement(Src::kS, 5),
                               field(Src::kF, 8),
                               complement(Src::kF, 8),
                               mark(1),
                               space(42)};
constexpr Item kAiwaRepeat[] = {mark(16), space(8), mark(1), space(165)};
constexpr Item kRc5Frame[] = {mark(1),           storedComplement(Src::kF, 1, 6),
                              field(Src::kT, 1), field(Src::kD, 5),
                              field(Src::kF, 6), endAt(114000)};
constexpr Item kRc5xFrame[] = {mark(1),           storedComplement(Src::kS, 1, 6),
                               field(Src::kT, 1), field(Src::kD, 5),
                               space(4),          field(Src::kS, 6),
                               field(Src::kF, 6), endAt(114000)};
constexpr Item kRc6Frame[] = {
    mark(6),           space(2),          constant(1, 1), constant(0, 3), wideField(Src::kT, 1),
    field(Src::kD, 8), field(Src::kF, 8), endAt(107000)};
constexpr Item kRc6620Frame[] = {
    mark(6),           space(2),          constant(1, 1),    constant(6, 3), wideField(Src::kT, 1),
    field(Src::kD, 8), field(Src::kS, 4), field(Src::kF, 8), spaceUs(100000)};
constexpr Item kMceFrame[] = {mark(6),           space(2),          constant(1, 1),
                              constant(6, 3),    space(2),          mark(2),
                              constant(128, 8),  field(Src::kS, 8), field(Src::kT, 1),
                              field(Src::kD, 7), field(Src::kF, 8), endAt(107000)};
constexpr Item kSony12Frame[] = {mark(4), space(1), field(Src::kF, 7), field(Src::kD, 5),
                                 endAt(45000)};
constexpr Item kSony15Frame[] = {mark(4), space(1), field(Src::kF, 7), field(Src::kD, 8),
                                 endAt(45000)};
constexpr Item kSony20Frame[] = {mark(4),           space(1),          field(Src::kF, 7),
                                 field(Src::kD, 5), field(Src::kS, 8), endAt(45000)};
constexpr Item kJvcFrame[] = {mark(16),          space(8), field(Src::kD, 8),
                              field(Src::kF, 8), mark(1),  endAt(59080)};
constexpr Item kJvcRepeat[] = {field(Src::kD, 8), field(Src::kF, 8), mark(1), endAt(46420)};
constexpr Item kKaseikyoFrame[] = {mark(8),
                                   space(4),
                                   field(Src::kM, 8),
                                   field(Src::kN, 8),
                                   derived(Src::kKaseikyoX, 4),
                                   field(Src::kD, 4),
                                   field(Src::kS, 8),
                                   field(Src::kF, 8),
                                   field(Src::kE, 4),
                                   derived(Src::kKaseikyoC, 4),
                                   mark(1),
                                   space(173)};
constexpr Item kPanasonicFrame[] = {
    mark(8),           space(4),          constant(2, 8),    constant(32, 8),
    field(Src::kD, 8), field(Src::kS, 8), field(Src::kF, 8), derived(Src::kPanasonicSum, 8),
    mark(1),           space(173)};
constexpr Item kSharpFrame[] = {field(Src::kD, 5), field(Src::kF, 8), constant(1, 2), mark(1),
                                endAt(67000)};
constexpr Item kSharpRepeat[] = {
    field(Src::kD, 5), complement(Src::kF, 8), constant(2, 2), mark(1), endAt(67000),
    field(Src::kD, 5), field(Src::kF, 8),      constant(1, 2), mark(1), endAt(67000)};
constexpr Item kDenonFrame[] = {field(Src::kD, 5), field(Src::kF, 8), constant(0, 2), mark(1),
                                endAt(67000)};
constexpr Item kDenonRepeat[] = {
    field(Src::kD, 5), complement(Src::kF, 8), constant(3, 2), mark(1), endAt(67000),
    field(Src::kD, 5), field(Src::kF, 8),      constant(0, 2), mark(1), endAt(67000)};
constexpr Item kRcaFrame[] = {mark(8),
                              space(8),
                              field(Src::kD, 4),
                              field(Src::kF, 8),
                              complement(Src::kD, 4),
                              complement(Src::kF, 8),
                              mark(1),
                              space(16)};
constexpr Item kSamsung36Frame[] = {markUs(4500),      spaceUs(4500),     field(Src::kD, 8),
                                    field(Src::kS, 8), mark(1),           space(9),
                                    field(Src::kE, 4), field(Src::kF, 8), complement(Src::kF, 8),
                                    mark(1),           endAt(108000)};
constexpr Item kMitsubishiFrame[] = {field(Src::kD, 8), field(Src::kF, 8), mark(1), space(80)};

// Which messages a protocol leaves to another name.
// NEC1-f16 and NEC2-f16: those whose function the plain form can carry.
bool functionIsComplemented(const Params& p) { return (p.f >> 8) == (~p.f & 0xFF); }
// Kaseikyo: those of the Panasonic vendor code whose extra nibble fits Panasonic.
bool isPanasonicMessage(const Params& p) {
  return p.m == 2 && p.n == 32 && p.e == ((p.s ^ p.f) & 0xF);
}

constexpr uint32_t kNecPioneerSplitHz = 39200;
constexpr uint32_t kRcaSplitHz = 48000;

// How a protocol is sent: its time unit, bit order and bit patterns, its
// frame and repeat frame, and what else tells it from its neighbours.
struct Coding {
  Protocol protocol;
  uint32_t unit;  // µs
  bool msb;
  bool biphase;
  int8_t zero[2];  // a 0 bit in units, + mark, - space
  int8_t one[2];
  Frame first;
  Frame repeat;
  bool leadIn;                           // frames open with a lead-in mark and space
  uint32_t carrierBelow;                 // claims only carriers below this (0: any)
  uint32_t carrierFrom;                  // claims only carriers from this up (0: any)
  bool (*leavesToOther)(const Params&);  // messages another protocol names, or null
};

// The engine's table, in the order of the Protocol enum (kUnknown excluded).
const Coding kCodings[] = {
    {Protocol::kNec1,
     564,
     false,
     false,
     {1, -1},
     {1, -3},
     frame(kNecFrame),
     frame(kNecRepeat),
     true,
     kNecPioneerSplitHz,
     0,
     nullptr},
    {Protocol::kNec2,
     564,
     false,
     false,
     {1, -1},
     {1, -3},
     frame(kNecFrame),
     frame(kNecFrame),
     true,
     kNecPioneerSplitHz,
     0,
     nullptr},
    {Protocol::kNec1F16,
     564,
     false,
     false,
     {1, -1},
     {1, -3},
     frame(kNecF16Frame),
     frame(kNecRepeat),
     true,
     kNecPioneerSplitHz,
     0,
     functionIsComplemented},
    {Protocol::kNec2F16,
     564,
     false,
     false,
     {1, -1},
     {1, -3},
     frame(kNecF16Frame),
     frame(kNecF16Frame),
     true,
     kNecPioneerSplitHz,
     0,
     functionIsComplemented},
    {Protocol::kNecx1,
     564,
     false,
     false,
     {1, -1},
     {1, -3},
     frame(kNecxFrame),
     frame(kNecx1Repeat),
     true,
     kNecPioneerSplitHz,
     0,
     nullptr},
    {Protocol::kNecx2,
     564,
     false,
     false,
     {1, -1},
     {1, -3},
     frame(kNecxFrame),
     frame(kNecxFrame),
     true,
     kNecPioneerSplitHz,
     0,
     nullptr},
    {Protocol::kAiwa,
     550,
     false,
     false,
     {1, -1},
     {1, -3},
     frame(kAiwaFrame),
     frame(kAiwaRepeat),
     true,
     kNecPioneerSplitHz,
     0,
     nullptr},
    {Protocol::kPioneer,
     564,
     false,
     false,
     {1, -1},
     {1, -3},
     frame(kNecFrame),
     frame(kNecFrame),
     true,
     0,
     kNecPioneerSplitHz,
     nullptr},
    {Protocol::kRc5,
     889,
     true,
     true,
     {1, -1},
     {-1, 1},
     frame(kRc5Frame),
     frame(kRc5Frame),
     false,
     0,
     0,
     nullptr},
    {Protocol::kRc5x,
     889,
     true,
     true,
     {1, -1},
     {-1, 1},
     frame(kRc5xFrame),
     frame(kRc5xFrame),
     false,
     0,
     0,
     nullptr},
    {Protocol::kRc6,
     444,
     true,
     true,
     {-1, 1},
     {1, -1},
     frame(kRc6Frame),
     frame(kRc6Frame),
     true,
     0,
     0,
     nullptr},
    {Protocol::kRc6620,
     444,
     true,
     true,
     {-1, 1},
     {1, -1},
     frame(kRc6620Frame),
     frame(kRc6620Frame),
     true,
     0,
     0,
     nullptr},
    {Protocol::kMce,
     444,
     true,
     true,
     {-1, 1},
     {1, -1},
     frame(kMceFrame),
     frame(kMceFrame),
     true,
     0,
     0,
     nullptr},
    {Protocol::kSony12,
     600,
     false,
     false,
     {1, -1},
     {2, -1},
     frame(kSony12Frame),
     frame(kSony12Frame),
     true,
     0,
     0,
     nullptr},
    {Protocol::kSony15,
     600,
     false,
     false,
     {1, -1},
     {2, -1},
     frame(kSony15Frame),
     frame(kSony15Frame),
     true,
     0,
     0,
     nullptr},
    {Protocol::kSony20,
     600,
     false,
     false,
     {1, -1},
     {2, -1},
     frame(kSony20Frame),
     frame(kSony20Frame),
     true,
     0,
     0,
     nullptr},
    {Protocol::kJvc,
     527,
     false,
     false,
     {1, -1},
     {1, -3},
     frame(kJvcFrame),
     frame(kJvcRepeat),
     true,
     0,
     0,
     nullptr},
    {Protocol::kKaseikyo,
     432,
     false,
     false,
     {1, -1},
     {1, -3},
     frame(kKaseikyoFrame),
     frame(kKaseikyoFrame),
     true,
     0,
     0,
     isPanasonicMessage},
    {Protocol::kPanasonic,
     432,
     false,
     false,
     {1, -1},
     {1, -3},
     frame(kPanasonicFrame),
     frame(kPanasonicFrame),
     true,
     0,
     0,
     nullptr},
    {Protocol::kSharp,
     264,
     false,
     false,
     {1, -3},
     {1, -7},
     frame(kSharpFrame),
     frame(kSharpRepeat),
     false,
     0,
     0,
     nullptr},
    {Protocol::kDenon,
     264,
     false,
     false,
     {1, -3},
     {1, -7},
     frame(kDenonFrame),
     frame(kDenonRepeat),
     false,
     0,
     0,
     nullptr},
    {Protocol::kRca,
     460,
     true,
     false,
     {1, -2},
     {1, -4},
     frame(kRcaFrame),
     frame(kRcaFrame),
     true,
     0,
     kRcaSplitHz,
     nullptr},
    {Protocol::kRca38,
     460,
     true,
     false,
     {1, -2},
     {1, -4},
     frame(kRcaFrame),
     frame(kRcaFrame),
     true,
     kRcaSplitHz,
     0,
     nullptr},
    {Protocol::kSamsung36,
     560,
     false,
     false,
     {1, -1},
     {1, -3},
     frame(kSamsung36Frame),
     frame(kSamsung36Frame),
     true,
     0,
     0,
     nullptr},
    {Protocol::kMitsubishi,
     300,
     false,
     false,
     {1, -3},
     {1, -7},
     frame(kMitsubishiFrame),
     frame(kMitsubishiFrame),
     false,
     0,
     0,
     nullptr},
};
static_assert(sizeof kCodings / sizeof kCodings[0] == kProtocolCount - 1,
              "one engine entry per protocol");

constexpr uint8_t kDSF = kParamD | kParamS | kParamF;
Params maxima(uint32_t d, uint32_t s, uint32_t f, uint32_t t = 0, uint32_t e = 0, uint32_t m = 0,
              uint32_t n = 0) {
  Params p;
  p.d = d, p.s = s, p.f = f, p.t = t, p.e = e, p.m = m, p.n = n;
  return p;
}

const ProtocolInfo kInfo[] = {
    {"unknown", 0, 0, 0, Params()},
    {"NEC1", 38400, 0, kDSF, maxima(255, 255, 255)},
    {"NEC2", 38400, 0, kDSF, maxima(255, 255, 255)},
    {"NEC1-f16", 38400, 0, kDSF, maxima(255, 255, 65535)},
    {"NEC2-f16", 38400, 0, kDSF, maxima(255, 255, 65535)},
    {"NECx1", 38400, 0, kDSF, maxima(255, 255, 255)},
    {"NECx2", 38400, 0, kDSF, maxima(255, 255, 255)},
    {"Aiwa", 38123, 0, kDSF, maxima(255, 31, 255)},
    {"Pioneer", 40000, 0, kDSF, maxima(255, 255, 255)},
    {"RC5", 36000, 0, kParamD | kParamF | kParamT, maxima(31, 0, 127, 1)},
    {"RC5x", 36000, 0, kDSF | kParamT, maxima(31, 127, 63, 1)},
    {"RC6", 36000, 0, kParamD | kParamF | kParamT, maxima(255, 0, 255, 1)},
    {"RC6-6-20", 36000, 0, kDSF | kParamT, maxima(255, 15, 255, 1)},
    {"MCE", 36000, 0, kDSF | kParamT, maxima(127, 255, 255, 1)},
    {"Sony12", 40000, 0, kParamD | kParamF, maxima(31, 0, 127)},
    {"Sony15", 40000, 0, kParamD | kParamF, maxima(255, 0, 127)},
    {"Sony20", 40000, 0, kDSF, maxima(31, 255, 127)},
    {"JVC", 37900, 33, kParamD | kParamF, maxima(255, 0, 255)},
    {"Kaseikyo", 37000, 0, kDSF | kParamE | kParamM | kParamN,
     maxima(15, 255, 255, 0, 15, 255, 255)},
    {"Panasonic", 37000, 0, kDSF, maxima(255, 255, 255)},
    {"Sharp", 38000, 0, kParamD | kParamF, maxima(31, 0, 255)},
    {"Denon", 38000, 0, kParamD | kParamF, maxima(31, 0, 255)},
    {"RCA", 58000, 0, kParamD | kParamF, maxima(15, 0, 255)},
    {"RCA-38", 38700, 0, kParamD | kParamF, maxima(15, 0, 255)},
    {"Samsung36", 37900, 33, kDSF | kParamE, maxima(255, 255, 255, 0, 15)},
    {"Mitsubishi", 32600, 0, kParamD | kParamF, maxima(127, 0, 255)},
};
static_assert(sizeof kInfo / sizeof kInfo[0] == kProtocolCount, "one entry per protocol");

const Coding& codingOf(Protocol protocol) { return kCodings[static_cast<int>(protocol) - 1]; }

// The parameter a field reads from or stores into; `src` is one of D..N.
uint32_t& paramRef(Params& p, Src src) {
  switch (src) {
    case Src::kD:
      return p.d;
    case Src::kS:
      return p.s;
    case Src::kF:
      return p.f;
    case Src::kT:
      return p.t;
    case Src::kE:
      return p.e;
    case Src::kM:
      return p.m;
    default:
      return p.n;
  }
}

// The value of a field before its bits are picked out.
uint32_t sourceValue(const Item& item, const Params& p) {
  uint32_t v;
  switch (item.src) {
    case Src::kConst:
      v = item.amount;
      break;
    case Src::kKaseikyoX:
      v = ((p.m ^ p.n) >> 4) ^ (p.m ^ p.n);
      break;
    case Src::kKaseikyoC: {
      uint32_t chk = (p.d ^ p.s ^ p.f ^ (p.e << 4)) & 0xFF;
      v = (chk >> 4) ^ chk;
      break;
    }
    case Src::kPanasonicSum:
      v = p.d ^ p.s ^ p.f;
      break;
    default: {
      Params copy = p;
      v = paramRef(copy, item.src);
      break;
    }
  }
  return item.invert ? ~v : v;
}

// A range of durations, in µs.
struct Window {
  uint32_t lo = 0;
  uint32_t hi = UINT32_MAX;
  // One comparison and no branch: bits are read by the thousand.
  bool holds(uint32_t d) const { return d - lo <= hi - lo; }
};
// What take() accepts for `us` at `percent` without merging.
Window windowOf(uint32_t us, uint32_t percent) {
  uint32_t tolerance = static_cast<uint32_t>(uint64_t{us} * percent / 100);
  if (tolerance < 100) tolerance = 100;
  Window w;
  w.lo = us > tolerance ? us - tolerance : 0;
  w.hi = us + tolerance;
  return w;
}

// The low `width` bits set; width 1 to 31.
constexpr uint32_t widthMask(uint8_t width) { return (1u << width) - 1; }

// The byte `b` with its bits in reverse order.
struct ReversedBytes {
  uint8_t value[256];
  constexpr ReversedBytes() : value() {
    for (int b = 0; b < 256; ++b) {
      for (int k = 0; k < 8; ++k) value[b] |= static_cast<uint8_t>(((b >> k) & 1) << (7 - k));
    }
  }
};
constexpr ReversedBytes kReversedBytes;

// The low `width` bits of `bits` in reverse order (bit 0 becomes bit
// width - 1): a field sent most significant bit first, in air order.
uint32_t reversed(uint32_t bits, uint8_t width) {
  uint32_t r = uint32_t{kReversedBytes.value[bits & 0xFF]} << 24 |
               uint32_t{kReversedBytes.value[(bits >> 8) & 0xFF]} << 16 |
               uint32_t{kReversedBytes.value[(bits >> 16) & 0xFF]} << 8 |
               kReversedBytes.value[bits >> 24];
  return r >> (32 - width);
}

// How the comparison treats a duration.
enum Tag : uint8_t { kNormal = 0, kLeadIn = 1, kGap = 2 };

// Plays one frame into `sink` (put(isMark, µs, tag)); the sink merges
// neighbours of the same kind, as they merge on the air. Stops early once
// the sink has failed().
template <class Sink>
void emitFrame(const Coding& coding, Frame frame, const Params& p, Sink& sink) {
  uint64_t elapsed = 0;  // since the frame's start or its last ^
  auto put = [&](bool isMark, uint64_t us, Tag tag) {
    sink.put(isMark, static_cast<uint32_t>(us), tag);
    elapsed += us;
  };
  for (uint8_t i = 0; i < frame.count && !sink.failed(); ++i) {
    const Item& item = frame.items[i];
    Tag tag = coding.leadIn && i < 2 ? kLeadIn : kNormal;
    uint64_t amount = item.micros ? item.amount : static_cast<uint64_t>(item.amount) * coding.unit;
    switch (item.kind) {
      case Item::kMark:
        put(true, amount, tag);
        break;
      case Item::kSpace:
        put(false, amount, i + 1 == frame.count ? kGap : tag);
        break;
      case Item::kEndAt:
        put(false, item.amount > elapsed ? item.amount - elapsed : coding.unit, kGap);
        elapsed = 0;
        break;
      case Item::kBits: {
        uint32_t field = (sourceValue(item, p) >> item.shift) & widthMask(item.width);
        uint32_t air = coding.msb ? reversed(field, item.width) : field;
        elapsed += sink.putBits(coding, air, item.width, item.wide ? 2 * coding.unit : coding.unit);
        break;
      }
    }
  }
}

// Plays `width` bits (the first in bit 0 of `air`) half by half into
// `sink`; returns the µs they last.
template <class Sink>
uint64_t putHalfBits(Sink& sink, const Coding& coding, uint32_t air, uint8_t width,
                     uint32_t scale) {
  uint64_t total = 0;
  for (uint8_t b = 0; b < width; ++b) {
    const int8_t* pattern = (air >> b) & 1 ? coding.one : coding.zero;
    for (int half = 0; half < 2; ++half) {
      int8_t u = pattern[half];
      uint32_t us = static_cast<uint32_t>(u > 0 ? u : -u) * scale;
      sink.put(u > 0, us, kNormal);
      total += us;
    }
  }
  return total;
}

// Collects durations into a vector.
struct VectorSink {
  Durations* out;
  bool failed() const { return false; }
  uint64_t putBits(const Coding& coding, uint32_t air, uint8_t width, uint32_t scale) {
    return putHalfBits(*this, coding, air, width, scale);
  }
  void put(bool isMark, uint32_t us, Tag) {
    bool lastIsMark = out->size() % 2 == 1;
    if (!out->empty() && lastIsMark == isMark) {
      out->back() += us;
    } else {
      out->push_back(us);
    }
  }
};

// Counts the durations a frame plays as.
struct CountingSink {
  size_t count = 0;
  bool lastIsMark = false;
  bool failed() const { return false; }
  uint64_t putBits(const Coding& coding, uint32_t air, uint8_t width, uint32_t scale) {
    return putHalfBits(*this, coding, air, width, scale);
  }
  void put(bool isMark, uint32_t, Tag) {
    if (count == 0 || lastIsMark != isMark) ++count;
    lastIsMark = isMark;
  }
};

// The two bits of a protocol that is not bi-phase as the comparison takes
// them: each a mark and a space, their lengths and the windows within which
// a duration matches them (±25 % or ±100 µs).
struct ComparedHalf {
  uint32_t us;
  Window window;
};
struct ComparedBits {
  ComparedHalf bit[2][2];  // by the bit's value, then mark and space
};

ComparedHalf comparedHalf(uint32_t us) { return ComparedHalf{us, windowOf(us, 25)}; }

// Compares what the engine plays with a part's actual durations. `bits`,
// where not null, are the protocol's bits (a mark and then a space each),
// compared without the general bookkeeping.
class Comparer {
 public:
  Comparer(const uint32_t* actual, size_t count, const ComparedBits* bits = nullptr)
      : actual_(actual), count_(count), bits_(bits) {}

  // A field's bits, each a mark and a space that merge with nothing before
  // them, compared as put() would compare them; the last space is kept
  // back, as put() keeps it, for a space after it to merge with.
  uint64_t putBits(const Coding& coding, uint32_t air, uint8_t width, uint32_t scale) {
    if (bits_ == nullptr || scale != coding.unit || (pending_ && pendingMark_)) {
      return putHalfBits(*this, coding, air, width, scale);
    }
    flush();
    if (!ok_ || next_ + 2 * size_t{width} - 1 > count_) {
      // Too few durations left for the bits, or a mismatch already: the
      // general way finds the same end.
      return putHalfBits(*this, coding, air, width, scale);
    }
    // Every duration is there: no bounds to watch, and no branch on the
    // bits' values.
    uint64_t total = 0;
    bool ok = true;
    for (uint8_t b = 0; b + 1 < width; ++b, next_ += 2) {
      const ComparedHalf* bit = bits_->bit[(air >> b) & 1];
      total += bit[0].us + bit[1].us;
      ok &= bit[0].window.holds(actual_[next_]) & bit[1].window.holds(actual_[next_ + 1]);
    }
    const ComparedHalf* last = bits_->bit[(air >> (width - 1)) & 1];
    total += last[0].us + last[1].us;
    ok &= last[0].window.holds(actual_[next_++]);
    pending_ = true;
    pendingMark_ = false;
    pendingUs_ = last[1].us;
    pendingTag_ = kNormal;
    ok_ = ok;
    return total;
  }

  void put(bool isMark, uint32_t us, Tag tag) {
    if (pending_ && pendingMark_ == isMark) {
      pendingUs_ += us;
      if (tag > pendingTag_) pendingTag_ = tag;
      return;
    }
    flush();
    pending_ = true;
    pendingMark_ = isMark;
    pendingUs_ = us;
    pendingTag_ = tag;
  }

  // A duration did not match: nothing that follows can mend that.
  bool failed() const { return !ok_; }

  // True when every duration matched and none is left over.
  bool finish() {
    flush();
    return ok_ && next_ == count_;
  }

 private:
  void flush() {
    if (!pending_) return;
    pending_ = false;
    if (next_ >= count_) {
      ok_ = false;
      return;
    }
    uint64_t a = actual_[next_];
    uint64_t e = pendingUs_;
    ++next_;
    uint64_t diff = a > e ? a - e : e - a;
    switch (pendingTag_) {
      case kNormal:
        if (diff > e / 4 && diff > 100) ok_ = false;
        break;
      case kLeadIn:
        if (diff > e * 35 / 100 && diff > 100) ok_ = false;
        break;
      case kGap:
        if (next_ == count_) {
          uint64_t least = e / 2 < 5000 ? e / 2 : 5000;
          if (a < least) ok_ = false;
        } else if (diff > e / 4 && diff > 1000) {
          ok_ = false;
        }
        break;
    }
  }

  const uint32_t* actual_;
  size_t count_;
  const ComparedBits* bits_;
  size_t next_ = 0;
  bool ok_ = true;
  bool pending_ = false;
  bool pendingMark_ = false;
  uint64_t pendingUs_ = 0;
  Tag pendingTag_ = kNormal;
};

// A position in a part's durations while a frame is walked over it. `used`
// is what earlier items took of the current duration: half-bit units in
// bi-phase, µs otherwise.
struct Cursor {
  const uint32_t* d;
  size_t n;
  size_t pos;
  uint32_t used;
};

constexpr uint32_t kWalkTolerancePercent = 30;
constexpr uint32_t kWalkLeadInTolerancePercent = 40;

// Takes a mark or space of `us` from the cursor. The walk only reads the
// fields (the comparison afterwards is the real test), so it is a little
// looser. A duration may hold several items where neighbours merge on the
// air (`mayMerge`): elsewhere only a field's last space that a space
// follows. Bi-phase durations (`unit` not 0) are read as the nearest whole
// number of half-bit units, as bi-phase receivers read them.
// `us` in whole half-bit units of `unit` µs, rounded. The bi-phase
// protocols' units are written out, so that the division is by a constant.
inline uint32_t unitsOf(uint32_t us, uint32_t unit) {
  switch (unit) {
    case 889:
      return (us + 444) / 889;
    case 444:
      return (us + 222) / 444;
    default:
      return (us + unit / 2) / unit;
  }
}

bool take(Cursor& c, bool isMark, uint32_t us, uint32_t percent, bool mayMerge, uint32_t unit) {
  if (c.pos >= c.n || (c.pos % 2 == 0) != isMark) return false;
  if (unit != 0) {
    uint32_t have = unitsOf(c.d[c.pos], unit) - c.used;
    uint32_t want = unitsOf(us, unit);
    if (have == want) {
      ++c.pos;
      c.used = 0;
    } else if (have > want) {
      c.used += want;
    } else {
      return false;
    }
    return true;
  }
  uint64_t have = uint64_t{c.d[c.pos]} - c.used;
  uint64_t tolerance = uint64_t{us} * percent / 100;
  if (tolerance < 100) tolerance = 100;
  if (have + tolerance >= us && have <= us + tolerance) {
    ++c.pos;
    c.used = 0;
  } else if (mayMerge && have > us + tolerance) {
    c.used += us;
  } else {
    return false;
  }
  return true;
}

// Takes the rest of the current space: the gap that ends a frame.
bool takeGap(Cursor& c) {
  if (c.pos >= c.n || c.pos % 2 == 0) return false;
  ++c.pos;
  c.used = 0;
  return true;
}

bool takeBit(const Coding& coding, Cursor& c, const int8_t* pattern, uint32_t scale,
             bool mayMerge) {
  for (int half = 0; half < 2; ++half) {
    int8_t u = pattern[half];
    uint32_t us = static_cast<uint32_t>(u > 0 ? u : -u) * scale;
    bool merges = mayMerge && half == 1;
    if (!take(c, u > 0, us, kWalkTolerancePercent, merges, coding.biphase ? coding.unit : 0)) {
      return false;
    }
  }
  return true;
}

// The bit of a field's source in a set of sources (D..N).
constexpr uint8_t sourceBit(Src src) { return static_cast<uint8_t>(1u << static_cast<int>(src)); }

// The sources of the frame's complemented fields that it sends no plain
// copy of: a walk of a repeat frame on its own reads them from the
// complement (NECx1's ~D:1).
uint8_t loneComplements(Frame frame) {
  uint8_t plain = 0, complemented = 0;
  for (uint8_t i = 0; i < frame.count; ++i) {
    const Item& item = frame.items[i];
    if (item.kind != Item::kBits || item.src > Src::kN) continue;
    if (item.store) {
      plain |= sourceBit(item.src);
    } else if (item.invert) {
      complemented |= sourceBit(item.src);
    }
  }
  return static_cast<uint8_t>(complemented & ~plain);
}

// The durations a walk's first takes accept, worked out once per frame so
// that decode() passes over a protocol whose frame cannot start the part
// without walking it. A window never refuses what the walk would accept.
struct FrameStart {
  Window first;   // the first duration (a mark)
  Window second;  // the second (a space), where the frame opens with a mark and a space
};

FrameStart frameStartOf(const Coding& coding, Frame frame) {
  FrameStart start;
  if (frame.count < 3) return start;
  const Item& first = frame.items[0];
  const Item& second = frame.items[1];
  auto amountOf = [&coding](const Item& item) {
    return item.micros ? item.amount : item.amount * coding.unit;
  };
  if (first.kind == Item::kMark) {
    if (coding.leadIn) {
      start.first = windowOf(amountOf(first), kWalkLeadInTolerancePercent);
      if (second.kind == Item::kSpace) {
        start.second = windowOf(amountOf(second), kWalkLeadInTolerancePercent);
      }
    } else if (coding.biphase && second.kind == Item::kBits && !second.wide) {
      // Read in half-bit units: the mark's own, and at most one more from
      // a bit that opens with a mark half.
      uint32_t units = first.amount;
      start.first.lo = units * coding.unit - coding.unit / 2;
      start.first.hi = (units + 2) * coding.unit - coding.unit / 2 - 1;
    }
  } else if (first.kind == Item::kBits && !coding.biphase && coding.zero[0] > 0 &&
             coding.one[0] > 0) {
    uint32_t scale = first.wide ? 2 * coding.unit : coding.unit;
    Window zero = windowOf(static_cast<uint32_t>(coding.zero[0]) * scale, kWalkTolerancePercent);
    Window one = windowOf(static_cast<uint32_t>(coding.one[0]) * scale, kWalkTolerancePercent);
    start.first.lo = zero.lo < one.lo ? zero.lo : one.lo;
    start.first.hi = zero.hi > one.hi ? zero.hi : one.hi;
  }
  return start;
}

// A half of a bit of a protocol that is not bi-phase (a mark or a space
// of fixed length), with the window take() accepts for it.
struct TimedHalf {
  bool isMark;
  uint32_t us;
  Window window;
};
struct TimedBits {
  TimedHalf zero[2];
  TimedHalf one[2];
  bool markThenSpace;  // both bits are a mark and then a space
};

TimedBits timedBitsOf(const Coding& coding) {
  TimedBits bits;
  for (int half = 0; half < 2; ++half) {
    for (int value = 0; value < 2; ++value) {
      int8_t u = (value == 0 ? coding.zero : coding.one)[half];
      uint32_t us = static_cast<uint32_t>(u > 0 ? u : -u) * coding.unit;
      (value == 0 ? bits.zero : bits.one)[half] =
          TimedHalf{u > 0, us, windowOf(us, kWalkTolerancePercent)};
    }
  }
  bits.markThenSpace =
      bits.zero[0].isMark && !bits.zero[1].isMark && bits.one[0].isMark && !bits.one[1].isMark;
  return bits;
}

// How many durations a protocol's frames play as, where that does not
// depend on the message: in protocols that are not bi-phase every bit is a
// mark and a space, and only a bit's space and a space after it merge. A
// part can be the first frame and repeat frames (the last one perhaps cut)
// only when its count adds up so; the comparison demands as much, and so
// does the walk, which takes one duration for each that the frames play.
struct FrameCounts {
  uint32_t first = 0;  // 0: the count depends on the message (bi-phase)
  uint32_t repeat = 0;
  uint32_t cut = 0;  // a repeat frame cut at its inner frame end; 0: none
};

uint32_t playedCount(const Coding& coding, Frame frame) {
  CountingSink sink;
  emitFrame(coding, frame, Params(), sink);
  return static_cast<uint32_t>(sink.count);
}

FrameCounts frameCountsOf(const Coding& coding) {
  FrameCounts counts;
  if (coding.biphase) return counts;
  counts.first = playedCount(coding, coding.first);
  counts.repeat = playedCount(coding, coding.repeat);
  for (uint8_t i = 0; i + 1 < coding.repeat.count; ++i) {
    if (coding.repeat.items[i].kind == Item::kEndAt) {
      counts.cut = playedCount(coding, Frame{coding.repeat.items, static_cast<uint8_t>(i + 1)});
    }
  }
  return counts;
}

// Whether `n` durations can be `lead` durations (a first frame, or none)
// followed by repeat frames, the last one perhaps cut; always true where
// the counts are not fixed.
bool countFits(const FrameCounts& counts, size_t n, uint32_t lead) {
  if (counts.repeat == 0) return true;
  if (n < lead) return false;
  n -= lead;
  if (n % counts.repeat == 0) return true;
  return counts.cut != 0 && n >= counts.cut && (n - counts.cut) % counts.repeat == 0;
}

// What the walk of each protocol's frames needs worked out, made once.
struct CodingTables {
  FrameStart first[kProtocolCount];
  FrameStart repeat[kProtocolCount];
  uint8_t lone[kProtocolCount];  // loneComplements of each repeat frame
  TimedBits bits[kProtocolCount];
  ComparedBits compared[kProtocolCount];  // for protocols whose bits are timed
  FrameCounts counts[kProtocolCount];
  CodingTables() {
    for (int i = 1; i < kProtocolCount; ++i) {
      const Coding& coding = kCodings[i - 1];
      first[i] = frameStartOf(coding, coding.first);
      repeat[i] = frameStartOf(coding, coding.repeat);
      lone[i] = loneComplements(coding.repeat);
      bits[i] = timedBitsOf(coding);
      for (int half = 0; half < 2; ++half) {
        compared[i].bit[0][half] = comparedHalf(bits[i].zero[half].us);
        compared[i].bit[1][half] = comparedHalf(bits[i].one[half].us);
      }
      counts[i] = frameCountsOf(coding);
    }
  }
};
const CodingTables& codingTables() {
  static const CodingTables tables;
  return tables;
}

// Reads `width` bits of a protocol that is not bi-phase (each a mark and a
// space) into `*air`, the first bit in bit 0; the last bit's space may run
// into the space after it when `mergeLast`. Each bit is what takeBit()
// makes of it (0 where both fit), from the windows worked out beforehand;
// false when a bit fits neither, the cursor then unchanged.
bool readTimedField(Cursor& c, const TimedBits& t, uint8_t width, bool mergeLast, uint32_t* air) {
  const uint32_t* d = c.d;
  size_t pos = c.pos;
  uint32_t used = c.used;
  uint32_t bits = 0;
  uint8_t b = 0;
  // The bits that cannot merge, where all their durations are there: each
  // bit's value from comparisons alone, as its value cannot be guessed.
  uint8_t plain = mergeLast ? static_cast<uint8_t>(width - 1) : width;
  if (pos % 2 == 0 && used == 0 && pos + 2 * size_t{plain} <= c.n) {
    for (; b < plain; ++b, pos += 2) {
      uint32_t mark = d[pos];
      uint32_t space = d[pos + 1];
      bool zero = t.zero[0].window.holds(mark) & t.zero[1].window.holds(space);
      bool one = t.one[0].window.holds(mark) & t.one[1].window.holds(space);
      if (!(zero | one)) return false;
      bits |= static_cast<uint32_t>(!zero) << b;
    }
  }
  for (; b < width; ++b) {
    if (pos % 2 != 0 || pos + 1 >= c.n) return false;
    bool mayMerge = mergeLast && b + 1 == width;
    uint32_t mark = d[pos] - used;
    uint32_t space = d[pos + 1];
    int found = -1;
    for (int bit = 0; bit < 2 && found < 0; ++bit) {
      const TimedHalf* pattern = bit == 0 ? t.zero : t.one;
      if (!pattern[0].window.holds(mark)) continue;
      if (pattern[1].window.holds(space)) {
        pos += 2;
        used = 0;
        found = bit;
      } else if (mayMerge && space > pattern[1].window.hi) {
        pos += 1;
        used = pattern[1].us;
        found = bit;
      }
    }
    if (found < 0) return false;
    bits |= static_cast<uint32_t>(found) << b;
  }
  c.pos = pos;
  c.used = used;
  *air = bits;
  return true;
}

// Walks one frame over the cursor, storing fields into `p` when `store`
// (and the complemented fields of the sources in `lone` too, inverted).
// When `cut` is not null the part may end at a frame end inside the list
// (a repeat of two frames of which a capture holds the first): `*cut` is
// then the number of items walked, else the frame's whole count.
bool walkFrame(const Coding& coding, Frame frame, Cursor& c, Params* p, bool store,
               uint8_t* cut = nullptr, uint8_t lone = 0) {
  if (cut != nullptr) *cut = frame.count;
  for (uint8_t i = 0; i < frame.count; ++i) {
    const Item& item = frame.items[i];
    bool last = i + 1 == frame.count;
    bool leadIn = coding.leadIn && i < 2;
    uint32_t percent = leadIn ? kWalkLeadInTolerancePercent : kWalkTolerancePercent;
    uint32_t halfBits = coding.biphase && !leadIn ? coding.unit : 0;
    uint32_t amount = item.micros ? item.amount : item.amount * coding.unit;
    switch (item.kind) {
      case Item::kMark:
        if (!take(c, true, amount, percent, false, halfBits)) return false;
        break;
      case Item::kSpace:
        if (last ? !takeGap(c) : !take(c, false, amount, percent, false, halfBits)) return false;
        break;
      case Item::kEndAt:
        if (!takeGap(c)) return false;
        if (cut != nullptr && !last && c.pos == c.n) {
          *cut = static_cast<uint8_t>(i + 1);
          return true;
        }
        break;
      case Item::kBits: {
        const Item* next = last ? nullptr : &frame.items[i + 1];
        bool spaceFollows =
            next != nullptr && (next->kind == Item::kSpace || next->kind == Item::kEndAt);
        uint32_t scale = item.wide ? 2 * coding.unit : coding.unit;
        const TimedBits& timedBits = codingTables().bits[static_cast<int>(coding.protocol)];
        bool timed = !coding.biphase && !item.wide && timedBits.markThenSpace;
        uint32_t air = 0;  // the first bit in bit 0
        if (timed) {
          if (!readTimedField(c, timedBits, item.width, spaceFollows, &air)) return false;
        } else {
          for (uint8_t b = 0; b < item.width; ++b) {
            bool mayMerge = spaceFollows && b + 1 == item.width;
            Cursor saved = c;
            if (!takeBit(coding, c, coding.zero, scale, mayMerge)) {
              c = saved;
              if (!takeBit(coding, c, coding.one, scale, mayMerge)) return false;
              air |= 1u << b;
            }
          }
        }
        if (store && (item.store ||
                      (item.invert && item.src <= Src::kN && (lone & sourceBit(item.src)) != 0))) {
          uint32_t field = coding.msb ? reversed(air, item.width) : air;
          if (item.invert) field ^= widthMask(item.width);
          paramRef(*p, item.src) |= field << item.shift;
        }
        break;
      }
    }
  }
  return true;
}

bool inRange(Protocol protocol, const Params& p) {
  const Params& m = kInfo[static_cast<int>(protocol)].maxima;
  return p.d <= m.d && p.s <= m.s && p.f <= m.f && p.t <= m.t && p.e <= m.e && p.m <= m.m &&
         p.n <= m.n;
}

bool carrierFits(const Coding& coding, uint32_t hz) {
  if (coding.carrierBelow != 0 && hz >= coding.carrierBelow) return false;
  if (coding.carrierFrom != 0 && hz < coding.carrierFrom) return false;
  return true;
}

// A signal's two parts as the engine reads them: plain arrays, so that a
// code read from Pronto words needs no Signal.
struct Parts {
  uint32_t carrierHz;
  const uint32_t* once;
  size_t onceCount;
  const uint32_t* repeat;
  size_t repeatCount;
};

// Whether a part can begin with a frame that starts so.
bool startsLike(const FrameStart& start, const uint32_t* d, size_t n) {
  return n >= 2 && start.first.holds(d[0]) && start.second.holds(d[1]);
}

// Renders the first frame (when `firstFrame`) and `repeats` repeat frames,
// the last one cut to `lastCut` items, and compares them with the `n`
// durations at `part`.
bool partMatches(const Coding& coding, const Params& p, const uint32_t* part, size_t n,
                 bool firstFrame, uint32_t repeats, uint8_t lastCut) {
  const CodingTables& tables = codingTables();
  const int index = static_cast<int>(coding.protocol);
  bool timed = !coding.biphase && tables.bits[index].markThenSpace;
  Comparer comparer(part, n, timed ? &tables.compared[index] : nullptr);
  if (firstFrame) emitFrame(coding, coding.first, p, comparer);
  for (uint32_t i = 0; i < repeats && !comparer.failed(); ++i) {
    Frame repeat = coding.repeat;
    if (i + 1 == repeats) repeat.count = lastCut;
    emitFrame(coding, repeat, p, comparer);
  }
  return comparer.finish();
}

// Walks repeat frames until the end of the part; false if one does not fit.
bool walkRepeats(const Coding& coding, Cursor& c, uint32_t* count, uint8_t* lastCut) {
  *count = 0;
  *lastCut = coding.repeat.count;
  while (c.pos < c.n) {
    if (*lastCut != coding.repeat.count) return false;  // a cut frame ends the part
    if (!walkFrame(coding, coding.repeat, c, nullptr, false, lastCut)) return false;
    ++*count;
  }
  return true;
}

// The walk of a first frame over a part, kept while decode() tries the
// protocols in turn: protocols whose first frames and timing are the same
// (NEC1, NEC2 and Pioneer; the two -f16 forms; RCA and RCA-38) read the same
// fields from it, so it is walked once for them.
struct FirstWalk {
  const Coding* coding = nullptr;  // whose walk it is; null for none
  bool fits = false;
  Params params;
  Cursor after{nullptr, 0, 0, 0};
};

bool walkAlike(const Coding& a, const Coding& b) {
  return a.first.items == b.first.items && a.first.count == b.first.count && a.unit == b.unit &&
         a.msb == b.msb && a.biphase == b.biphase && a.leadIn == b.leadIn &&
         a.zero[0] == b.zero[0] && a.zero[1] == b.zero[1] && a.one[0] == b.one[0] &&
         a.one[1] == b.one[1];
}

// Decodes as `coding` alone: true, with `*result` filled in, when it claims
// the parts; false otherwise, with `*nearMiss` set to the protocol when the
// structure fits but the rest does not (left alone otherwise). `walk` (may
// be null) keeps the first frame's walk for the next protocol.
bool decodeWith(const Coding& coding, const Parts& parts, FirstWalk* walk, Decoded* result,
                Protocol* nearMiss) {
  if (!carrierFits(coding, parts.carrierHz)) return false;
  const bool onceEmpty = parts.onceCount == 0;
  const uint32_t* head = onceEmpty ? parts.repeat : parts.once;
  size_t headCount = onceEmpty ? parts.repeatCount : parts.onceCount;
  const CodingTables& tables = codingTables();
  const int index = static_cast<int>(coding.protocol);
  const FrameCounts& counts = tables.counts[index];
  if (!startsLike(tables.first[index], head, headCount) ||
      !countFits(counts, headCount, counts.first) ||
      (!onceEmpty && !countFits(counts, parts.repeatCount, 0))) {
    return false;
  }

  // Read the fields from the first frame; then only the structure.
  FirstWalk own;
  if (walk == nullptr) walk = &own;
  if (walk->coding == nullptr || !walkAlike(*walk->coding, coding)) {
    walk->coding = &coding;
    walk->params = Params();
    walk->after = Cursor{head, headCount, 0, 0};
    walk->fits = walkFrame(coding, coding.first, walk->after, &walk->params, true);
  }
  if (!walk->fits) return false;
  const Params& p = walk->params;
  Cursor c = walk->after;
  uint32_t headRepeats = 0;
  uint8_t headCut = 0;
  if (!walkRepeats(coding, c, &headRepeats, &headCut)) return false;
  uint32_t tailRepeats = 0;
  uint8_t tailCut = coding.repeat.count;
  if (!onceEmpty && parts.repeatCount != 0) {
    Cursor r{parts.repeat, parts.repeatCount, 0, 0};
    if (!walkRepeats(coding, r, &tailRepeats, &tailCut)) return false;
  }

  // The structure fits; now the message must render to these durations.
  if (!inRange(coding.protocol, p) ||
      !partMatches(coding, p, head, headCount, true, headRepeats, headCut) ||
      (tailRepeats > 0 &&
       !partMatches(coding, p, parts.repeat, parts.repeatCount, false, tailRepeats, tailCut))) {
    *nearMiss = coding.protocol;
    return false;
  }
  if (coding.leavesToOther != nullptr && coding.leavesToOther(p)) return false;
  *result = Decoded();
  result->message.protocol = coding.protocol;
  result->message.params = p;
  result->onceIsFrame = !onceEmpty && headRepeats == 0;
  result->repeatIsRepeatFrame = !onceEmpty && tailRepeats == 1 && tailCut == coding.repeat.count;
  result->onceEmpty = onceEmpty;
  result->extraFrames = headRepeats;
  result->repeatFrames = tailRepeats;
  result->repeatCut = onceEmpty ? headRepeats > 0 && headCut != coding.repeat.count
                                : tailRepeats > 0 && tailCut != coding.repeat.count;
  return true;
}

// Whether the parts hold nothing but repeat frames of `coding` (one at
// least, no first frame). `*p` gets what they carry: their plain fields,
// and the complemented ones that have no plain copy; `*d` the frame counts.
bool onlyRepeatFrames(const Coding& coding, const Parts& parts, Params* p, Decoded* d) {
  if (coding.repeat.items == coding.first.items || !carrierFits(coding, parts.carrierHz))
    return false;
  const int index = static_cast<int>(coding.protocol);
  const CodingTables& tables = codingTables();
  const FrameStart& start = tables.repeat[index];
  const uint32_t* head = parts.onceCount != 0 ? parts.once : parts.repeat;
  size_t headCount = parts.onceCount != 0 ? parts.onceCount : parts.repeatCount;
  if (!startsLike(start, head, headCount) || !countFits(tables.counts[index], headCount, 0) ||
      (parts.onceCount != 0 && !countFits(tables.counts[index], parts.repeatCount, 0))) {
    return false;
  }

  *p = Params();
  Cursor c{head, headCount, 0, 0};
  uint8_t firstCut = 0;
  if (!walkFrame(coding, coding.repeat, c, p, true, &firstCut, codingTables().lone[index])) {
    return false;
  }
  uint32_t headRepeats = 0;
  uint8_t headCut = firstCut;
  if (c.pos < c.n) {
    if (firstCut != coding.repeat.count || !walkRepeats(coding, c, &headRepeats, &headCut)) {
      return false;
    }
  }
  ++headRepeats;
  uint32_t tailRepeats = 0;
  uint8_t tailCut = coding.repeat.count;
  bool tail = parts.onceCount != 0 && parts.repeatCount != 0;
  if (tail) {
    if (!startsLike(start, parts.repeat, parts.repeatCount)) return false;
    Cursor r{parts.repeat, parts.repeatCount, 0, 0};
    if (!walkRepeats(coding, r, &tailRepeats, &tailCut)) return false;
  }
  if (!inRange(coding.protocol, *p) ||
      !partMatches(coding, *p, head, headCount, false, headRepeats, headCut) ||
      (tail &&
       !partMatches(coding, *p, parts.repeat, parts.repeatCount, false, tailRepeats, tailCut))) {
    return false;
  }
  d->onceEmpty = parts.onceCount == 0;
  d->extraFrames = headRepeats;
  d->repeatFrames = tailRepeats;
  d->repeatCut = d->onceEmpty ? headCut != coding.repeat.count
                              : tailRepeats > 0 && tailCut != coding.repeat.count;
  return true;
}

// Whether a protocol's repeat frame sends each of its parameters whole.
bool repeatCarriesParams(Protocol protocol) {
  const Coding& coding = codingOf(protocol);
  const ProtocolInfo& info = kInfo[static_cast<int>(protocol)];
  const Src sources[] = {Src::kD, Src::kS, Src::kF, Src::kT, Src::kE, Src::kM, Src::kN};
  for (int k = 0; k < 7; ++k) {
    if ((info.params & (1u << k)) == 0) continue;
    Params maxima = info.maxima;
    uint32_t max = paramRef(maxima, sources[k]);
    uint32_t carried = 0;
    for (uint8_t i = 0; i < coding.repeat.count; ++i) {
      const Item& item = coding.repeat.items[i];
      if (item.kind == Item::kBits && item.store && item.src == sources[k]) {
        carried |= ((1u << item.width) - 1) << item.shift;
      }
    }
    if ((max & ~carried) != 0) return false;
  }
  return true;
}

// The order in which decode() lets protocols claim a signal.
const Protocol kDecodeOrder[] = {
    Protocol::kNec1,      Protocol::kNec2,     Protocol::kNec1F16,   Protocol::kNec2F16,
    Protocol::kNecx2,     Protocol::kNecx1,    Protocol::kAiwa,      Protocol::kPioneer,
    Protocol::kRc5,       Protocol::kRc5x,     Protocol::kRc6,       Protocol::kRc6620,
    Protocol::kMce,       Protocol::kSony12,   Protocol::kSony15,    Protocol::kSony20,
    Protocol::kJvc,       Protocol::kKaseikyo, Protocol::kPanasonic, Protocol::kSharp,
    Protocol::kDenon,     Protocol::kRca,      Protocol::kRca38,     Protocol::kSamsung36,
    Protocol::kMitsubishi};
static_assert(sizeof kDecodeOrder / sizeof kDecodeOrder[0] == kProtocolCount - 1,
              "every protocol has its turn");

// The protocols whose repeat frame is not the first frame, in the order in
// which they may claim a signal of repeat frames alone. NEC1-f16 sends
// NEC1's repeat frame, so NEC1 names it.
const Protocol kRepeatFrameOrder[] = {Protocol::kNec1, Protocol::kNecx1, Protocol::kAiwa,
                                      Protocol::kJvc,  Protocol::kSharp, Protocol::kDenon};

// What decode() asks of a protocol before it tries it, in decode order and
// in one place: the first two durations, then the carrier. decodeWith()
// asks the same again, and the counts.
struct Gate {
  Window first;
  Window second;
  uint32_t carrierBelow;
  uint32_t carrierFrom;
  Protocol protocol;
};
struct Gates {
  Gate gate[kProtocolCount - 1];
  Gates() {
    const CodingTables& tables = codingTables();
    for (int i = 0; i < kProtocolCount - 1; ++i) {
      Protocol protocol = kDecodeOrder[i];
      const Coding& coding = codingOf(protocol);
      const FrameStart& start = tables.first[static_cast<int>(protocol)];
      gate[i] = Gate{start.first, start.second, coding.carrierBelow, coding.carrierFrom, protocol};
    }
  }
};

// Whether a part that opens with `d0` and `d1` can open any protocol's
// first frame or repeat frame: when it cannot, decode() claims nothing and
// finds no near miss, whatever follows.
bool anyFrameStarts(uint32_t d0, uint32_t d1) {
  const CodingTables& tables = codingTables();
  for (int i = 1; i < kProtocolCount; ++i) {
    for (const FrameStart* start : {&tables.first[i], &tables.repeat[i]}) {
      if (start->first.holds(d0) && start->second.holds(d1)) return true;
    }
  }
  return false;
}

Decoded decodeParts(const Parts& parts) {
  static const Gates gates;
  Decoded nearest;
  const uint32_t* head = parts.onceCount != 0 ? parts.once : parts.repeat;
  size_t headCount = parts.onceCount != 0 ? parts.onceCount : parts.repeatCount;
  if (headCount < 2) return nearest;  // no frame of any protocol is that short
  FirstWalk walk;
  Protocol nearMiss = Protocol::kUnknown;
  for (const Gate& gate : gates.gate) {
    if (!gate.first.holds(head[0]) || !gate.second.holds(head[1]) ||
        (gate.carrierBelow != 0 && parts.carrierHz >= gate.carrierBelow) ||
        (gate.carrierFrom != 0 && parts.carrierHz < gate.carrierFrom)) {
      continue;
    }
    Protocol miss = Protocol::kUnknown;
    if (decodeWith(codingOf(gate.protocol), parts, &walk, &nearest, &miss)) return nearest;
    if (nearMiss == Protocol::kUnknown) nearMiss = miss;
  }
  nearest.nearMiss = nearMiss;
  for (Protocol protocol : kRepeatFrameOrder) {
    Params carried;
    if (!onlyRepeatFrames(codingOf(protocol), parts, &carried, &nearest)) continue;
    nearest.repeatFramesOf = protocol;
    nearest.repeatParamsWhole = repeatCarriesParams(protocol);
    if (nearest.repeatParamsWhole) nearest.repeatParams = carried;
    break;
  }
  return nearest;
}

Parts partsOf(const Signal& signal) {
  return Parts{signal.carrierHz, signal.once.data(), signal.once.size(), signal.repeat.data(),
               signal.repeat.size()};
}

char foldName(char c) {
  if (c >= 'A' && c <= 'Z') return static_cast<char>(c - 'A' + 'a');
  return c == '_' ? '-' : c;
}

}  // namespace

const ProtocolInfo& protocolInfo(Protocol protocol) {
  int index = static_cast<int>(protocol);
  return kInfo[index >= 0 && index < kProtocolCount ? index : 0];
}

bool protocolFromName(std::string_view name, Protocol* protocol) {
  for (int i = 1; i < kProtocolCount; ++i) {
    std::string_view candidate = kInfo[i].name;
    if (candidate.size() != name.size()) continue;
    bool same = true;
    for (size_t k = 0; k < name.size() && same; ++k) {
      same = foldName(candidate[k]) == foldName(name[k]);
    }
    if (same) {
      *protocol = static_cast<Protocol>(i);
      return true;
    }
  }
  return false;
}

bool repeatFrameIsFrame(Protocol protocol) {
  if (protocol == Protocol::kUnknown || static_cast<int>(protocol) >= kProtocolCount) return false;
  const Coding& coding = codingOf(protocol);
  return coding.repeat.items == coding.first.items;
}

uint32_t defaultSubdevice(Protocol protocol, uint32_t device) {
  switch (protocol) {
    case Protocol::kNec1:
    case Protocol::kNec2:
    case Protocol::kNec1F16:
    case Protocol::kNec2F16:
    case Protocol::kNecx1:
    case Protocol::kNecx2:
    case Protocol::kPioneer:
      return 255 - (device & 0xFF);
    default:
      return 0;
  }
}

std::string describe(const Message& message) {
  std::string text = protocolInfo(message.protocol).name;
  appendParams(&text, message.protocol, message.params);
  return text;
}

void appendParams(std::string* out, Protocol protocol, const Params& p) {
  const ProtocolInfo& info = protocolInfo(protocol);
  const struct {
    uint8_t bit;
    const char* label;
    uint32_t value;
  } fields[] = {{kParamD, " D=", p.d}, {kParamS, " S=", p.s}, {kParamF, " F=", p.f},
                {kParamT, " T=", p.t}, {kParamE, " E=", p.e}, {kParamM, " M=", p.m},
                {kParamN, " N=", p.n}};
  for (const auto& field : fields) {
    if ((info.params & field.bit) == 0) continue;
    out->append(field.label);
    char digits[10];
    int n = 0;
    uint32_t value = field.value;
    do {
      digits[n++] = static_cast<char>('0' + value % 10);
      value /= 10;
    } while (value != 0);
    while (n > 0) out->push_back(digits[--n]);
  }
}

bool encode(const Message& message, Signal* signal) {
  if (message.protocol == Protocol::kUnknown ||
      static_cast<int>(message.protocol) >= kProtocolCount ||
      !inRange(message.protocol, message.params)) {
    return false;
  }
  const Coding& coding = codingOf(message.protocol);
  const ProtocolInfo& info = kInfo[static_cast<int>(message.protocol)];
  Signal out;
  out.carrierHz = info.carrierHz;
  out.dutyCycle = info.dutyCycle;
  VectorSink once{&out.once};
  emitFrame(coding, coding.first, message.params, once);
  VectorSink repeat{&out.repeat};
  emitFrame(coding, coding.repeat, message.params, repeat);
  *signal = std::move(out);
  return true;
}

Decoded decodeAs(Protocol protocol, const Signal& signal) {
  if (protocol == Protocol::kUnknown || static_cast<int>(protocol) >= kProtocolCount) {
    return Decoded();
  }
  Decoded result;
  decodeWith(codingOf(protocol), partsOf(signal), nullptr, &result, &result.nearMiss);
  return result;
}

Decoded decode(const Signal& signal) { return decodeParts(partsOf(signal)); }

Decoded decodeBursts(const ProntoCode& code, const uint16_t* bursts) {
  // Short codes, nearly all, convert on the stack.
  constexpr size_t kOnStack = 512;
  uint32_t onStack[kOnStack];
  std::vector<uint32_t> onHeap;
  size_t count = 2 * (size_t{code.onceCount} + code.repeatCount);
  // Most codes that no protocol names show it in their first two durations.
  uint32_t firstTwo[2];
  if (count < 2) return Decoded();
  prontoMicrosOf(bursts, 2, code.carrierWord, firstTwo);
  if (!anyFrameStarts(firstTwo[0], firstTwo[1])) return Decoded();
  uint32_t* micros = onStack;
  if (count > kOnStack) {
    onHeap.resize(count);
    micros = onHeap.data();
  }
  prontoMicrosOf(bursts, count, code.carrierWord, micros);
  size_t onceCount = 2 * size_t{code.onceCount};
  return decodeParts(Parts{prontoCarrierHz(code.carrierWord), micros, onceCount, micros + onceCount,
                           count - onceCount});
}

bool decodePronto(std::string_view text, Decoded* decoded, std::string* error) {
  constexpr size_t kOnStack = 512;
  uint16_t onStack[kOnStack];
  ProntoCode code;
  ProntoError result = readPronto(text.data(), text.size(), &code, onStack, kOnStack);
  if (result == ProntoError::kBufferTooSmall) {
    // A long code: its counts first, then its words.
    result = readPronto(text.data(), text.size(), &code, nullptr, 0);
    std::vector<uint16_t> onHeap;
    if (result == ProntoError::kNone) {
      onHeap.resize(2 * (size_t{code.onceCount} + code.repeatCount));
      result = readPronto(text.data(), text.size(), &code, onHeap.data(), onHeap.size());
    }
    if (result == ProntoError::kNone) *decoded = decodeBursts(code, onHeap.data());
  } else if (result == ProntoError::kNone) {
    *decoded = decodeBursts(code, onStack);
  }
  if (result != ProntoError::kNone) {
    if (error != nullptr) *error = prontoErrorText(result);
    return false;
  }
  return true;
}

}  // namespace irsignal
