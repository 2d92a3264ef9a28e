// Code texts for people: the shared reader's header and sums, turned into a
// carrier frequency and lengths. A listing describes every code of a file,
// so a code is read once, without allocating, and the numbers are written
// without printf's exact decimal expansion (the same text all the same).
#include "code_description.h"

#include <cstdint>

#include "fixed_text.h"
#include "irsignal/pronto.h"

bool measureCode(const std::string& text, CodeTiming* timing) {
  // The reader adds up the once part as it goes: one pass tells it all.
  irsignal::ProntoCode code;
  if (irsignal::readPronto(text.data(), text.size(), &code, nullptr, 0) !=
      irsignal::ProntoError::kNone) {
    return false;
  }
  uint64_t repeatCycles = code.periods - code.oncePeriods;
  double periodUs = code.carrierWord * kProntoClockUs;
  timing->carrierHz = 1e6 / periodUs;
  timing->onceBursts = static_cast<int>(code.onceCount);
  timing->repeatBursts = static_cast<int>(code.repeatCount);
  timing->onceMs = static_cast<double>(code.oncePeriods) * periodUs / 1000.0;
  timing->repeatMs = static_cast<double>(repeatCycles) * periodUs / 1000.0;
  return true;
}

std::string describeCode(const std::string& text) {
  CodeTiming code;
  if (!measureCode(text, &code)) {
    return "not in Pronto hex (" + std::to_string(text.size()) + " characters)";
  }
  std::string line;
  line.reserve(48);
  appendFixed(&line, code.carrierHz, 0);
  line += " Hz, ";
  if (code.repeatBursts == 0) {
    appendFixed(&line, code.onceMs, 1);
    line += " ms";
  } else if (code.onceBursts == 0) {
    appendFixed(&line, code.repeatMs, 1);
    line += " ms repeating";
  } else {
    appendFixed(&line, code.onceMs, 1);
    line += " ms + ";
    appendFixed(&line, code.repeatMs, 1);
    line += " ms repeating";
  }
  return line;
}
