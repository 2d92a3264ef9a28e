// The protocol engine's inner parts, shared by the table's reading
// (protocols.cpp), the decoder of whole signals (decoding.cpp) and the reader
// of captures (captures.cpp). Not for the library's users: protocols.h and
// captures.h are its interface.
#ifndef TARVEX_TOOLS_IRSIGNAL_ENGINE_H_
#define TARVEX_TOOLS_IRSIGNAL_ENGINE_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "irsignal/irp.h"
#include "irsignal/protocols.h"

namespace irsignal::engine {

// Set by setFastPathsForTesting().
extern bool gFastPaths;

// A range of durations, in µs.
struct Window {
  uint32_t lo = 0;
  uint32_t hi = UINT32_MAX;
  // One comparison and no branch: bits are read by the thousand.
  bool holds(uint32_t d) const { return d - lo <= hi - lo; }
};
// `us` ± `percent` %, or ± 100 µs where that is more.
Window windowOf(uint32_t us, uint32_t percent);

// The walk reads a little looser than the comparison after it, which is the
// real test.
constexpr uint32_t kWalkTolerancePercent = 30;
constexpr uint32_t kWalkLeadInTolerancePercent = 40;

// How the comparison treats a duration.
enum Tag : uint8_t { kNormal = 0, kLeadIn = 1, kGap = 2 };

// An expression node of a coding; a name's `value` is its variable.
struct Node {
  irp::Expression::Kind kind = irp::Expression::kNumber;
  int a = -1, b = -1, c = -1;
  int64_t value = 0;
};

// A name of a coding: a parameter (its slot), a definition (its
// expression), or a name only assignments set.
struct Var {
  std::string name;
  int slot = -1;
  int definition = -1;
};
constexpr size_t kMaxVars = 24;

// A symbol of a bit form: its durations in µs, + marks, - spaces.
struct Symbol {
  uint8_t count = 0;
  int32_t us[4] = {};
};
struct BitForm {
  uint8_t bitsPerSymbol = 1;
  uint8_t symbolCount = 2;
  Symbol symbols[16];
  // Every symbol a mark and then a space (pulse distance and pulse width):
  // read and compared duration by duration, with these windows, a symbol's
  // side by side.
  bool timed = false;
  struct Windows {
    Window mark, space;                // the walk's
    Window compareMark, compareSpace;  // the comparison's (±25 %)
    uint32_t us = 0;                   // the mark and the space together
  };
  Windows windows[16];
  bool sameMark = false;  // two symbols whose walk windows of their marks are one
  // Otherwise (bi-phase and the like) read in whole units of this many µs,
  // as such receivers read: neighbours of one kind merge on the air.
  uint32_t unit = 0;
  // Of two symbols of one unit each, one a mark and one a space (Lutron's):
  // the mark's, so that a field of them is read a run at a time; -1 for
  // any other form.
  int8_t unitMarkSymbol = -1;
};

// One operation of a frame.
struct Op {
  enum Kind : uint8_t { kMark, kSpace, kExtent, kField, kAssign };
  Kind kind = kMark;
  Tag tag = kNormal;
  bool endsFrame = false;  // a space that ends its frame
  uint8_t bits = 0;        // a field's bit form
  uint8_t width = 0;       // a field's bits
  uint8_t shift = 0;       // the field's lowest bit in its value
  bool msbFirst = false;
  bool complement = false;
  int8_t store = -1;        // the parameter slot a walk reads the field into; -1 none
  bool storeFirst = false;  // a plain field (not a complement)
  uint64_t storeMask = 0;   // the field's bits the walk keeps
  int expr = -1;            // a field's value; what an assignment sets
  int var = -1;             // the variable an assignment sets
  uint32_t us = 0;          // a mark's, a space's, a frame end's µs
  // A run of fields sent as one (they fill whole symbols only together):
  // Coding::parts[firstPart...] say where each field's bits lie in it.
  uint8_t firstPart = 0;
  uint8_t partCount = 0;
  // For the walk, worked out once the table is read (finish()): where a
  // mark or space is read in µs, the durations it takes; where read in the
  // coding's units, whether the next item may run on into it; whether a
  // space or a frame end follows a field; whether nothing but assignments
  // follows an item.
  bool inUnits = false;
  bool runsOn = false;
  bool spaceFollows = false;
  bool lastItem = false;
  uint32_t walkLo = 0, walkHi = 0;
  // A field whose value is a variable as it stands (no definition): its
  // index, so that rendering reads it without evaluating; -1 otherwise.
  int8_t plainVar = -1;
};

// One field of a run sent as one field: its bits at `offset` in the run's
// value, stored as a field of its own would store them.
struct FieldPart {
  int8_t store = -1;
  uint64_t storeMask = 0;
  uint8_t shift = 0;
  uint8_t width = 0;
  uint8_t offset = 0;
  bool complement = false;
  bool operator==(const FieldPart& o) const {
    return store == o.store && storeMask == o.storeMask && shift == o.shift && width == o.width &&
           offset == o.offset && complement == o.complement;
  }
};
struct Frame {
  std::vector<Op> ops;
};

// The durations a frame's walk can start with, worked out once, so that a
// protocol whose frame cannot start a part is passed over unwalked. A
// window never refuses what the walk would accept.
struct FrameStart {
  Window first;
  Window second;
};

// A duration a frame's walk must find at a fixed place from the frame's
// start: where every item before it takes a fixed count of durations (a
// frame of timed symbols read in µs, up to a field that a space follows),
// a part whose duration there lies outside `window` cannot start with the
// frame, and is passed over unwalked.
struct FixedDuration {
  uint32_t at = 0;
  Window window;
};

// How many durations a frame plays as, where that does not depend on the
// message (every symbol a mark and a space): a part can be the first frame
// and repeat frames (the last one perhaps cut) only when its count adds up.
struct FrameCounts {
  uint32_t first = 0;  // 0: the count depends on the message
  uint32_t repeat = 0;
  uint32_t cut = 0;  // a repeat frame cut at its inner frame end; 0: none
};

// A protocol as the engine runs it. What a decode reads of every protocol
// it tries comes first, together; what names and renders a message after.
struct Coding {
  Protocol protocol = Protocol::kUnknown;
  bool usable = false;
  bool unitsMode = false;   // the top bit form is read in units
  bool timed = false;       // every bit form timed: counts hold (worked out)
  bool sharesWalk = false;  // another coding is of its walk group (worked out)
  bool leftTo = false;      // another coding leaves messages to it (worked out)
  uint32_t unit = 1;        // µs
  uint32_t carrierFrom = 0, carrierBelow = 0;
  // Bits of a parameter that no field of the first frame sends plainly,
  // only through a check (G.I.4DTV's D:1:2): the decoder tries each value.
  int8_t hiddenSlot = -1;
  uint32_t hiddenMask = 0;

