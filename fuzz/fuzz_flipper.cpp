// Fuzz target: any bytes as a Flipper .ir file. The reader must neither
// crash nor read out of bounds; what it reads must be well formed (parts of
// even length, no zero duration, parsed signals decoding to their message);
// and writing the signals and reading them again must give them back.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "irsignal/flipper.h"

namespace {

[[noreturn]] void fail(const char* what, const std::string& name) {
  std::fprintf(stderr, "fuzz_flipper: %s: signal '%s'\n", what, name.c_str());
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  irsignal::FlipperFile file;
  irsignal::FlipperProblem error;
  if (!irsignal::readFlipper(text, &file, &error)) {
    if (error.text.empty()) fail("a refused file gives no reason", "");
    return 0;
  }
  for (const auto& problem : file.problems) {
    if (problem.line < 1 || problem.text.empty())
      fail("a problem without line or text", problem.name);
  }
  for (auto& s : file.signals) {
    const irsignal::Signal& signal = s.signal;
    if (s.name.empty()) fail("a signal without a name", s.name);
    if (signal.once.size() % 2 != 0 || signal.repeat.size() % 2 != 0 || signal.once.empty()) {
      fail("a part of odd length or an empty signal", s.name);
    }
    for (uint32_t d : signal.once) {
      if (d == 0) fail("a duration of zero", s.name);
    }
    if (s.parsed) {
      irsignal::FlipperParsed back;
      irsignal::Decoded decoded = irsignal::decode(signal);
      if (!irsignal::messageToFlipper(decoded.message, &back))
        fail("a parsed signal does not decode", s.name);
      irsignal::Message a, b;
      if (!irsignal::flipperToMessage(back, &a, nullptr) ||
          !irsignal::flipperToMessage(s.message, &b, nullptr) || a != b) {
        fail("a parsed signal decodes to another message", s.name);
      }
    }
    // A raw block always carries a duty cycle; the writer puts 0.33 for none,
    // and a carrier the Flipper loads.
    if (!s.parsed && s.signal.dutyCycle == 0) s.signal.dutyCycle = 33;
    if (!s.parsed) {
      s.signal.carrierHz =
          std::clamp(s.signal.carrierHz, irsignal::kFlipperMinRawHz, irsignal::kFlipperMaxRawHz);
    }
  }
  // Nor more durations than the Flipper loads: such a signal is left out.
  file.signals.erase(std::remove_if(file.signals.begin(), file.signals.end(),
                                    [](const irsignal::FlipperSignal& s) {
                                      return !s.parsed && s.signal.once.size() >
                                                              irsignal::kFlipperMaxRawDurations;
                                    }),
                     file.signals.end());
  irsignal::FlipperFile again;
  if (!irsignal::readFlipper(irsignal::writeFlipper(file.signals), &again, &error)) {
    fail("the written file does not read", "");
  }
  if (!again.problems.empty() || again.signals.size() != file.signals.size()) {
    fail("the written file reads otherwise", "");
  }
  for (size_t i = 0; i < again.signals.size(); ++i) {
    if (again.signals[i].name != file.signals[i].name ||
        again.signals[i].signal != file.signals[i].signal) {
      fail("a signal comes back changed", file.signals[i].name);
    }
  }
  return 0;
}
