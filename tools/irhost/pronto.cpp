// Pronto hex code texts: reading the preamble and adding up the durations.
#include "pronto.h"

#include <cstdio>
#include <vector>

namespace {

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Splits at blanks into words of four hex digits; false at any other word.
bool readWords(const std::string& text, std::vector<unsigned>* words) {
  size_t i = 0;
  while (i < text.size()) {
    if (text[i] == ' ' || text[i] == '\t') {
      ++i;
      continue;
    }
    size_t start = i;
    unsigned value = 0;
    while (i < text.size() && text[i] != ' ' && text[i] != '\t') {
      int d = hexDigit(text[i]);
      if (d < 0 || i - start >= 4) return false;
      value = value * 16 + static_cast<unsigned>(d);
      ++i;
    }
    if (i - start != 4) return false;
    words->push_back(value);
  }
  return true;
}

}  // namespace

bool readProntoCode(const std::string& text, ProntoCode* code) {
  std::vector<unsigned> words;
  if (!readWords(text, &words) || words.size() < 4) return false;
  if (words[0] != 0 || words[1] == 0) return false;
  size_t once = words[2];
  size_t repeat = words[3];
  if (words.size() != 4 + 2 * (once + repeat)) return false;

  double periodUs = words[1] * kProntoClockUs;
  unsigned long onceCycles = 0;
  unsigned long repeatCycles = 0;
  for (size_t i = 4; i < 4 + 2 * once; ++i) onceCycles += words[i];
  for (size_t i = 4 + 2 * once; i < words.size(); ++i) repeatCycles += words[i];

  code->carrierHz = 1e6 / periodUs;
  code->onceBursts = static_cast<int>(once);
  code->repeatBursts = static_cast<int>(repeat);
  code->onceMs = onceCycles * periodUs / 1000.0;
  code->repeatMs = repeatCycles * periodUs / 1000.0;
  return true;
}

std::string describeCode(const std::string& text) {
  ProntoCode code;
  char line[128];
  if (!readProntoCode(text, &code)) {
    std::snprintf(line, sizeof line, "not in Pronto hex (%lu characters)",
                  static_cast<unsigned long>(text.size()));
  } else if (code.repeatBursts == 0) {
    std::snprintf(line, sizeof line, "%.0f Hz, %.1f ms", code.carrierHz, code.onceMs);
  } else if (code.onceBursts == 0) {
    std::snprintf(line, sizeof line, "%.0f Hz, %.1f ms repeating", code.carrierHz,
                  code.repeatMs);
  } else {
    std::snprintf(line, sizeof line, "%.0f Hz, %.1f ms + %.1f ms repeating", code.carrierHz,
                  code.onceMs, code.repeatMs);
  }
  return line;
}
