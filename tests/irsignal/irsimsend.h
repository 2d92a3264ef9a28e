// LIRC's own transmitter as the tests' reference: irsimsend (Debian's lirc)
// writes the durations it would send for a key to simsend.out. Shared by
// the IR-signal library's tests and irhost's import tests, which hold what
// they render to it.
#ifndef TARVEX_TESTS_IRSIGNAL_IRSIMSEND_H_
#define TARVEX_TESTS_IRSIGNAL_IRSIMSEND_H_

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "irsignal/signal.h"
#include "support/test_files.h"

namespace irsignal {

// Whether irsimsend can be run here (never on Windows).
bool haveIrsimsend();

// The folder of Debian's lirc-compat-remotes (TARVEX_LIRC_REMOTES overrides).
std::filesystem::path lircRemotesFolder();

// The files of that folder and the folders below it, sorted: those named
// lircd.conf* (the remote definitions), or with `everyDefinition` every
// file but the README, the few definitions named otherwise among them.
// Empty when the folder is missing.
std::vector<std::filesystem::path> lircCompatFiles(bool everyDefinition = false);

// Runs irsimsend in a folder of its own (its log too), one remote at a time.
class Irsimsend {
 public:
  Irsimsend();
  Irsimsend(const Irsimsend&) = delete;
  Irsimsend& operator=(const Irsimsend&) = delete;

  // Sends each of `keys` of the remote in `conf` as one press of `frames`
  // frames (the first and frames - 1 repeats). Returns the durations in
  // order, pulse first, a run of one kind merged; empty when irsimsend
  // sends nothing (or only spaces, which is no signal). One key is sent by
  // name, several through a key list.
  Durations send(const std::string& conf, const std::vector<std::string>& keys, int frames);

 private:
  TempFolder folderOwned_;  // removed with all it holds at the end
  std::filesystem::path folder_;
};

// The lines `first` to `last` of `text` (1-based), counted as the LIRC
// reader counts them, each ended with LF.
std::string linesOf(const std::string& text, int first, int last);

// " +9000 -4500 ..." for `count` durations from `from`, for failure messages.
std::string show(const Durations& durations, size_t from, size_t count);

// One period of a carrier of `hz` in whole microseconds, rounded up; 0 for
// an unknown carrier (0 Hz). The tolerance of a comparison with LIRC.
inline uint32_t carrierPeriodUs(uint32_t hz) { return hz == 0 ? 0 : (1000000 + hz - 1) / hz; }

// The first index where the two differ by more than `tolerance`, or -1.
long firstDifference(const Durations& ours, const Durations& lirc, uint32_t tolerance);

}  // namespace irsignal

#endif  // TARVEX_TESTS_IRSIGNAL_IRSIMSEND_H_
