// Code texts told to people: the timing irhost works out from the shared
// Pronto reader's words, and the one line it shows. Which texts are codes is
// the shared reader's table (tests/irsignal); here only what irhost makes of
// its verdict.
#include "codes/code_description.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// A 38 kHz code: frequency word 006D, one pair sent once (9 ms on, 4.5 ms
// off in carrier periods) and one pair that repeats.
const char kCode[] = "0000 006D 0001 0001 0156 00AB 0015 0E4A";

TEST(CodeTiming, ReadsCarrierAndLengths) {
  CodeTiming code;
  ASSERT_TRUE(measureCode(kCode, &code));
  double periodUs = 0x6D * kProntoClockUs;
  EXPECT_NEAR(code.carrierHz, 1e6 / periodUs, 1e-6);
  EXPECT_NEAR(code.carrierHz, 38029, 1);
  EXPECT_EQ(code.onceBursts, 1);
  EXPECT_EQ(code.repeatBursts, 1);
  EXPECT_NEAR(code.onceMs, (0x156 + 0xAB) * periodUs / 1000, 1e-9);
  EXPECT_NEAR(code.repeatMs, (0x15 + 0xE4A) * periodUs / 1000, 1e-9);
}

// A code without burst pairs is refused like any other broken text.
TEST(CodeTiming, RefusesWhatTheSharedReaderRefusesAndKeepsTheTiming) {
  const char* cases[] = {
      "",
      "0000 006D 0001 0000 0156",      // one duration short
      "0000 006D 0001 0000 0156 0AB",  // a word of three digits
      "0000 006D 0000 0000",           // no burst pair
  };
  for (const char* text : cases) {
    SCOPED_TRACE(text);
    CodeTiming code;
    code.onceBursts = 99;
    EXPECT_FALSE(measureCode(text, &code));
    EXPECT_EQ(code.onceBursts, 99);
  }
}

TEST(CodeTiming, DescribesCodesForPeople) {
  EXPECT_EQ(describeCode("0000 006D 0001 0000 0156 00AB"), "38029 Hz, 13.5 ms");
  EXPECT_EQ(describeCode("0000 006D 0000 0001 0156 00AB"), "38029 Hz, 13.5 ms repeating");
  EXPECT_EQ(describeCode(kCode), "38029 Hz, 13.5 ms + 96.7 ms repeating");
  EXPECT_EQ(describeCode("hello"), "not in Pronto hex (5 characters)");
  EXPECT_EQ(describeCode("0000 006D 0000 0000"), "not in Pronto hex (19 characters)");
}

}  // namespace
