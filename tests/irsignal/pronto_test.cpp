// The strict Pronto reader and the conversions between Pronto text and
// Signal: a table of real and broken codes, the rounding, round trips, and
// every real code of the shared corpus.
#include "irsignal/pronto.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "irsignal/pronto_predefined.h"
#include "irsignal/protocols.h"
#include "support/test_files.h"

namespace {

using irsignal::ProntoCode;
using irsignal::ProntoError;
using irsignal::Signal;
using ::testing::ElementsAre;

// Gives only the verdict on a text. A null word buffer of size 0 asks for no burst words, so it
// does not count as too small a buffer. The size comes from the string, not from a terminator.
ProntoError check(const std::string& text) {
  ProntoCode code;
  return irsignal::readPronto(text.data(), text.size(), &code, nullptr, 0);
}

TEST(ReadPronto, AcceptsOnlyWellFormedLearnedCodes) {
  struct Case {
    const char* text;
    ProntoError expected;
  };
  // A good code has four header groups and then two words for each pair, the once and repeat
  // counts added together. The first case announces 0x22 + 2 = 36 pairs, so it needs 4 + 72 = 76
  // groups. With both counts zero, four groups are the right length, which is why that case
  // expects kNoBursts and not kWrongLength. Line ends are allowed only around the code: inside or
  // between codes they make a bad group, even where the words would add up.
  const Case cases[] = {
      // Real codes: an NEC press with its repeat, a repeat-only code, lower case.
      {"0000 006D 0022 0002 0156 00AB 0015 0015 0015 0040 0015 0015 0015 0040 0015 0015 0015 "
       "0040 0015 0015 0015 0040 0015 0040 0015 0015 0015 0040 0015 0015 0015 0040 0015 0015 "
       "0015 0040 0015 0015 0015 0015 0015 0015 0015 0015 0015 0040 0015 0015 0015 0015 0015 "
       "0015 0015 0040 0015 0040 0015 0040 0015 0040 0015 0015 0015 0040 0015 0040 0015 0040 "
       "0015 0040 0015 0640 0156 0055 0015 0E47",
       ProntoError::kNone},
      {"0000 006D 0000 0001 0156 0055", ProntoError::kNone},
      {"0000 006d 0001 0000 0156 00ab", ProntoError::kNone},
      // Blanks and line ends around the code, tabs and runs of blanks inside.
      {"  \r\n0000\t006D  0001 0000 0156 00AB \r\n", ProntoError::kNone},
      {"0000 006D 0001 0000 0156 00AB\n", ProntoError::kNone},
      // Broken ones.
      {"", ProntoError::kEmpty},
      {" \r\n\t", ProntoError::kEmpty},
      {"0000 006D 0001", ProntoError::kWrongLength},
      {"0000 006D 0000 0001", ProntoError::kWrongLength},
      {"0000 006D 0001 0000 0156", ProntoError::kWrongLength},
      {"0000 006D 0001 0000 0156 00AB 0015", ProntoError::kWrongLength},
      {"0000 006D 0001 0001 0156 00AB", ProntoError::kWrongLength},
      {"0100 006D 0001 0000 0156 00AB", ProntoError::kNotLearned},
      {"0000 0000 0001 0000 0156 00AB", ProntoError::kNoCarrier},
      {"0000 006D 0000 0000", ProntoError::kNoBursts},
      {"0000 006D 0001 0000 0156 0AB", ProntoError::kBadGroup},
      {"0000 006D 0001 0000 0156 000AB", ProntoError::kBadGroup},
      {"0000 006D 0001 0000 0156 00AG", ProntoError::kBadGroup},
      {"0000,006D,0001,0000,0156,00AB", ProntoError::kBadGroup},
      {"0000 006D 0000 00010010 0020", ProntoError::kBadGroup},
      {"0x00 006D 0001 0000 0156 00AB", ProntoError::kBadGroup},
      {"0000 006D 0001 0000\n0156 00AB", ProntoError::kBadGroup},
      {"0000 006D 0001 0000 0156 00AB\n0000", ProntoError::kBadGroup},
      {"0000 006D 0001 0000 0156 00AB x", ProntoError::kBadGroup},
      {"+000 006D 0001 0000 0156 00AB", ProntoError::kBadGroup},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // The second call only puts the reader's actual error into words for the failure message.
    EXPECT_EQ(check(c.text), c.expected) << irsignal::prontoErrorText(check(c.text));
  }
}

TEST(ReadPronto, StopsAtTheGivenLengthAndSeesNulAsAStrayCharacter) {
  const char text[] = "0000 006D 0001 0000 0156 00AB 0000";
  ProntoCode code;
  // Six groups of four digits and five blanks make 29 characters, so the seventh group lies
  // outside the given length. Were it read, the code would have one word too many.
  EXPECT_EQ(irsignal::readPronto(text, 29, &code, nullptr, 0), ProntoError::kNone);
  const char withNul[] = "0000 006D 0001 0000 0156 00AB\0";
  // sizeof counts the written NUL and the literal's own terminator, so the reader is given 31
  // characters. The NULs after the last group are neither blanks nor the end of the text.
  EXPECT_EQ(irsignal::readPronto(withNul, sizeof withNul, &code, nullptr, 0),
            ProntoError::kBadGroup);
}

TEST(ReadPronto, GivesTheHeaderTheSumAndTheBurstWords) {
  const char text[] = "0000 0073 0001 0001 0040 0020 0020 0C6A";
  ProntoCode code;
  uint16_t bursts[4] = {};
  ASSERT_EQ(irsignal::readPronto(text, std::strlen(text), &code, bursts, 4), ProntoError::kNone);
  EXPECT_EQ(code.carrierWord, 0x73u);
  EXPECT_EQ(code.onceCount, 1u);
  EXPECT_EQ(code.repeatCount, 1u);
  // Both sums are in carrier periods, not microseconds: 64 + 32 + 32 + 3178 = 3306 for the whole
  // code, of which the once part has 64 + 32 = 96.
  EXPECT_EQ(code.periods, 0x40u + 0x20 + 0x20 + 0xC6A);
  EXPECT_EQ(code.oncePeriods, 0x40u + 0x20);
  EXPECT_THAT(bursts, ElementsAre(0x40, 0x20, 0x20, 0xC6A));
  // The size is counted in words, not pairs or bytes: two pairs need four words, so room for three
  // is refused.
  EXPECT_EQ(irsignal::readPronto(text, std::strlen(text), &code, bursts, 3),
            ProntoError::kBufferTooSmall);
}

// A code longer than the room on the stack is read into the heap, once
// where the text is long enough for what its header says, and answers as
// readPronto() does: its error, or its words.
TEST(ReadProntoBursts, ReadsALongCodeAsReadProntoDoes) {
  // The counts in the header decide how much room is asked for: 0x0010 announces 32 words and
  // 0xFFFF announces 131070, while both texts hold four. Such a header must end in the same error
  // as readPronto() gives, whatever storage was chosen.
  const char* const texts[] = {
      "0000 006D 0003 0000 0156 00AB 0015 0040 0015 0E4A",  // longer than the stack's room
      "0000 006D 0001 0000 0156 00AB",                      // within it
      "0000 006D 0010 0000 0156 00AB 0015 0040",            // a header of more pairs
      "0000 006D FFFF 0000 0156 00AB 0015 0040",            // more than the text can hold
      "0000 006D 0003 0000 0156 00AB 0015 00G0 0015 0E4A",  // a bad group
  };
  for (const char* text : texts) {
    SCOPED_TRACE(text);
    ProntoCode expected;
    ProntoError error = irsignal::readPronto(text, std::strlen(text), &expected, nullptr, 0);
    // Room for exactly one pair: the second text just fits, and the first needs six words and has
    // to go to the heap.
    uint16_t stack[2];
    std::vector<uint16_t> heap;
    const uint16_t* bursts = nullptr;
    ProntoCode code;
    // This has to be an ASSERT: if the two readers disagreed, the comparison below could read
    // through a pointer that was never set.
    ASSERT_EQ(irsignal::readProntoBursts(text, &code, stack, 2, &heap, &bursts), error);
    // A refused text has no words to compare, and its pair counts cannot be used to size the
    // vector below.
    if (error != ProntoError::kNone) continue;
    // The count is widened before the addition and the doubling, so large pair counts cannot
    // overflow a narrower type.
    std::vector<uint16_t> words(2 * (size_t{expected.onceCount} + expected.repeatCount));
    ASSERT_EQ(irsignal::readPronto(text, std::strlen(text), &expected, words.data(), words.size()),
              ProntoError::kNone);
    EXPECT_EQ(std::vector<uint16_t>(bursts, bursts + words.size()), words);
    EXPECT_EQ(code.periods, expected.periods);
  }
}

TEST(ProntoRounding, FollowsTheStatedFormulas) {
  // 10^6 / (38000 × 0.241246) = 109.08; 10^6 / (109 × 0.241246) = 38029.4.
  EXPECT_EQ(irsignal::prontoCarrierWord(38000), 109u);
  EXPECT_EQ(irsignal::prontoCarrierWord(36000), 115u);  // 115.14
  EXPECT_EQ(irsignal::prontoCarrierWord(40000), 104u);  // 103.63
  EXPECT_EQ(irsignal::prontoCarrierHz(109), 38029u);
  EXPECT_EQ(irsignal::prontoCarrierHz(115), 36045u);  // 36045.2
  EXPECT_EQ(irsignal::prontoCarrierHz(104), 39857u);  // 39857.18
  // Zero serves as the answer for "no word", both for no carrier at all and for one too low to fit
  // 16 bits.
  EXPECT_EQ(irsignal::prontoCarrierWord(0), 0u);
  EXPECT_EQ(irsignal::prontoCarrierWord(63), 0u);      // word 65794 does not fit
  EXPECT_EQ(irsignal::prontoCarrierWord(64), 64768u);  // 64768.3
  // One period at word 109 is 26.2958 µs: 9000 µs is 342.26 periods.
  EXPECT_EQ(irsignal::prontoPeriods(9000, 109), 342u);
  EXPECT_EQ(irsignal::prontoPeriods(560, 109), 21u);  // 21.30
  EXPECT_EQ(irsignal::prontoPeriods(0, 109), 1u);     // at least one period
  // About 152,000 periods, more than a word holds, so the result stops at the largest word instead
  // of wrapping round.
  EXPECT_EQ(irsignal::prontoPeriods(4000000, 109), 0xFFFFu);
  // The way back starts from whole periods, so 9000 µs returns as 8993: the 0.26 period dropped
  // above is about 7 µs.
  EXPECT_EQ(irsignal::prontoMicros(342, 109), 8993u);  // 8993.17
  EXPECT_EQ(irsignal::prontoMicros(21, 109), 552u);    // 552.21
}

TEST(ProntoSignal, ReadsBothPartsInMicroseconds) {
  Signal signal;
  ASSERT_TRUE(irsignal::prontoToSignal("0000 006D 0001 0001 0156 00AB 0015 0E4A", &signal));
  // The frequency is worked out from word 0x6D = 109, so it is 38029 and not the nominal 38000.
  EXPECT_EQ(signal.carrierHz, 38029u);
  EXPECT_EQ(signal.dutyCycle, 0u);
  // At 26.2958 µs a period, 0x156 = 342 gives 8993.17 and 0xAB = 171 gives 4496.58, each rounded
  // to the nearest microsecond. In the repeat part 0x15 = 21 gives 552 and 0xE4A = 3658 gives
  // 96190.
  EXPECT_THAT(signal.once, ElementsAre(8993, 4497));
  EXPECT_THAT(signal.repeat, ElementsAre(552, 96190));
}

TEST(ProntoSignal, SaysWhyATextOrASignalDoesNotConvert) {
  Signal signal;
  // A marker value: a failed conversion must leave the caller's signal as it was, which is checked
  // below.
  signal.carrierHz = 1;
  std::string error;
  EXPECT_FALSE(irsignal::prontoToSignal("0000 006D 0001 0000 0156", &signal, &error));
  EXPECT_EQ(error, "the number of groups does not match the pair counts");
  EXPECT_EQ(signal.carrierHz, 1u);

  std::string text = "unchanged";
  struct Case {
    Signal signal;
    const char* error;
  };
  // The fields are carrier, duty cycle, once part and repeat part. A carrier of 20 Hz would need
  // word 207257, which 16 bits cannot hold. Each part must have an even number of durations by
  // itself, so the odd count is tried in both.
  const Case cases[] = {
      {{0, 0, {9000, 4500}, {}}, "a learned code needs a carrier frequency"},
      {{20, 0, {9000, 4500}, {}}, "the carrier frequency is out of range"},
      {{38000, 0, {9000, 4500, 560}, {}}, "a part has an odd number of durations"},
      {{38000, 0, {}, {560}}, "a part has an odd number of durations"},
      {{38000, 0, {}, {}}, "the signal has no durations"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.error);
    EXPECT_FALSE(irsignal::signalToPronto(c.signal, &text, &error));
    EXPECT_EQ(error, c.error);
    // The same string goes through every case, so a partial write by any refused signal would show
    // here.
    EXPECT_EQ(text, "unchanged");
  }
}

TEST(ProntoSignal, WritesUpperCaseGroupsAndCutsOverlongDurations) {
  // The durations meet each rounding case: 4500 µs is 171.1 periods and goes down to 00AB, 2250 µs
  // is 85.6 and goes up to 0056, 0 becomes 0001, and 4000000 becomes FFFF. The duty cycle of 33
  // leaves no trace in the text.
  Signal signal{38000, 33, {9000, 4500, 560, 0}, {9000, 2250, 560, 4000000}};
  std::string text;
  ASSERT_TRUE(irsignal::signalToPronto(signal, &text));
  EXPECT_EQ(text, "0000 006D 0002 0002 0156 00AB 0015 0001 0156 0056 0015 FFFF");
}

TEST(ProntoSignal, RoundTripsAreStable) {
  // Every carrier word from 2.1 kHz up comes back from its frequency.
  for (uint32_t word = 1; irsignal::prontoCarrierHz(word) >= 2100; ++word) {
    // Neighbouring words differ by about f² × 0.241246 / 10^6 Hz, which is 1.06 Hz at 2100 Hz.
    // Below about 2036 Hz the step is under 1 Hz, so two words can round to the same whole
    // frequency and the way back is no longer unique.
    ASSERT_EQ(irsignal::prontoCarrierWord(irsignal::prontoCarrierHz(word)), word);
  }
  // Random signals: Signal → Pronto → Signal → Pronto gives the same text,
  // and each duration moves by at most half a carrier period.
  std::mt19937 random(7);
  for (int round = 0; round < 2000; ++round) {
    Signal signal;
    // Carriers run from 2100 to 502099 Hz, starting where the word is known to survive the round
    // trip.
    signal.carrierHz = 2100 + random() % 500000;
    for (int i = random() % 8; i > 0; --i) {
      signal.once.push_back(1 + random() % 20000);
      signal.once.push_back(1 + random() % 200000);
    }
    // With an empty once part the repeat part gets at least one pair, since a signal without
    // durations is refused. Durations are added two at a time to keep each part even.
    for (int i = signal.once.empty() ? 1 + random() % 4 : random() % 4; i > 0; --i) {
      signal.repeat.push_back(1 + random() % 20000);
      signal.repeat.push_back(1 + random() % 200000);
    }
    std::string first, second;
    ASSERT_TRUE(irsignal::signalToPronto(signal, &first));
    Signal back;
    ASSERT_TRUE(irsignal::prontoToSignal(first, &back));
    ASSERT_TRUE(irsignal::signalToPronto(back, &second));
    // Only the first conversion may lose precision. Once the durations are whole periods, a second
    // pass must find the same words again.
    ASSERT_EQ(first, second);
    uint32_t word = irsignal::prontoCarrierWord(signal.carrierHz);
    double periodUs = word * 0.241246;
    for (size_t i = 0; i < signal.once.size(); ++i) {
      // Not for durations cut to one period at least or to 0xFFFF at most.
      if (signal.once[i] < periodUs || signal.once[i] >= irsignal::prontoMicros(0xFFFF, word)) {
        // Both cuts do occur: at word 109 a period is 26.3 µs and shorter marks are raised to it,
        // and at word 12 the longest duration is about 190 ms, less than the 200 ms drawn above.
        continue;
      }
      // Half a period is the rounding to whole periods, and the extra 1 allows for rounding to
      // whole microseconds. At word 109, 560 µs comes back as 552, 8 off where about 14.1 is
      // allowed.
      ASSERT_NEAR(back.once[i], signal.once[i], periodUs / 2 + 1) << first;
    }
  }
}

// Pronto's predefined formats: the message each stands for, rendered as the
// protocol table renders it, and written back in the format's spelling
// (with its own carrier word, which a reader ignores).
TEST(ProntoPredefined, ReadsEachFormatAsItsMessageAndWritesItBack) {
  // In the NEC1 rows each word holds two bytes: 10EF is D = 0x10 = 16 and S = 0xEF = 239, and 0DF2
  // is F = 0x0D = 13 with its complement, as 0x0D + 0xF2 = 0xFF. A row has its own written text
  // where the input's carrier word or letter case differs from what the writer uses.
  struct Case {
    const char* text;
    const char* message;
    const char* written;  // nullptr: the text itself
  } cases[] = {
      {"5000 0073 0000 0001 0005 000C", "RC5 D=5 F=12 T=0", nullptr},
      {"5000 0000 0000 0001 0014 001e", "RC5 D=20 F=30 T=0", "5000 0073 0000 0001 0014 001E"},
      {"5001 0073 0000 0002 0005 0041 0003 0000", "RC5x D=5 S=65 F=3 T=0", nullptr},
      {"6000 0073 0000 0001 0004 00FF", "RC6 D=4 F=255 T=0", nullptr},
      {"900A 006D 0000 0001 10EF 0DF2", "NEC1 D=16 S=239 F=13", "900A 006C 0000 0001 10EF 0DF2"},
      {"900A 006C 0000 0001 FE01 00FF", "NEC1 D=254 S=1 F=0", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    irsignal::Message message;
    std::string error;
    ASSERT_TRUE(irsignal::readPredefinedPronto(c.text, &message, &error)) << error;
    EXPECT_EQ(irsignal::describe(message), c.message);
    Signal signal, expected;
    ASSERT_TRUE(irsignal::predefinedProntoToSignal(c.text, &signal, &error)) << error;
    ASSERT_TRUE(irsignal::encode(message, &expected));
    // Comparing whole signals also covers the carrier, which must come from the protocol: the
    // second row's text has carrier word 0000.
    EXPECT_EQ(signal, expected);
    std::string text;
    ASSERT_TRUE(irsignal::messageToPredefinedPronto(message, &text, &error)) << error;
    EXPECT_EQ(text, c.written != nullptr ? c.written : c.text);
  }
}

TEST(ProntoPredefined, SaysWhyATextIsNoCodeItReadsOrAMessageHasNoFormat) {
  // The error is only a part of the expected message, so the rest of the wording can change
  // without breaking the test.
  struct Case {
    const char* text;
    const char* error;
  } cases[] = {
      {"0000 006D 0001 0000 0022 0BB8", "a learned code, not a predefined one"},
      {"0100 006D 0001 0000 0022 0BB8", "without a carrier (0100)"},
      {"900B 006C 0000 0001 10EF 0DF2", "Pronto format 900B is not read here"},
      {"5000 0073 0000 0002 0005 000C 0000 0000", "has the pair counts 0000 0001"},
      {"5000 0073 0000 0001 0020 000C", "out of its range"},
      {"5001 0073 0000 0002 0005 0041 0003 0001", "ends in 0000"},
      {"900A 006C 0000 0001 10EF 0DF3", "does not end in the complement"},
      {"5000 0073 0000 0001 0005 00xC", "not Pronto words"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    irsignal::Message message;
    std::string error;
    EXPECT_FALSE(irsignal::readPredefinedPronto(c.text, &message, &error));
    EXPECT_THAT(error, ::testing::HasSubstr(c.error));
  }
  std::string text, error;
  EXPECT_FALSE(
      irsignal::messageToPredefinedPronto({irsignal::Protocol::kSony12, {}}, &text, &error));
  EXPECT_THAT(error, ::testing::HasSubstr("Sony12 has no predefined Pronto format"));
  irsignal::Message toggled{irsignal::Protocol::kRc5, {}};
  // The same protocol with T=0 is written above. The formats read back as T=0, so writing T=1
  // would lose the toggle without notice, and it is refused.
  toggled.params.t = 1;
  EXPECT_FALSE(irsignal::messageToPredefinedPronto(toggled, &text, &error));
  EXPECT_THAT(error, ::testing::HasSubstr("toggle"));
}

TEST(ProntoCorpus, EveryRealCodeReadsWithTheListedCarrierAndWritesBackAlike) {
  auto codes = loadCorpusCodes();
  // Without the corpus the loop would run over nothing and pass, so the test reports itself as
  // skipped.
  if (codes.empty()) GTEST_SKIP() << "the shared corpus (../shared/ir-corpus) is not there";
  for (const auto& code : codes) {
    SCOPED_TRACE(code.source + " " + code.button);
    Signal signal;
    std::string error;
    ASSERT_TRUE(irsignal::prontoToSignal(code.pronto, &signal, &error)) << error;
    // The listed carrier is the one the code was made from: it gives the
    // same carrier word as the one read back.
    EXPECT_EQ(irsignal::prontoCarrierWord(signal.carrierHz),
              irsignal::prontoCarrierWord(code.carrierHz));
    std::string text;
    ASSERT_TRUE(irsignal::signalToPronto(signal, &text));
    // The comparison is exact, so it also holds the writer to the corpus's spelling: letter case,
    // single blanks and no line end.
    EXPECT_EQ(text, code.pronto);
  }
}

}  // namespace
