// LGAC: LG's air conditioners, 28 bits, most significant first: 88, the
// power, mode, temperature and fan, then a nibble that is the sum of the
// four before it. Two headers: LG's long one, and the 3.2 ms of the AKB
// remotes (LG2).
#include "irsignal/aircon/family.h"

namespace irsignal::aircon {

namespace {

// 28 bits: three bytes and the high nibble of a fourth.
constexpr Section kSections[] = {{.from = 0, .count = 4, .lastBits = 4}};

constexpr Choice kPower[] = {{0, "on"}, {3, "off"}};
constexpr Choice kModes[] = {{0, "cool"}, {1, "dry"}, {2, "fan"}, {3, "auto"}, {4, "heat"}};
constexpr Choice kFans[] = {{5, "auto"},  {0, "min"},   {9, "low"},  {2, "medium"},
                            {10, "high"}, {4, "max"},   {1, "low2"}, {3, "high2"}};

constexpr Field kFields[] = {
    choice("power", 1, 6, 2, kPower),
    choice("mode", 1, 0, 3, kModes),
    number("temp", 2, 4, 4, 16, 30, 15),
    choice("fan", 2, 0, 4, kFans),
};

// The high nibble of byte 3: the sum of the nibbles of bytes 1 and 2.
void sign(uint8_t* state, size_t) {
  unsigned total = (state[1] >> 4) + (state[1] & 0xF) + (state[2] >> 4) + (state[2] & 0xF);
  state[3] = static_cast<uint8_t>((total & 0xF) << 4);
}

constexpr Timing kLg = {.headerMark = 8500, .headerSpace = 4250, .bitMark = 550,
                        .zeroSpace = 550, .oneSpace = 1600, .gap = 39750, .msbFirst = true};
constexpr Timing kLg2 = {.headerMark = 3200, .headerSpace = 9900, .bitMark = 480,
                         .zeroSpace = 550, .oneSpace = 1600, .gap = 39750, .msbFirst = true};

}  // namespace

extern const Family kLgAc = {
    .name = "LGAC",
    .remotes = "LG air conditioners' remotes",
    .timing = kLg,
    .sections = kSections,
    .length = 4,
    .opening = "88",
    .defaults = "88 00 95 00",
    .sign = sign,
    .fields = kFields,
};

extern const Family kLg2Ac = {
    .name = "LG2AC",
    .remotes = "LG AKB remotes (the short header)",
    .timing = kLg2,
    .sections = kSections,
    .length = 4,
    .opening = "88",
    .defaults = "88 00 95 00",
    .sign = sign,
    .fields = kFields,
};

}  // namespace irsignal::aircon
