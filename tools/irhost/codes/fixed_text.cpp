// Rounding in integers where it cannot differ from printf's: the scaled
// value is computed with an error far below a millionth, so a fraction
// that is not within a millionth of one half rounds the same either way.
#include "codes/fixed_text.h"

#include <cmath>
#include <cstdint>
#include <cstdio>

void appendFixed(std::string* out, double value, int decimals) {
  static const uint64_t kScale[] = {1, 10, 100, 1000};
  char text[64];
  if (value >= 0 && value < 1e12 && decimals >= 0 && decimals <= 3) {
    double scaled = value * static_cast<double>(kScale[decimals]);
    double whole = std::floor(scaled);
    double fraction = scaled - whole;
    if (std::fabs(fraction - 0.5) > 1e-6) {
      uint64_t rounded = static_cast<uint64_t>(whole) + (fraction > 0.5 ? 1 : 0);
      uint64_t integer = rounded / kScale[decimals];
      uint64_t rest = rounded % kScale[decimals];
      char* end = text + sizeof text;
      char* p = end;
      for (int i = 0; i < decimals; ++i, rest /= 10) *--p = static_cast<char>('0' + rest % 10);
      if (decimals > 0) *--p = '.';
      do {
        *--p = static_cast<char>('0' + integer % 10);
        integer /= 10;
      } while (integer != 0);
      out->append(p, end);
      return;
    }
  }
  int n = std::snprintf(text, sizeof text, "%.*f", decimals, value);
  if (n > 0) out->append(text, static_cast<size_t>(n) < sizeof text ? n : sizeof text - 1);
}
