// Shows a Signal in test failures as carrier, duty cycle and durations
// ("38000 Hz 33 % once +9000 -4500 ... repeat ...") instead of bytes.
#ifndef TARVEX_TESTS_IRSIGNAL_SIGNAL_PRINT_H_
#define TARVEX_TESTS_IRSIGNAL_SIGNAL_PRINT_H_

#include <ostream>

#include "irsignal/signal.h"

namespace irsignal {

inline void printDurations(const Durations& durations, std::ostream* out) {
  for (size_t i = 0; i < durations.size(); ++i) *out << (i % 2 == 0 ? " +" : " -") << durations[i];
}

inline void PrintTo(const Signal& signal, std::ostream* out) {
  *out << signal.carrierHz << " Hz " << signal.dutyCycle << " % once";
  printDurations(signal.once, out);
  *out << " repeat";
  printDurations(signal.repeat, out);
}

}  // namespace irsignal

#endif  // TARVEX_TESTS_IRSIGNAL_SIGNAL_PRINT_H_
