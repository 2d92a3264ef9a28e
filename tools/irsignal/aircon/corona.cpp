// CoronaAC: Corona's AR-01 remotes, three sections of 7 bytes (the
// setting, the on timer, the off timer), least significant bit first, each
// opening 28 61 and the section's label, then two bytes each followed by
// its complement. A message of the setting alone has a label of its own.
#include "irsignal/aircon/family.h"

namespace irsignal::aircon {

namespace {

constexpr Section kSections[] = {
    {.from = 0, .count = 7}, {.from = 7, .count = 7}, {.from = 14, .count = 7}};
constexpr Section kShortSections[] = {{.from = 0, .count = 7}};

constexpr Choice kModes[] = {{0, "heat"}, {1, "dry"}, {2, "cool"}, {3, "fan"}};
constexpr Choice kFans[] = {{0, "auto"}, {1, "low"}, {2, "medium"}, {3, "high"}};

// The timers (30 units a minute in bytes 10 and 12, 17 and 19; FFFF off)
// are told as bits.
constexpr Field kFields[] = {
    flag("power", 5, 4),
    choice("mode", 5, 6, 2, kModes),
    number("temp", 5, 0, 4, 17, 30, 16),
    choice("fan", 3, 0, 2, kFans),
    flag("swingvtoggle", 3, 6),
    flag("econo", 3, 3),
    flag("powerbutton", 5, 5),
};
// The setting alone is told from the whole message by a setting of its own.
constexpr Choice kShortWord[] = {{0, "short"}};
constexpr Field kShortFields[] = {
    {"message", 0, 0, kShortWord},
    flag("power", 5, 4),
    choice("mode", 5, 6, 2, kModes),
    number("temp", 5, 0, 4, 17, 30, 16),
    choice("fan", 3, 0, 2, kFans),
    flag("swingvtoggle", 3, 6),
    flag("econo", 3, 3),
    flag("powerbutton", 5, 5),
};

// Each section: 28 61, its label (0D with the section's two bits in the
// high nibble; 9D alone), and the complements of bytes 3 and 5.
void sign(uint8_t* state, size_t length) {
  for (size_t at = 0, k = 0; at + 7 <= length; at += 7, ++k) {
    state[at] = 0x28;
    state[at + 1] = 0x61;
    state[at + 2] = static_cast<uint8_t>(length == 7 ? 0x9D : 0x0D | (0x3u << k) << 4);
    state[at + 4] = static_cast<uint8_t>(~state[at + 3]);
    state[at + 6] = static_cast<uint8_t>(~state[at + 5]);
  }
}

}  // namespace

extern const Family kCorona = {
    .name = "CoronaAC",
    .remotes = "Corona AR-01 remotes (CSH-N2211, CSH-N2511, CSH-N2811, CSH-N4011)",
    .timing = {.headerMark = 3500, .headerSpace = 1680, .bitMark = 450, .zeroSpace = 420,
               .oneSpace = 1270, .gap = 10800},
    .sections = kSections,
    .length = 21,
    .opening = "2861",
    .defaults = "28 61 3D 10 EF 21 DE  28 61 6D FF 00 FF 00  28 61 CD FF 00 FF 00",
    .sign = sign,
    .fields = kFields,
};

extern const Family kCoronaShort = {
    .name = "CoronaAC",
    .remotes = kCorona.remotes,
    .timing = kCorona.timing,
    .sections = kShortSections,
    .length = 7,
    .opening = "2861",
    .defaults = "28 61 9D 10 EF 21 DE",
    .sign = sign,
    .fields = kShortFields,
    // The setting alone is a valid Kaseikyo frame of 56 bits too.
    .rowsAlike = "Kaseikyo56",
};

}  // namespace irsignal::aircon
