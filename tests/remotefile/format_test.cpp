// The remote file's rules on their own: how numbers read and are written,
// and which names begin with a setting's keyword.
#include "remotefile/format.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// One text and its expected reading; `value` counts only when `read` is true.
struct NumberCase {
  const char* text;
  bool read;
  uint32_t value;
};

// Values are taken modulo 2^32, and a minus sign negates within that range: "-4294967295" gives
// 4294967296 - 4294967295 = 1. Leading blanks and line ends are skipped, but a sign must be
// followed directly by a digit.
TEST(ReadNumber, ReadsUnsignedDecimalsWithSignAndWrapAround) {
  const NumberCase cases[] = {
      {"0", true, 0},
      {"42", true, 42},
      {"  \t42", true, 42},
      {"\r\n7", true, 7},
      {"+7", true, 7},
      {"-1", true, 0xFFFFFFFFu},
      {"-4294967295", true, 1},
      {"4294967295", true, 0xFFFFFFFFu},
      {"4294967296", true, 0},  // one C runtime says 0 here, the other 4294967295
      {"4294967297", true, 1},
      {"9999999999999", true, static_cast<uint32_t>(9999999999999ull % 4294967296ull)},
      {"18446744073709551617", true, 1},  // 2^64 + 1
      {"12abc", true, 12},
      {"007", true, 7},
      {"3 4", true, 3},
      {"", false, 0},
      {"   ", false, 0},
      {"abc", false, 0},
      {"+", false, 0},
      {"-", false, 0},
      {"- 5", false, 0},
      {"+-5", false, 0},
  };
  for (const NumberCase& c : cases) {
    SCOPED_TRACE(c.text);
    // A start value that no case expects shows that a refused text leaves the output untouched.
    uint32_t value = 12345;
    std::string text = c.text;
    EXPECT_EQ(readNumber(text.data(), text.data() + text.size(), &value), c.read);
    EXPECT_EQ(value, c.read ? c.value : 12345u);
  }
}

TEST(ReadNumber, StopsAtTheEndItIsGiven) {
  const char text[] = "123456";
  uint32_t value = 0;
  // The digits go on after the given end, so reading up to the NUL would give 123456.
  EXPECT_TRUE(readNumber(text, text + 3, &value));
  EXPECT_EQ(value, 123u);
}

TEST(FormatNumber, WritesDecimalDigits) {
  // Exactly the ten digits of 4294967295, with no room for a NUL; the returned length marks the
  // end of the text.
  char out[10];
  EXPECT_EQ(std::string(out, formatNumber(0, out)), "0");
  EXPECT_EQ(std::string(out, formatNumber(4294967295u, out)), "4294967295");
  EXPECT_EQ(std::string(out, formatNumber(1000, out)), "1000");
}

// Only the start of the text counts: "DEVICENUMBERUP" matches although more letters follow, while
// a blank or tab in front prevents a match.
TEST(SettingOf, FindsAKeywordAtTheStartInAnyLetterCase) {
  const struct {
    const char* text;
    Setting setting;
  } cases[] = {
      {"DeviceNumber 3", kDeviceSetting},    {"devicenumber", kDeviceSetting},
      {"DEVICENUMBERUP", kDeviceSetting},    {"RepeatCount", kRepeatSetting},
      {"repeatCOUNTdown 5", kRepeatSetting}, {"DeviceNumbe", kNoSetting},
      {" DeviceNumber 3", kNoSetting},       {"\tRepeatCount 3", kNoSetting},
      {"dEVICEnUMBER9", kDeviceSetting},     {"", kNoSetting},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(settingOf(c.text, std::string(c.text).size()), c.setting);
  }
}

}  // namespace
