// Code texts for people: the shared reader's burst words added up per part.
#include "code_description.h"

#include <cstdint>
#include <cstdio>
#include <vector>

#include "irsignal/pronto.h"

bool measureCode(const std::string& text, CodeTiming* timing) {
  // The first read checks the text and gives the pair counts; the second,
  // of the same text, cannot fail and stores the burst words.
  irsignal::ProntoCode code;
  if (irsignal::readPronto(text.data(), text.size(), &code, nullptr, 0) !=
      irsignal::ProntoError::kNone) {
    return false;
  }
  size_t onceWords = 2 * static_cast<size_t>(code.onceCount);
  std::vector<uint16_t> bursts(onceWords + 2 * static_cast<size_t>(code.repeatCount));
  irsignal::readPronto(text.data(), text.size(), &code, bursts.data(), bursts.size());

  uint64_t onceCycles = 0;
  for (size_t i = 0; i < onceWords; ++i) onceCycles += bursts[i];
  uint64_t repeatCycles = code.periods - onceCycles;
  double periodUs = code.carrierWord * kProntoClockUs;
  timing->carrierHz = 1e6 / periodUs;
  timing->onceBursts = static_cast<int>(code.onceCount);
  timing->repeatBursts = static_cast<int>(code.repeatCount);
  timing->onceMs = onceCycles * periodUs / 1000.0;
  timing->repeatMs = repeatCycles * periodUs / 1000.0;
  return true;
}

std::string describeCode(const std::string& text) {
  CodeTiming code;
  char line[128];
  if (!measureCode(text, &code)) {
    std::snprintf(line, sizeof line, "not in Pronto hex (%lu characters)",
                  static_cast<unsigned long>(text.size()));
  } else if (code.repeatBursts == 0) {
    std::snprintf(line, sizeof line, "%.0f Hz, %.1f ms", code.carrierHz, code.onceMs);
  } else if (code.onceBursts == 0) {
    std::snprintf(line, sizeof line, "%.0f Hz, %.1f ms repeating", code.carrierHz, code.repeatMs);
  } else {
    std::snprintf(line, sizeof line, "%.0f Hz, %.1f ms + %.1f ms repeating", code.carrierHz,
                  code.onceMs, code.repeatMs);
  }
  return line;
}
