// Voltas: the 10 bytes of Voltas's 122LZF window units' remotes, most
// significant bit first and without a header; the last byte is the
// complement of the sum of the others.
#include "irsignal/aircon/family.h"

namespace irsignal::aircon {

namespace {

constexpr Section kSections[] = {{.from = 0, .count = 10, .header = false}};

constexpr Choice kModes[] = {{1, "fan"}, {2, "heat"}, {4, "dry"}, {8, "cool"}};
constexpr Choice kFans[] = {{7, "auto"}, {4, "low"}, {2, "medium"}, {1, "high"}};
constexpr Choice kSwingV[] = {{0, "off"}, {7, "on"}};
constexpr Choice kSwingHChange[] = {{0x19, "off"}, {0x7C, "on"}};

constexpr Field kFields[] = {
    flag("power", 2, 7),
    choice("mode", 1, 0, 4, kModes),
    number("temp", 3, 0, 4, 16, 30, 16),
    choice("fan", 1, 5, 3, kFans),
    choice("swingv", 2, 0, 3, kSwingV),
    flag("swingh", 0, 0),
    choice("swinghchange", 0, 1, 7, kSwingHChange),
    flag("turbo", 2, 5),
    flag("sleep", 2, 6),
    flag("econo", 3, 6),
    flag("wifi", 2, 3),
    flag("light", 8, 5),
    flag("tempset", 3, 7),
};

void sign(uint8_t* state, size_t length) {
  unsigned total = 0;
  for (size_t i = 0; i + 1 < length; ++i) total += state[i];
  state[length - 1] = static_cast<uint8_t>(~total);
}

}  // namespace

extern const Family kVoltas = {
    .name = "Voltas",
    .remotes = "Voltas 122LZF window units' remotes",
    .timing = {.bitMark = 1026, .zeroSpace = 554, .oneSpace = 2553, .gap = 100000,
               .leadOut = 10000, .msbFirst = true},
    .sections = kSections,
    .length = 10,
    .defaults = "33 28 88 1A 3B 3B 3B 11 00 40",
    .sign = sign,
    .fields = kFields,
};

}  // namespace irsignal::aircon
