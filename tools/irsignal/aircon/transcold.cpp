// Transcold: three bytes, each followed by its complement, most
// significant bit first, after a long header. The mode and the fan are
// read; the temperature's code is not public, and stays as the state
// has it. Off is a message of its own.
#include "irsignal/aircon/family.h"

namespace irsignal::aircon {

namespace {

constexpr Section kSections[] = {{.from = 0, .count = 6}};

constexpr Choice kModes[] = {{0xE, "auto"}, {0x6, "cool"}, {0xC, "dry"}, {0x2, "fan"}, {0xA, "heat"}};
constexpr Choice kFans[] = {{0xF, "auto"}, {0x9, "low"},  {0xD, "medium"}, {0xB, "high"},
                            {0x6, "auto0"}, {0x0, "zonefollow"}, {0xC, "fixed"}};
constexpr Choice kPower[] = {{1, "on"}};

constexpr Field kFields[] = {
    {"power", 0, 0, kPower},
    choice("mode", 2, 4, 4, kModes),
    choice("fan", 0, 0, 4, kFans),
};

constexpr Special kSpecials[] = {{"power=off", "EF 10 79 86 54 AB"}};

void sign(uint8_t* state, size_t length) { complementPairs(state, length); }

}  // namespace

extern const Family kTranscold = {
    .name = "Transcold",
    .remotes = "Transcold remotes (M1-F-NO-6)",
    .timing = {.headerMark = 6000, .headerSpace = 7200, .bitMark = 610, .zeroSpace = 1360,
               .oneSpace = 3390, .gap = 100000, .msbFirst = true},
    .sections = kSections,
    .length = 6,
    .defaults = "EB 14 69 96 54 AB",
    .sign = sign,
    .fields = kFields,
    .specials = kSpecials,
};

}  // namespace irsignal::aircon