  // Worked out from the rest once the table is read.
  FrameStart firstStart, repeatStart;
  FrameCounts counts;
  // How far past its start a walk of each frame may look, in durations (its
  // items, each symbol at its longest, and the end looked for after them):
  // a stream cut that far on or later reads the same.
  uint32_t firstSpan = 0, repeatSpan = 0;
  // Codings whose first frames read alike (the same marks and spaces, the
  // same symbols in the same places, however the fields split them: NEC1,
  // NEC1-f16, Apple and Tivo) share one walk, and each reads its own fields
  // from the symbols it read.
  int walkGroup = 0;
  // The one mark every bit of the first frame opens with (pulse distance,
  // XMP's nibbles): a receiver's skew on it can be told. 0 where bits differ
  // in their marks or are not timed.
  uint32_t bitMark = 0;
  uint8_t loneRepeat = 0;
  // The first frame's fixed durations and the repeat frame's (up to a
  // frame end inside it, where a capture may stop), the farthest first.
  std::vector<FixedDuration> firstFixed, repeatFixed;

  Frame first, repeat;
  std::vector<BitForm> bits;
  std::vector<FieldPart> parts;  // of runs of fields sent as one
  std::vector<Node> nodes;
  std::vector<Var> vars;
  std::vector<Protocol> leavesTo;  // the protocols it leaves messages both render alike
  // The rows of another unit that leave their messages to this one
  // (Lutron's to Multibrackets'): their messages render otherwise, so a
  // signal that is exactly one's rendering is that one's message.
  std::vector<Protocol> rivals;
  bool repeatIsFirst = false;      // the repeat frame is the first frame
  ProtocolInfo info{};
  // What a press leaves for the next one: the assignments after the
  // repeating part (RC5's T=1-T), each setting a parameter kept from one
  // press to the next. Empty where nothing is kept.
  std::vector<Op> afterPress;
  uint32_t carrierHz = 0, dutyCycle = 0;
  int preference = 0;
  std::string problem;  // why the row does not read
  std::string name;
  std::string paramNames[kParamSlots];
  int defaults[kParamSlots] = {};  // expressions, -1 for none
};

// The protocols of a list whose frame can start with a part's first two
// durations, looked up by the range the first one falls in: a part is
// tried only with those, so that what a place no protocol starts at costs
// does not grow with the table (a binary search over the ranges, then the
// few whose windows hold the first duration). With the shortcuts off it
// gives the whole list.
class StartIndex {
 public:
  // Indexes `list`, in its order, by each protocol's start of its first
  // frame, or of its repeat frame where `repeatFrames`.
  void build(const Coding* codings, const std::vector<Protocol>& list, bool repeatFrames);
  // The protocols whose start holds `d0` and `d1` and whose carrier rule
  // takes `hz`, in the list's order, into `out` (room for kProtocolCount);
  // returns how many.
  size_t find(uint32_t d0, uint32_t d1, uint32_t hz, Protocol* out) const;
  // Whether any protocol's start holds `d0` and `d1`, whatever the carrier.
  bool any(uint32_t d0, uint32_t d1) const;

