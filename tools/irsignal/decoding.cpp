// Decoding with the compiled codings: a frame is walked over a part's
// durations to read its fields, then the message is rendered again into a
// comparer that holds every duration to its tolerance. What only saves time
// (gates on the first durations, the walk shared by protocols of one first
// frame, bits read and compared in bulk, counts checked first) can be turned
// off for tests, which then get the same answers.
#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "irsignal/engine.h"
#include "irsignal/pronto.h"
#include "irsignal/protocols.h"

namespace irsignal::engine {

namespace {

constexpr uint64_t maskOf(int width) {
  return width >= 64 ? ~uint64_t{0} : (uint64_t{1} << width) - 1;
}

// --- Rendering --------------------------------------------------------------

// Plays a field's symbols into `sink`, each duration as it is, with the
// window a duration of a timed symbol must fall in; returns the µs they
// last (those played before the sink failed, where it did).
template <class Sink>
uint64_t putSymbols(Sink& sink, const BitForm& form, uint64_t value, int width, bool msbFirst) {
  int k = form.bitsPerSymbol;
  int symbols = width / k;
  uint64_t total = 0;
  // Once the sink has failed, what the rest lasts no longer matters.
  for (int i = 0; i < symbols && !sink.failed(); ++i) {
    int chunk = msbFirst ? symbols - 1 - i : i;
    size_t s = (value >> (chunk * k)) & (form.symbolCount - 1u);
    const Symbol& symbol = form.symbols[s];
    for (int d = 0; d < symbol.count; ++d) {
      int32_t us = symbol.us[d];
      uint32_t magnitude = static_cast<uint32_t>(us > 0 ? us : -us);
      const Window* window = !form.timed ? nullptr
                             : d == 0    ? &form.windows[s].compareMark
                                         : &form.windows[s].compareSpace;
      sink.put(us > 0, magnitude, kNormal, window);
      total += magnitude;
    }
  }
  return total;
}

// Plays one frame into `sink` (put(isMark, µs, tag)); the sink merges
// neighbours of the same kind, as they merge on the air. Stops early once
// the sink has failed(). Assignments change `env` for what follows.
template <class Sink>
void emitFrame(const Coding& c, const Frame& frame, Env& env, Sink& sink) {
  uint64_t elapsed = 0;  // since the frame's start or its last ^
  for (const Op& op : frame.ops) {
    if (sink.failed()) return;
    switch (op.kind) {
      case Op::kMark:
      case Op::kSpace:
        sink.put(op.kind == Op::kMark, op.us, op.tag);
        elapsed += op.us;
        break;
      case Op::kExtent:
        sink.put(false, op.us > elapsed ? static_cast<uint32_t>(op.us - elapsed) : c.unit, kGap);
        elapsed = 0;
        break;
      case Op::kAssign:
        env.values[op.var] = evaluate(c, op.expr, env);
        break;
      case Op::kField: {
        uint64_t v = static_cast<uint64_t>(op.plainVar >= 0 ? env.values[op.plainVar]
                                                            : evaluate(c, op.expr, env));
        if (op.complement) v = ~v;
        v = (v >> op.shift) & maskOf(op.width);
        elapsed += sink.putField(c.bits[op.bits], v, op.width, op.msbFirst);
        break;
      }
    }
  }
}

// Collects durations into a vector.
struct VectorSink {
  std::vector<uint32_t>* out;
  bool failed() const { return false; }
  uint64_t putField(const BitForm& form, uint64_t v, int width, bool msbFirst) {
    return putSymbols(*this, form, v, width, msbFirst);
  }
  void put(bool isMark, uint32_t us, Tag, const Window* = nullptr) {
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
  uint64_t putField(const BitForm& form, uint64_t v, int width, bool msbFirst) {
    return putSymbols(*this, form, v, width, msbFirst);
  }
  void put(bool isMark, uint32_t, Tag, const Window* = nullptr) {
    if (count == 0 || lastIsMark != isMark) ++count;
    lastIsMark = isMark;
  }
};

// Compares what the engine plays with a part's actual durations.
class Comparer {
 public:
  Comparer(const uint32_t* actual, size_t count) : actual_(actual), count_(count) {}

  // A field's symbols. Those of a timed bit form, each a mark and a space
  // that merge with nothing before them, are compared as put() would
  // compare them, the last space kept back, as put() keeps it, for a space
  // after it to merge with.
  uint64_t putField(const BitForm& form, uint64_t v, int width, bool msbFirst) {
    if (!gFastPaths || !form.timed || (pending_ && pendingMark_)) {
      return putSymbols(*this, form, v, width, msbFirst);
    }
    flush();
    int k = form.bitsPerSymbol;
    int symbols = width / k;
    if (!ok_ || next_ + 2 * static_cast<size_t>(symbols) - 1 > count_) {
      // Too few durations left, or a mismatch already: the general way
      // finds the same end.
      return putSymbols(*this, form, v, width, msbFirst);
    }
    // Every symbol's mark and space, but the last one's space; without a
    // branch on the outcome.
    uint64_t total = 0;
    bool ok = true;
    unsigned s = 0;
    const unsigned mask = form.symbolCount - 1u;
    const uint32_t* a = actual_ + next_;
    // The symbols in the order sent: from the top chunk down, or up.
    int shift = msbFirst ? (symbols - 1) * k : 0;
    const int step = msbFirst ? -k : k;
    for (int i = 0; i + 1 < symbols; ++i, a += 2, shift += step) {
      const BitForm::Windows& w = form.windows[(v >> shift) & mask];
      total += w.us;
      ok &= w.compareMark.holds(a[0]) & w.compareSpace.holds(a[1]);
    }
    if (symbols != 0) {
      s = static_cast<unsigned>((v >> shift) & mask);
      total += form.windows[s].us;
      ok &= form.windows[s].compareMark.holds(a[0]);
      next_ += 2 * static_cast<size_t>(symbols) - 1;
    }
    pending_ = true;
    pendingMark_ = false;
    pendingUs_ = static_cast<uint64_t>(-form.symbols[s].us[1]);
    pendingTag_ = kNormal;
    pendingWindow_ = &form.windows[s].compareSpace;
    ok_ = ok;
    return total;
  }

  // `window`, where not null, is where the duration must fall unless it
  // merges with a neighbour (a symbol's half, nearer to its own than to
  // another symbol's).
  void put(bool isMark, uint32_t us, Tag tag, const Window* window = nullptr) {
    if (pending_ && pendingMark_ == isMark) {
      pendingUs_ += us;
      if (tag > pendingTag_) pendingTag_ = tag;
      pendingWindow_ = nullptr;
      return;
    }
    flush();
    pending_ = true;
    pendingMark_ = isMark;
    pendingUs_ = us;
    pendingTag_ = tag;
    pendingWindow_ = window;
  }

  // A duration did not match: nothing that follows can mend that.
  bool failed() const { return !ok_; }

  // True when every duration matched and none is left over.
  bool finish() {
    flush();
    return ok_ && next_ == count_;
  }

  // Gaps between frames are held only to the least a gap may be (the
  // capture reader's rule); at the end of the stream (`atEnd`) the last
  // space may be anything.
  void lenientGaps(bool atEnd) {
    lenient_ = true;
    atEnd_ = atEnd;
  }
  // The last space was shorter than the least a gap may be.
  bool shortLastGap() const { return shortLastGap_; }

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
        if (pendingWindow_ != nullptr ? !pendingWindow_->holds(static_cast<uint32_t>(a))
                                      : diff > e / 4 && diff > 100) {
          ok_ = false;
        }
        break;
      case kLeadIn:
        if (diff > e * 35 / 100 && diff > 100) ok_ = false;
        break;
      case kGap: {
        uint64_t least = e / 2 < 5000 ? e / 2 : 5000;
        // Between frames of a capture read frame by frame, a quarter of the
        // nominal gap where that is more than 5 ms: a frame cut by a
        // stretched space is no frame of a shorter protocol.
        if (lenient_ && !(atEnd_ && next_ == count_) && e / 4 > least) {
          least = std::min<uint64_t>(e / 2, e / 4);
        }
        if (next_ == count_) {
          if (a < least) {
            if (!lenient_ || !atEnd_) ok_ = false;
            shortLastGap_ = true;
          }
        } else if (lenient_ ? a < least : diff > e / 4 && diff > 1000) {
          ok_ = false;
        }
        break;
      }
    }
  }

