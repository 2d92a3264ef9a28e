// LIRC remote definitions (lircd.conf): the reader, and the renderer that
// turns each key into the signal LIRC's transmitter sends for it, quirks
// included (not what the file seems to say). Where a once and repeat pair
// cannot hold what LIRC sends, or LIRC sends nothing, the key or remote is
// skipped with the reason, never guessed at.
#ifndef TARVEX_TOOLS_IRSIGNAL_LIRC_H_
#define TARVEX_TOOLS_IRSIGNAL_LIRC_H_

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "irsignal/signal.h"
#include "irsignal/text.h"

namespace irsignal {

// LIRC's carrier when a remote names none, in Hz.
constexpr uint32_t kLircDefaultFrequency = 38000;

// The most repeats per press (min_repeat) read and written: more than real
// remotes ask for, and a bound on how long one press's sequence gets.
constexpr uint32_t kLircMaxMinRepeat = 32;

// The longest duration or gap in µs, read and written: LIRC keeps them in a
// signed 32-bit integer, where a longer one wraps.
constexpr uint64_t kLircMaxDuration = 0x7FFFFFFF;

// Something the reader or the renderer has to tell about a file, in the
// order of the file.
struct LircNote {
  enum Kind {
    kError,    // the file breaks the format here: the remote (or key) is skipped
    kSkipped,  // readable, but cannot be rendered faithfully: skipped, with the reason
    kWarning,  // taken as LIRC takes it (duplicate key: the first wins, ...)
  };
  Kind kind = kError;
  int line = 0;        // 1-based line of the file
  std::string remote;  // the remote's name, empty outside a remote
  std::string key;     // the key's name, empty when the note is not about one key
  std::string text;    // one sentence, without the line or the names
};

// A pulse and a space of a timing field, in microseconds.
struct LircPair {
  uint32_t pulse = 0;
  uint32_t space = 0;
  bool isSet() const { return pulse != 0 && space != 0; }
};

// The flags the renderer knows. Any other flag is named in `unrendered`.
enum LircFlag : uint32_t {
  kLircSpaceEnc = 1u << 0,      // a bit is a pulse and a space (the default)
  kLircShiftEnc = 1u << 1,      // RC5 (also SHIFT_ENC): bi-phase, a 1 is space then pulse
  kLircRc6 = 1u << 2,           // bi-phase like RC5, and the bits of rc6_mask twice as long
  kLircRawCodes = 1u << 3,      // durations per key instead of bits
  kLircReverse = 1u << 4,       // every value is sent least significant bit first
  kLircNoHeadRep = 1u << 5,     // repeats without a repeat code leave out the header
  kLircNoFootRep = 1u << 6,     // repeats without a repeat code leave out the foot
  kLircConstLength = 1u << 7,   // gap is the length of frame and gap together
  kLircRepeatHeader = 1u << 8,  // the repeat code is preceded by the header
  kLircRcmm = 1u << 9,          // two bits a symbol: zero, one, two or three (00 to 11)
  kLircXmp = 1u << 10,          // four bits a symbol: a zero pulse, a space of zero + n × one
  kLircSpaceFirst = 1u << 11    // a bit is a space and a pulse
};

// One key as written: a name and its code, or (raw_codes) its durations.
struct LircCode {
  std::string name;
  int line = 0;
  // codes: every value on the key's line; LIRC sends them in turn, one a
  // frame, while the key is held.
  std::vector<uint64_t> values;
  Durations raw;  // raw_codes: every duration written for the key
};

// One remote block as written, with LIRC's defaults for what it leaves out.
struct LircRemote {
  std::string name;
  int line = 0;     // "begin remote"
  int endLine = 0;  // "end remote"; 0 when the file ends inside the remote
  // Why the remote cannot be rendered: flags and fields the renderer does
  // not know or cannot render, and errors of the format. Empty when it can.
  std::vector<std::string> unrendered;