 private:
  struct Entry {
    Window second;
    uint32_t carrierFrom, carrierBelow;
    Protocol protocol;
  };
  // The entries whose first window holds `d0`.
  const Entry* range(uint32_t d0, const Entry** end) const;
  std::vector<Protocol> list_;
  std::vector<uint32_t> from_;    // the ranges' starts, ascending, from 0
  std::vector<uint32_t> begins_;  // range k's entries: begins_[k] up to begins_[k + 1]
  std::vector<Entry> entries_;
  // The range of each kBucketUs µs below kBucketedUs, at the bucket's start:
  // a short duration's range is found in a step or two.
  static constexpr uint32_t kBucketUs = 16, kBucketedUs = 32768;
  std::vector<uint16_t> buckets_;
};

struct Codings {
  Coding coding[kProtocolCount];
  // Protocols in decode order (by preference), usable ones only.
  std::vector<Protocol> order;
  // Protocols whose repeat frame is not the first, in the order they may
  // claim a signal of repeat frames alone; one per distinct repeat frame.
  std::vector<Protocol> repeatOrder;
  // `order` by the start of its first frames, `repeatOrder` by the start of
  // its repeat frames.
  StartIndex firstStarts, repeatStarts;
  // The protocols of `order` whose bits all open with one mark (bitMark):
  // those a frame's own skew is tried with.
  std::vector<Protocol> skewOrder;
  Codings();
};
const Codings& codings();
inline const Coding& codingOf(Protocol p) { return codings().coding[static_cast<int>(p)]; }
// Works out the tables of a freshly read table (decoding.cpp).
void finish(Codings& all);

// The values of a coding's variables while a frame is rendered.
struct Env {
  explicit Env(const Coding& coding);
  void setParams(const Coding& coding, const Params& params);
  int64_t values[kMaxVars];
};
int64_t evaluate(const Coding& c, int node, Env& env);

// Whether two lists of operations are the same, expressions included or
// not (a walk does not evaluate them).
bool sameOps(const std::vector<Op>& a, const std::vector<Op>& b, bool withExpressions);

// Whether `p` is within the protocol's ranges.
bool inRange(const Coding& coding, const Params& p);

// A signal's two parts as the engine reads them.
struct Parts {
  uint32_t carrierHz;
  const uint32_t* once;
  size_t onceCount;
  const uint32_t* repeat;
  size_t repeatCount;
};
Decoded decodeParts(const Parts& parts);
// As `protocol` alone; `leave`: unless it leaves the message to another row.
Decoded decodeAsParts(Protocol protocol, const Parts& parts, bool leave = true);
// True when no protocol's first frame, nor a repeat frame that can be sent
// alone, can start with these two durations.
bool quickReject(uint32_t d0, uint32_t d1);
// Whether the `n` durations at `d`, each mark shortened and each space
// lengthened by `skew` µs (to 1 µs at least), may begin with the coding's
// first frame, as far as the durations it must hold at fixed places tell.
bool fixedDurationsFit(const Coding& coding, const uint32_t* d, size_t n, int64_t skew);
bool carrierFits(const Coding& coding, uint32_t hz);

// A message of a coding found at a place in a stream of durations (a
// capture, frame after frame): its first frame and the repeat frames that
// follow it. Gaps between frames are held only to the least a gap may be
// (half its nominal length, or 5 ms if that is less), and the stream's last
// space may be anything: the lead-out a capture cut.
struct Match {
  Params params;
  size_t end = 0;             // the duration after its last frame
  uint32_t repeats = 0;       // repeat frames after the first (or after the first repeat frame)
  bool cut = false;           // the last repeat frame stops after its first part
  bool leadOutShort = false;  // the stream ends in a space shorter than a gap
};
// The symbols a walk of a first frame read, field after field, each
// field's first symbol sent in its lowest bits: what every coding of one
// walk group reads its own fields from. A first frame's fields hold at
// most kBits bits (a row of more does not read).
struct Air {
  static constexpr uint32_t kBits = 256;
  uint64_t words[kBits / 64] = {};
  uint32_t bits = 0;  // bits read so far
  // Appends `width` bits (at most 64) of `v`: no more than kBits in all.
  void put(uint64_t v, int width);
  // The `width` bits (at most 64) from bit `at`.
  uint64_t get(uint32_t at, int width) const;
};

// What is learnt at one place while the protocols are tried there in
// turn: the walks of first frames (a protocol whose walk group holds others
// reads its fields from the group's walk, Coding::sharesWalk), and what a
// protocol others leave their messages to gave there (Coding::leftTo), so
// that it is matched there once.
class WalkCache {
 public:
  struct Walk {
    int group = -1;
    bool fits = false;
    size_t end = 0;     // the duration the walk stopped at
    uint32_t used = 0;  // what it took of that one
    Air air;
  };
  // The walk of `coding`'s first frame over the `n` durations at `d`: the
  // one its walk group walked there, or one walked now and kept. The
  // reference holds until the next call.
  const Walk& walkOf(const Coding& coding, const uint32_t* d, size_t n);