  const uint32_t* actual_;
  size_t count_;
  size_t next_ = 0;
  bool ok_ = true;
  bool lenient_ = false;
  bool atEnd_ = false;
  bool shortLastGap_ = false;
  bool pending_ = false;
  bool pendingMark_ = false;
  uint64_t pendingUs_ = 0;
  Tag pendingTag_ = kNormal;
  const Window* pendingWindow_ = nullptr;
};

// --- Walking ------------------------------------------------------------------

// A position in a part's durations while a frame is walked over it. `used`
// is what earlier items took of the current duration: units where read in
// units, µs otherwise.
struct Cursor {
  const uint32_t* d;
  size_t n;
  size_t pos;
  uint32_t used;
};

// `us` in whole units of `unit` µs, rounded. The bi-phase protocols' units
// are written out, so that the division is by a constant.
inline uint32_t unitsOf(uint32_t us, uint32_t unit) {
  switch (unit) {
    case 889:
      return (us + 444) / 889;
    case 444:
      return (us + 222) / 444;
    default:
      return static_cast<uint32_t>((uint64_t{us} + unit / 2) / unit);
  }
}

// Takes a mark or space of `us` from the cursor. A duration may hold several
// items where neighbours merge on the air (`mayMerge`): elsewhere only a
// field's last space that a space follows. Durations read in units (`unit`
// not 0) are the nearest whole number of units, as such receivers read them.
bool take(Cursor& c, bool isMark, uint32_t us, uint32_t percent, bool mayMerge, uint32_t unit) {
  if (c.pos >= c.n || (c.pos % 2 == 0) != isMark) return false;
  if (unit != 0) {
    uint32_t have = unitsOf(c.d[c.pos], unit) - c.used;
    uint32_t want = unitsOf(us, unit);
    if (want == 0) return true;
    // A long duration (Blaupunkt's 44 units between its frames) is held to
    // the tolerance, not to a whole number of units, as receivers hold it,
    // unless what follows may run on into it.
    bool stretched =
        want >= 8 && have * 4 >= want * 3 && have * 4 <= want * 5 && (have < want || !mayMerge);
    if (have == want || stretched) {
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

// The symbol of a timed bit form that `mark` alone tells: the one of the
// nearest mark among those whose window holds it; -1 where none holds it,
// or two symbols of that mark do (pulse distance).
int symbolOfMark(const BitForm& form, uint32_t mark) {
  int best = -1;
  uint32_t bestError = UINT32_MAX;
  bool tied = false;
  for (int s = 0; s < form.symbolCount; ++s) {
    if (!form.windows[s].mark.holds(mark)) continue;
    uint32_t nominal = static_cast<uint32_t>(form.symbols[s].us[0]);
    uint32_t error = mark > nominal ? mark - nominal : nominal - mark;
    if (error < bestError) {
      best = s, bestError = error, tied = false;
    } else if (error == bestError) {
      tied = true;
    }
  }
  return tied ? -1 : best;
}

// Reads one symbol of a timed bit form: the one whose mark and space both
// fit (the nearest, where several do); where none does and `mayMerge`, the
// first whose mark fits and whose space runs on into the space after it.
// Where `mayMerge` and the symbol's space is the last duration of the
// durations walked, the gap after it may have been cut with it (a capture's
// lead-out): the symbol its mark tells is read, its space left to the gap.
int readTimedSymbol(Cursor& c, const BitForm& form, bool mayMerge) {
  if (c.pos % 2 != 0 || c.pos + 1 >= c.n) return -1;
  uint32_t mark = c.d[c.pos] - c.used;
  uint32_t space = c.d[c.pos + 1];
  if (mayMerge && c.pos + 2 == c.n) {
    int s = symbolOfMark(form, mark);
    if (s >= 0) {
      c.pos += 1;
      c.used = static_cast<uint32_t>(-form.symbols[s].us[1]);
      return s;
    }
  }
  int best = -1;
  uint64_t bestError = UINT64_MAX;
  for (int s = 0; s < form.symbolCount; ++s) {
    if (!form.windows[s].mark.holds(mark) || !form.windows[s].space.holds(space)) continue;
    int64_t dm = static_cast<int64_t>(mark) - form.symbols[s].us[0];
    int64_t ds = static_cast<int64_t>(space) + form.symbols[s].us[1];
    uint64_t error = static_cast<uint64_t>((dm < 0 ? -dm : dm) + (ds < 0 ? -ds : ds));
    if (error < bestError) best = s, bestError = error;
  }
  if (best >= 0) {
    c.pos += 2;
    c.used = 0;
    return best;
  }
  if (!mayMerge) return -1;
  for (int s = 0; s < form.symbolCount; ++s) {
    if (form.windows[s].mark.holds(mark) && space > form.windows[s].space.hi) {
      c.pos += 1;
      c.used = static_cast<uint32_t>(-form.symbols[s].us[1]);
      return s;
    }
  }
  return -1;
}

// Reads `symbols` symbols of a two-symbol timed bit form in bulk where every
// duration is there and none merges: each symbol's value from comparisons
// alone. False when it cannot (the caller then reads them one by one, to
// the same answer) or a symbol fits neither.
bool readTimedBulk(Cursor& c, const BitForm& form, int symbols, uint64_t* air, bool* fits) {
  if (form.symbolCount != 2 || c.pos % 2 != 0 || c.used != 0 ||
      c.pos + 2 * static_cast<size_t>(symbols) > c.n) {
    return false;
  }
  const uint32_t* d = c.d + c.pos;
  const BitForm::Windows& w0 = form.windows[0];
  const BitForm::Windows& w1 = form.windows[1];
  // Without a branch on each symbol (bits are read by the thousand): a
  // symbol that fits neither is looked for a byte's worth at a time. Where
  // the two symbols' marks are one (pulse distance), the mark is held once.
  uint64_t bits = 0, both = 0;
  bool neither = false;
  if (form.sameMark) {
    for (int b = 0; b < symbols; ++b, d += 2) {
      bool mark = w0.mark.holds(d[0]);
      bool zero = w0.space.holds(d[1]);
      bool one = w1.space.holds(d[1]);
      neither |= !(mark & (zero | one));
      bits |= static_cast<uint64_t>(mark & one) << b;
      both |= static_cast<uint64_t>(mark & zero & one) << b;
      if (b % 8 == 7 && neither) break;
    }
  } else {
    for (int b = 0; b < symbols; ++b, d += 2) {
      bool zero = w0.mark.holds(d[0]) & w0.space.holds(d[1]);
      bool one = w1.mark.holds(d[0]) & w1.space.holds(d[1]);
      neither |= !(zero | one);
      bits |= static_cast<uint64_t>(one) << b;
      both |= static_cast<uint64_t>(zero & one) << b;
      if (b % 8 == 7 && neither) break;
    }
  }
  if (neither) {
    *fits = false;
    return true;
  }
  // Where both fit, the nearer, as readTimedSymbol() chooses.
  for (uint64_t left = both; left != 0; left &= left - 1) {
    int b = std::countr_zero(left);
    Cursor single{c.d + c.pos + 2 * static_cast<size_t>(b), 2, 0, 0};
    if (readTimedSymbol(single, form, false) != 1) bits &= ~(uint64_t{1} << b);
  }
  c.pos += 2 * static_cast<size_t>(symbols);
  *air = bits;
  *fits = true;
  return true;
}

// Whether two bit forms read alike.
bool sameForm(const BitForm& a, const BitForm& b) {
  if (a.bitsPerSymbol != b.bitsPerSymbol || a.symbolCount != b.symbolCount || a.timed != b.timed ||
      a.unit != b.unit || a.unitMarkSymbol != b.unitMarkSymbol) {
    return false;
  }
  for (int s = 0; s < a.symbolCount; ++s) {
    const Symbol& x = a.symbols[s];
    const Symbol& y = b.symbols[s];
    if (x.count != y.count || !std::equal(x.us, x.us + x.count, y.us)) return false;
    if (a.timed && (a.windows[s].mark.lo != b.windows[s].mark.lo ||
                    a.windows[s].mark.hi != b.windows[s].mark.hi ||
                    a.windows[s].space.lo != b.windows[s].space.lo ||
                    a.windows[s].space.hi != b.windows[s].space.hi)) {
      return false;
    }
  }
  return true;
}

// Reads one symbol read in units: the first whose durations all fit.
int readUnitSymbol(Cursor& c, const BitForm& form) {
  for (int s = 0; s < form.symbolCount; ++s) {
    Cursor saved = c;
    const Symbol& symbol = form.symbols[s];
    bool fits = true;
    for (int d = 0; d < symbol.count && fits; ++d) {
      int32_t us = symbol.us[d];
      fits = take(c, us > 0, static_cast<uint32_t>(us > 0 ? us : -us), kWalkTolerancePercent, false,
                  form.unit);
    }
    if (fits) return s;
    c = saved;
  }
  return -1;
}

// Reads `symbols` symbols of one unit each (BitForm::unitMarkSymbol) a
// run at a time, as readUnitSymbol() reads them one by one: each unit of a
// mark is the mark's symbol, each unit of a space the other. False where a
// duration of no whole unit or the end comes first.
bool readUnitRuns(Cursor& c, const BitForm& form, int symbols, uint64_t* air) {
  uint64_t bits = 0;
  for (int read = 0; read < symbols;) {
    if (c.pos >= c.n) return false;
    uint32_t have = unitsOf(c.d[c.pos], form.unit) - c.used;
    if (have == 0) return false;
    uint32_t taken = std::min<uint32_t>(have, static_cast<uint32_t>(symbols - read));
    bool isMarkSymbol = (c.pos % 2 == 0) == (form.unitMarkSymbol == 1);
    if (isMarkSymbol) bits |= maskOf(static_cast<int>(taken)) << read;
    if (taken == have) {
      ++c.pos;
      c.used = 0;
    } else {
      c.used += taken;
    }
    read += static_cast<int>(taken);
  }
  *air = bits;
  return true;
}

// Reads a field's symbols into `*air`, symbol i in bits k*i (the first
// sent in the low bits).
bool readField(const Coding& coding, const Op& op, Cursor& c, bool spaceFollows, uint64_t* air) {
  const BitForm& form = coding.bits[op.bits];
  int k = form.bitsPerSymbol;
  int symbols = op.width / k;
  *air = 0;
  int read = 0;
  if (form.unitMarkSymbol >= 0 && gFastPaths) {
    if (!readUnitRuns(c, form, symbols, air)) return false;
    read = symbols;
  } else if (form.timed && gFastPaths) {
    bool fits = false;
    int plain = spaceFollows ? symbols - 1 : symbols;
    if (plain > 0 && readTimedBulk(c, form, plain, air, &fits)) {
      if (!fits) return false;
      read = plain;
    }
  }
  for (; read < symbols; ++read) {
    int s = form.timed ? readTimedSymbol(c, form, spaceFollows && read + 1 == symbols)
                       : readUnitSymbol(c, form);
    if (s < 0) return false;
    *air |= static_cast<uint64_t>(s) << (k * read);
  }
  return true;
}

// A field's value from its symbols as read: the first symbol is its most
// significant chunk when sent most significant first.
uint64_t fieldValue(const Coding& coding, const Op& op, uint64_t air) {
  if (!op.msbFirst) return air;
  int k = coding.bits[op.bits].bitsPerSymbol;
  int symbols = op.width / k;
  uint64_t v = 0;
  for (int i = 0; i < symbols; ++i) v = (v << k) | ((air >> (k * i)) & maskOf(k));
  return v;
}

// Stores what a field of `value` gives the parameters (its own bits, or
// those of each field of a run sent as one).
void storeField(const Coding& coding, const Op& op, uint64_t value, Params* p) {
  if (op.store >= 0 && op.storeMask != 0) {
    uint64_t bits = (op.complement ? ~value : value) & op.storeMask;
    p->slot(op.store) |= static_cast<uint32_t>(bits << op.shift);
  }
  for (int k = 0; k < op.partCount; ++k) {
    const FieldPart& part = coding.parts[op.firstPart + k];
    if (part.store < 0 || part.storeMask == 0) continue;
    uint64_t bits = (value >> part.offset) & maskOf(part.width);
    bits = (part.complement ? ~bits : bits) & part.storeMask;
    p->slot(part.store) |= static_cast<uint32_t>(bits << part.shift);
  }
}

// The parameters a coding's first frame reads from the air a walk of its
// walk group read.
Params fieldsOf(const Coding& coding, const Air& air) {
  Params p;
  uint32_t at = 0;
  for (const Op& op : coding.first.ops) {
    if (op.kind != Op::kField) continue;
    if (op.store >= 0 || op.partCount != 0) {
      storeField(coding, op, fieldValue(coding, op, air.get(at, op.width)), &p);
    }
    at += op.width;
  }
  return p;
}

// Walks one frame over the cursor, storing fields into `p` when `store`.
// When `cut` is not null the part may end at a frame end inside the list (a
// repeat of two frames of which a capture holds the first): `*cut` is then
// the number of operations walked, else the frame's whole count.
bool walkFrame(const Coding& coding, const Frame& frame, Cursor& c, Params* p, bool store,
               size_t* cut = nullptr, Air* air = nullptr) {
  const std::vector<Op>& ops = frame.ops;
  if (cut != nullptr) *cut = ops.size();
  for (size_t i = 0; i < ops.size(); ++i) {
    const Op& op = ops[i];
    switch (op.kind) {
      case Op::kAssign:
        break;
      case Op::kMark:
      case Op::kSpace: {
        bool isMark = op.kind == Op::kMark;
        if (!isMark && op.endsFrame) {
          if (!takeGap(c)) return false;
          break;
        }
        if (op.inUnits) {
          if (!take(c, isMark, op.us, kWalkTolerancePercent, op.runsOn, coding.unit)) return false;
          break;
        }
        // Read in µs: one duration, what a field's last space left of it
        // taken off.
        if (c.pos >= c.n || (c.pos % 2 == 0) != isMark) return false;
        uint64_t have = uint64_t{c.d[c.pos]} - c.used;
        if (have < op.walkLo || have > op.walkHi) return false;
        ++c.pos;
        c.used = 0;
        break;
      }
      case Op::kExtent:
        if (!takeGap(c)) return false;
        if (cut != nullptr && !op.lastItem && c.pos == c.n) {
          *cut = i + 1;
          return true;
        }
        break;
      case Op::kField: {
        uint64_t symbols = 0;
        if (!readField(coding, op, c, op.spaceFollows, &symbols)) return false;
        if (air != nullptr) air->put(symbols, op.width);
        if (store) storeField(coding, op, fieldValue(coding, op, symbols), p);
        break;
      }
    }
  }
  return true;
}

// Whether a part can begin with a frame that starts so.
bool startsLike(const FrameStart& start, const uint32_t* d, size_t n) {
  return n >= 2 && start.first.holds(d[0]) && start.second.holds(d[1]);
}

// Whether the `n` durations at `d` hold each fixed duration.
bool holdsFixed(const std::vector<FixedDuration>& fixed, const uint32_t* d, size_t n) {
  for (const FixedDuration& f : fixed) {
    if (f.at >= n || !f.window.holds(d[f.at])) return false;
  }
  return true;
}

// Whether a part can begin with the coding's first frame: its start, and
// every duration at a fixed place.
bool mayStartFirst(const Coding& coding, const uint32_t* d, size_t n) {
  return startsLike(coding.firstStart, d, n) && holdsFixed(coding.firstFixed, d, n);
}

// Whether a part can begin with the coding's repeat frame.
bool mayStartRepeat(const Coding& coding, const uint32_t* d, size_t n) {
  return startsLike(coding.repeatStart, d, n) && holdsFixed(coding.repeatFixed, d, n);
}

// Whether `n` durations can be `lead` durations (a first frame, or none)
// followed by repeat frames, the last one perhaps cut; always true where
// the counts are not fixed.
bool countFits(const FrameCounts& counts, size_t n, uint32_t lead) {
  if (!gFastPaths || counts.repeat == 0) return true;
  if (n < lead) return false;
  n -= lead;
  if (n % counts.repeat == 0) return true;
  return counts.cut != 0 && n >= counts.cut && (n - counts.cut) % counts.repeat == 0;
}

// A repeat frame, perhaps cut short after `lastCut` operations.
Frame cutFrame(const Frame& frame, size_t lastCut) {
  Frame cut;
  cut.ops.assign(frame.ops.begin(), frame.ops.begin() + static_cast<long>(lastCut));
  return cut;
}

// Renders the first frame (when `firstFrame`) and `repeats` repeat frames,
// the last one cut to `lastCut` operations, and compares them with the `n`
// durations at `part`. `env` carries what the frames assign (CanalSat's
// T) from one part to the next.
bool partMatches(const Coding& coding, Env& env, const uint32_t* part, size_t n, bool firstFrame,
                 uint32_t repeats, size_t lastCut) {
  Comparer comparer(part, n);
  if (firstFrame) emitFrame(coding, coding.first, env, comparer);
  for (uint32_t i = 0; i < repeats && !comparer.failed(); ++i) {
    if (i + 1 == repeats && lastCut != coding.repeat.ops.size()) {
      emitFrame(coding, cutFrame(coding.repeat, lastCut), env, comparer);
    } else {
      emitFrame(coding, coding.repeat, env, comparer);
    }
  }
  return comparer.finish();
}

// Walks repeat frames until the end of the part; false if one does not fit.
// Every frame sends a mark and a space, so one walked within a single
// duration (a mark of seconds read as a run of one-unit bits) is none: the
// walk stops there rather than take a frame per few units of it.
bool walkRepeats(const Coding& coding, Cursor& c, uint32_t* count, size_t* lastCut) {
  *count = 0;
  *lastCut = coding.repeat.ops.size();
  if (coding.repeat.ops.empty()) return c.pos >= c.n;
  while (c.pos < c.n) {
    if (*lastCut != coding.repeat.ops.size()) return false;  // a cut frame ends the part
    size_t from = c.pos;
    if (!walkFrame(coding, coding.repeat, c, nullptr, false, lastCut) || c.pos == from) {
      return false;
    }
    ++*count;
  }
  return true;
}

bool decodeWith(const Coding& coding, const Parts& parts, WalkCache* walks, Decoded* result,
                Protocol* nearMiss, bool leave = true);

// Walks the first frame of `coding` from the cursor and reads its fields
// into `*p`: from the walk of its walk group kept in `walks` (may be null),
// or with the shortcuts off or a walk of its own, by itself.
bool readFirstFrame(const Coding& coding, WalkCache* walks, Cursor& c, Params* p) {
  if (walks == nullptr || !gFastPaths || !coding.sharesWalk) {
    return walkFrame(coding, coding.first, c, p, true);
  }
  const WalkCache::Walk& walk = walks->walkOf(coding, c.d, c.n);
  if (!walk.fits) return false;
  *p = fieldsOf(coding, walk.air);
  c.pos = walk.end;
  c.used = walk.used;
  return true;
}

// Tries `fits` on the walked parameters; where the first frame sends some
// bits of a parameter only through a check (Coding::hiddenMask), on each
// value of them in turn. True, `*p` the parameters that fit, when one does.
template <class Fits>
bool withHiddenBits(const Coding& coding, Params* p, Fits fits) {
  if (coding.hiddenMask == 0) return fits(*p);
  uint32_t& slot = p->slot(coding.hiddenSlot);
  const uint32_t base = slot & ~coding.hiddenMask;
  uint32_t v = 0;
  do {
    slot = base | v;
    if (fits(*p)) return true;
    v = (v - coding.hiddenMask) & coding.hiddenMask;
  } while (v != 0);
  slot = base;
  return false;
}

// Whether the protocol that `coding` leaves its messages to claims the
// parts; `walks` (may be null) the first frames' walks kept.
bool leftToOther(const Coding& coding, const Parts& parts, WalkCache* walks) {
  for (Protocol to : coding.leavesTo) {
    Decoded theirs;
    Protocol miss = Protocol::kUnknown;
    if (decodeWith(codingOf(to), parts, walks, &theirs, &miss)) return true;
  }
  return false;
}

// Decodes as `coding` alone: true, with `*result` filled in, when it claims
// the parts; false otherwise, with `*nearMiss` set to the protocol when the
// structure fits but the rest does not (left alone otherwise). `walks` (may
// be null) keeps the first frame's walks for the next protocols. `leave`:
// false where a message it leaves to another row is claimed all the same.
bool decodeWith(const Coding& coding, const Parts& parts, WalkCache* walks, Decoded* result,
                Protocol* nearMiss, bool leave) {
  if (!coding.usable || !carrierFits(coding, parts.carrierHz)) return false;
  const bool onceEmpty = parts.onceCount == 0;
  const uint32_t* head = onceEmpty ? parts.repeat : parts.once;
  size_t headCount = onceEmpty ? parts.repeatCount : parts.onceCount;
  const FrameCounts& counts = coding.counts;
  if ((gFastPaths && !mayStartFirst(coding, head, headCount)) ||
      !countFits(counts, headCount, counts.first) ||
      (!onceEmpty && !countFits(counts, parts.repeatCount, 0))) {
    return false;
  }

  // Read the fields from the first frame; then only the structure.
  Params p;
  Cursor c{head, headCount, 0, 0};
  if (!readFirstFrame(coding, walks, c, &p)) return false;
  uint32_t headRepeats = 0;
  size_t headCut = 0;
  if (!walkRepeats(coding, c, &headRepeats, &headCut)) return false;
  uint32_t tailRepeats = 0;
  size_t tailCut = coding.repeat.ops.size();
  if (!onceEmpty && parts.repeatCount != 0) {
    Cursor r{parts.repeat, parts.repeatCount, 0, 0};
    if (!walkRepeats(coding, r, &tailRepeats, &tailCut)) return false;
  }

  // The structure fits; now the message must render to these durations.
  bool fits = withHiddenBits(coding, &p, [&](const Params& tried) {
    Env env(coding);
    env.setParams(coding, tried);
    return inRange(coding, tried) &&
           partMatches(coding, env, head, headCount, true, headRepeats, headCut) &&
           (tailRepeats == 0 ||
            partMatches(coding, env, parts.repeat, parts.repeatCount, false, tailRepeats, tailCut));
  });
  if (!fits) {
    *nearMiss = coding.protocol;
    return false;
  }
  if (leave && leftToOther(coding, parts, walks)) return false;
  *result = Decoded();
  result->message.protocol = coding.protocol;
  result->message.params = p;
  size_t whole = coding.repeat.ops.size();
  result->onceIsFrame = !onceEmpty && headRepeats == 0;
  // A protocol sent once has no repeat frame: its repeat part is nothing.
  result->repeatIsRepeatFrame =
      !onceEmpty && (whole == 0 ? parts.repeatCount == 0 : tailRepeats == 1 && tailCut == whole);
  result->onceEmpty = onceEmpty;
  result->extraFrames = headRepeats;
  result->repeatFrames = tailRepeats;
  result->repeatCut =
      onceEmpty ? headRepeats > 0 && headCut != whole : tailRepeats > 0 && tailCut != whole;
  return true;
}

// Whether the parts hold nothing but repeat frames of `coding` (one at
// least, no first frame). `*p` gets what they carry: their plain fields,
// and the complemented ones that have no plain copy; `*d` the frame counts.
bool onlyRepeatFrames(const Coding& coding, const Parts& parts, Params* p, Decoded* d) {
  if (!coding.usable || coding.repeatIsFirst || coding.repeat.ops.empty() ||
      !carrierFits(coding, parts.carrierHz)) {
    return false;
  }
  const FrameStart& start = coding.repeatStart;
  const uint32_t* head = parts.onceCount != 0 ? parts.once : parts.repeat;
  size_t headCount = parts.onceCount != 0 ? parts.onceCount : parts.repeatCount;
  if ((gFastPaths && !mayStartRepeat(coding, head, headCount)) ||
      !countFits(coding.counts, headCount, 0) ||
      (parts.onceCount != 0 && !countFits(coding.counts, parts.repeatCount, 0))) {
    return false;
  }

  *p = Params();
  Cursor c{head, headCount, 0, 0};
  size_t whole = coding.repeat.ops.size();
  size_t firstCut = 0;
  if (!walkFrame(coding, coding.repeat, c, p, true, &firstCut)) return false;
  uint32_t headRepeats = 0;
  size_t headCut = firstCut;
  if (c.pos < c.n) {
    if (firstCut != whole || !walkRepeats(coding, c, &headRepeats, &headCut)) return false;
  }
  ++headRepeats;
  uint32_t tailRepeats = 0;
  size_t tailCut = whole;
  bool tail = parts.onceCount != 0 && parts.repeatCount != 0;
  if (tail) {
    if (gFastPaths && !startsLike(start, parts.repeat, parts.repeatCount)) return false;
    Cursor r{parts.repeat, parts.repeatCount, 0, 0};
    if (!walkRepeats(coding, r, &tailRepeats, &tailCut)) return false;
  }
  Env env(coding);
  env.setParams(coding, *p);
  if (!inRange(coding, *p) ||
      !partMatches(coding, env, head, headCount, false, headRepeats, headCut) ||
      (tail &&
       !partMatches(coding, env, parts.repeat, parts.repeatCount, false, tailRepeats, tailCut))) {
    return false;
  }
  d->onceEmpty = parts.onceCount == 0;
  d->extraFrames = headRepeats;
  d->repeatFrames = tailRepeats;
  d->repeatCut = d->onceEmpty ? headCut != whole : tailRepeats > 0 && tailCut != whole;
  return true;
}

// Whether a protocol's repeat frame sends each of its parameters whole.
bool repeatCarriesParams(const Coding& coding) {
  const ProtocolInfo& info = coding.info;
  for (int slot = 0; slot < kParamSlots; ++slot) {
    if ((info.params & (1u << slot)) == 0) continue;
    uint64_t carried = 0;
    for (const Op& op : coding.repeat.ops) {
      if (op.kind == Op::kField && op.store == slot) carried |= op.storeMask << op.shift;
    }
    if ((info.maxima.slot(slot) & ~carried) != 0) return false;
  }
  return true;
}

// --- Tables worked out once -------------------------------------------------

// The units the first two durations of a frame read in units can hold: a
// frame's opening items run through with every value a field may take,
// marks and spaces merging as the walk merges them. False where that
// cannot be told: an item read otherwise than in the coding's units, or
// more than a few hundred units in a run.
struct RunRanges {
  uint32_t firstLo = UINT32_MAX, firstHi = 0;
  uint32_t secondLo = UINT32_MAX, secondHi = 0;
  bool firstOpen = false;   // the first may run on past the frame
  bool secondOpen = false;  // the second runs into a gap, or past the frame
};

bool runRangesOf(const Coding& c, const Frame& frame, RunRanges* out) {
  constexpr uint32_t kMostUnits = 255;
  // Where the walk may be: in the first duration (a mark) or the second (a
  // space), with this many units of it taken; past both is not kept.
  std::vector<uint8_t> now(2 * (kMostUnits + 1), 0), next(now.size(), 0);
  auto at = [](uint32_t phase, uint32_t units) { return phase * (kMostUnits + 1) + units; };
  now[at(0, 0)] = 1;
  RunRanges r;
  bool fits = true;
  // One duration of `units` units, a mark or a space, taken from every place.
  auto step = [&](bool isMark, uint32_t units) {
    if (units == 0) return;
    std::fill(next.begin(), next.end(), 0);
    for (uint32_t phase = 0; phase < 2; ++phase) {
      for (uint32_t u = 0; u <= kMostUnits; ++u) {
        if (now[at(phase, u)] == 0) continue;
        bool same = (phase == 0) == isMark;
        if (same) {
          if (u + units > kMostUnits) {
            fits = false;
            return;
          }
          next[at(phase, u + units)] = 1;
        } else if (phase == 0) {
          if (u == 0) continue;  // a part starts with a mark
          r.firstLo = std::min(r.firstLo, u);
          r.firstHi = std::max(r.firstHi, u);
          next[at(1, units)] = 1;
        } else {
          r.secondLo = std::min(r.secondLo, u);
          r.secondHi = std::max(r.secondHi, u);
        }
      }
    }
    now.swap(next);
  };
  auto anyLeft = [&]() { return std::find(now.begin(), now.end(), 1) != now.end(); };
  auto unitsOfUs = [&](int32_t us) {
    uint32_t magnitude = static_cast<uint32_t>(us < 0 ? -us : us);
    return (magnitude + c.unit / 2) / c.unit;
  };
  for (const Op& op : frame.ops) {
    if (!fits || !anyLeft()) break;
    switch (op.kind) {
      case Op::kAssign:
        break;
      case Op::kMark:
      case Op::kSpace:
        if (op.tag == kLeadIn) return false;
        if (op.endsFrame) {
          // The gap: whatever is left of the space, however long.
          for (uint32_t u = 0; u <= kMostUnits; ++u) {
            if (now[at(0, u)] != 0 && u != 0) {
              r.firstLo = std::min(r.firstLo, u);
              r.firstHi = std::max(r.firstHi, u);
            }
          }
          r.secondOpen = true;
          std::fill(now.begin(), now.end(), 0);
          break;
        }
        step(op.kind == Op::kMark, unitsOfUs(static_cast<int32_t>(op.us)));
        break;
      case Op::kExtent:
        for (uint32_t u = 1; u <= kMostUnits; ++u) {
          if (now[at(0, u)] != 0) {
            r.firstLo = std::min(r.firstLo, u);
            r.firstHi = std::max(r.firstHi, u);
          }
        }
        r.secondOpen = true;
        std::fill(now.begin(), now.end(), 0);
        break;
      case Op::kField: {
        const BitForm& form = c.bits[op.bits];
        if (form.timed || form.unit != c.unit) return false;
        // The walk reads any symbol, a constant field's too (the comparison
        // after it holds the value): every symbol, from the same places.
        int symbols = op.width / form.bitsPerSymbol;
        for (int i = 0; i < symbols && fits; ++i) {
          std::vector<uint8_t> before = now, merged(now.size(), 0);
          for (size_t s = 0; s < form.symbolCount; ++s) {
            now = before;
            for (int d = 0; d < form.symbols[s].count; ++d) {
              int32_t us = form.symbols[s].us[d];
              step(us > 0, unitsOfUs(us));
            }
            for (size_t x = 0; x < now.size(); ++x) merged[x] |= now[x];
          }
          now = merged;
        }
        break;
      }
    }
  }
  if (!fits) return false;
  // What is left runs on past the frame, into whatever follows it.
  for (uint32_t u = 1; u <= kMostUnits; ++u) {
    if (now[at(0, u)] != 0) {
      r.firstLo = std::min(r.firstLo, u);
      r.firstOpen = true;
      r.secondOpen = true;
    }
    if (now[at(1, u)] != 0) r.secondOpen = true;
  }
  if (r.firstLo == UINT32_MAX) return false;
  if (r.secondLo == UINT32_MAX) r.secondLo = 1;
  *out = r;
  return true;
}

// The µs that read as `lo` to `hi` whole units of `unit`.
Window unitsWindow(uint32_t lo, uint32_t hi, uint32_t unit) {
  Window w;
  w.lo = lo * unit >= unit / 2 ? lo * unit - unit / 2 : 0;
  w.hi = (hi + 1) * unit - unit / 2 - 1;
  return w;
}

FrameStart frameStartOf(const Coding& c, const Frame& frame) {
  FrameStart start;
  size_t i = 0;
  const std::vector<Op>& ops = frame.ops;
  while (i < ops.size() && ops[i].kind == Op::kAssign) ++i;
  if (i >= ops.size()) return start;
  const Op& first = ops[i];
  if (first.kind == Op::kMark && first.tag == kLeadIn) {
    if (i + 2 >= ops.size()) return start;
    start.first = windowOf(first.us, kWalkLeadInTolerancePercent);
    start.second = windowOf(ops[i + 1].us, kWalkLeadInTolerancePercent);
  } else if (first.kind == Op::kField && c.bits[first.bits].timed) {
    // The marks of its symbols, and their spaces where the first symbol's
    // space cannot run on into what follows.
    const BitForm& form = c.bits[first.bits];
    start.first = form.windows[0].mark;
    start.second = form.windows[0].space;
    for (int s = 1; s < form.symbolCount; ++s) {
      start.first.lo = std::min(start.first.lo, form.windows[s].mark.lo);
      start.first.hi = std::max(start.first.hi, form.windows[s].mark.hi);
      start.second.lo = std::min(start.second.lo, form.windows[s].space.lo);
      start.second.hi = std::max(start.second.hi, form.windows[s].space.hi);
    }
    // The space is bounded only where it cannot run on: a field of two
    // symbols or more, or one followed by a mark or a timed field.
    size_t next = i + 1;
    while (next < ops.size() && ops[next].kind == Op::kAssign) ++next;
    bool alone =
        first.width / form.bitsPerSymbol >= 2 ||
        (next < ops.size() && (ops[next].kind == Op::kMark ||
                               (ops[next].kind == Op::kField && c.bits[ops[next].bits].timed)));
    if (!alone) start.second = Window();
  } else if (c.unitsMode) {
    RunRanges runs;
    if (!runRangesOf(c, frame, &runs)) return start;
    start.first = unitsWindow(runs.firstLo, runs.firstOpen ? runs.firstLo : runs.firstHi, c.unit);
    if (runs.firstOpen) start.first.hi = UINT32_MAX;
    start.second = unitsWindow(runs.secondLo, runs.secondOpen ? runs.secondLo : runs.secondHi, c.unit);
    if (runs.secondOpen) start.second.hi = UINT32_MAX;
  }
  return start;
}

// Works out what the walk needs of each item of `frame` (Op::inUnits...).
void prepareWalk(const Coding& c, Frame* frame) {
  std::vector<Op>& ops = frame->ops;
  for (size_t i = 0; i < ops.size(); ++i) {
    Op& op = ops[i];
    size_t next = i + 1;
    while (next < ops.size() && ops[next].kind == Op::kAssign) ++next;
    op.lastItem = next == ops.size();
    if (op.kind == Op::kField && op.expr >= 0) {
      const Node& value = c.nodes[static_cast<size_t>(op.expr)];
      if (value.kind == irp::Expression::kName &&
          c.vars[static_cast<size_t>(value.value)].definition < 0) {
        op.plainVar = static_cast<int8_t>(value.value);
      }
    }
    if (op.kind == Op::kField) {
      op.spaceFollows =
          !op.lastItem && (ops[next].kind == Op::kSpace || ops[next].kind == Op::kExtent);
    } else if (op.kind == Op::kMark || op.kind == Op::kSpace) {
      bool leadIn = op.tag == kLeadIn;
      op.inUnits = c.unitsMode && !leadIn;
      op.runsOn =
          op.inUnits && !op.lastItem && (ops[next].kind == Op::kField || ops[next].kind == op.kind);
      // As take() holds a duration read in µs.
      uint64_t percent = leadIn ? kWalkLeadInTolerancePercent : kWalkTolerancePercent;
      uint64_t tolerance = std::max<uint64_t>(uint64_t{op.us} * percent / 100, 100);
      op.walkLo = op.us > tolerance ? static_cast<uint32_t>(op.us - tolerance) : 0;
      op.walkHi = static_cast<uint32_t>(std::min<uint64_t>(op.us + tolerance, UINT32_MAX));
    }
  }
}

// The durations a walk of `frame` must find at fixed places (FixedDuration),
// the farthest first: those of its items up to the first whose count of
// durations can vary. Only frames of timed symbols read in µs have any: an
// item then takes one duration, a symbol two, but for a field's last symbol
// whose space may run on into a space after it. `cut`: the frame may stop
// at a frame end inside it (a repeat frame), which then ends the list.
std::vector<FixedDuration> fixedDurationsOf(const Coding& c, const Frame& frame, bool cut) {
  std::vector<FixedDuration> fixed;
  if (c.unitsMode) return fixed;
  const std::vector<Op>& ops = frame.ops;
  auto window = [](uint32_t us, uint32_t percent) {
    // As take() holds a duration read in µs.
    uint64_t tolerance = std::max<uint64_t>(uint64_t{us} * percent / 100, 100);
    Window w;
    w.lo = us > tolerance ? static_cast<uint32_t>(us - tolerance) : 0;
    w.hi = static_cast<uint32_t>(std::min<uint64_t>(us + tolerance, UINT32_MAX));
    return w;
  };
  uint32_t at = 0;
  for (size_t i = 0; i < ops.size(); ++i) {
    const Op& op = ops[i];
    if (op.kind == Op::kAssign) continue;
    bool isMark = op.kind == Op::kMark || op.kind == Op::kField;
    if ((at % 2 == 0) != isMark) break;  // the walk fails there: nothing is sure
    if (op.kind == Op::kExtent || (op.kind == Op::kSpace && op.endsFrame)) {
      fixed.push_back({at++, Window()});  // a gap: any space
      if (cut && op.kind == Op::kExtent) break;
    } else if (op.kind != Op::kField) {
      fixed.push_back({at++, window(op.us, op.tag == kLeadIn ? kWalkLeadInTolerancePercent
                                                             : kWalkTolerancePercent)});
    } else {
      const BitForm& form = c.bits[op.bits];
      if (!form.timed) break;
      size_t next = i + 1;
      while (next < ops.size() && ops[next].kind == Op::kAssign) ++next;
      if (next < ops.size() && (ops[next].kind == Op::kSpace || ops[next].kind == Op::kExtent))
        break;
      Window mark = form.windows[0].mark, space = form.windows[0].space;
      for (int s = 1; s < form.symbolCount; ++s) {
        mark.lo = std::min(mark.lo, form.windows[s].mark.lo);
        mark.hi = std::max(mark.hi, form.windows[s].mark.hi);
        space.lo = std::min(space.lo, form.windows[s].space.lo);
        space.hi = std::max(space.hi, form.windows[s].space.hi);
      }
      // Its first symbol and its last.
      uint32_t symbols = static_cast<uint32_t>(op.width / form.bitsPerSymbol);
      if (symbols >= 2) {
        fixed.push_back({at, mark});
        fixed.push_back({at + 1, space});
      }
      at += 2 * symbols;
      if (symbols != 0) {
        fixed.push_back({at - 2, mark});
        fixed.push_back({at - 1, space});
      }
    }
  }
  // The first two are the frame's start's (FrameStart).
  fixed.erase(
      std::remove_if(fixed.begin(), fixed.end(), [](const FixedDuration& f) { return f.at < 2; }),
      fixed.end());
  std::sort(fixed.begin(), fixed.end(),
            [](const FixedDuration& a, const FixedDuration& b) { return a.at > b.at; });
  return fixed;
}

uint32_t playedCount(const Coding& c, const Frame& frame) {
  CountingSink sink;
  Env env(c);
  env.setParams(c, Params());
  emitFrame(c, frame, env, sink);
  return static_cast<uint32_t>(sink.count);
}

// How far a walk of `frame` may look past its start (Coding::firstSpan).
uint32_t spanOf(const Coding& c, const Frame& frame) {
  uint32_t span = 1;  // the end looked for after the last item
  for (const Op& op : frame.ops) {
    if (op.kind == Op::kField) {
      const BitForm& form = c.bits[op.bits];
      uint32_t longest = 0;
      for (int s = 0; s < form.symbolCount; ++s) longest = std::max<uint32_t>(longest, form.symbols[s].count);
      span += op.width / form.bitsPerSymbol * longest;
    } else if (op.kind != Op::kAssign) {
      ++span;
    }
  }
  return span;
}

FrameCounts frameCountsOf(const Coding& c) {
  FrameCounts counts;
  if (!c.timed) return counts;
  counts.first = playedCount(c, c.first);
  counts.repeat = playedCount(c, c.repeat);
  for (size_t i = 0; i + 1 < c.repeat.ops.size(); ++i) {
    if (c.repeat.ops[i].kind == Op::kExtent) {
      counts.cut = playedCount(c, cutFrame(c.repeat, i + 1));
    }
  }
  return counts;
}

bool allTimed(const Coding& c) {
  for (const Frame* f : {&c.first, &c.repeat}) {
    for (const Op& op : f->ops) {
      if (op.kind == Op::kField && !c.bits[op.bits].timed) return false;
    }
  }
  return true;
}

// A first frame as its walk reads it: each mark and space as the walk takes
// it, each frame end, and each run of fields of one bit form as that many
// symbols of it, however the fields split the run (a walk reads the
// symbols of two such fields as it reads those of one).
struct WalkItem {
  enum Kind : uint8_t { kMark, kSpace, kGap, kSymbols } kind;
  uint32_t us = 0;
  bool leadIn = false;
  bool runsOn = false;  // read in units: the next item may run on into it
  const BitForm* form = nullptr;
  uint32_t symbols = 0;
  bool spaceFollows = false;
};

std::vector<WalkItem> walkItemsOf(const Coding& c) {
  std::vector<WalkItem> items;
  const std::vector<Op>& ops = c.first.ops;
  auto next = [&](size_t i) {
    while (i < ops.size() && ops[i].kind == Op::kAssign) ++i;
    return i;
  };
  for (size_t i = next(0); i < ops.size(); i = next(i + 1)) {
    const Op& op = ops[i];
    size_t after = next(i + 1);
    WalkItem item{};
    switch (op.kind) {
      case Op::kAssign:
        break;
      case Op::kMark:
      case Op::kSpace:
        if (op.kind == Op::kSpace && op.endsFrame) {
          item.kind = WalkItem::kGap;
          break;
        }
        item.kind = op.kind == Op::kMark ? WalkItem::kMark : WalkItem::kSpace;
        item.us = op.us;
        item.leadIn = op.tag == kLeadIn;
        item.runsOn = c.unitsMode && after < ops.size() &&
                      (ops[after].kind == Op::kField || ops[after].kind == op.kind);
        break;
      case Op::kExtent:
        item.kind = WalkItem::kGap;
        break;
      case Op::kField: {
        const BitForm& form = c.bits[op.bits];
        item.kind = WalkItem::kSymbols;
        item.form = &form;
        item.symbols = op.width / form.bitsPerSymbol;
        item.spaceFollows =
            after < ops.size() && (ops[after].kind == Op::kSpace || ops[after].kind == Op::kExtent);
        break;
      }
    }
    if (item.kind == WalkItem::kSymbols && !items.empty() &&
        items.back().kind == WalkItem::kSymbols && sameForm(*items.back().form, *item.form)) {
      items.back().symbols += item.symbols;
      items.back().spaceFollows = item.spaceFollows;
      continue;
    }
    items.push_back(item);
  }
  return items;
}

// Whether a walk of either coding's first frame reads any durations as a
// walk of the other's does: the same symbols, at the same places (`x` and
// `y` their walkItemsOf()).
bool walksAlike(const Coding& a, const std::vector<WalkItem>& x, const Coding& b,
                const std::vector<WalkItem>& y) {
  if (a.unitsMode != b.unitsMode || a.unit != b.unit) return false;
  if (x.size() != y.size()) return false;
  for (size_t i = 0; i < x.size(); ++i) {
    const WalkItem& p = x[i];
    const WalkItem& q = y[i];
    if (p.kind != q.kind || p.us != q.us || p.leadIn != q.leadIn || p.runsOn != q.runsOn ||
        p.symbols != q.symbols || p.spaceFollows != q.spaceFollows ||
        (p.form != nullptr && !sameForm(*p.form, *q.form))) {
      return false;
    }
  }
  return true;
}

// Whether `frame`, rendered with `env`, matches the `n` durations at `d` by
// the capture reader's rule for gaps; `atEnd`: they end the stream.
bool frameMatches(const Coding& coding, const Frame& frame, Env& env, const uint32_t* d, size_t n,
                  bool atEnd, bool* shortLastGap) {
  Comparer comparer(d, n);
  comparer.lenientGaps(atEnd);
  emitFrame(coding, frame, env, comparer);
  if (!comparer.finish()) return false;
  *shortLastGap = comparer.shortLastGap();
  return true;
}

// Walks and compares repeat frames from `match->end` while they follow.
void followRepeats(const Coding& coding, const uint32_t* d, size_t n, Env& env, Match* match) {
  const size_t whole = coding.repeat.ops.size();
  while (match->end < n && whole != 0 && !match->cut) {
    Cursor r{d + match->end, n - match->end, 0, 0};
    size_t cut = whole;
    if (!walkFrame(coding, coding.repeat, r, nullptr, false, &cut) || r.used != 0) return;
    Env saved = env;
    bool isCut = cut != whole;
    bool shortGap = false;
    bool fits = isCut ? frameMatches(coding, cutFrame(coding.repeat, cut), env, d + match->end,
                                     r.pos, match->end + r.pos == n, &shortGap)
                      : frameMatches(coding, coding.repeat, env, d + match->end, r.pos,
                                     match->end + r.pos == n, &shortGap);
    if (!fits) {
      env = saved;
      return;
    }
    match->end += r.pos;
    ++match->repeats;
    match->cut = isCut;
    match->leadOutShort = shortGap && match->end == n;
  }
}

}  // namespace

// matchAt() but for what the cache keeps of it.
bool matchHere(const Coding& coding, const uint32_t* d, size_t n, size_t pos, uint32_t carrierHz,
               Match* match, WalkCache* cache, size_t* reach);

bool matchAt(const Coding& coding, const uint32_t* d, size_t n, size_t pos, uint32_t carrierHz,
             Match* match, WalkCache* cache, size_t* reach) {
  // A protocol others leave their messages to is matched at a place once
  // (where how far the stream was looked at is not asked for).
  bool keep = coding.leftTo && cache != nullptr && reach == nullptr && gFastPaths;
  bool matched = false;
  if (keep && cache->recalled(coding.protocol, d + pos, n - pos, &matched, match)) return matched;
  Match m;
  matched = matchHere(coding, d, n, pos, carrierHz, &m, cache, reach);
  if (keep) cache->remember(coding.protocol, d + pos, n - pos, matched, m);
  if (matched) *match = m;
  return matched;
}

bool matchHere(const Coding& coding, const uint32_t* d, size_t n, size_t pos, uint32_t carrierHz,
               Match* match, WalkCache* cache, size_t* reach) {
  if (reach != nullptr) *reach = std::max(*reach, pos + coding.firstSpan);
  if (!coding.usable || pos + 2 > n || !carrierFits(coding, carrierHz)) return false;
  if (gFastPaths && !mayStartFirst(coding, d + pos, n - pos)) return false;
  Params p;
  Cursor c{d + pos, n - pos, 0, 0};
  if (!readFirstFrame(coding, cache, c, &p) || c.used != 0) return false;
  Env env(coding);
  bool shortGap = false;
  bool fits = withHiddenBits(coding, &p, [&](const Params& tried) {
    env.setParams(coding, tried);  // every variable, whatever a try before assigned
    return inRange(coding, tried) &&
           frameMatches(coding, coding.first, env, d + pos, c.pos, pos + c.pos == n, &shortGap);
  });
  if (!fits) return false;
  Match m;
  m.params = p;
  m.end = pos + c.pos;
  m.leadOutShort = shortGap && m.end == n;
  followRepeats(coding, d, n, env, &m);
  if (reach != nullptr) *reach = std::max(*reach, m.end + coding.repeatSpan);
  for (Protocol to : coding.leavesTo) {
    Match theirs;
    if (matchAt(codingOf(to), d, n, pos, carrierHz, &theirs, cache, reach) && theirs.end >= m.end) {
      return false;
    }
  }
  *match = m;
  return true;
}

bool WalkCache::recalled(Protocol p, const uint32_t* d, size_t n, bool* matched,
                         Match* match) const {
  if (d != keptAt_ || n != keptN_) return false;
  for (size_t i = 0; i < keptCount_; ++i) {
    if (kept_[i].protocol != p) continue;
    *matched = kept_[i].matched;
    if (*matched) *match = kept_[i].match;
    return true;
  }
  return false;
}

void WalkCache::remember(Protocol p, const uint32_t* d, size_t n, bool matched,
                         const Match& match) {
  if (d != keptAt_ || n != keptN_) {
    keptAt_ = d;
    keptN_ = n;
    keptCount_ = 0;
  }
  if (keptCount_ < kMatches) kept_[keptCount_++] = Kept{p, matched, match};
}

const WalkCache::Walk& WalkCache::walkOf(const Coding& coding, const uint32_t* d, size_t n) {
  if (d != at_ || n != n_) {
    at_ = d;
    n_ = n;
    count_ = 0;
  }
  for (size_t i = 0; i < count_; ++i) {
    if (walks_[i].group == coding.walkGroup) return walks_[i];
  }
  Walk& walk = walks_[count_ < kWalks ? count_++ : next_++ % kWalks];
  Cursor c{d, n, 0, 0};
  walk.group = coding.walkGroup;
  walk.air = Air();
  walk.fits = walkFrame(coding, coding.first, c, nullptr, false, nullptr, &walk.air);
  walk.end = c.pos;
  walk.used = c.used;
  return walk;
}

void Air::put(uint64_t v, int width) {
  if (width == 0) return;
  v &= maskOf(width);
  uint32_t word = bits / 64, at = bits % 64;
  words[word] |= v << at;
  if (at != 0 && at + static_cast<uint32_t>(width) > 64) words[word + 1] |= v >> (64 - at);
  bits += static_cast<uint32_t>(width);
}

uint64_t Air::get(uint32_t at, int width) const {
  if (width == 0) return 0;
  uint32_t word = at / 64, bit = at % 64;
  uint64_t v = words[word] >> bit;
  if (bit != 0 && bit + static_cast<uint32_t>(width) > 64) v |= words[word + 1] << (64 - bit);
  return v & maskOf(width);
}

bool repeatsAt(const Coding& coding, const uint32_t* d, size_t n, size_t pos, uint32_t carrierHz,
               Match* match) {
  if (!coding.usable || coding.repeatIsFirst || coding.repeat.ops.empty() || pos + 2 > n ||
      !carrierFits(coding, carrierHz)) {
    return false;
  }
  if (gFastPaths && !mayStartRepeat(coding, d + pos, n - pos)) return false;
  Cursor c{d + pos, n - pos, 0, 0};
  Params p;
  size_t cut = coding.repeat.ops.size();
  if (!walkFrame(coding, coding.repeat, c, &p, true, &cut) || c.used != 0 || !inRange(coding, p)) {
    return false;
  }
  Env env(coding);
  env.setParams(coding, p);
  bool shortGap = false;
  bool isCut = cut != coding.repeat.ops.size();
  bool fits =
      isCut ? frameMatches(coding, cutFrame(coding.repeat, cut), env, d + pos, c.pos,
                           pos + c.pos == n, &shortGap)
            : frameMatches(coding, coding.repeat, env, d + pos, c.pos, pos + c.pos == n, &shortGap);
  if (!fits) return false;
  Match m;
  m.params = p;
  m.end = pos + c.pos;
  m.cut = isCut;
  m.leadOutShort = shortGap && m.end == n;
  followRepeats(coding, d, n, env, &m);
  *match = m;
  return true;
}

bool inRange(const Coding& coding, const Params& p) {
  const ProtocolInfo& info = coding.info;
  for (int slot = 0; slot < kParamSlots; ++slot) {
    uint32_t v = p.slot(slot);
    if (v > info.maxima.slot(slot) || v < info.minima.slot(slot)) return false;
  }
  return true;
}

bool carrierFits(const Coding& coding, uint32_t hz) {
  if (coding.carrierBelow != 0 && hz >= coding.carrierBelow) return false;
  if (coding.carrierFrom != 0 && hz < coding.carrierFrom) return false;
  return true;
}

void renderFrame(const Coding& coding, const Frame& frame, Env& env, std::vector<uint32_t>* out) {
  VectorSink sink{out};
  emitFrame(coding, frame, env, sink);
}

void StartIndex::build(const Coding* codings, const std::vector<Protocol>& list,
                       bool repeatFrames) {
  list_ = list;
  auto startOf = [&](Protocol p) -> const FrameStart& {
    const Coding& c = codings[static_cast<int>(p)];
    return repeatFrames ? c.repeatStart : c.firstStart;
  };
  // Every window of a first duration starts a range and ends one, so that
  // each window holds a range whole or not at all.
  from_ = {0};
  for (Protocol p : list) {
    const Window& w = startOf(p).first;
    from_.push_back(w.lo);
    if (w.hi != UINT32_MAX) from_.push_back(w.hi + 1);
  }
  std::sort(from_.begin(), from_.end());
  from_.erase(std::unique(from_.begin(), from_.end()), from_.end());
  begins_.clear();
  entries_.clear();
  for (uint32_t lo : from_) {
    begins_.push_back(static_cast<uint32_t>(entries_.size()));
    for (Protocol p : list) {
      const Coding& c = codings[static_cast<int>(p)];
      const FrameStart& start = startOf(p);
      if (start.first.holds(lo)) {
        entries_.push_back(Entry{start.second, c.carrierFrom, c.carrierBelow, p});
      }
    }
  }
  begins_.push_back(static_cast<uint32_t>(entries_.size()));
  buckets_.clear();
  for (uint32_t at = 0; at < kBucketedUs; at += kBucketUs) {
    buckets_.push_back(static_cast<uint16_t>(std::upper_bound(from_.begin(), from_.end(), at) -
                                             from_.begin() - 1));
  }
}

const StartIndex::Entry* StartIndex::range(uint32_t d0, const Entry** end) const {
  size_t k;
  if (d0 < kBucketedUs) {
    k = buckets_[d0 / kBucketUs];
    while (k + 1 < from_.size() && from_[k + 1] <= d0) ++k;
  } else {
    k = static_cast<size_t>(std::upper_bound(from_.begin(), from_.end(), d0) - from_.begin()) - 1;
  }
  *end = entries_.data() + begins_[k + 1];
  return entries_.data() + begins_[k];
}

size_t StartIndex::find(uint32_t d0, uint32_t d1, uint32_t hz, Protocol* out) const {
  if (!gFastPaths) {
    std::copy(list_.begin(), list_.end(), out);
    return list_.size();
  }
  const Entry* end = nullptr;
  size_t count = 0;
  for (const Entry* e = range(d0, &end); e != end; ++e) {
    if (!e->second.holds(d1) || (e->carrierBelow != 0 && hz >= e->carrierBelow) ||
        (e->carrierFrom != 0 && hz < e->carrierFrom)) {
      continue;
    }
    out[count++] = e->protocol;
  }
  return count;
}

bool StartIndex::any(uint32_t d0, uint32_t d1) const {
  if (!gFastPaths) return !list_.empty();
  const Entry* end = nullptr;
  for (const Entry* e = range(d0, &end); e != end; ++e) {
    if (e->second.holds(d1)) return true;
  }
  return false;
}

void finish(Codings& all) {
  std::vector<std::vector<WalkItem>> items(kProtocolCount);  // each coding's, for walkGroup
  for (int i = 1; i < kProtocolCount; ++i) {
    Coding& c = all.coding[i];
    if (!c.usable) continue;
    all.order.push_back(c.protocol);
    for (Frame* frame : {&c.first, &c.repeat}) prepareWalk(c, frame);
    c.firstStart = frameStartOf(c, c.first);
    c.firstFixed = fixedDurationsOf(c, c.first, false);
    c.repeatFixed = fixedDurationsOf(c, c.repeat, true);
    c.repeatStart = frameStartOf(c, c.repeat);
    c.timed = allTimed(c);
    c.counts = frameCountsOf(c);
    c.firstSpan = spanOf(c, c.first);
    c.repeatSpan = spanOf(c, c.repeat);
    for (BitForm& form : c.bits) {
      form.sameMark = form.timed && form.symbolCount == 2 &&
                      form.windows[0].mark.lo == form.windows[1].mark.lo &&
                      form.windows[0].mark.hi == form.windows[1].mark.hi;
      for (int k = 0; k < form.symbolCount && form.timed; ++k) {
        form.windows[k].us = static_cast<uint32_t>(form.symbols[k].us[0] - form.symbols[k].us[1]);
      }
      const Symbol* s = form.symbols;
      bool runs = !form.timed && form.unit != 0 && form.symbolCount == 2 && s[0].count == 1 &&
                  s[1].count == 1 && (s[0].us[0] > 0) != (s[1].us[0] > 0) &&
                  unitsOf(static_cast<uint32_t>(std::abs(s[0].us[0])), form.unit) == 1 &&
                  unitsOf(static_cast<uint32_t>(std::abs(s[1].us[0])), form.unit) == 1;
      form.unitMarkSymbol = static_cast<int8_t>(!runs ? -1 : s[0].us[0] > 0 ? 0 : 1);
    }
    for (const Op& op : c.first.ops) {
      if (op.kind != Op::kField) continue;
      const BitForm& form = c.bits[op.bits];
      uint32_t mark = form.timed ? static_cast<uint32_t>(form.symbols[0].us[0]) : 0;
      for (int k = 1; k < form.symbolCount && mark != 0; ++k) {
        if (static_cast<uint32_t>(form.symbols[k].us[0]) != mark) mark = 0;
      }
      if (c.bitMark == 0 && mark != 0) c.bitMark = mark;
      if (mark == 0 || mark != c.bitMark) {
        c.bitMark = 0;
        break;
      }
    }
    for (Protocol to : c.leavesTo) all.coding[static_cast<int>(to)].leftTo = true;
    c.walkGroup = i;
    items[static_cast<size_t>(i)] = walkItemsOf(c);
    for (int k = 1; k < i; ++k) {
      Coding& other = all.coding[k];
      if (other.usable &&
          walksAlike(other, items[static_cast<size_t>(k)], c, items[static_cast<size_t>(i)])) {
        c.walkGroup = other.walkGroup;
        c.sharesWalk = other.sharesWalk = true;
        break;
      }
    }
  }
  std::stable_sort(all.order.begin(), all.order.end(), [&all](Protocol a, Protocol b) {
    return all.coding[static_cast<int>(a)].preference < all.coding[static_cast<int>(b)].preference;
  });
  for (Protocol p : all.order) {
    const Coding& c = all.coding[static_cast<int>(p)];
    if (c.repeatIsFirst || c.repeat.ops.empty()) continue;
    bool seen = false;
    for (Protocol q : all.repeatOrder) {
      const Coding& other = all.coding[static_cast<int>(q)];
      seen = seen || (sameOps(other.repeat.ops, c.repeat.ops, false) &&
                      other.carrierFrom == c.carrierFrom && other.carrierBelow == c.carrierBelow);
    }
    if (!seen) all.repeatOrder.push_back(p);
  }
  all.firstStarts.build(all.coding, all.order, false);
  all.repeatStarts.build(all.coding, all.repeatOrder, true);
  for (Protocol p : all.order) {
    if (all.coding[static_cast<int>(p)].bitMark != 0) all.skewOrder.push_back(p);
  }
}

// Whether the parts' first durations are `message`'s rendering, each to
// within a carrier period (what Pronto text rounds to; 30 µs without a
// carrier), the gap after the last aside.
bool rendersAs(const Message& message, const Parts& parts) {
  Signal signal;
  if (!encode(message, &signal)) return false;
  const Durations& mine = parts.onceCount != 0 ? signal.once : signal.repeat;
  const uint32_t* head = parts.onceCount != 0 ? parts.once : parts.repeat;
  size_t headCount = parts.onceCount != 0 ? parts.onceCount : parts.repeatCount;
  if (mine.size() > headCount || mine.size() < 2) return false;
  uint32_t slack = parts.carrierHz != 0 ? 1000000 / parts.carrierHz + 1 : 30;
  for (size_t i = 0; i + 1 < mine.size(); ++i) {
    uint32_t off = mine[i] > head[i] ? mine[i] - head[i] : head[i] - mine[i];
    if (off > slack) return false;
  }
  return true;
}

// A row of another unit leaves its messages to the one that claimed the
// parts, since both read what real remotes send alike; but where the parts
// are that row's own rendering and not the claimer's, they are its message.
void preferExactRival(const Coding& claimed, const Parts& parts, Decoded* result) {
  for (Protocol rival : claimed.rivals) {
    Decoded other;
    Protocol miss = Protocol::kUnknown;
    if (!decodeWith(codingOf(rival), parts, nullptr, &other, &miss, false)) continue;
    if (rendersAs(other.message, parts) && !rendersAs(result->message, parts)) {
      *result = other;
      return;
    }
  }
}

Decoded decodeParts(const Parts& parts) {
  Decoded nearest;
  const uint32_t* head = parts.onceCount != 0 ? parts.once : parts.repeat;
  size_t headCount = parts.onceCount != 0 ? parts.onceCount : parts.repeatCount;
  if (headCount < 2) return nearest;  // no frame of any protocol is that short
  WalkCache walks;
  Protocol nearMiss = Protocol::kUnknown;
  const Codings& all = codings();
  Protocol tried[kProtocolCount];
  size_t count = all.firstStarts.find(head[0], head[1], parts.carrierHz, tried);
  for (size_t i = 0; i < count; ++i) {
    const Coding& coding = codingOf(tried[i]);
    Protocol miss = Protocol::kUnknown;
    if (decodeWith(coding, parts, &walks, &nearest, &miss)) {
      if (!coding.rivals.empty()) preferExactRival(coding, parts, &nearest);
      return nearest;
    }
    if (nearMiss == Protocol::kUnknown) nearMiss = miss;
  }
  nearest.nearMiss = nearMiss;
  count = all.repeatStarts.find(head[0], head[1], parts.carrierHz, tried);
  for (size_t i = 0; i < count; ++i) {
    Protocol protocol = tried[i];
    const Coding& coding = codingOf(protocol);
    Params carried;
    if (!onlyRepeatFrames(coding, parts, &carried, &nearest)) continue;
    nearest.repeatFramesOf = protocol;
    nearest.repeatParamsWhole = repeatCarriesParams(coding);
    if (nearest.repeatParamsWhole) nearest.repeatParams = carried;
    break;
  }
  return nearest;
}

Decoded decodeAsParts(Protocol protocol, const Parts& parts, bool leave) {
  Decoded result;
  decodeWith(codingOf(protocol), parts, nullptr, &result, &result.nearMiss, leave);
  return result;
}

bool fixedDurationsFit(const Coding& coding, const uint32_t* d, size_t n, int64_t skew) {
  for (const FixedDuration& f : coding.firstFixed) {
    if (f.at >= n) return false;
    int64_t v = static_cast<int64_t>(d[f.at]) + (f.at % 2 == 0 ? -skew : skew);
    if (!f.window.holds(static_cast<uint32_t>(std::max<int64_t>(v, 1)))) return false;
  }
  return true;
}

bool quickReject(uint32_t d0, uint32_t d1) {
  const Codings& all = codings();
  return !all.firstStarts.any(d0, d1) && !all.repeatStarts.any(d0, d1);
}

}  // namespace irsignal::engine
