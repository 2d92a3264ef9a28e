// The simulated driver's settings: connected devices, versions, the transmit
// log, the learn queue and the faults to inject. Read from a file of
// KEY=value lines and from TARVEX_SIM_<KEY> environment variables, and
// changed one key at a time by tests through tarvexSimSet.
#ifndef TARVEX_SIM_SIM_CONFIG_H_
#define TARVEX_SIM_SIM_CONFIG_H_

#include <stdint.h>

#include <string>
#include <vector>

namespace sim {

// A set of 1-based call numbers of one entry point ("2,5"), or every call.
struct CallSet {
  bool all = false;
  std::vector<uint64_t> calls;
  bool has(uint64_t call) const;
};

struct Config {
  std::vector<std::string> devices{"Tarvex"};  // DEVICES
  uint32_t driverVersion = 2670;                 // DRIVER_VERSION
  uint32_t interfaceVersion = 0x100;             // INTERFACE_VERSION
  bool logOff = false;                           // LOG=off
  std::string logPath;                           // LOG; empty: the default file
  std::string learnQueue;                        // LEARN_QUEUE; empty: nothing queued
  uint32_t learnDelayMs = 1000;                  // LEARN_DELAY_MS
  CallSet failDrvInfo;                           // FAIL_DRVINFO
  uint32_t openError = 0;                        // OPEN_ERROR; 0: opens are not refused
  bool openResultZero = false;                   // OPEN_RESULT_ZERO
  CallSet transmitFail;                          // TRANSMIT_FAIL
  bool learnFail = false;                        // LEARN_FAIL
  uint32_t learnIgnoreAbortMs = 0;               // LEARN_IGNORE_ABORT_MS
  bool learnNoNul = false;                       // LEARN_NO_NUL
};

// The transmit log's file: LOG, or tarvexdrv-transmit.log in the system's
// temporary folder. Empty while the log is off.
std::string logFile(const Config& config);

// Sets one key (without the TARVEX_SIM_ prefix; any letter case) from its
// text. A null or empty value restores the key's default, except for
// DEVICES, where an empty list means no device is connected. CONFIG reads
// the keys of the file it names. False for an unknown key or a value that
// does not parse; the setting is then unchanged.
bool applyKey(Config* config, const std::string& key, const char* value);

// Reads the keys of a KEY=value file: one key a line, blanks around key and
// value ignored, lines starting with # and blank lines skipped; a key may
// carry the TARVEX_SIM_ prefix. False when the file cannot be read.
bool applyFile(Config* config, const std::string& path);

// The settings as a freshly loaded driver sees them: the defaults, then the
// file named by TARVEX_SIM_CONFIG, then each TARVEX_SIM_<KEY> variable.
Config configFromEnvironment();

}  // namespace sim

#endif  // TARVEX_SIM_SIM_CONFIG_H_
