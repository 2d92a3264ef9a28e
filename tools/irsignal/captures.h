// Reading what a capture sends, as real remotes and receivers produce it:
// the whole signal as one message first (decode()), and where that fails,
// frame by frame. A capture may hold one message with its repeats, or a
// sequence of messages (Pioneer's two-part keys, Sony command sequences);
// its lead-out may be cut; a stray pulse or a glitch may stand between
// frames; frames no protocol reads may come before or after the good ones
// (a receiver settling); and the receiver may stretch every mark and shorten
// every space by the same amount.
//
// The rules, stated once:
//   - Frames follow each other after a gap: a space of at least a quarter
//     of its nominal length or 5 ms, whichever is more (but no more than
//     half the nominal length), however long. The last space of a capture
//     may be anything (the lead-out was cut).
//   - Every duration of a frame is held to the protocol's tolerances
//     (protocols.h), after the skew below where it applies.
//   - Where no protocol reads a frame, the durations up to the next space of
//     5 ms or more are set aside: as a glitch when they hold at most two
//     marks of at most 1 ms each, else as a frame no protocol reads. A
//     message of one frame that such a stretch precedes within 15 ms is set
//     aside with it, and so is one that such a stretch follows within 15 ms
//     in a capture that holds other frames read: a stretched space can cut
//     a frame into a glitch and a frame of a shorter protocol.
//   - Where a message or repeat frames can start, the message that reads
//     the most frames wins; of equals, the one decode() prefers.
//   - The receiver's skew: half the difference between the median of the
//     capture's short marks and the median of its short spaces (short: up
//     to 1.6 times the shortest of its kind). Where the capture read as it
//     came leaves frames unread and the skew is 30 to 200 µs, the capture is
//     read again with each mark shortened and each space lengthened by it,
//     and that reading is taken when it reads more. Where a frame is still
//     unread, each protocol whose bits all open with one mark (pulse
//     distance, XMP) is tried with the skew the frame shows on that mark:
//     the median of its marks after the first, less the protocol's, when
//     that is 30 µs or more and at most 200 µs or 3/5 of the protocol's
//     mark, whichever is more.
//   - A capture of one part that opens with a lone mark of at most 1 ms and
//     a gap and ends on a space shorter than 5 ms, and leaves frames unread,
//     may be one turn of a loop whose first pulse closes each frame (a code
//     that is all repeat part): it is read with that pulse again at its
//     end, and that reading is taken when it reads everything.
// A capture is named when at least one message is found in it, or it is an
// air conditioner's state message (aircon.h); what was set aside is said in
// notes.
#ifndef TARVEX_TOOLS_IRSIGNAL_CAPTURES_H_
#define TARVEX_TOOLS_IRSIGNAL_CAPTURES_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "irsignal/aircon.h"
#include "irsignal/pronto.h"
#include "irsignal/protocols.h"
#include "irsignal/signal.h"
#include "irsignal/structure.h"

namespace irsignal {

// One stretch of a capture read frame by frame.
struct Piece {
  enum Kind : uint8_t {
    kMessage,       // a message: its first frame and `frames` - 1 repeat frames
    kRepeatFrames,  // `frames` repeat frames of `message.protocol` alone
    kUnread,        // frames no protocol reads
    kGlitch,        // a stray pulse or a glitch
  };
  Kind kind = kUnread;
  Message message;
  uint32_t frames = 0;
  bool cut = false;           // the last repeat frame stops after its first part
  int32_t skewUs = 0;         // read with the skew on its protocol's marks taken off
  size_t begin = 0, end = 0;  // its durations in the capture
};

// What a capture or a code sends.
struct Reading {
  // The answer for one message (the whole signal decoded, or the only
  // message of a capture read frame by frame, with its frames counted as
  // decode() counts them), or unknown with the near miss.
  Decoded decoded;
  // Two or more different messages, in the order they come; then `decoded`
  // holds the first.
  std::vector<Piece> sequence;
  // Read frame by frame: the pieces of the once part (and of the repeat
  // part after them, where it was read too).
  bool byFrames = false;
  std::vector<Piece> pieces;
  int32_t skewUs = 0;         // the receiver's skew allowed for, 0: none
  bool leadOutShort = false;  // the capture ends in a space shorter than a gap
  bool looped = false;        // one turn of a loop, its first pulse read again at its end
  uint32_t glitches = 0;      // stray pulses and glitches set aside
  uint32_t unreadFrames = 0;  // stretches no protocol reads, set aside

  // An air conditioner's state message, where the capture is one (and no
  // protocol names it).
  AirConState airCon;
  // For a capture that nothing names: how it is built.
  Structure structure;

  bool named() const {
    return decoded.message.protocol != Protocol::kUnknown || airCon.family != nullptr;
  }
  // Something was set aside or allowed for: worth a second capture.
  bool garbled() const { return leadOutShort || glitches != 0 || unreadFrames != 0 || skewUs != 0; }
};

// Reads a signal: decode() first; where that names nothing, frame by frame.
Reading readSignal(const Signal& signal);

// Reads a Pronto learned code; false when it is not one (the reason in
// `error` when that is not null).
bool readCode(std::string_view text, Reading* reading, std::string* error = nullptr);

// How far a reading goes where decode() names nothing: the whole way, or
// no further than the air conditioners' families (for a list of many
// codes, which tells what a family reads and the rest as decode says it).
enum class ReadDepth { kWhole, kFamilies };

// Reads a learned code that the Pronto reader has read: its header and its
// 2 × (once + repeat) burst words. A code that decodes whole, or of up to
// 256 pairs, allocates nothing.
Reading readBursts(const ProntoCode& code, const uint16_t* bursts,
                   ReadDepth depth = ReadDepth::kWhole);

}  // namespace irsignal

#endif  // TARVEX_TOOLS_IRSIGNAL_CAPTURES_H_
