// Goodweather: the ZH/JT-03 remotes' six bytes, least significant bit
// first, each followed by its complement; a 0 is the long space. The last
// byte is always D5; byte 2 says the button pressed.
#include "irsignal/aircon/family.h"

namespace irsignal::aircon {

namespace {

// The state: each byte, then its complement.
constexpr Section kSections[] = {{.from = 0, .count = 12}};

constexpr Choice kModes[] = {{0, "auto"}, {1, "cool"}, {2, "dry"}, {3, "fan"}, {4, "heat"}};
constexpr Choice kFans[] = {{0, "auto"}, {1, "high"}, {2, "medium"}, {3, "low"}};
constexpr Choice kSwing[] = {{2, "off"}, {1, "slow"}, {0, "fast"}};
constexpr Choice kButtons[] = {{0x0, "power"}, {0x1, "mode"},   {0x2, "tempup"}, {0x3, "tempdown"},
                               {0x4, "swing"}, {0x5, "fan"},    {0x6, "timer"},  {0x7, "airflow"},
                               {0x8, "hold"},  {0x9, "sleep"},  {0xA, "turbo"},  {0xB, "light"}};

constexpr Field kFields[] = {
    flag("power", 6, 1),
    choice("mode", 8, 5, 3, kModes),
    number("temp", 8, 0, 4, 16, 31, 16),
    choice("fan", 6, 5, 2, kFans),
    choice("swing", 6, 2, 2, kSwing),
    flag("airflow", 6, 4),
    flag("sleep", 6, 0),
    flag("turbo", 2, 3),
    flag("light", 2, 0),
    choice("button", 4, 0, 4, kButtons),
};

void sign(uint8_t* state, size_t length) { complementPairs(state, length); }

bool valid(const uint8_t* state, size_t) { return state[10] == 0xD5; }

}  // namespace

extern const Family kGoodweather = {
    .name = "Goodweather",
    .remotes = "Goodweather ZH/JT-03 remotes",
    .timing = {.headerMark = 6820, .headerSpace = 6820, .bitMark = 580, .zeroSpace = 1860,
               .oneSpace = 580, .endSpace = 6820, .endMark = 580, .gap = 100000},
    .sections = kSections,
    .length = 12,
    .defaults = "00 FF 00 FF 00 FF 1A E5 26 D9 D5 2A",
    .sign = sign,
    .valid = valid,
    .fields = kFields,
};

}  // namespace irsignal::aircon