  // What matchAt() gave for `p` at the `n` durations at `d`, where kept:
  // true, with `*matched` whether it matched and `*match` the match.
  bool recalled(Protocol p, const uint32_t* d, size_t n, bool* matched, Match* match) const;
  void remember(Protocol p, const uint32_t* d, size_t n, bool matched, const Match& match);

 private:
  static constexpr size_t kWalks = 8;
  static constexpr size_t kMatches = 4;
  struct Kept {
    Protocol protocol;
    bool matched;
    Match match;
  };
  const uint32_t* keptAt_ = nullptr;
  size_t keptN_ = 0;
  Kept kept_[kMatches];
  size_t keptCount_ = 0;
  const uint32_t* at_ = nullptr;
  size_t n_ = 0;
  Walk walks_[kWalks];
  size_t count_ = 0;
  size_t next_ = 0;  // the one replaced next once all are taken
};

// The first frame of `coding` at `pos`, and the repeat frames after it.
// `cache` (may be null) keeps the walk for the next protocols tried at `pos`.
// `reach` (may be null) is raised to where the stream may have been looked
// at, matched or not: the same stream cut at `*reach` or later (n no less)
// gives the same answer.
bool matchAt(const Coding& coding, const uint32_t* d, size_t n, size_t pos, uint32_t carrierHz,
             Match* match, WalkCache* cache = nullptr, size_t* reach = nullptr);
// Repeat frames of `coding` alone at `pos` (a protocol whose repeat frame
// is not its first frame); `params` what they carry.
bool repeatsAt(const Coding& coding, const uint32_t* d, size_t n, size_t pos, uint32_t carrierHz,
               Match* match);

// Renders `frame` of `params` (env carried from frame to frame) into `out`.
void renderFrame(const Coding& coding, const Frame& frame, Env& env, std::vector<uint32_t>* out);

}  // namespace irsignal::engine

#endif  // TARVEX_TOOLS_IRSIGNAL_ENGINE_H_
