// HitachiAC1: the 13 bytes of Hitachi's LT0541-HTA remotes, after a header
// of equal halves. Read from each byte's least significant bit (other
// decoders read them the other way), the temperature less 7 and the timers'
// minutes are plain numbers; the last byte is the sum of the nibbles of
// bytes 5 to 11.
#include "irsignal/aircon/family.h"

namespace irsignal::aircon {

namespace {

constexpr Section kSections[] = {{.from = 0, .count = 13}};

constexpr Choice kModels[] = {{1, "a"}, {2, "b"}};
constexpr Choice kModes[] = {{7, "auto"}, {6, "cool"}, {4, "dry"}, {2, "fan"}, {9, "heat"}};
constexpr Choice kFans[] = {{8, "auto"}, {1, "low"}, {2, "medium"}, {4, "high"}};
constexpr Choice kSleep[] = {{0, "off"}, {4, "1"}, {2, "2"}, {6, "3"}, {1, "4"}};

constexpr Field kFields[] = {
    flag("power", 11, 2),
    flag("powertoggle", 11, 3),
    choice("mode", 5, 0, 4, kModes),
    number("temp", 6, 1, 5, 16, 32, 7),
    choice("fan", 5, 4, 4, kFans),
    flag("swingv", 11, 1),
    flag("swingh", 11, 0),
    flag("swingtoggle", 11, 7),
    choice("sleep", 11, 4, 3, kSleep),
    number("offtimer", 7, 0, 16, 0, 65535, 0),
    number("ontimer", 9, 0, 16, 0, 65535, 0),
    choice("model", 3, 0, 2, kModels),
};

void sign(uint8_t* state, size_t length) {
  unsigned total = 0;
  for (size_t i = 5; i + 1 < length; ++i) total += (state[i] >> 4) + (state[i] & 0xF);
  state[length - 1] = static_cast<uint8_t>(total);
}

}  // namespace

extern const Family kHitachi1 = {
    .name = "HitachiAC1",
    .remotes = "Hitachi LT0541-HTA and R-LT0541-HTA remotes (Series VI, KAZE-312KSDP)",
    .timing = {.headerMark = 3400, .headerSpace = 3400, .bitMark = 400, .zeroSpace = 500,
               .oneSpace = 1250, .gap = 100000},
    .sections = kSections,
    .length = 13,
    .opening = "4D75B2",
    .defaults = "4D75B2890F8725000000008624",
    .sign = sign,
    .fields = kFields,
};

}  // namespace irsignal::aircon
