// Flipper Zero .ir files: reading files as people write them, the mapping of
// each Flipper protocol to a message and its hand-worked durations, writing
// and reading back, and every file of the shared corpus.
#include "irsignal/flipper.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "irsignal/hand_signals.h"
#include "irsignal/pronto.h"
#include "support/test_files.h"

namespace {

using irsignal::Decoded;
using irsignal::Durations;
using irsignal::FlipperFile;
using irsignal::FlipperParsed;
using irsignal::FlipperSignal;
using irsignal::Message;
using irsignal::Protocol;
using irsignal::Signal;
using irsignal_test::params;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

std::string describeProblem(const irsignal::FlipperProblem& problem) {
  return "line " + std::to_string(problem.line) + ": " + problem.text;
}

// Line and name must match exactly, the text only in part, so a message may say more than a row
// quotes. The empty description makes gMock print the matcher's name and its three arguments when
// a match fails.
MATCHER_P3(ProblemAt, line, name, text, "") {
  return arg.line == line && arg.name == name && arg.text.find(text) != std::string::npos;
}

// One text holds thirteen blocks, of which three are sound and ten have one thing wrong each. It
// shows that a bad block costs only itself: reading succeeds, the sound signals are kept in file
// order, and each bad block leaves one problem.
TEST(FlipperRead, ReadsFilesAsPeopleWriteThemAndSkipsWhatIsWrong) {
  // The text mixes CR LF, LF and lone CR line ends, and each counts as one line. The expected
  // numbers below depend on that count, so a line added or removed here shifts all those after it;
  // the trailing marks give the line on which a block starts.
  const std::string text =
      "Filetype: IR signals file\r\n"
      "Version: 1\r\n"
      "# Receiver, written by hand\r\n"
      "name: Power\r\n"
      "type: parsed\r\n"
      "protocol: NEC\r\n"
      "address: 04 00 00 00\r\n"
      "command: 08 00 00 00\r\n"
      "#\n"
      "  Name :  Vol up  \n"
      "TYPE:raw\n"
      "frequency: 38000\n"
      "duty_cycle: .5\n"
      "data: 9000 4500  560\t560 560\n"
      "\n"
      "name: Power\r"
      "type: parsed\r"
      "# a comment inside a block\r"
      "protocol: Samsung32\r"
      "address: 07\r"
      "command: 02 00 00 00\r"
      "name: Wide\n"  // line 22
      "type: parsed\n"
      "protocol: NEC\n"
      "address: 00 01 00 00\n"
      "command: 08 00 00 00\n"
      "name: Strange\n"  // line 27
      "type: parsed\n"
      "protocol: Sony99\n"
      "address: 01 00 00 00\n"
      "command: 01 00 00 00\n"
      "name: Extra\n"  // line 32
      "type: raw\n"
      "frequency: 38000\n"
      "repeat: 2\n"
      "data: 100 200\n"
      "name: NoCarrier\n"  // line 37
      "type: raw\n"
      "data: 9000 4500\n"
      "name: Twice\n"  // line 40
      "type: raw\n"
      "frequency: 38000\n"
      "frequency: 36000\n"
      "data: 100 200\n"
      "name: Signed\n"  // line 45
      "type: raw\n"
      "frequency: 38000\n"
      "data: 9000 -4500\n"
      "name: NoType\n"  // line 49
      "frequency: 38000\n"
      "name: Hex\n"  // line 51
      "type: parsed\n"
      "protocol: RC5\n"
      "address: 0x05\n"
      "command: 01\n"
      "name:\n"  // line 56
      "type: raw\n"
      "frequency: 38000\n"
      "data: 100 200\n"
      "name: Slow\n"  // line 60
      "type: raw\n"
      "frequency: 38000\n"
      "duty_cycle: 33\n"
      "data: 100 200";
  FlipperFile file;
  irsignal::FlipperProblem error;
  // True although ten blocks are refused: `error` is for a text that cannot be read as a whole,
  // while faults inside blocks go to `file.problems`.
  ASSERT_TRUE(irsignal::readFlipper(text, &file, &error)) << error.text;

  ASSERT_EQ(file.signals.size(), 3u);
  const FlipperSignal& power = file.signals[0];
  EXPECT_EQ(power.name, "Power");
  // The line of a signal is that of its "name:" line, here after the two header lines and a
  // comment.
  EXPECT_EQ(power.line, 4);
  EXPECT_TRUE(power.parsed);
  EXPECT_EQ(power.message, (FlipperParsed{"NEC", 4, 8}));
  // The file gives only address 4 and command 8; the message's second parameter is the complement
  // of the address, 255 - 4 = 251.
  EXPECT_EQ(irsignal::decode(power.signal).message, (Message{Protocol::kNec1, params(4, 251, 8)}));

  const FlipperSignal& volume = file.signals[1];
  EXPECT_EQ(volume.name, "Vol up");
  EXPECT_FALSE(volume.parsed);
  // The data line has five durations and so ends on a mark. The reader closes it with a space of
  // 100000 us, which keeps marks and spaces in pairs. The duty cycle of .5 becomes 50 percent, and
  // the repeat part stays empty.
  EXPECT_EQ(volume.signal, (Signal{38000, 50, {9000, 4500, 560, 560, 560, 100000}, {}}));

  // A name may occur twice: this second Power is kept beside the first. Its address is a single
  // byte, "07", where the other blocks write four.
  EXPECT_EQ(file.signals[2].name, "Power");
  EXPECT_EQ(file.signals[2].message, (FlipperParsed{"Samsung32", 7, 2}));

  // ElementsAre fixes both the number and the order of the problems. A wrong field is reported on
  // its own line, as 35 for 'repeat', and a missing one on the line of the block's name, as 37 for
  // the carrier. Wide's address bytes 00 01 are least significant first, so 0x100, and its problem
  // stands on the protocol's line, 24.
  EXPECT_THAT(file.problems,
              ElementsAre(ProblemAt(24, "Wide", "NEC address 0x100 is out of range (at most 0xFF)"),
                          ProblemAt(29, "Strange", "unknown protocol 'Sony99'"),
                          ProblemAt(35, "Extra", "unknown field 'repeat'"),
                          ProblemAt(37, "NoCarrier", "no frequency: line"),
                          ProblemAt(43, "Twice", "frequency given twice"),
                          ProblemAt(48, "Signed", "duration '-4500' is not a whole number"),
                          ProblemAt(49, "NoType", "no type: line"),
                          ProblemAt(54, "Hex", "address '0x05' is not one to four hex bytes"),
                          ProblemAt(56, "", "a signal without a name"),
                          ProblemAt(63, "Slow", "duty_cycle '33' is not a fraction from 0 to 1")));
}

// Covers faults in the header, which refuse the whole text with one error, and then the header
// forms that are let through although they differ from the usual one.
TEST(FlipperRead, RefusesTextsThatAreNotIrSignalFiles) {
  const struct {
    const char* text;
    const char* error;
  } cases[] = {
      {"", "line 1: the file is empty"},
      {"# only a comment\n", "line 1: the file is empty"},
      {"Filetype: IR signals file\n", "no Version: line"},
      {"Filetype: Flipper SubGhz Key File\nVersion: 1\n", "line 1: not a Flipper IR file"},
      {"name: Power\ntype: raw\n", "line 1: not a Flipper IR file"},
      {"Filetype: IR signals file\nname: Power\n", "line 2: no Version: line"},
      {"Filetype: IR signals file\nVersion: 2\n", "line 2: version 2 is not supported"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    FlipperFile file;
    irsignal::FlipperProblem error;
    EXPECT_FALSE(irsignal::readFlipper(c.text, &file, &error));
    EXPECT_THAT(describeProblem(error), HasSubstr(c.error));
  }
  // The file type's value on a line of its own, as some editors break it.
  FlipperFile broken;
  irsignal::FlipperProblem problem;
  ASSERT_TRUE(irsignal::readFlipper(
      "Filetype: \nIR signals file\nVersion: 1\nname: K\ntype: raw\nfrequency: 38000\n"
      "data: 900 450 560\n",
      &broken, &problem))
      << problem.text;
  EXPECT_EQ(broken.signals.size(), 1u);
  EXPECT_THAT(broken.problems, ElementsAre(ProblemAt(2, "",
                                                     "the file type stands on a line of its "
                                                     "own")));
  EXPECT_FALSE(irsignal::readFlipper("Filetype: \nname: K\n", &broken, &problem));
  EXPECT_EQ(describeProblem(problem),
            "line 2: \"Filetype:\" without a value (not a Flipper IR "
            "file)");
  // A library file and a byte order mark are both accepted. The mark is a literal of its own
  // because a hex escape takes every hex digit that follows: joined to "Filetype", \xBF would
  // swallow the F.
  for (const char* header : {"Filetype: IR library file\nVersion: 1\n",
                             "\xEF\xBB\xBF"
                             "Filetype: IR signals file\nVersion: 1\n"}) {
    SCOPED_TRACE(header);
    FlipperFile file;
    irsignal::FlipperProblem error;
    EXPECT_TRUE(irsignal::readFlipper(header, &file, &error)) << error.text;
    // A header with no signals after it is a valid, empty file.
    EXPECT_TRUE(file.signals.empty());
  }
}

// Takes each row round in a full circle: Flipper form to message, the same form through a file's
// text to durations, and the message back to the Flipper form. The durations are compared with
// hand-worked ones and not with encode(), so a mistake shared by reader and encoder still shows.
TEST(FlipperParsed, RendersEachProtocolAsWorkedOutByHand) {
  // Address and command as the file's bytes give them, and the message they
  // are, worked out by hand from the byte layouts in flipper.h.
  const struct {
    // Protocol name, address and command. Both numbers hold the file's bytes with the first one
    // lowest, so address EE 87 is 0x87EE.
    FlipperParsed parsed;
    Message message;
  } cases[] = {
      {{"NEC", 0x04, 0x08}, {Protocol::kNec1, params(4, 251, 8)}},
      // address EE 87, command 03 8B: the high command byte is not ~0x03.
      {{"NECext", 0x87EE, 0x8B03}, {Protocol::kNec1F16, params(0xEE, 0x87, 0x8B03)}},
      // address 6E 03: D = 0x6E, S = 3.
      {{"NEC42", 0x036E, 0x0C}, {Protocol::kAiwa, params(0x6E, 3, 0x0C)}},
      // 0x6E | 3 << 8 | 0x91 << 13 | 0x1C << 21, and 0x0C | 0xF3 << 8.
      {{"NEC42ext", 0x392236E, 0xF30C}, {Protocol::kAiwa, params(0x6E, 3, 0x0C)}},
      {{"Samsung32", 0x07, 0x02}, {Protocol::kNecx2, params(7, 7, 2)}},
      {{"RC5", 0x08, 0x10}, {Protocol::kRc5, params(8, 0, 16)}},
      {{"RC5X", 0x08, 0x10}, {Protocol::kRc5, params(8, 0, 80)}},
      {{"RC6", 0x04, 0x0C}, {Protocol::kRc6, params(4, 0, 12)}},
      {{"SIRC", 0x01, 0x15}, {Protocol::kSony12, params(1, 0, 21)}},
      {{"SIRC15", 0x97, 0x12}, {Protocol::kSony15, params(151, 0, 18)}},
      // address 10 01: 0x110 = 16 | 8 << 5.
      {{"SIRC20", 0x0110, 0x30}, {Protocol::kSony20, params(16, 8, 48)}},
      // 80 02 20 00 and D0 03: vendor 0x2002, genre1 8, genre2 0, command
      // 0x3D0: the bytes 02 20 80 00 3D BD.
      {{"Kaseikyo", 0x00200280, 0x03D0}, {Protocol::kPanasonic, params(0x80, 0, 0x3D)}},
      // The Flipper sends RCA least significant bit first: 0x2A is F = 0x54.
      {{"RCA", 0x0F, 0x2A}, {Protocol::kRca, params(15, 0, 0x54)}},
      {{"Pioneer", 0xAF, 0x36}, {Protocol::kPioneer, params(0xAF, 0x50, 0x36)}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.parsed.protocol);
    Message message;
    std::string error;
    ASSERT_TRUE(irsignal::flipperToMessage(c.parsed, &message, &error)) << error;
    EXPECT_EQ(message, c.message);

    // The hand-worked durations of that message, through a file.
    const irsignal_test::HandCase* hand = nullptr;
    // Finds the hand-worked case by message, not by position, so the two tables may be in any
    // order. A new row here needs a hand case with an equal message, or the assertion after the
    // loop stops the test before `hand` is dereferenced.
    for (const auto& h : irsignal_test::handCases()) {
      if (h.message == c.message) hand = &h;
    }
    ASSERT_NE(hand, nullptr);
    // Four bytes as hex with spaces between them take 11 characters and the terminator, so 16 are
    // enough.
    char address[16], command[16];
    // Writes the bytes lowest first, as the file format has them: 0x392236E becomes "6E 23 92 03".
    std::snprintf(address, sizeof address, "%02X %02X %02X %02X", c.parsed.address & 0xFF,
                  (c.parsed.address >> 8) & 0xFF, (c.parsed.address >> 16) & 0xFF,
                  c.parsed.address >> 24);
    // Only two command bytes are written and the upper one is not masked, so commands in the table
    // must fit 16 bits. The largest, 0xF30C, gives "0C F3 00 00".
    std::snprintf(command, sizeof command, "%02X %02X 00 00", c.parsed.command & 0xFF,
                  c.parsed.command >> 8);
    std::string text = "Filetype: IR signals file\nVersion: 1\nname: K\ntype: parsed\nprotocol: " +
                       c.parsed.protocol + "\naddress: " + address + "\ncommand: " + command + "\n";
    FlipperFile file;
    irsignal::FlipperProblem problem;
    ASSERT_TRUE(irsignal::readFlipper(text, &file, &problem)) << problem.text;
    // The streamed text is evaluated only when the assertion fails, so the empty problem list of a
    // good file is not indexed.
    ASSERT_EQ(file.signals.size(), 1u) << file.problems[0].text;
    EXPECT_EQ(file.signals[0].signal.carrierHz, hand->carrierHz);
    EXPECT_EQ(file.signals[0].signal.once, hand->onceDurations());
    EXPECT_EQ(file.signals[0].signal.repeat, hand->repeatDurations());

    // And back: the Flipper form of the message (NEC42ext comes back NEC42).
    FlipperParsed back;
    ASSERT_TRUE(irsignal::messageToFlipper(message, &back));
    // The NEC42 and NEC42ext rows give the same message, and a message has just one Flipper form,
    // so only one of the two can come back as it was.
    if (c.parsed.protocol != "NEC42ext") {
      EXPECT_EQ(back, c.parsed);
    }
  }
}

// Rows whose frames are NEC1-f16's are written by the Flipper's name of
// those frames, and read back (decoded) as themselves: Tivo's too, whose
// gaps, 78 and 173 units, the Flipper sends as NEC's 108 ms periods, which
// Tivo's tolerance takes.
TEST(FlipperParsed, WritesRowsOfNecFramesAsNecext) {
  // The address is the first parameter in the low byte and the second in the high byte: 133 and 48
  // are 0x85 and 0x30, so 0x3085. The command's low byte comes first on the air, its high byte
  // second.
  const struct {
    Message message;
    FlipperParsed parsed;
  } cases[] = {
      // D 238, S 135, then C | F << 1 = 0x0B and PairID 0x9C.
      {{Protocol::kApple, irsignal_test::withMore(params(238, 0, 5), 0x9C)},
       {"NECext", 0x87EE, 0x9C0B}},
      // D 133, S 48, F 0x3C, then U | ~F:4:4 << 4 = 0xC5.
      {{Protocol::kTivo, irsignal_test::withMore(params(133, 48, 0x3C), 5)},
       {"NECext", 0x3085, 0xC53C}},
      // F 0x12, then its nibbles complemented and swapped: 0xDE.
      {{Protocol::kNec1Rnc, params(4, 251, 0x12)}, {"NECext", 0xFB04, 0xDE12}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(irsignal::describe(c.message));
    FlipperParsed parsed;
    ASSERT_TRUE(irsignal::messageToFlipper(c.message, &parsed));
    EXPECT_EQ(parsed, c.parsed);
    Message read;
    // The Flipper name NECext stands for NEC1-f16, so `read` is not yet the message the row began
    // with. That is why it is not compared here: only encoding it and decoding the durations
    // brings the row's own protocol back.
    ASSERT_TRUE(irsignal::flipperToMessage(parsed, &read, nullptr));
    Signal signal;
    ASSERT_TRUE(irsignal::encode(read, &signal));
    EXPECT_EQ(irsignal::decode(signal).message, c.message);
  }
}

TEST(FlipperParsed, RefusesWhatNoProtocolHereSends) {
  // Each row breaks a different rule. RC5 takes six command bits, so 64 is the first value too
  // many; SIRC20's address has 5 + 8 bits, so 0x1FFF is its top. The NEC42ext address lacks the
  // complement of its low 13 bits, 0x1C91 for 0x36E, though its command is sound. Kaseikyo's
  // vendor is the middle two address bytes, and protocol names are matched with their capitals.
  const struct {
    FlipperParsed parsed;
    const char* error;
  } cases[] = {
      {{"RC5", 0, 64}, "RC5 command 0x40 is out of range (at most 0x3F)"},
      {{"SIRC20", 0x2000, 1}, "SIRC20 address 0x2000 is out of range"},
      {{"NEC42ext", 0x0000036E, 0xF30C}, "not the complement"},
      {{"Kaseikyo", 0x00010300, 0x10}, "Kaseikyo vendor 0x0103"},
      {{"nec", 4, 8}, "unknown protocol 'nec'"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.error);
    Message message;
    std::string error;
    EXPECT_FALSE(irsignal::flipperToMessage(c.parsed, &message, &error));
    EXPECT_THAT(error, HasSubstr(c.error));
  }
  // Messages with no Flipper form: a toggle, a protocol the Flipper does not name.
  FlipperParsed parsed;
  // The last parameter is the toggle bit, and a Flipper block has only an address and a command to
  // hold a message.
  EXPECT_FALSE(irsignal::messageToFlipper({Protocol::kRc5, params(5, 0, 53, 1)}, &parsed));
  // Same parameters as a NEC block, but the Flipper's NEC maps to NEC1, whose repeats are dittos
  // and not whole frames.
  EXPECT_FALSE(irsignal::messageToFlipper({Protocol::kNec2, params(4, 251, 8)}, &parsed));
  // Reading a Pioneer block sets the second parameter to the address's complement, as 0xAF gives
  // 0x50. A message with 4 and 4 could not be got back from one.
  EXPECT_FALSE(irsignal::messageToFlipper({Protocol::kPioneer, params(4, 4, 8)}, &parsed));
  // The low nibble of this byte is the vendor code's parity, which is 0 for 0x2002 (2 ^ 0 ^ 0 ^
  // 2). With 0x81 it is 1, which an address and a command cannot express.
  EXPECT_FALSE(irsignal::messageToFlipper({Protocol::kPanasonic, params(0x81, 0, 8)}, &parsed));
}

// Five signals cover the writer's choices: a parsed block for one with an exact Flipper form, raw
// blocks for a learned signal, for NEC2 and for a set toggle, and nothing but a note for one
// without durations.
TEST(FlipperWrite, WritesParsedBlocksWhereExactAndReadsBackTheSameSignals) {
  Signal nec, nec2, rc5Toggled;
  ASSERT_TRUE(irsignal::encode({Protocol::kNec1, params(4, 251, 8)}, &nec));
  ASSERT_TRUE(irsignal::encode({Protocol::kNec2, params(4, 251, 8)}, &nec2));
  ASSERT_TRUE(irsignal::encode({Protocol::kRc5, params(5, 0, 53, 1)}, &rc5Toggled));
  std::vector<FlipperSignal> signals(5);
  signals[0].name = "Power";
  signals[0].signal = nec;
  signals[1].name = "Learned";
  // The duty cycle is 0 here, and the writer puts 0.33 in the file for it, so the signal reads
  // back with 33.
  signals[1].signal = {36045, 0, {2563, 859, 859, 100000}, {}};
  signals[2].name = "Nec2";
  signals[2].signal = nec2;
  // A line break inside a name would end the "name:" line early and spoil the block. CR and LF
  // each become a space, hence the two spaces expected below.
  signals[3].name = "Toggled\r\nline";
  signals[3].signal = rc5Toggled;
  signals[4].name = "Empty";
  std::vector<irsignal::FlipperWriteNote> notes;
  std::string text = irsignal::writeFlipper(signals, &notes);
  // Only the signal left out earns a note; falling back to a raw block does not.
  ASSERT_EQ(notes.size(), 1u);
  EXPECT_EQ(notes[0].name, "Empty");
  EXPECT_TRUE(notes[0].leftOut);
  EXPECT_EQ(notes[0].text, "no durations");
  EXPECT_THAT(text, HasSubstr("#\nname: Power\ntype: parsed\nprotocol: NEC\n"
                              "address: 04 00 00 00\ncommand: 08 00 00 00\n"));
  EXPECT_THAT(text, HasSubstr("#\nname: Learned\ntype: raw\nfrequency: 36045\n"
                              "duty_cycle: 0.330000\ndata: 2563 859 859 100000\n"));
  EXPECT_THAT(text, HasSubstr("name: Toggled  line\ntype: raw\n"));

  FlipperFile file;
  irsignal::FlipperProblem error;
  ASSERT_TRUE(irsignal::readFlipper(text, &file, &error)) << error.text;
  EXPECT_TRUE(file.problems.empty());
  ASSERT_EQ(file.signals.size(), 4u);
  // A parsed block names the message, so reading renders it anew and both parts return, the repeat
  // part included.
  EXPECT_EQ(file.signals[0].signal, nec);
  EXPECT_EQ(file.signals[1].signal, (Signal{36045, 33, {2563, 859, 859, 100000}, {}}));
  // A raw block has one part: the once part, then the repeat part.
  Signal nec2Flat = nec2;
  // The expected signal is built as a raw block holds it: the repeat part appended to the once
  // part, no repeat part left, and the written default duty cycle of 33.
  nec2Flat.once.insert(nec2Flat.once.end(), nec2.repeat.begin(), nec2.repeat.end());
  nec2Flat.repeat.clear();
  nec2Flat.dutyCycle = 33;
  EXPECT_EQ(file.signals[2].signal, nec2Flat);
}

// The Flipper refuses a whole file for one raw signal with a carrier
// outside 10 to 56 kHz or more than 1024 durations: a 56 kHz code comes
// from Pronto text at 56015 Hz, a 10 kHz one at 9988 Hz.
TEST(FlipperWrite, WritesOnlyRawSignalsTheFlipperLoads) {
  // The names count pairs, the vectors durations: 513 pairs are 1026, two over the limit, and 500
  // and 12 pairs together are 1000 + 24 = 1024, exactly at it. The parentheses matter, since
  // braces would make vectors of two elements.
  Durations pairs513(1026, 600), pairs500(1000, 600), pairs12(24, 600);
  struct Case {
    const char* name;
    Signal signal;
    const char* frequency;  // written; nullptr when the signal is left out
    size_t durations;       // written
    const char* note;       // nullptr for none
  };
  // Carriers just outside the range are moved to its nearest end and noted. For length, the repeat
  // part goes first: 1000 + 1000 is too many, so only the once part is written. When the once part
  // alone is too long, the whole signal is left out.
  const Case cases[] = {
      {"AtTheTop", {56000, 0, {600, 600}, {}}, "56000", 2, nullptr},
      {"FromPronto56k",
       {56015, 0, {600, 600}, {}},
       "56000",
       2,
       "carrier 56015 Hz written as 56000"},
      {"FromPronto10k", {9988, 0, {600, 600}, {}}, "10000", 2, "carrier 9988 Hz written as 10000"},
      {"FullLength", {38000, 0, pairs500, pairs12}, "38000", 1024, nullptr},
      {"RepeatTooLong", {38000, 0, pairs500, pairs500}, "38000", 1000, "repeat part is left out"},
      {"OnceTooLong", {38000, 0, pairs513, {}}, nullptr, 0, "more than the 1024"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<irsignal::FlipperWriteNote> notes;
    std::string text =
        irsignal::writeFlipper({FlipperSignal{c.name, c.signal, 0, false, {}}}, &notes);
    if (c.note == nullptr) {
      EXPECT_TRUE(notes.empty());
    } else {
      ASSERT_EQ(notes.size(), 1u);
      EXPECT_THAT(notes[0].text, HasSubstr(c.note));
      // A note alone does not mean a signal is missing: `leftOut` is set only for the one not
      // written, not for a moved carrier or a dropped repeat part.
      EXPECT_EQ(notes[0].leftOut, c.frequency == nullptr);
    }
    FlipperFile file;
    irsignal::FlipperProblem error;
    ASSERT_TRUE(irsignal::readFlipper(text, &file, &error)) << error.text;
    if (c.frequency == nullptr) {
      // With its only signal left out, the text still has its header and reads as an empty file.
      EXPECT_TRUE(file.signals.empty());
      continue;
    }
    // The line breaks on both sides make the substring match the whole line, so "56000" cannot
    // match part of a longer number.
    EXPECT_THAT(text, HasSubstr(std::string("\nfrequency: ") + c.frequency + "\n"));
    ASSERT_EQ(file.signals.size(), 1u);
    EXPECT_EQ(file.signals[0].signal.once.size(), c.durations);
  }
}

// Runs the reader, decoder, Pronto conversion and writer over real files. Parsed signals must
// decode to the message the file gave; raw ones must survive Pronto text; then each file is
// written and read again.
TEST(FlipperCorpus, EverySignalImportsRendersDecodesAndComesBack) {
  auto files = loadFlipperFiles();
  if (files.empty()) GTEST_SKIP() << "the shared corpus (../shared/ir-corpus) is not there";
  size_t raw = 0, parsed = 0;
  std::map<std::string, int> perProtocol;
  for (const auto& [name, text] : files) {
    SCOPED_TRACE(name);
    FlipperFile file;
    irsignal::FlipperProblem error;
    ASSERT_TRUE(irsignal::readFlipper(text, &file, &error)) << error.text;
    // ADD_FAILURE does not stop the test, so every problem of every file is listed in one run.
    for (const auto& p : file.problems) ADD_FAILURE() << "line " << p.line << ": " << p.text;

    for (const FlipperSignal& s : file.signals) {
      SCOPED_TRACE(s.name + " at line " + std::to_string(s.line));
      if (s.parsed) {
        // Rendered, decoded, and given back as the same Flipper message.
        ++parsed;
        ++perProtocol[s.message.protocol];
        Decoded decoded = irsignal::decode(s.signal);
        // Both parts must be recognised, the once part as a full frame and the repeat part as the
        // protocol's repeat frame, so a rendering with a wrong repeat part fails even if its first
        // frame names the message.
        EXPECT_TRUE(decoded.onceIsFrame && decoded.repeatIsRepeatFrame);
        FlipperParsed back;
        ASSERT_TRUE(irsignal::messageToFlipper(decoded.message, &back))
            << irsignal::describe(decoded.message);
        EXPECT_EQ(back, s.message);
      } else {
        // Durations within one carrier period through Pronto text.
        ++raw;
        std::string pronto;
        Signal back;
        ASSERT_TRUE(irsignal::signalToPronto(s.signal, &pronto));
        ASSERT_TRUE(irsignal::prontoToSignal(pronto, &back));
        ASSERT_EQ(back.once.size(), s.signal.once.size());
        // Pronto text counts durations in carrier periods, so rounding moves each a little. One
        // period is the allowance: about 26.3 us at 38000 Hz.
        double periodUs = 1e6 / s.signal.carrierHz;
        for (size_t i = 0; i < back.once.size(); ++i) {
          // The cast comes before the subtraction because the durations are unsigned, and a
          // shorter one less a longer one would wrap round to a huge number.
          EXPECT_LE(std::fabs(double(back.once[i]) - s.signal.once[i]), periodUs) << i;
        }
      }
    }

    // Export and import again: the same signals.
    FlipperFile again;
    ASSERT_TRUE(irsignal::readFlipper(irsignal::writeFlipper(file.signals), &again, &error));
    ASSERT_EQ(again.signals.size(), file.signals.size());
    for (size_t i = 0; i < again.signals.size(); ++i) {
      // Compared by position, since names may repeat within a file; the order must therefore
      // survive writing too.
      EXPECT_EQ(again.signals[i].name, file.signals[i].name);
      EXPECT_EQ(again.signals[i].signal, file.signals[i].signal) << file.signals[i].name;
    }
  }
  std::printf("%zu Flipper files: %zu parsed signals, %zu raw\n", files.size(), parsed, raw);
  for (const auto& [protocol, count] : perProtocol) {
    std::printf("  %-10s %3d\n", protocol.c_str(), count);
  }
  // Tied to the contents of the corpus: adding or removing signals there means changing this
  // number. It also catches signals that drop out of the reading without a problem being reported.
  EXPECT_EQ(parsed + raw, 925u);
}

}  // namespace
