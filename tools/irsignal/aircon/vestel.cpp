// VestelAC: the 7 bytes of Vestel's BIOX remotes, least significant bit
// first: 12 bits of signature (201), a check of 8 bits (FF less 2 and the
// count of the set bits after it), then the setting; or, where bit 54 is
// clear, the clock and the timers.
#include "irsignal/aircon/family.h"

#include <bit>

namespace irsignal::aircon {

namespace {

constexpr Section kSections[] = {{.from = 0, .count = 7}};

constexpr Choice kModes[] = {{0, "auto"}, {1, "cool"}, {2, "dry"}, {3, "fan"}, {4, "heat"}};
constexpr Choice kFans[] = {{1, "auto"},  {5, "low"},       {9, "medium"},
                            {11, "high"}, {12, "autocool"}, {13, "autoheat"}};
constexpr Choice kPower[] = {{1, "off"}, {3, "on"}};
constexpr Choice kSwing[] = {{0xA, "on"}, {0xF, "off"}};
constexpr Choice kSpecial[] = {{1, "off"}, {3, "sleep"}, {7, "turbo"}};

constexpr Field kFields[] = {
    choice("power", 6, 4, 2, kPower),
    choice("mode", 5, 4, 3, kModes),
    number("temp", 4, 4, 4, 16, 30, 16),
    choice("fan", 5, 0, 4, kFans),
    choice("swing", 2, 4, 4, kSwing),
    choice("special", 3, 0, 4, kSpecial),
    flag("ion", 6, 2),
};

constexpr Choice kTimeWord[] = {{0, "time"}};
constexpr Field kTimeFields[] = {
    {"message", 0, 0, kTimeWord},
    number("hour", 4, 4, 5, 0, 23, 0),
    number("minute", 6, 0, 8, 0, 59, 0),
    flag("timer", 5, 3),
    flag("ontimer", 5, 1),
    number("onhour", 3, 7, 5, 0, 23, 0),
    number("ontenmins", 3, 4, 3, 0, 5, 0),
    flag("offtimer", 5, 2),
    number("offhour", 2, 7, 5, 0, 23, 0),
    number("offtenmins", 2, 4, 3, 0, 5, 0),
};

// Bits 12 to 19: FF less 2 and the count of the bits set from bit 20 on.
void sign(uint8_t* state, size_t) {
  unsigned count = std::popcount(static_cast<unsigned>(state[2] >> 4));
  for (int i = 3; i < 7; ++i) count += std::popcount(static_cast<unsigned>(state[i]));
  setBits(state, 12, 8, 0xFF - (count + 2));
}

bool valid(const uint8_t* state, size_t) {
  return state[0] == 0x01 && (state[1] & 0xF) == 0x2 && (state[6] >> 6 & 1) == 1;
}
bool validTime(const uint8_t* state, size_t) {
  return state[0] == 0x01 && (state[1] & 0xF) == 0x2 && (state[6] >> 6 & 1) == 0;
}

constexpr Timing kTiming = {.headerMark = 3110, .headerSpace = 9066, .bitMark = 520,
                            .zeroSpace = 480, .oneSpace = 1535, .gap = 100000};

}  // namespace

extern const Family kVestel = {
    .name = "VestelAC",
    .remotes = "Vestel BIOX CXP-9 remotes",
    .timing = kTiming,
    .sections = kSections,
    .length = 7,
    .defaults = "01 F2 FE 01 90 0D F0",
    .sign = sign,
    .valid = valid,
    .fields = kFields,
};

extern const Family kVestelTime = {
    .name = "VestelAC",
    .remotes = kVestel.remotes,
    .timing = kTiming,
    .sections = kSections,
    .length = 7,
    .defaults = "01 02 00 00 00 00 00",
    .sign = sign,
    .valid = validTime,
    .fields = kTimeFields,
};

}  // namespace irsignal::aircon
