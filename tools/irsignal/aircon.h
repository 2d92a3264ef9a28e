// Air conditioners' state messages: one long message per press holding the
// whole setting (mode, temperature, fan...), not a key. Each family that
// real captures hold most is described by its timing (a header, bits of
// pulse distance), the sections it sends (some in two or three, or the
// message and a copy or its complement), the bytes every message opens
// with, and its checksum. A capture is named after a family only where all
// of that holds, the checksum included.
#ifndef TARVEX_TOOLS_IRSIGNAL_AIRCON_H_
#define TARVEX_TOOLS_IRSIGNAL_AIRCON_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace irsignal {

struct AirConState {
  const char* family = nullptr;  // "Daikin AC", ...; null when no family reads it
  std::vector<uint8_t> bytes;    // the state as the checksum covers it, in the order sent
  // The setting in words where the family's layout is public and simple
  // ("cool, 25 C, on"); empty otherwise.
  std::string settings;
};

// Reads an air conditioner's state from a capture's `n` durations (marks
// first). Timing within ±25 % of each family's (±35 % on a header), or
// ±100 µs where that is more. False when no family reads it.
bool readAirCon(const uint32_t* d, size_t n, AirConState* state);

// The families, for documentation and help: "Daikin AC, ...".
std::string airConFamilies();

}  // namespace irsignal

#endif  // TARVEX_TOOLS_IRSIGNAL_AIRCON_H_
