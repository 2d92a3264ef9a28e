// Code texts for people: the shared reader's header and sums, turned into a
// carrier frequency and lengths, and its burst words into what the code
// decodes to. A listing describes every code of a file, so a code is read
// once, without allocating, and the numbers are written without printf's
// exact decimal expansion (the same text all the same).
#include "codes/code_description.h"

#include <cstdint>
#include <vector>

#include "codes/fixed_text.h"
#include "irsignal/pronto.h"

namespace {

void timingOf(const irsignal::ProntoCode& code, CodeTiming* timing) {
  uint64_t repeatCycles = code.periods - code.oncePeriods;
  double periodUs = code.carrierWord * kProntoClockUs;
  timing->carrierHz = 1e6 / periodUs;
  timing->onceBursts = static_cast<int>(code.onceCount);
  timing->repeatBursts = static_cast<int>(code.repeatCount);
  timing->onceMs = static_cast<double>(code.oncePeriods) * periodUs / 1000.0;
  timing->repeatMs = static_cast<double>(repeatCycles) * periodUs / 1000.0;
}

}  // namespace

bool measureCode(const std::string& text, CodeTiming* timing) {
  // The reader adds up the once part as it goes: one pass tells it all.
  irsignal::ProntoCode code;
  if (irsignal::readPronto(text.data(), text.size(), &code, nullptr, 0) !=
      irsignal::ProntoError::kNone) {
    return false;
  }
  timingOf(code, timing);
  return true;
}

// Reads `text`'s header and burst words (on the stack for codes of up to
// 256 pairs) and hands them to `use`. False for any text the reader refuses.
template <class Use>
bool withBursts(const std::string& text, CodeTiming* timing, Use use) {
  constexpr size_t kOnStack = 512;
  uint16_t onStack[kOnStack];
  std::vector<uint16_t> onHeap;
  const uint16_t* bursts = nullptr;
  irsignal::ProntoCode code;
  irsignal::ProntoError error =
      irsignal::readProntoBursts(text, &code, onStack, kOnStack, &onHeap, &bursts);
  if (error != irsignal::ProntoError::kNone) return false;
  timingOf(code, timing);
  use(code, bursts);
  return true;
}

bool readCode(const std::string& text, CodeTiming* timing, irsignal::Reading* reading) {
  return withBursts(text, timing, [reading](const irsignal::ProntoCode& code, const uint16_t* b) {
    *reading = irsignal::readBursts(code, b);
  });
}

std::string describeCode(const std::string& text) {
  CodeTiming code;
  if (!measureCode(text, &code)) {
    return "not in Pronto hex (" + std::to_string(text.size()) + " characters)";
  }
  return timingText(code);
}

void appendTiming(std::string* line, const CodeTiming& code) {
  appendFixed(line, code.carrierHz, 0);
  line->append(" Hz, ");
  if (code.repeatBursts == 0) {
    appendFixed(line, code.onceMs, 1);
    line->append(" ms");
  } else if (code.onceBursts == 0) {
    appendFixed(line, code.repeatMs, 1);
    line->append(" ms repeating");
  } else {
    appendFixed(line, code.onceMs, 1);
    line->append(" ms + ");
    appendFixed(line, code.repeatMs, 1);
    line->append(" ms repeating");
  }
}

std::string timingText(const CodeTiming& code) {
  std::string line;
  line.reserve(48);
  appendTiming(&line, code);
  return line;
}
