// What decode, list and check say of codes in protocol terms: the message,
// what the once and repeat parts hold, repeat frames alone, near misses,
// and commands of one remote that send the same message. Codes are made
// with the library's encoder and cut or joined as captures hold them.
#include "codes/code_protocol.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "codes/code_description.h"
#include "codes/same_messages.h"
#include "irsignal/captures.h"
#include "irsignal/pronto.h"
#include "irsignal/protocols.h"

namespace {

using irsignal::Durations;
using irsignal::Protocol;
using irsignal::Signal;

// Builds the signal from the library's own encoder, so the cases start from exact frames and alter
// only what they test. A refused message fails the test but still returns the signal, so a later
// mismatch may be just a consequence. The toggle `t` stays 0 unless a case needs it.
Signal encoded(Protocol protocol, uint32_t d, uint32_t s, uint32_t f, uint32_t t = 0) {
  irsignal::Message message{protocol, {}};
  message.params.d = d;
  message.params.s = s;
  message.params.f = f;
  message.params.t = t;
  Signal signal;
  EXPECT_TRUE(irsignal::encode(message, &signal));
  return signal;
}

Durations times(const Durations& part, int count) {
  Durations out;
  for (int i = 0; i < count; ++i) out.insert(out.end(), part.begin(), part.end());
  return out;
}

// Takes `a` by value, so the signal parts passed in stay intact and can be reused by later rows.
Durations joined(Durations a, const Durations& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Turning a signal into text rounds each duration to whole carrier periods, so a reading made from
// it shows slightly different times: the 3000 of the unknown frame below comes back as 2998.
std::string pronto(const Signal& signal) {
  std::string text;
  EXPECT_TRUE(irsignal::signalToPronto(signal, &text));
  return text;
}

// Goes through Pronto text rather than decoding the durations directly, so the decoder sees the
// rounding that a stored code has.
irsignal::Decoded decoded(const Signal& signal) {
  irsignal::Decoded result;
  EXPECT_TRUE(irsignal::decodePronto(pronto(signal), &result));
  return result;
}

// Captures read frame by frame: the line for each kind of reading, and
// the list column beside it.
TEST(CodeProtocol, WordsCapturesReadFrameByFrame) {
  // `other` differs from `nec` in F alone, so frames of both in one capture must be told apart as
  // two messages.
  Signal nec = encoded(Protocol::kNec1, 4, 251, 8);
  Signal other = encoded(Protocol::kNec1, 4, 251, 9);
  Signal pioneer = encoded(Protocol::kPioneer, 165, 90, 11);
  Durations frame = nec.once, second = other.once;
  // Replaces the long lead-outs with 26 ms gaps, so that whole frames can follow each other
  // closely. Repeated whole frames without a ditto are then expected to read as NEC2, although
  // NEC1 encoded them.
  frame.back() = second.back() = 26000;
  // The stray is a 30 us pulse with its own 60 ms gap. Adding a full on/off pair keeps the number
  // of durations even, as burst pairs require.
  Durations stray = joined(nec.once, {30, 60000});
  Durations cut = nec.once;
  cut.back() = 4400;
  // 17 bits of pulse distance no protocol sends, twice.
  Durations unknownFrame = {3000, 3000};
  // A 1 has a space of 2500 and a 0 one of 1500 after the same 500 pulse. Read with the first bit
  // lowest, the list gives 0x7F + 0x1F00 + 0x4000 + 0x10000 = 0x15F7F; read with the first bit
  // highest, it gives 0x1FDF5. Both values appear in the expected line.
  for (int b : {1, 1, 1, 1, 1, 1, 1, 0, 1, 1, 1, 1, 1, 0, 1, 0, 1}) {
    unknownFrame.push_back(500);
    unknownFrame.push_back(b ? 2500 : 1500);
  }
  // The closing pulse ends the last bit's space, and the 40 ms gap separates the two copies. With
  // header and bits this makes 2 + 34 + 2 = 38 durations, an even count, so the copies join
  // without swapping pulses and gaps.
  unknownFrame.push_back(500);
  unknownFrame.push_back(40000);
  struct Case {
    const char* what;
    Signal signal;
    const char* line;
    const char* column;
  };
  const Case cases[] = {
      {"two messages",
       {38000, 0, joined(joined(frame, frame), joined(second, second)), {}},
       "NEC2 D=4 S=251 F=8 (the frame 2 times), then D=4 S=251 F=9 (the frame 2 times)",
       "NEC2 D=4 S=251 F=8 (the frame 2 times), then D=4 S=251 F=9 (the frame 2 times)"},
      {"a stray pulse",
       {38000, 0, stray, {}},
       "NEC1 D=4 S=251 F=8 (once: the frame; repeat: nothing; a stray pulse set aside)",
       "NEC1 D=4 S=251 F=8 (once: the frame; repeat: nothing; a stray pulse set aside)"},
      {"a cut lead-out",
       {38000, 0, cut, {}},
       "NEC1 D=4 S=251 F=8 (once: the frame; repeat: nothing; the last gap cut short)",
       "NEC1 D=4 S=251 F=8 (once: the frame; repeat: nothing; the last gap cut short)"},
      // A NEC frame at 40 kHz: Pioneer's by its carrier alone, which the
      // line says; with NEC1's ditto after it, NEC1's by its structure;
      // frames 26 ms apart, Pioneer's by theirs.
      {"a lone NEC frame at 40 kHz",
       {40000, 0, pioneer.once, pioneer.repeat},
       "Pioneer D=165 S=90 F=11 (once: the frame; repeat: the frame; NEC2 sends the same frame: "
       "Pioneer by its carrier, from 39.2 kHz)",
       "Pioneer D=165 S=90 F=11 (NEC2 sends the same frame: Pioneer by its carrier, from 39.2 "
       "kHz)"},
      {"a NEC frame and its ditto at 40 kHz",
       {40000, 0, nec.once, nec.repeat},
       "NEC1 D=4 S=251 F=8 (once: the frame; repeat: the repeat frame)",
       "NEC1 D=4 S=251 F=8"},
      {"NEC frames 26 ms apart at 40 kHz",
       {40000, 0, times(pioneer.once, 3), {}},
       "Pioneer D=165 S=90 F=11 (once: the frame 3 times; repeat: nothing)",
       "Pioneer D=165 S=90 F=11 (once: the frame 3 times; repeat: nothing)"},
      {"nothing named",
       {38000, 0, joined(unknownFrame, unknownFrame), {}},
       // In whole carrier periods, as Pronto text holds them.
       "unknown: pulse distance, header 2998 2998, 17 bits, lsb first 0x15F7F, msb first 0x1FDF5, "
       "0 = 500 1499, 1 = 500 2498, trailer 500, 2 frames, 2 alike",
       "unknown"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // This table goes through readCode, which fills a Reading, while the next test passes a
    // Decoded to the same appendListColumn name.
    irsignal::Reading reading;
    ASSERT_TRUE(irsignal::readCode(pronto(c.signal), &reading));
    EXPECT_EQ(readingLine(reading), c.line);
    std::string column;
    appendListColumn(&column, reading);
    EXPECT_EQ(column, c.column);
  }
}

// decode's line spells out the parts for each named protocol, while list's column drops them when
// they are what the protocol sends. A missing repeat part or extra repeat frames therefore show in
// both texts, but an unaltered code lists as its bare message.
TEST(CodeProtocol, SaysWhatEachPartHoldsAndListsOnlyWhatTheProtocolDoesNotSend) {
  Signal nec = encoded(Protocol::kNec1, 4, 251, 8);
  Signal sony = encoded(Protocol::kSony12, 1, 0, 21);
  Signal rc5 = encoded(Protocol::kRc5, 3, 0, 12, 1);
  // JVC's repeat frame still carries D and F, so the message can be named from repeat frames
  // alone. The NEC1 ditto carries no bits, so its row can name only the protocol.
  Signal jvc = encoded(Protocol::kJvc, 3, 0, 9);
  Signal broken = encoded(Protocol::kNecx2, 7, 7, 2);
  // Durations 0 and 1 are the header, and bit k has its space at index 3 + 2k, so index 51 is bit
  // 24, the first of the fourth byte. For F=2 that byte is 0xFD, and clearing its lowest bit gives
  // 0xFC, which no longer complements F.
  broken.once[51] = 564;  // a bit of ~F turned from 1 to 0
  struct Case {
    const char* what;
    Signal signal;
    const char* line;    // decode's
    const char* column;  // list's
  };
  const Case cases[] = {
      {"as encoded", nec, "NEC1 D=4 S=251 F=8 (once: the frame; repeat: the repeat frame)",
       "NEC1 D=4 S=251 F=8"},
      {"no repeat part",
       {nec.carrierHz, 0, nec.once, {}},
       "NEC1 D=4 S=251 F=8 (once: the frame; repeat: nothing)",
       "NEC1 D=4 S=251 F=8 (once: the frame; repeat: nothing)"},
      {"a capture of two dittos",
       {nec.carrierHz, 0, joined(nec.once, times(nec.repeat, 2)), nec.repeat},
       "NEC1 D=4 S=251 F=8 (once: the frame and 2 repeat frames; repeat: the repeat frame)",
       "NEC1 D=4 S=251 F=8 (once: the frame and 2 repeat frames; repeat: the repeat frame)"},
      // The whole frame repeats: a repeat part of it alone sends the same.
      {"the frame repeating",
       {sony.carrierHz, 0, {}, sony.repeat},
       "Sony12 D=1 F=21 (once: nothing; repeat: the frame)",
       "Sony12 D=1 F=21"},
      {"the frame three times",
       {rc5.carrierHz, 0, {}, times(rc5.repeat, 3)},
       "RC5 D=3 F=12 T=1 (once: nothing; repeat: the frame 3 times)",
       "RC5 D=3 F=12 T=1 (once: nothing; repeat: the frame 3 times)"},
      {"an NEC ditto alone",
       {nec.carrierHz, 0, {}, nec.repeat},
       "NEC1 repeat frames alone, without the parameters (once: nothing; repeat: the repeat "
       "frame)",
       "NEC1 repeat frames alone, without the parameters (once: nothing; repeat: the repeat "
       "frame)"},
      {"JVC's repeat frames, which send D and F",
       {jvc.carrierHz, 0, jvc.repeat, jvc.repeat},
       "JVC D=3 F=9, repeat frames alone (once: the repeat frame; repeat: the repeat frame)",
       "JVC D=3 F=9, repeat frames alone (once: the repeat frame; repeat: the repeat frame)"},
      {"a broken complement", broken,
       "unknown (near NECx2: its frames' layout, but a duration, a check or a value out of range "
       "that is not the protocol's)",
       "unknown (near NECx2)"},
      {"no protocol's", {38000, 0, {5000, 5000, 5000, 5000}, {}}, "unknown", "unknown"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    irsignal::Decoded d = decoded(c.signal);
    EXPECT_EQ(decodeLine(d), c.line);
    std::string column;
    appendListColumn(&column, d);
    EXPECT_EQ(column, c.column);
  }
}

// The carrier reads 39857 Hz and not 40000 because the Pronto frequency word is a whole number: 40
// kHz needs about 103.6 clock units, which rounds to 104, and 104 units of 0.241246 us make a
// period of 25.09 us. The last text breaks off after three of the four leading words, so it must
// be refused.
TEST(CodeProtocol, ReadsTimingAndMessageInOneRead) {
  CodeTiming timing;
  irsignal::Reading r;
  ASSERT_TRUE(readCode(pronto(encoded(Protocol::kSony12, 1, 0, 21)), &timing, &r));
  EXPECT_EQ(timingText(timing), "39857 Hz, 45.1 ms + 45.1 ms repeating");
  EXPECT_EQ(irsignal::describe(r.decoded.message), "Sony12 D=1 F=21");
  EXPECT_FALSE(readCode("0000 006D 0001", &timing, &r));
}

// Builds a stored command with a chosen line number, since the notes refer to commands by line.
StoredCommand command(const char* name, int line, std::vector<std::string> codes) {
  StoredCommand c;
  c.name = name;
  c.line = line;
  c.codes = std::move(codes);
  return c;
}

// Commands are compared by the messages they decode to, not by their text, and only within one
// remote. The later command gets the note, and the earlier one is named in it.
TEST(SameMessages, NotesALaterCommandOfTheSameRemoteThatSendsWhatAnEarlierOneSends) {
  // `powerOnce` is cut from this text. A word and its space take 5 characters, so the first 15
  // hold three words; the fourth, the count of repeating pairs, becomes 0000. The last 20
  // characters are the four words of the ditto and must go too, or the count would not match the
  // words left.
  std::string power = pronto(encoded(Protocol::kNec1, 4, 251, 8));
  std::string mute = pronto(encoded(Protocol::kNec1, 4, 251, 9));
  // The same message captured otherwise: without its repeat part.
  std::string powerOnce = power.substr(0, 15) + "0000" + power.substr(19, power.size() - 19 - 20);
  // The two texts differ only in the RC5 toggle bit, which does not make another message; the note
  // mentions the difference instead.
  std::string next0 = pronto(encoded(Protocol::kRc5, 0, 0, 32, 0));
  std::string next1 = pronto(encoded(Protocol::kRc5, 0, 0, 32, 1));
  StoredRemotes remotes;
  StoredRemote tv;
  tv.name = "TV";
  // Three commands here earn a note: Off, Next2 and Both2. Noise2 repeats Noise's text, but
  // neither decodes to a message, and None has no codes to compare. Both starts with Power's code
  // yet gets no note, because the whole sequence of messages has to match.
  tv.commands = {command("Power", 2, {power}),        command("Mute", 3, {mute}),
                 command("Next", 4, {next0}),         command("Off", 5, {powerOnce}),
                 command("Next2", 6, {next1}),        command("Noise", 7, {"0000 006D"}),
                 command("Noise2", 8, {"0000 006D"}), command("Both", 9, {power, mute}),
                 command("Both2", 10, {power, mute}), command("None", 11, {})};
  StoredRemote amp;  // another remote's commands are its own
  amp.name = "Amp";
  amp.commands = {command("Power", 14, {power})};
  remotes.remotes = {tv, amp};

  std::vector<FileProblem> notes = sameMessageNotes(remotes);
  // An assertion rather than an expectation, since the lines below index the notes and would read
  // past the end of a shorter list.
  ASSERT_EQ(notes.size(), 3u);
  EXPECT_EQ(notes[0].line, 5);
  EXPECT_EQ(notes[0].text,
            "the command \"Off\" sends what \"Power\" (line 2) sends: NEC1 D=4 S=251 F=8");
  EXPECT_EQ(notes[1].line, 6);
  // The message quoted is the later command's own, hence T=1, although the earlier command sends
  // T=0.
  EXPECT_EQ(notes[1].text,
            "the command \"Next2\" sends what \"Next\" (line 4) sends but for the toggle (T): RC5 "
            "D=0 F=32 T=1");
  EXPECT_EQ(notes[2].line, 10);
  // A command with several codes has its messages listed in sending order, joined by a plus sign.
  EXPECT_EQ(notes[2].text,
            "the command \"Both2\" sends what \"Both\" (line 9) sends: NEC1 D=4 S=251 F=8 + NEC1 "
            "D=4 S=251 F=9");
}

}  // namespace
