// The capture reader: where decode() names nothing, the capture is walked
// from its start, and at each frame the protocols are tried in their
// decode order for a message and its repeat frames (the one reading the
// most frames wins), then for repeat frames alone; what no protocol reads is
// set aside up to the next long space. The pieces found are then joined
// into one message with its frames, or a sequence of messages, with notes.
#include "irsignal/captures.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include "irsignal/engine.h"
#include "irsignal/pronto.h"

namespace irsignal {

namespace {

using engine::Coding;
using engine::codingOf;
using engine::Match;

// A space of this much or more ends what no protocol reads.
constexpr uint32_t kSplitUs = 5000;
// A glitch: at most this many marks, none longer than this.
constexpr int kGlitchMarks = 2;
constexpr uint32_t kGlitchMarkUs = 1000;
// A glitch inside a frame: a mark or a space shorter than this (a carrier
// period or so), which no protocol sends.
constexpr uint32_t kGlitchUs = 35;
// The skew allowed for.
constexpr int32_t kLeastSkewUs = 30;
constexpr int32_t kMostSkewUs = 200;

struct Stream {
  const uint32_t* d;
  size_t n;
  uint32_t carrierHz;
};

// The message or repeat frames at `pos`, or false.
bool pieceAt(const Stream& s, size_t pos, Piece* piece, bool* leadOutShort) {
  // Only the protocols whose frames can start so are tried (all of them
  // with the shortcuts off).
  if (pos + 1 >= s.n) return false;
  const engine::Codings& all = engine::codings();
  Protocol tried[kProtocolCount];
  size_t count = all.firstStarts.find(s.d[pos], s.d[pos + 1], s.carrierHz, tried);
  Match best;
  Protocol found = Protocol::kUnknown;
  engine::WalkCache walk;
  for (size_t i = 0; i < count; ++i) {
    Protocol p = tried[i];
    Match m;
    if (engine::matchAt(all.coding[static_cast<int>(p)], s.d, s.n, pos, s.carrierHz, &m, &walk) &&
        (found == Protocol::kUnknown || m.end > best.end)) {
      best = m;
      found = p;
    }
  }
  Piece::Kind kind = Piece::kMessage;
  if (found == Protocol::kUnknown) {
    kind = Piece::kRepeatFrames;
    count = all.repeatStarts.find(s.d[pos], s.d[pos + 1], s.carrierHz, tried);
    for (size_t i = 0; i < count; ++i) {
      Protocol p = tried[i];
      Match m;
      if (engine::repeatsAt(codingOf(p), s.d, s.n, pos, s.carrierHz, &m)) {
        best = m;
        found = p;
        break;
      }
    }
  }
  if (found == Protocol::kUnknown) return false;
  piece->kind = kind;
  piece->message = Message{found, best.params};
  piece->frames = 1 + best.repeats;
  piece->cut = best.cut;
  piece->begin = pos;
  piece->end = best.end;
  *leadOutShort = best.leadOutShort;
  return true;
}

// What no protocol reads at `pos`: up to and with the next long space.
Piece unreadAt(const Stream& s, size_t pos) {
  Piece piece;
  piece.begin = pos;
  size_t end = pos + 1;
  while (end < s.n && !(end % 2 == 1 && s.d[end] >= kSplitUs)) ++end;
  piece.end = std::min(end + 1, s.n);
  int marks = 0;
  bool short_ = true;
  for (size_t i = pos; i < piece.end; i += 2) {
    ++marks;
    short_ = short_ && s.d[i] <= kGlitchMarkUs;
  }
  piece.kind = marks <= kGlitchMarks && short_ ? Piece::kGlitch : Piece::kUnread;
  return piece;
}

std::vector<Piece> withoutCutFrames(std::vector<Piece> pieces, const Stream& s);

// What the search for a skew needs of each protocol it tries, in their
// order, side by side: a place costs a pass over a short table.
struct SkewCandidate {
  const Coding* coding;
  int64_t bitMark;
  int64_t mostSkew;  // the largest skew tried with it
  engine::Window first, second;
};

const std::vector<SkewCandidate>& skewCandidates() {
  static const std::vector<SkewCandidate> candidates = [] {
    std::vector<SkewCandidate> out;
    const engine::Codings& all = engine::codings();
    for (Protocol p : all.skewOrder) {
      const Coding& c = all.coding[static_cast<int>(p)];
      out.push_back({&c, c.bitMark, std::max<int64_t>(kMostSkewUs, c.bitMark * 3 / 5),
                     c.firstStart.first, c.firstStart.second});
    }
    return out;
  }();
  return candidates;
}

// The message at `pos` of a protocol whose bits open with one mark, read
// with the skew the frame shows on it taken off (captures.h); false when
// none reads so.
bool skewedPieceAt(const Stream& s, size_t pos, Piece* piece, bool* leadOutShort) {
  if (pos + 2 >= s.n) return false;
  // The marks of the frame after its first, up to 64 of them.
  uint32_t marks[64];
  size_t count = 0;
  for (size_t i = pos + 2; i < s.n && count < 64; i += 2) {
    marks[count++] = s.d[i];
    if (i + 1 < s.n && s.d[i + 1] >= kSplitUs) break;
  }
  if (count < 4) return false;
  std::nth_element(marks, marks + count / 2, marks + count);
  int64_t median = marks[count / 2];
  // The durations from `pos` with the skew taken off, as far as a match
  // may look: a window that grows where a match looked as far as its end.
  const size_t rest = s.n - pos;
  std::vector<uint32_t> copy;
  int64_t copied = 0;
  auto skewed = [&](int64_t skew, size_t count) {
    if (copied != skew) copy.clear();
    copied = skew;
    copy.reserve(count);
    for (size_t i = copy.size(); i < count; ++i) {
      int64_t v = static_cast<int64_t>(s.d[pos + i]) + (i % 2 == 0 ? -skew : skew);
      copy.push_back(static_cast<uint32_t>(std::max<int64_t>(v, 1)));
    }
  };
  for (const SkewCandidate& k : skewCandidates()) {
    int64_t skew = median - k.bitMark;
    int64_t size = skew < 0 ? -skew : skew;
    if (size < kLeastSkewUs || size > k.mostSkew) continue;
    // The frame's first durations, the skew taken off, must open it.
    const Coding& c = *k.coding;
    int64_t first = static_cast<int64_t>(s.d[pos]) - skew;
    int64_t second = static_cast<int64_t>(s.d[pos + 1]) + skew;
    if (engine::gFastPaths && (first < 1 || !k.first.holds(static_cast<uint32_t>(first)) ||
                               !k.second.holds(static_cast<uint32_t>(second)) ||
                               !engine::fixedDurationsFit(c, s.d + pos, rest, skew))) {
      continue;
    }
    Match m;
    bool found = false;
    for (size_t window = std::min<size_t>(rest, 2 * (c.firstSpan + c.repeatSpan));;
         window = std::min(rest, 2 * window)) {
      skewed(skew, window);
      size_t reach = 0;
      found = engine::matchAt(c, copy.data(), window, 0, s.carrierHz, &m, nullptr, &reach);
      if (reach <= window || window == rest) break;
    }
    if (!found) continue;
    piece->kind = Piece::kMessage;
    piece->message = Message{c.protocol, m.params};
    piece->frames = 1 + m.repeats;
    piece->cut = m.cut;
    piece->begin = pos;
    piece->end = pos + m.end;
    piece->skewUs = static_cast<int32_t>(skew);
    *leadOutShort = m.leadOutShort;
    return true;
  }
  return false;
}

std::vector<Piece> readStream(const Stream& s, bool* leadOutShort) {
  // A piece takes a pair at least: room for them all at once, of which
  // only what is used is ever touched.
  std::vector<Piece> pieces;
  pieces.reserve(s.n / 2 + 1);
  *leadOutShort = false;
  size_t pos = 0;
  while (pos + 1 < s.n) {
    Piece piece;
    bool shortEnd = false;
    if (!pieceAt(s, pos, &piece, &shortEnd) && !skewedPieceAt(s, pos, &piece, &shortEnd)) {
      piece = unreadAt(s, pos);
    }
    *leadOutShort = shortEnd && piece.end == s.n;
    pos = piece.end;
    pieces.push_back(piece);
  }
  return withoutCutFrames(std::move(pieces), s);
}

// How many durations the pieces read (messages and repeat frames).
size_t readCount(const std::vector<Piece>& pieces) {
  size_t count = 0;
  for (const Piece& p : pieces) {
    if (p.kind == Piece::kMessage || p.kind == Piece::kRepeatFrames) count += p.end - p.begin;
  }
  return count;
}

bool anyUnread(const std::vector<Piece>& pieces) {
  for (const Piece& p : pieces) {
    if (p.kind == Piece::kUnread) return true;
  }
  return false;
}

// The median of the durations of one kind (`odd`: spaces) up to 1.6 times
// the shortest of them; -1 where there are none. A short capture's are
// gathered on the stack.
int64_t shortMedian(const uint32_t* d, size_t n, bool odd) {
  uint32_t shortest = UINT32_MAX;
  for (size_t i = odd ? 1 : 0; i < n; i += 2) {
    if (d[i] >= 50 && d[i] < shortest) shortest = d[i];  // glitches say nothing
  }
  if (shortest == UINT32_MAX) return -1;
  uint64_t limit = uint64_t{shortest} * 16 / 10;
  constexpr size_t kOnStack = 256;
  uint32_t onStack[kOnStack];
  std::vector<uint32_t> onHeap;
  uint32_t* v = onStack;
  if (n / 2 + 1 > kOnStack) {
    onHeap.resize(n / 2 + 1);
    v = onHeap.data();
  }
  size_t count = 0;
  for (size_t i = odd ? 1 : 0; i < n; i += 2) {
    if (d[i] >= 50 && d[i] <= limit) v[count++] = d[i];
  }
  std::nth_element(v, v + count / 2, v + count);
  return v[count / 2];
}

// The receiver's skew by the rule in captures.h; 0 where it does not apply.
int32_t skewOf(const uint32_t* d, size_t n) {
  int64_t mark = shortMedian(d, n, false);
  int64_t space = shortMedian(d, n, true);
  if (mark < 0 || space < 0) return 0;
  int64_t skew = (mark - space) / 2;
  int64_t size = skew < 0 ? -skew : skew;
  return size >= kLeastSkewUs && size <= kMostSkewUs ? static_cast<int32_t>(skew) : 0;
}

// The stream with the skew taken off: marks shorter, spaces longer.
std::vector<uint32_t> unskewed(const uint32_t* d, size_t n, int32_t skew) {
  std::vector<uint32_t> out(d, d + n);
  for (size_t i = 0; i < n; ++i) {
    int64_t v = static_cast<int64_t>(out[i]) + (i % 2 == 0 ? -skew : skew);
    out[i] = static_cast<uint32_t>(std::max<int64_t>(v, 1));
  }
  return out;
}

// Whether repeat frames of `q` carrying `carried` can follow a message `m`:
// the same repeat frame, carrying what the message's would.
bool repeatsFollow(const Message& m, Protocol q, const Params& carried) {
  const Coding& a = codingOf(m.protocol);
  const Coding& b = codingOf(q);
  if (a.repeatIsFirst || !engine::sameOps(a.repeat.ops, b.repeat.ops, false)) return false;
  for (const engine::Op& op : b.repeat.ops) {
    if (op.kind != engine::Op::kField || op.store < 0) continue;
    uint64_t mask = op.storeMask << op.shift;
    if ((m.params.slot(op.store) & mask) != (carried.slot(op.store) & mask)) return false;
  }
  return true;
}

// Joins the pieces of a message and what repeats it after glitches or
// unread frames: the same message again, or its repeat frames alone.
std::vector<Piece> joined(std::vector<Piece> pieces) {
  // Joined in place: the pieces kept are written over the front.
  size_t kept = 0;
  size_t lastRead = SIZE_MAX;  // the last message or repeat frames kept
  for (size_t i = 0; i < pieces.size(); ++i) {
    const Piece& p = pieces[i];
    Piece* last = lastRead != SIZE_MAX ? &pieces[lastRead] : nullptr;
    if (last != nullptr && last->kind == Piece::kMessage && !last->cut) {
      bool same = p.kind == Piece::kMessage && p.message == last->message;
      bool repeats = p.kind == Piece::kRepeatFrames &&
                     repeatsFollow(last->message, p.message.protocol, p.message.params);
      if (same || repeats) {
        last->frames += p.frames;
        last->cut = p.cut;
        last->end = p.end;
        continue;
      }
    }
    if (p.kind == Piece::kMessage || p.kind == Piece::kRepeatFrames) lastRead = kept;
    if (kept != i) pieces[kept] = p;
    ++kept;
  }
  pieces.resize(kept);
  return pieces;
}

// A frame that a stretched space cut in two can hold a frame of a shorter
// protocol: a message of one frame that what no protocol reads precedes
// within kCutGapUs is set aside with it; so is one that such a stretch
// follows within kCutGapUs, in a capture that holds other frames read.
constexpr uint32_t kCutGapUs = 15000;

// The messages of a stream's pieces, counted, so that whether it holds a
// message other than a given one is told without a walk over its pieces.
class MessageCounts {
 public:
  void add(const Message& m, long by) {
    auto it = counts_.emplace(keyOf(m), 0).first;
    it->second += by;
    if (it->second == 0) counts_.erase(it);
  }
  // Whether a message other than one counted is counted too.
  bool manyKinds() const { return counts_.size() >= 2; }

