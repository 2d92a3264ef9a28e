// York: the 17 bytes of York's GRYLH2A remotes, least significant bit
// first, opening 08 10 07 02 40 08: the key pressed, the fan, power, mode,
// temperature, the timers in tens of minutes and the swing, then EC and a
// CRC-16 (the reflected polynomial A001, from 0) of bytes 0 to 13, its low
// byte first.
#include "irsignal/aircon/family.h"

namespace irsignal::aircon {

namespace {

constexpr Section kSections[] = {{.from = 0, .count = 17}};

constexpr Choice kKeys[] = {{1, "power"}, {2, "tempup"}, {3, "tempdown"}, {6, "enter"}};
constexpr Choice kModes[] = {{1, "heat"}, {2, "cool"}, {3, "dry"}, {4, "fan"}, {8, "auto"}};
constexpr Choice kFans[] = {{1, "low"}, {2, "medium"}, {3, "high"}, {8, "auto"}};

constexpr Field kFields[] = {
    flag("power", 7, 4),
    choice("mode", 8, 0, 4, kModes),
    number("temp", 9, 2, 6, 18, 32, 0),
    choice("fan", 7, 0, 4, kFans),
    flag("swingv", 13, 0),
    choice("key", 6, 0, 4, kKeys),
    number("offtimer", 10, 0, 8, 0, 2550, 0, 100),
    number("ontimer", 11, 0, 8, 0, 2550, 0, 100),
};

constexpr size_t kChecked = 14;

void sign(uint8_t* state, size_t) {
  uint16_t crc = 0;
  for (size_t i = 0; i < kChecked; ++i) {
    crc ^= state[i];
    for (int bit = 0; bit < 8; ++bit) crc = (crc & 1) != 0 ? (crc >> 1) ^ 0xA001 : crc >> 1;
  }
  state[15] = static_cast<uint8_t>(crc & 0xFF);
  state[16] = static_cast<uint8_t>(crc >> 8);
}

bool valid(const uint8_t* state, size_t) { return state[kChecked] == 0xEC; }

}  // namespace

extern const Family kYork = {
    .name = "York",
    .remotes = "York GRYLH2A remotes (MHH07P17)",
    .timing = {.headerMark = 4887, .headerSpace = 2267, .bitMark = 612, .zeroSpace = 579,
               .oneSpace = 1778, .gap = 100000},
    .sections = kSections,
    .length = 17,
    .opening = "081007024008",
    .defaults = "08 10 07 02 40 08 03 18 01 60 00 00 00 00 EC F5 F2",
    .sign = sign,
    .valid = valid,
    .fields = kFields,
};

}  // namespace irsignal::aircon
