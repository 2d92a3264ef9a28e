// Fixed-decimal text: the same as printf's for every value, ties included.
#include "codes/fixed_text.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>

namespace {

std::string printfText(double value, int decimals) {
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  return text;
}

std::string fixedText(double value, int decimals) {
  std::string text = "x";  // appended to, never replaced
  appendFixed(&text, value, decimals);
  return text.substr(1);
}

TEST(FixedText, WritesWhatPrintfWrites) {
  const double values[] = {0,      0.04,    0.05,  0.15,  0.25,    0.35,    2.5,
                           107.45, 107.55,  0.995, 9.95,  38029.4, 38029.5, 999999.95,
                           -1.25,  -0.0001, 1e12,  1e300, 1.0 / 3, 2.0 / 3};
  for (double value : values) {
    for (int decimals = 0; decimals <= 3; ++decimals) {
      EXPECT_EQ(fixedText(value, decimals), printfText(value, decimals))
          << value << " " << decimals;
    }
  }
  // The carrier frequencies and lengths of codes: quotients of whole numbers.
  std::mt19937_64 random(7);
  for (int i = 0; i < 200000; ++i) {
    double value = static_cast<double>(random() % 20000000) * (0x6D * 0.241246) / 1000.0;
    if (i % 2 == 1) value = 1e6 / (static_cast<double>(random() % 0xFFFF + 1) * 0.241246);
    int decimals = i % 4;
    ASSERT_EQ(fixedText(value, decimals), printfText(value, decimals)) << value << " " << decimals;
  }
}

}  // namespace