 private:
  using Key = std::array<uint32_t, 1 + kParamSlots>;
  static Key keyOf(const Message& m) {
    Key key{};
    key[0] = static_cast<uint32_t>(m.protocol);
    for (int i = 0; i < kParamSlots; ++i) key[1 + static_cast<size_t>(i)] = m.params.slot(i);
    return key;
  }
  std::map<Key, long> counts_;
};

std::vector<Piece> withoutCutFrames(std::vector<Piece> pieces, const Stream& s) {
  auto setAside = [](Piece::Kind k) { return k == Piece::kUnread || k == Piece::kGlitch; };
  MessageCounts messages;
  bool anyRepeatFrames = false;
  for (const Piece& q : pieces) {
    if (q.kind == Piece::kMessage) messages.add(q.message, 1);
    anyRepeatFrames = anyRepeatFrames || q.kind == Piece::kRepeatFrames;
  }
  // The pieces kept so far, written over the front of the list: a piece
  // set aside with the one before it joins that one, and one after it that
  // joins it is passed over.
  size_t kept = 0;
  for (size_t i = 0; i < pieces.size(); ++i) {
    Piece p = pieces[i];
    if (p.kind == Piece::kMessage && p.frames == 1) {
      bool other = anyRepeatFrames || messages.manyKinds();
      bool after = other && i + 1 < pieces.size() && setAside(pieces[i + 1].kind) &&
                   s.d[p.end - 1] < kCutGapUs;
      bool before = kept != 0 && setAside(pieces[kept - 1].kind) && s.d[p.begin - 1] < kCutGapUs;
      if (after || before) {
        messages.add(p.message, -1);
        p.kind = Piece::kUnread;
        if (after) p.end = pieces[++i].end;
        if (before) {
          pieces[kept - 1].end = p.end;
          pieces[kept - 1].kind = Piece::kUnread;
          continue;
        }
      }
    }
    pieces[kept++] = p;
  }
  pieces.resize(kept);
  return pieces;
}

// Fills the reading's answer from its pieces: one message, a sequence, or
// repeat frames alone.
void answer(Reading* r, std::vector<Piece> once, std::vector<Piece> repeat, bool onceEmpty) {
  // The pieces of the once part, then those of the repeat part, kept in
  // the reading as they are looked at.
  r->pieces = joined(std::move(once));
  const size_t onceCount = r->pieces.size();
  std::vector<Piece> joinedRepeat = joined(std::move(repeat));
  r->pieces.insert(r->pieces.end(), joinedRepeat.begin(), joinedRepeat.end());
  const Piece* all = r->pieces.data();
  const Piece* allEnd = all + onceCount;
  const Piece* tail = allEnd;
  const Piece* tailEnd = r->pieces.data() + r->pieces.size();
  std::vector<const Piece*> messages;
  for (const Piece* p = all; p != tailEnd; ++p) {
    if (p->kind == Piece::kGlitch) ++r->glitches;
    if (p->kind == Piece::kUnread) ++r->unreadFrames;
    if (p->kind == Piece::kMessage && p < allEnd) messages.push_back(p);
  }
  Decoded& d = r->decoded;
  if (messages.empty()) {
    // Repeat frames alone, where that is all that was read: after a frame
    // no protocol reads, they may well be another protocol's.
    if (r->unreadFrames != 0) return;
    for (const Piece* p = all; p != allEnd; ++p) {
      if (p->kind != Piece::kRepeatFrames) continue;
      d.repeatFramesOf = p->message.protocol;
      d.onceEmpty = onceEmpty;
      d.extraFrames = p->frames;
      d.repeatCut = p->cut;
      d.repeatParamsWhole = false;
      break;
    }
    return;
  }
  const Piece& first = *messages.front();
  bool single = true;
  for (const Piece* p : messages) single = single && p->message == first.message;
  for (const Piece* p = all; p != allEnd; ++p) single = single && p->kind != Piece::kRepeatFrames;
  // The repeat part: the message's repeat frames, or part of a sequence.
  uint32_t tailFrames = 0;
  bool tailCut = false;
  for (const Piece* p = tail; p != tailEnd; ++p) {
    if (p->kind == Piece::kGlitch || p->kind == Piece::kUnread) continue;
    bool repeats = (p->kind == Piece::kRepeatFrames &&
                    repeatsFollow(first.message, p->message.protocol, p->message.params)) ||
                   (p->kind == Piece::kMessage && p->message == first.message &&
                    engine::codingOf(first.message.protocol).repeatIsFirst);
    if (!repeats) single = false;
    tailFrames += p->frames;
    tailCut = p->cut;
  }
  d = Decoded();
  d.message = first.message;
  if (single) {
    uint32_t frames = 0;
    for (const Piece* p : messages) frames += p->frames;
    d.onceEmpty = onceEmpty;
    d.extraFrames = frames - 1;
    d.onceIsFrame = !onceEmpty && frames == 1;
    d.repeatFrames = tailFrames;
    // A protocol sent once has no repeat frame: its repeat part is nothing.
    d.repeatIsRepeatFrame = engine::codingOf(first.message.protocol).repeat.ops.empty()
                                ? tailFrames == 0
                                : tailFrames == 1 && !tailCut;
    d.repeatCut = onceEmpty ? messages.back()->cut : tailFrames > 0 ? tailCut : false;
    return;
  }
  for (const Piece* p = all; p != tailEnd; ++p) {
    if (p->kind == Piece::kMessage || p->kind == Piece::kRepeatFrames) r->sequence.push_back(*p);
  }
}

// `d` without its glitches (kGlitchUs): a short duration between two of the
// other kind merges with them; one at the very start goes with the space
// after it. Returns how many there were; `out` is filled only when any.
uint32_t withoutGlitches(const uint32_t* d, size_t n, std::vector<uint32_t>* out) {
  uint32_t glitches = 0;
  for (size_t i = 0; i < n; ++i) glitches += d[i] < kGlitchUs;
  if (glitches == 0) return 0;
  glitches = 0;
  out->clear();
  for (size_t i = 0; i < n; ++i) {
    if (d[i] >= kGlitchUs || i + 1 >= n) {
      out->push_back(d[i]);
    } else if (out->empty()) {
      ++glitches;  // a glitch first, and the space after it: nothing sent yet
      ++i;
    } else {
      ++glitches;
      out->back() += d[i] + d[i + 1];
      ++i;
    }
  }
  if (out->size() % 2 != 0) out->push_back(kSplitUs);
  return glitches;
}

// Reads the parts frame by frame, with the skew allowed for where that
// reads more.
void readByFrames(const engine::Parts& parts, Reading* r) {
  r->byFrames = true;
  bool onceEmpty = parts.onceCount == 0;
  Stream once{onceEmpty ? parts.repeat : parts.once,
              onceEmpty ? parts.repeatCount : parts.onceCount, parts.carrierHz};
  Stream repeat{parts.repeat, onceEmpty ? 0 : parts.repeatCount, parts.carrierHz};
  std::vector<uint32_t> cleanOnce, cleanRepeat;
  uint32_t glitches = withoutGlitches(once.d, once.n, &cleanOnce);
  if (glitches != 0) once = Stream{cleanOnce.data(), cleanOnce.size(), parts.carrierHz};
  uint32_t repeatGlitches = withoutGlitches(repeat.d, repeat.n, &cleanRepeat);
  if (repeatGlitches != 0) repeat = Stream{cleanRepeat.data(), cleanRepeat.size(), parts.carrierHz};
  bool shortOnce = false, shortRepeat = false;
  std::vector<Piece> first = readStream(once, &shortOnce);
  std::vector<Piece> second = readStream(repeat, &shortRepeat);
  // One turn of a loop, as a code that is all repeat part sends it: a lone
  // mark and a gap first, a short space last. Its first pulse, read again
  // at its end, closes its last frame.
  std::vector<uint32_t> loop;
  if (repeat.n == 0 && once.n >= 4 && once.d[0] <= kGlitchMarkUs && once.d[1] >= kSplitUs &&
      once.d[once.n - 1] < kSplitUs && anyUnread(first)) {
    loop.assign(once.d, once.d + once.n);
    loop.push_back(once.d[0]);
    loop.push_back(once.d[1]);
    bool shortLoop = false;
    std::vector<Piece> looped = readStream({loop.data(), loop.size(), parts.carrierHz}, &shortLoop);
    if (!anyUnread(looped)) {
      for (Piece& p : looped) p.end = std::min(p.end, once.n);
      once.n = loop.size();
      once.d = loop.data();
      first = std::move(looped);
      shortOnce = shortLoop;
      r->looped = true;
    }
  }
  if (anyUnread(first) || anyUnread(second)) {
    int32_t skew = skewOf(once.d, once.n);
    if (skew != 0) {
      std::vector<uint32_t> a = unskewed(once.d, once.n, skew);
      std::vector<uint32_t> b = unskewed(repeat.d, repeat.n, skew);
      bool shortA = false, shortB = false;
      std::vector<Piece> firstSkewed = readStream({a.data(), a.size(), parts.carrierHz}, &shortA);
      std::vector<Piece> secondSkewed = readStream({b.data(), b.size(), parts.carrierHz}, &shortB);
      if (readCount(firstSkewed) + readCount(secondSkewed) > readCount(first) + readCount(second)) {
        first = std::move(firstSkewed);
        second = std::move(secondSkewed);
        shortOnce = shortA;
        shortRepeat = shortB;
        r->skewUs = skew;
      }
    }
  }
  r->leadOutShort = repeat.n != 0 ? shortRepeat : shortOnce;
  Protocol nearMiss = r->decoded.nearMiss;
  for (const std::vector<Piece>* part : {&first, &second}) {
    for (const Piece& p : *part) {
      if (r->skewUs == 0 && p.skewUs != 0) r->skewUs = p.skewUs;
    }
  }
  answer(r, std::move(first), std::move(second), onceEmpty);
  r->glitches += glitches + repeatGlitches;
  if (r->decoded.message.protocol == Protocol::kUnknown) r->decoded.nearMiss = nearMiss;
}

Reading readParts(const engine::Parts& parts, const Decoded& whole,
                  ReadDepth depth = ReadDepth::kWhole) {
  Reading r;
  r.decoded = whole;
  const uint32_t* head = parts.onceCount != 0 ? parts.once : parts.repeat;
  size_t headCount = parts.onceCount != 0 ? parts.onceCount : parts.repeatCount;
  if (whole.message.protocol != Protocol::kUnknown || whole.repeatFramesOf != Protocol::kUnknown) {
    // A row's message that an air conditioner's family reads too is the
    // family's, which says what the message sets.
    if (whole.message.protocol != Protocol::kUnknown &&
        airConReadsMessagesOf(protocolInfo(whole.message.protocol).name) &&
        readAirCon(head, headCount, &r.airCon)) {
      r.decoded = Decoded{};
    }
    return r;
  }
  if (parts.onceCount + parts.repeatCount < 2) return r;
  if (readAirCon(head, headCount, &r.airCon) || depth == ReadDepth::kFamilies) return r;
  readByFrames(parts, &r);
  if (!r.named() && r.decoded.repeatFramesOf == Protocol::kUnknown) {
    r.structure = structureOf(head, headCount);
  }
  return r;
}

}  // namespace

Reading readSignal(const Signal& signal) {
  engine::Parts parts{signal.carrierHz, signal.once.data(), signal.once.size(),
                      signal.repeat.data(), signal.repeat.size()};
  return readParts(parts, decode(signal));
}

bool readCode(std::string_view text, Reading* reading, std::string* error) {
  constexpr size_t kOnStack = 512;
  uint16_t onStack[kOnStack];
  std::vector<uint16_t> onHeap;
  const uint16_t* bursts = nullptr;
  ProntoCode code;
  ProntoError result = readProntoBursts(text, &code, onStack, kOnStack, &onHeap, &bursts);
  if (result != ProntoError::kNone) {
    if (error != nullptr) *error = prontoErrorText(result);
    return false;
  }
  *reading = readBursts(code, bursts);
  return true;
}

Reading readBursts(const ProntoCode& code, const uint16_t* bursts, ReadDepth depth) {
  // The durations, converted once for decode() and the reading after it.
  constexpr size_t kOnStack = 512;
  uint32_t onStack[kOnStack];
  std::vector<uint32_t> onHeap;
  size_t count = 2 * (size_t{code.onceCount} + code.repeatCount);
  uint32_t* micros = onStack;
  if (count > kOnStack) {
    onHeap.resize(count);
    micros = onHeap.data();
  }
  prontoMicrosOf(bursts, count, code.carrierWord, micros);
  size_t onceCount = 2 * size_t{code.onceCount};
  engine::Parts parts{prontoCarrierHz(code.carrierWord), micros, onceCount, micros + onceCount,
                      count - onceCount};
  return readParts(parts, engine::decodeParts(parts), depth);
}

}  // namespace irsignal
