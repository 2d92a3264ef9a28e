// Neoclima: the ZH/TY-01 and Soleus Air remotes' 12 bytes, least
// significant bit first; byte 5 says the button pressed, byte 10 is always
// A5 and the last byte the sum of the others.
#include "irsignal/aircon/family.h"

namespace irsignal::aircon {

namespace {

// Settings are bit fields spread over bytes 1 to 9, and a message is recognised by its fixed byte
// 10 and its sum, as the family names no opening. No field touches byte 10, so the A5 in the
// defaults survives any change of settings.
constexpr Section kSections[] = {{.from = 0, .count = 12}};

constexpr Choice kModes[] = {{0, "auto"}, {1, "cool"}, {2, "dry"}, {3, "fan"}, {4, "heat"}};
constexpr Choice kFans[] = {{0, "auto"}, {1, "high"}, {2, "medium"}, {3, "low"}};
constexpr Choice kSwingV[] = {{2, "off"}, {1, "on"}};
constexpr Choice kFollow[] = {{0, "off"}, {0x5D, "on"}};
constexpr Choice kButtons[] = {{0x00, "power"}, {0x01, "mode"},    {0x02, "tempup"},
                               {0x03, "tempdown"}, {0x04, "swing"}, {0x05, "fan"},
                               {0x07, "airflow"}, {0x08, "hold"},   {0x09, "sleep"},
                               {0x0B, "light"},   {0x0E, "eye"},    {0x13, "follow"},
                               {0x14, "ion"},     {0x1D, "8cheat"}, {0x6A, "turbo"}};

// The temperature needs five bits because 32 is stored as 16. The defaults' byte 9, 26, is cool
// (1) in the top three bits and 16 + 6 = 22 degrees below. The button code leaves bit 7 of byte 5
// to fresh.
constexpr Field kFields[] = {
    flag("power", 7, 1),
    choice("mode", 9, 5, 3, kModes),
    number("temp", 9, 0, 5, 16, 32, 16),
    choice("fan", 7, 5, 2, kFans),
    choice("swing", 7, 2, 2, kSwingV),
    flag("swingh", 7, 4),
    flag("sleep", 7, 0),
    flag("turbo", 3, 3),
    flag("econo", 3, 4),
    flag("light", 3, 0),
    flag("hold", 3, 2),
    flag("eye", 3, 6),
    flag("ion", 1, 2),
    flag("8cheat", 1, 1),
    flag("fresh", 5, 7),
    choice("follow", 8, 0, 8, kFollow),
    flag("fahrenheit", 7, 7),
    choice("button", 5, 0, 7, kButtons),
};

// Twelve zero bytes would pass the sum, and this check turns them away. It reads byte 10 without
// looking at the length, so the state must have at least 11 bytes.
bool valid(const uint8_t* state, size_t) { return state[10] == 0xA5; }

}  // namespace

extern const Family kNeoclima = {
    .name = "Neoclima",
    .remotes = "Neoclima ZH/TY-01 and Soleus Air ZCF/TL-05 remotes",
    .timing = {.headerMark = 6112, .headerSpace = 7391, .bitMark = 537, .zeroSpace = 571,
               .oneSpace = 1651, .endSpace = 7391, .endMark = 537, .gap = 100000},
    .sections = kSections,
    .length = 12,
    .defaults = "00 00 00 00 00 00 00 1A 00 26 A5 00",
    .sign = sumLast,
    .valid = valid,
    .fields = kFields,
};

}  // namespace irsignal::aircon
