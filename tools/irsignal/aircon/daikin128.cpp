// Daikin128 and Daikin64: Daikin's BRC52B63 remotes' 16 bytes and the 8 of
// their 64-bit kin, least significant bit first, after two leaders: the
// mode and the fan in a nibble each, a clock, timers and the temperature in
// binary-coded decimal, and in byte 7's high nibble the sum of the nibbles
// before it. The 16 bytes have a second section whose last byte is the sum
// of its nibbles; both messages close with a long mark.
#include "irsignal/aircon/family.h"

namespace irsignal::aircon {

namespace {

constexpr Timing kTiming128 = {.leadMark = 9800, .leadSpace = 9800, .leads = 2,
                               .headerMark = 4600, .headerSpace = 2500, .bitMark = 350,
                               .zeroSpace = 382, .oneSpace = 954, .gap = 20300};
constexpr Timing kTiming64 = {.leadMark = 9800, .leadSpace = 9800, .leads = 2,
                              .headerMark = 4600, .headerSpace = 2500, .bitMark = 350,
                              .zeroSpace = 382, .oneSpace = 954, .endSpace = 20300,
                              .endMark = 4600, .gap = 20300};

constexpr Section k128Sections[] = {{.from = 0, .count = 8},
                                    {.from = 8, .count = 8, .header = false, .footerMark = 4600}};
constexpr Section k64Sections[] = {{.from = 0, .count = 8}};

constexpr Choice kModes[] = {{10, "auto"}, {1, "dry"}, {2, "cool"}, {4, "fan"}, {8, "heat"}};
constexpr Choice kFans[] = {{1, "auto"}, {8, "low"}, {4, "medium"},
                            {2, "high"}, {9, "quiet"}, {3, "powerful"}};
// The degrees in binary-coded decimal.
constexpr Choice kTemps[] = {{0x16, "16"}, {0x17, "17"}, {0x18, "18"}, {0x19, "19"},
                             {0x20, "20"}, {0x21, "21"}, {0x22, "22"}, {0x23, "23"},
                             {0x24, "24"}, {0x25, "25"}, {0x26, "26"}, {0x27, "27"},
                             {0x28, "28"}, {0x29, "29"}, {0x30, "30"}};
constexpr Choice kLight[] = {{0, "off"}, {1, "ceiling"}, {8, "wall"}};

constexpr Field k128Fields[] = {
    flag("powertoggle", 7, 3),
    choice("mode", 1, 0, 4, kModes),
    choice("temp", 6, 0, 8, kTemps),
    choice("fan", 1, 4, 4, kFans),
    flag("swingv", 7, 0),
    flag("sleep", 7, 1),
    flag("econo", 9, 2),
    choice("light", 9, 0, 4, kLight),
    flag("ontimer", 4, 7),
    flag("offtimer", 5, 7),
};
constexpr Field k64Fields[] = {
    flag("powertoggle", 7, 3),
    choice("mode", 1, 0, 4, kModes),
    choice("temp", 6, 0, 8, kTemps),
    choice("fan", 1, 4, 4, kFans),
    flag("swingv", 7, 0),
    flag("sleep", 7, 1),
    flag("ontimer", 4, 7),
    flag("offtimer", 5, 7),
};

unsigned nibbles(const uint8_t* bytes, size_t count) {
  unsigned total = 0;
  for (size_t i = 0; i < count; ++i) total += (bytes[i] >> 4) + (bytes[i] & 0xF);
  return total;
}

void sign64(uint8_t* state, size_t) {
  unsigned sum = nibbles(state, 7) + (state[7] & 0xF);
  state[7] = static_cast<uint8_t>((sum & 0xF) << 4 | (state[7] & 0xF));
}

void sign128(uint8_t* state, size_t length) {
  sign64(state, 8);
  state[length - 1] = static_cast<uint8_t>(nibbles(state + 8, 7));
}

}  // namespace

extern const Family kDaikin128 = {
    .name = "Daikin128",
    .remotes = "Daikin BRC52B63 remotes",
    .timing = kTiming128,
    .sections = k128Sections,
    .length = 16,
    .opening = "16",
    .defaults = "16 1A 00 00 00 00 25 04 A1 00 00 00 00 00 00 00",
    .sign = sign128,
    .fields = k128Fields,
};

extern const Family kDaikin64 = {
    .name = "Daikin64",
    .remotes = "Daikin remotes sending 64 bits (FFN-C, FTXN)",
    .timing = kTiming64,
    .sections = k64Sections,
    .length = 8,
    .opening = "16",
    .defaults = "16 42 20 07 16 16 16 7C",
    .sign = sign64,
    .fields = k64Fields,
};

}  // namespace irsignal::aircon
