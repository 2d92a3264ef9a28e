// The LIRC descriptions of the protocols LIRC can send by bits, worked out
// from each protocol's row as the engine reads it: its lead-in is LIRC's
// header, its two symbols one and zero, its closing mark ptrail, a frame
// that ends on a period CONST_LENGTH, its repeat frame LIRC's repeat code or
// the frame again. Only what is LIRC's own choice is written here, per row:
// how Sharp's and Denon's alternating frames are said. A key's bits are its
// message's fields as its frame sends them.
#include "irsignal/lirc_layouts.h"

#include <algorithm>
#include <vector>

#include "irsignal/engine.h"
#include "irsignal/protocols.h"

namespace irsignal {
namespace {

using engine::Coding;
using engine::Op;

// How a protocol's frame repeats while a key is held, in LIRC's terms.
enum class Repeats {
  kFrame,               // the whole frame again
  kRepeatCode,          // LIRC's repeat code: a pulse and a space, then ptrail
  kRepeatCodeHeaded,    // the same after the header (REPEAT_HEADER)
  kFrameWithoutHeader,  // the frame without its header (NO_HEAD_REP)
  kToggled,             // the frame with toggle_mask flipped, then the frame (Sharp, Denon)
};

// LIRC's own choices: the rows whose repeat frames LIRC says as the frame
// with some bits flipped (toggle_mask), the frame again after it.
struct LircChoice {
  Protocol protocol;
  uint64_t toggleMask;
};
const LircChoice kChoices[] = {
    // The repeat flips F and the last two bits.
    {Protocol::kSharp, 0x3FF},
    {Protocol::kDenon, 0x3FF},
};

// A protocol's frame as LIRC describes it.
struct Layout {
  uint32_t flags = 0;  // the encoding, and CONST_LENGTH where the frame has a period
  LircPair header, one, zero;
  uint32_t plead = 0, ptrail = 0;
  uint32_t bits = 0;
  uint32_t prePairAfter = 0;  // bits before a pulse and space inside the frame (LIRC's pre), or 0
  LircPair prePair;
  Repeats repeats = Repeats::kFrame;
  LircPair repeat;   // the repeat code; the headed one's space is set per key
  uint32_t gap = 0;  // the period under CONST_LENGTH, else the space after the frame
  uint32_t repeatGap = 0;
  uint64_t toggleMask = 0;
  uint64_t rc6Mask = 0;  // the double-width bits, counted from the last bit sent
};

uint32_t magnitude(int32_t us) { return static_cast<uint32_t>(us < 0 ? -us : us); }

// The operations of a frame that send something (assignments left out).
std::vector<const Op*> sending(const engine::Frame& frame) {
  std::vector<const Op*> ops;
  for (const Op& op : frame.ops) {
    if (op.kind != Op::kAssign) ops.push_back(&op);
  }
  return ops;
}

// A bit form LIRC sends: two symbols, each a pulse and a space
// (SPACE_ENC), or bi-phase (`*half` its half-bit in µs, 0 otherwise).
bool lircForm(const engine::BitForm& form, uint32_t* half) {
  *half = 0;
  if (form.symbolCount != 2) return false;
  if (form.timed) return true;
  const engine::Symbol& zero = form.symbols[0];
  const engine::Symbol& one = form.symbols[1];
  bool biphase = zero.count == 2 && one.count == 2 && zero.us[0] == -one.us[0] &&
                 zero.us[1] == -one.us[1] && zero.us[0] == -zero.us[1];
  if (biphase) *half = magnitude(zero.us[0]);
  return biphase;
}

// Whether two operations send alike, a frame end's length aside.
bool alike(const Op& a, const Op& b) {
  if (a.kind != b.kind) return false;
  if (a.kind == Op::kExtent) return true;
  if (a.kind != Op::kField) return a.us == b.us;
  return a.bits == b.bits && a.width == b.width && a.shift == b.shift && a.msbFirst == b.msbFirst &&
         a.complement == b.complement && a.store == b.store && (a.store >= 0 || a.expr == b.expr) &&
         a.partCount == 0 && b.partCount == 0;
}

// How the repeat frame repeats, in LIRC's terms, and its timing; false
// where LIRC has no way to say it.
bool repeatsOf(const Coding& c, const std::vector<const Op*>& first, bool headed, Layout* l) {
  for (const LircChoice& choice : kChoices) {
    if (choice.protocol == c.protocol) {
      l->repeats = Repeats::kToggled;
      l->toggleMask = choice.toggleMask;
      return true;
    }
  }
  // LIRC sends again while a key is held: a protocol sent once it cannot say.
  if (c.repeat.ops.empty()) return false;
  if (c.repeatIsFirst) {
    l->repeats = Repeats::kFrame;
    return true;
  }
  std::vector<const Op*> r = sending(c.repeat);
  auto ends = [](const Op* op) { return op->kind == Op::kExtent || op->endsFrame; };
  // A pulse and a space, then ptrail: NEC's ditto.
  if (r.size() == 4 && r[0]->kind == Op::kMark && r[1]->kind == Op::kSpace &&
      r[2]->kind == Op::kMark && r[2]->us == l->ptrail && ends(r[3])) {
    l->repeats = Repeats::kRepeatCode;
    l->repeat = {r[0]->us, r[1]->us};
    if (r[3]->kind == Op::kSpace) {
      l->repeatGap = r[3]->us;
      return (l->flags & kLircConstLength) == 0;
    }
    return (l->flags & kLircConstLength) != 0 && r[3]->us == l->gap;
  }
  // The header, one bit, ptrail: NECx1's.
  if (headed && r.size() == 5 && r[0]->us == l->header.pulse && r[1]->us == l->header.space &&
      r[2]->kind == Op::kField && r[2]->width == 1 && r[3]->kind == Op::kMark &&
      r[3]->us == l->ptrail && ends(r[4]) && r[4]->kind == first.back()->kind &&
      r[4]->us == first.back()->us) {
    l->repeats = Repeats::kRepeatCodeHeaded;
    l->repeat = {l->one.pulse, 0};
    return true;
  }
  // The frame without its header, on a period of its own: JVC's.
  if (headed && r.size() + 2 == first.size() && first.back()->kind == Op::kExtent &&
      r.back()->kind == Op::kExtent) {
    for (size_t i = 0; i < r.size(); ++i) {
      if (!alike(*r[i], *first[i + 2])) return false;
    }
    l->repeats = Repeats::kFrameWithoutHeader;
    l->flags |= kLircNoHeadRep;
    l->gap = r.back()->us;
    return true;
  }
  return false;
}

// The layout of a row's first frame: an optional header (or RC5's lead
// pulse), fields of one bit form of two symbols, perhaps one pulse and space
// between them (Samsung36's) or bi-phase bits of twice the length (RC6's
// trailer), an optional closing pulse and the gap. False where LIRC cannot
// say the frame so (RC5x's space between bits, more than 64 bits, three or
// more symbols).
bool layoutOf(const Coding& c, Layout* l) {
  if (!c.usable) return false;
  std::vector<const Op*> ops = sending(c.first);
  size_t i = 0;
  bool headed = false;
  if (ops.size() >= 2 && ops[0]->kind == Op::kMark && ops[0]->tag == engine::kLeadIn &&
      ops[1]->kind == Op::kSpace && ops[1]->tag == engine::kLeadIn) {
    l->header = {ops[0]->us, ops[1]->us};
    headed = true;
    i = 2;
  }
  const engine::BitForm* form = nullptr;
  uint32_t half = 0;              // of the frame's bi-phase bits; 0 for pulse and space
  std::vector<uint32_t> doubles;  // double-width bits, counted from the first bit sent
  for (; i < ops.size(); ++i) {
    const Op& op = *ops[i];
    if (op.kind == Op::kField) {
      const engine::BitForm& own = c.bits[op.bits];
      uint32_t ownHalf = 0;
      if (!lircForm(own, &ownHalf)) return false;
      if (form == nullptr || &own == form) {
        form = &own;
        half = ownHalf;
      } else if (half != 0 && op.width == 1 && ownHalf == 2 * half) {
        doubles.push_back(l->bits);  // RC6's trailer bit
      } else {
        return false;
      }
      l->bits += op.width;
      continue;
    }
    bool between = i + 2 < ops.size() && ops[i + 2]->kind == Op::kField && form != nullptr;
    if (between && half == 0 && op.kind == Op::kMark && ops[i + 1]->kind == Op::kSpace &&
        l->prePairAfter == 0) {
      l->prePairAfter = l->bits;
      l->prePair = {op.us, ops[i + 1]->us};
      ++i;
      continue;
    }
    if (between && half != 0 && op.kind == Op::kSpace && ops[i + 1]->kind == Op::kMark &&
        op.us == 2 * half && ops[i + 1]->us == op.us) {
      doubles.push_back(l->bits);  // MCE's trailer, written as durations
      ++l->bits;
      ++i;
      continue;
    }
    if (form == nullptr && op.kind == Op::kMark && i == 0) {
      l->plead = op.us;  // RC5's first start bit, before the field that is its second
      continue;
    }
    break;
  }
  if (form == nullptr || l->bits == 0 || l->bits > 64) return false;
  if (l->plead != 0 && l->plead != half) return false;
  if (i < ops.size() && ops[i]->kind == Op::kMark && half == 0) l->ptrail = ops[i++]->us;
  if (i + 1 != ops.size()) return false;
  const Op& end = *ops[i];
  if (end.kind == Op::kExtent) {
    l->flags |= kLircConstLength;
  } else if (!end.endsFrame) {
    return false;
  }
  l->gap = end.us;
  for (uint32_t at : doubles) l->rc6Mask |= uint64_t{1} << (l->bits - 1 - at);
  if (half != 0) {
    l->flags |= l->rc6Mask != 0 ? kLircRc6 : kLircShiftEnc;
    l->one = l->zero = {half, half};
  } else {
    l->flags |= kLircSpaceEnc;
    l->zero = {static_cast<uint32_t>(form->symbols[0].us[0]), magnitude(form->symbols[0].us[1])};
    l->one = {static_cast<uint32_t>(form->symbols[1].us[0]), magnitude(form->symbols[1].us[1])};
  }
  return repeatsOf(c, ops, headed, l);
}

// The bits of `message`'s first frame as LIRC sends them, the first sent the
// highest. LIRC sends a bi-phase 1 as a space then a pulse: RC5's 1, and
// RC6's 0, whose bits so go complemented.
uint64_t codeOf(const Coding& c, const Params& params) {
  engine::Env env(c);
  env.setParams(c, params);
  uint64_t code = 0;
  const engine::BitForm* form = nullptr;
  const std::vector<Op>& ops = c.first.ops;
  for (size_t i = 0; i < ops.size(); ++i) {
    const Op& op = ops[i];
    if (op.kind == Op::kAssign) {
      env.values[op.var] = engine::evaluate(c, op.expr, env);
    } else if (op.kind == Op::kField) {
      const engine::BitForm& own = c.bits[op.bits];
      if (form == nullptr) form = &own;
      uint64_t v = static_cast<uint64_t>(engine::evaluate(c, op.expr, env));
      if (op.complement) v = ~v;
      v >>= op.shift;
      for (int k = 0; k < op.width; ++k) {
        int bit = op.msbFirst ? op.width - 1 - k : k;
        uint64_t b = (v >> bit) & 1;
        if (!own.timed) b = own.symbols[b].us[0] < 0 ? 1 : 0;
        code = code << 1 | b;
      }
    } else if (op.kind == Op::kSpace && form != nullptr && !form->timed && i + 1 < ops.size() &&
               ops[i + 1].kind == Op::kMark && op.us == 2 * magnitude(form->symbols[0].us[0])) {
      code = code << 1 | 1;  // MCE's trailer: a space then a pulse
      ++i;
    }
  }
  return code;
}

uint64_t sum(const Durations& durations) {
  uint64_t total = 0;
  for (uint32_t d : durations) total += d;
  return total;
}

// The timing of the remote from the frame itself: its header, the first
// one and zero it sends, its trailing pulse and its pre pair, so that LIRC
// sends the key's own durations (a code keeps them in whole carrier
// periods, whose sums a protocol's nominal timing would miss). The last
// bit's space, which the gap swallows, gives no timing. False when the
// frame is shorter than the layout says.
bool measure(const Layout& layout, uint64_t code, const Durations& frame, LircRemote* r) {
  size_t at = 0;
  if (layout.header.isSet()) {
    if (frame.size() < 2) return false;
    r->header = {frame[0], frame[1]};
    at = 2;
  }
  bool sawOne = false, sawZero = false;
  for (uint32_t bit = 0; bit < layout.bits; ++bit) {
    if (bit == layout.prePairAfter && layout.prePairAfter != 0) {
      if (at + 1 >= frame.size()) return false;
      r->pre = {frame[at], frame[at + 1]};
      at += 2;
    }
    if (at + 1 >= frame.size() + 1) return false;
    bool one = ((code >> (layout.bits - 1 - bit)) & 1) != 0;
    bool& saw = one ? sawOne : sawZero;
    if (!saw && at + 2 < frame.size()) {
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
  const Coding& coding = engine::codingOf(decoded.message.protocol);
  Layout layout;
  if (!layoutOf(coding, &layout)) return false;
  LircEncoding out;
  LircRemote& r = out.remote;
  r.flags = layout.flags;
  r.header = layout.header;
  r.one = layout.one;
  r.zero = layout.zero;
  r.plead = layout.plead;
  r.ptrail = layout.ptrail;
  r.bits = layout.bits;
  r.gap = layout.gap;
  r.repeatGap = layout.repeatGap;
  r.toggleMask = layout.toggleMask;
  r.rc6Mask = layout.rc6Mask;
  r.frequency = signal.carrierHz;
  out.protocol = protocolInfo(decoded.message.protocol).name;
  out.family = out.protocol;
  out.code = codeOf(coding, decoded.message.params);
  if (layout.prePairAfter != 0) {
    // The pulse and space inside the frame go after pre_data: the bits
    // before them are pre_data, which the writer keeps apart.
    r.preDataBits = layout.prePairAfter;
    r.pre = layout.prePair;
  }
  bool biphase = (r.flags & (kLircShiftEnc | kLircRc6)) != 0;
  if (biphase) {
    // The half-bit: the shortest duration after the header; RC5's first
    // start bit's pulse is one.
    size_t first = r.header.isSet() ? 2 : 0;
    if (signal.once.size() <= first + 1) return false;
    if (r.header.isSet()) r.header = {signal.once[0], signal.once[1]};
    uint32_t half =
        *std::min_element(signal.once.begin() + static_cast<long>(first), signal.once.end() - 1);
    r.one = r.zero = {half, half};
    if (r.plead != 0) r.plead = half;
  } else if (!measure(layout, out.code, signal.once, &r)) {
    return false;
  }
  if (layout.repeats == Repeats::kRepeatCodeHeaded) {
    // NECx1's repeat frame carries D's lowest bit, complemented, after the
    // header: a remote holds the keys of one such bit.
    r.flags |= kLircRepeatHeader;
    engine::Env env(coding);
    env.setParams(coding, decoded.message.params);
    const std::vector<const Op*> ops = sending(coding.repeat);
    uint64_t v = static_cast<uint64_t>(engine::evaluate(coding, ops[2]->expr, env));
    bool one = ((ops[2]->complement ? ~v : v) >> ops[2]->shift & 1) != 0;
    out.family += one ? " repeat 1" : " repeat 0";
    if (timing == LircTiming::kNominal) {
      r.repeat = {layout.repeat.pulse, one ? layout.one.space : layout.zero.space};
    } else if (signal.repeat.size() >= 6) {
      r.repeat = {signal.repeat[2], signal.repeat[3]};
      r.repeatGap = signal.repeat.back();
    }
  }
  if (timing == LircTiming::kNominal) {
    // The protocol's own timing; the gap of a frame without a period is the
    // space after it.
    r.header = layout.header;
    r.one = layout.one;
    r.zero = layout.zero;
    r.plead = layout.plead;
    r.ptrail = layout.ptrail;
    r.pre = layout.prePair;
    r.gap = layout.gap;
    r.repeatGap = layout.repeatGap;
    if (layout.repeats == Repeats::kRepeatCode) r.repeat = layout.repeat;
    *encoding = std::move(out);
    return true;
  }
  // The gap: a constant length is the frame's whole length (under
  // NO_HEAD_REP, the repeat frame's: LIRC adds the header to a first
  // frame's); else the space after the frame.
  if ((r.flags & kLircConstLength) != 0) {
    r.gap = static_cast<uint32_t>(
        layout.repeats == Repeats::kFrameWithoutHeader ? sum(signal.repeat) : sum(signal.once));
  } else {
    r.gap = signal.once.back();
  }
  // The repeat code's own gap, which LIRC sends after it whatever the
  // frame's: a frame and its repeat frame each keep their own length, which
  // rounding to carrier periods makes differ.
  if (layout.repeats == Repeats::kRepeatCode && signal.repeat.size() >= 4) {
    r.repeat = {signal.repeat[0], signal.repeat[1]};
    r.repeatGap = signal.repeat.back();
  }
  *encoding = std::move(out);
  return true;
}

}  // namespace irsignal
