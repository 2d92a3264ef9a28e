// Airwell: the RC04 and RC08W remotes' 34 bits, most significant first, in
// Manchester halves of 950 µs (a 1 is space then mark), the header and the
// bits three times over, then a long mark. No checksum: the count, the 10
// that closes the bits and the copies stand guard. The power is a toggle.
#include "irsignal/aircon/family.h"

namespace irsignal::aircon {

namespace {

// 34 bits: four bytes and the two high bits of a fifth.
constexpr Section kSections[] = {{.from = 0, .count = 5, .lastBits = 2},
                                 {.from = 0, .count = 5, .lastBits = 2},
                                 {.from = 0, .count = 5, .lastBits = 2}};

constexpr Choice kModes[] = {{3, "auto"}, {1, "cool"}, {4, "dry"}, {5, "fan"}, {2, "heat"}};
constexpr Choice kFans[] = {{3, "auto"}, {0, "low"}, {1, "medium"}, {2, "high"}};

// The bits as a number of 34, bit 0 last: bit b of it is bit (b + 6) % 8 of
// byte 4 - (b + 6) / 8.
constexpr Field kFields[] = {
    flag("powertoggle", 0, 7),
    choice("mode", 0, 4, 3, kModes),
    number("temp", 1, 1, 4, 16, 30, 15),
    choice("fan", 0, 2, 2, kFans),
};

bool valid(const uint8_t* state, size_t) { return state[4] == 0x80; }

}  // namespace

extern const Family kAirwell = {
    .name = "Airwell",
    .remotes = "Airwell RC04 and RC08W remotes",
    .timing = {.headerMark = 2850, .headerSpace = 2850, .bitMark = 950, .footerMark = 3800,
               .gap = 100000, .msbFirst = true, .manchester = true},
    .sections = kSections,
    .length = 5,
    .defaults = "50 14 00 00 80",
    .valid = valid,
    .fields = kFields,
};

}  // namespace irsignal::aircon
