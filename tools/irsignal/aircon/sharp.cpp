// SharpAC: the CRMC-A907, A903 and A705 remotes' 13 bytes, least
// significant bit first, opening AA 5A CF 10. The high nibble of the last
// byte folds the exclusive or of everything before it into four bits. Byte
// 10 says the button pressed; the power is sent with what it was before.
#include "irsignal/aircon/family.h"

namespace irsignal::aircon {

namespace {

constexpr Section kSections[] = {{.from = 0, .count = 13}};

constexpr Choice kModes[] = {{0, "auto"}, {1, "heat"}, {2, "cool"}, {3, "dry"}};
constexpr Choice kFans[] = {{2, "auto"}, {4, "low"}, {3, "medium"}, {5, "high"}, {7, "max"}};
constexpr Choice kSwing[] = {{0, "off"}, {7, "toggle"}};
constexpr Choice kTimerType[] = {{0, "off"}, {1, "on"}};
constexpr Choice kButtons[] = {{0x00, "power"}, {0x01, "turbo"}, {0x04, "econo"},
                               {0x05, "fan"},   {0x06, "swing"}, {0xC0, "timer"},
                               {0xDE, "halfhour"}};

constexpr Field kFields[] = {
    flag("power", 5, 4),
    choice("mode", 6, 0, 2, kModes),
    number("temp", 4, 0, 4, 15, 30, 15),
    choice("fan", 6, 4, 3, kFans),
    choice("swing", 8, 0, 3, kSwing),
    flag("ion", 11, 2),
    flag("clean", 6, 3),
    flag("waspower", 5, 5),
    flag("special", 5, 6),
    flag("timer", 7, 7),
    choice("timertype", 7, 6, 1, kTimerType),
    number("timerhours", 7, 0, 4, 0, 12, 0),
    flag("model", 4, 4),
    flag("model2", 11, 4),
    flag("timerset", 5, 7),
    choice("button", 10, 0, 8, kButtons),
};

void sign(uint8_t* state, size_t length) {
  uint8_t x = 0;
  for (size_t i = 0; i + 1 < length; ++i) x ^= state[i];
  x ^= state[length - 1] & 0xF;
  x ^= x >> 4;
  state[length - 1] = static_cast<uint8_t>((x & 0xF) << 4 | (state[length - 1] & 0xF));
}

}  // namespace

extern const Family kSharp = {
    .name = "SharpAC",
    .remotes = "Sharp CRMC-A907, CRMC-A903, CRMC-A705 and CRMC-820 remotes",
    .timing = {.headerMark = 3800, .headerSpace = 1900, .bitMark = 470, .zeroSpace = 500,
               .oneSpace = 1400, .gap = 100000},
    .sections = kSections,
    .length = 13,
    .opening = "AA5ACF10",
    .defaults = "AA 5A CF 10 C8 31 22 00 08 80 00 E0 01",
    .sign = sign,
    .fields = kFields,
};

}  // namespace irsignal::aircon
