// Checking and decoding Pronto hex codes, with no help from the C runtime.
#include "pronto.h"

namespace sim {

namespace {

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool isBlank(char c) { return c == ' ' || c == '\t'; }
bool isSpace(char c) { return isBlank(c) || c == '\r' || c == '\n'; }

}  // namespace

bool parsePronto(const char* text, ProntoCode* code) {
  if (text == nullptr) return false;
  const char* p = text;
  while (isSpace(*p)) ++p;

  ProntoCode c = {0, 0, 0, 0};
  uint64_t index = 0;
  uint64_t expected = 0;  // total groups, known after the fourth
  while (*p != '\0' && *p != '\r' && *p != '\n') {
    // One group of exactly four hex digits.
    uint32_t word = 0;
    for (int i = 0; i < 4; ++i) {
      int d = hexDigit(p[i]);
      if (d < 0) return false;
      word = word * 16 + static_cast<uint32_t>(d);
    }
    p += 4;

    switch (index) {
      case 0:
        if (word != 0) return false;
        break;
      case 1:
        if (word == 0) return false;
        c.carrierWord = word;
        break;
      case 2:
        c.onceCount = word;
        break;
      case 3:
        c.repeatCount = word;
        if (c.onceCount + c.repeatCount == 0) return false;
        expected = 4 + 2 * (static_cast<uint64_t>(c.onceCount) + c.repeatCount);
        break;
      default:
        if (index >= expected) return false;
        c.periods += word;
        break;
    }
    ++index;

    // Blanks between groups: none after a group means a fifth digit or a
    // stray character, unless the code ends here.
    const char* groupEnd = p;
    while (isBlank(*p)) ++p;
    if (p == groupEnd && *p != '\0' && *p != '\r' && *p != '\n') return false;
  }
  while (isSpace(*p)) ++p;
  if (*p != '\0') return false;
  if (index < 4 || index != expected) return false;
  *code = c;
  return true;
}

uint32_t carrierHz(const ProntoCode& code) {
  // 10^6 / (w × 0.241246) = 10^12 / (w × 241246), rounded.
  uint64_t divisor = static_cast<uint64_t>(code.carrierWord) * 241246u;
  return static_cast<uint32_t>((1000000000000ull + divisor / 2) / divisor);
}

uint64_t durationTenthsMs(const ProntoCode& code) {
  // periods × w × 0.241246 µs, in tenths of a millisecond (100 µs).
  double tenths = static_cast<double>(code.periods) * code.carrierWord * 0.241246 / 100.0;
  return static_cast<uint64_t>(tenths + 0.5);
}

}  // namespace sim
