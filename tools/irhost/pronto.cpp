// Pronto hex code texts for people: the shared reader's header and sums,
// turned into a carrier frequency and lengths.
#include "pronto.h"

#include "fixed_text.h"
#include "irsignal/pronto.h"

// One pass of the tools' shared reader, which adds up the once part as it
// goes: a listing reads every code of a file, so nothing is read twice and
// nothing is allocated.
bool readProntoCode(const std::string& text, ProntoCode* code) {
  irsignal::ProntoCode read;
  if (irsignal::readPronto(text.data(), text.size(), &read, nullptr, 0) !=
      irsignal::ProntoError::kNone) {
    return false;
  }
  double periodUs = read.carrierWord * kProntoClockUs;
  code->carrierHz = 1e6 / periodUs;
  code->onceBursts = static_cast<int>(read.onceCount);
  code->repeatBursts = static_cast<int>(read.repeatCount);
  code->onceMs = static_cast<double>(read.oncePeriods) * periodUs / 1000.0;
  code->repeatMs = static_cast<double>(read.periods - read.oncePeriods) * periodUs / 1000.0;
  return true;
}

std::string describeCode(const std::string& text) {
  ProntoCode code;
  if (!readProntoCode(text, &code)) {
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