  uint32_t flags = 0;  // LircFlag bits
  bool raw = false;    // keys come from a raw_codes section
  uint32_t bits = 0, preDataBits = 0, postDataBits = 0;
  uint64_t preData = 0, postData = 0;
  LircPair header, one, zero, two, three, pre, post, foot, repeat;
  uint32_t plead = 0, ptrail = 0;
  uint32_t gap = 0, repeatGap = 0;
  uint32_t gap2 = 0;           // gap's second value; LIRC sends the smaller of the two
  uint32_t minRepeat = 0;      // repeats sent after the first frame of every press
  uint64_t toggleBitMask = 0;  // from toggle_bit_mask, or toggle_bit / repeat_bit
  uint64_t toggleMask = 0;     // flipped in every other frame of a press
  uint64_t repeatMask = 0;     // flipped in the code of every repeat frame
  uint64_t rc6Mask = 0;
  uint32_t frequency = kLircDefaultFrequency;
  uint32_t dutyCycle = 0;  // 0 when the file gives none (LIRC then uses 50)
  std::vector<LircCode> codes;
};

struct LircFile {
  std::vector<LircRemote> remotes;  // every remote block, in file order
  std::vector<LircNote> notes;      // errors and warnings of the reading
};

// Reads a lircd.conf. Never fails as a whole: what breaks the format is a
// note of kind kError with its line, and the remote it is in gets a reason
// in `unrendered` (a broken key line only drops that key). Reads lines
// ended by LF or CR LF, comments from a '#' that starts a word to the end
// of the line, keywords and field names in any case, numbers in decimal,
// 0x hex and (with a leading 0) octal as LIRC does. A key defined twice
// (its name in any letter case, as LIRC finds keys) keeps its first
// definition, as in LIRC. Lines of text outside any remote, which LIRC
// passes over, are passed over with a note; so are a "name" without a key
// name and durations that belong to no key in a raw_codes section.
LircFile parseLirc(std::string_view text);

// Empty when the remote can be rendered; otherwise why not, one sentence.
std::string lircRemoteUnrenderable(const LircRemote& remote);

// Renders one key of `remote` to what LIRC sends for it: `once` is the
// first frame and the min_repeat repeats that LIRC adds to every press
// (lircd sends them; irsimsend shows them only when asked for with -c),
// each followed by its gap; `repeat` is what LIRC sends for as long as the
// key is held: one repeat frame with its gap, or, where the frames of a
// held key change in turn (toggle_mask, several codes on the key's line),
// one whole turn of them. A frame that LIRC does not send (no pulse in it,
// too long for a constant length) is left out. LIRC changes the toggle
// bits (toggle_bit_mask) from one press to the next, from a state it takes
// from the remote's first code: `firstPress` chooses which of the two
// presses is rendered. Returns false and says why in `*why` when the key
// cannot be rendered (the remote cannot, a raw code is not a pulse-ended
// list of nonzero durations, a frame sends no pulse or outgrows a constant
// length); `*signal` is then unchanged. `*warning` (optional) gets a
// sentence when LIRC sends something else than written (a code wider than
// its bits, repeats of a raw code cut short).
bool renderLircCode(const LircRemote& remote, const LircCode& code, Signal* signal,
                    std::string* why, std::string* warning = nullptr, bool firstPress = true);

// What LIRC sends for `sends` sends of one press of the key, as irsimsend
// -c sends shows it: the first frame and sends - 1 repeats (min_repeat
// aside), each with its gap, the frames LIRC does not send left out; a send
// of a key of several codes holds the frames that follow while their gap
// is shorter than 10 ms. False, with the reason in `*why`, where
// renderLircCode fails for a frame sent.
bool renderLircFrames(const LircRemote& remote, const LircCode& code, uint32_t sends,
                      Durations* sent, std::string* why, bool firstPress = true);

// Whether LIRC's toggle_bit_mask of `remote` has several bits. LIRC then
// flips those bits from one press to the next by a state taken from the
// remote's first code, so that most keys never go out as written (irrecord
// writes such a mask for remotes whose frames alternate, as Sharp's and
// Denon's do). readLirc renders such keys as written, with a note.
bool lircHasManyToggleBits(const LircRemote& remote);

// A rendered key.
struct LircKey {
  std::string name;
  int line = 0;
  Signal signal;
};

// A remote with every key that could be rendered, in file order.
struct LircRemoteSignals {
  std::string name;
  int line = 0;
  int endLine = 0;
  bool skipped = false;    // not rendered at all: a note of the reading says why
  size_t keysWritten = 0;  // keys of the remote in the file, rendered or not
  std::vector<LircKey> keys;
};

struct LircSignals {
  std::vector<LircRemoteSignals> remotes;  // every remote block, in file order
  std::vector<LircNote> notes;             // reading and rendering, in line order
};

// Reads a lircd.conf and renders every key of every remote: parseLirc, then
// renderLircCode for each key, a first press, as LIRC sends it; but a key of
// a remote whose toggle_bit_mask has several bits as written (where the
// code and the code with those bits flipped are a Sharp or Denon frame and
// its second frame, both in turn, as the protocol sends them), with a note.
// Each remote or key left out has a note.
LircSignals readLirc(std::string_view text);

// The same, a remote at a time: `visit` gets each remote, its keys
// rendered, as soon as its block ends, and may take its keys; so that no
// more than one remote's keys are held at once. The notes, reading and
// rendering, in line order, go to `notes` (which may be null); `progress`
// hears how far the reading has come.
void readLirc(std::string_view text, const std::function<void(LircRemoteSignals&)>& visit,
              std::vector<LircNote>* notes, const ReadProgress& progress = {});

// "remote Foo: key Bar: text" (the parts that are set): the note without
// its line.
std::string noteText(const LircNote& note);

// "line 12: remote Foo: key Bar: text" (the parts that are set).
std::string describeNote(const LircNote& note);

}  // namespace irsignal

#endif  // TARVEX_TOOLS_IRSIGNAL_LIRC_H_
