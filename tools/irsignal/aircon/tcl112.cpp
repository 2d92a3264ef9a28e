// TCL112: TCL's, Leberg's and Teknopoint's 14 bytes, least significant bit
// first, opening 23 CB 26 01 (a message of settings; 02 is one of the
// special kind); the last byte is the sum of the others. The temperature
// counts down from 31 C. Teknopoint's remotes send the same bytes with a
// timing of their own.
#include "irsignal/aircon/family.h"

namespace irsignal::aircon {

namespace {

constexpr Section kSections[] = {{.from = 0, .count = 14}};

constexpr Choice kModes[] = {{8, "auto"}, {3, "cool"}, {2, "dry"}, {7, "fan"}, {1, "heat"}};
constexpr Choice kFans[] = {{0, "auto"}, {1, "min"}, {2, "low"},
                            {3, "medium"}, {5, "high"}, {6, "turbo"}};
constexpr Choice kSwingV[] = {{0, "off"}, {1, "highest"}, {2, "high"}, {3, "middle"},
                              {4, "low"}, {5, "lowest"},  {7, "on"}};
constexpr Choice kSwingH[] = {{0, "off"},   {1, "maxleft"},  {2, "left"}, {3, "center"},
                              {4, "right"}, {5, "maxright"}, {7, "auto"}};

constexpr Field kFields[] = {
    flag("power", 5, 2),
    choice("mode", 6, 0, 4, kModes),
    number("temp", 7, 0, 4, 16, 31, 31, -10),
    choice("fan", 8, 0, 3, kFans),
    choice("swingv", 8, 3, 3, kSwingV),
    choice("swingh", 12, 4, 3, kSwingH),
    flag("econo", 5, 7),
    flag("quiet", 5, 5),
    flag("light", 5, 6),
    flag("health", 6, 4),
    flag("turbo", 6, 5),
};

constexpr char kDefaults[] = "23 CB 26 01 00 24 03 07 00 00 00 00 00 00";

}  // namespace

extern const Family kTcl112 = {
    .name = "TCL112",
    .remotes = "TCL TAC-09CHSD and Leberg LBS-TOR07 remotes",
    .timing = {.headerMark = 3000, .headerSpace = 1650, .bitMark = 500, .zeroSpace = 325,
               .oneSpace = 1050, .gap = 100000},
    .sections = kSections,
    .length = 14,
    .opening = "23CB2601",
    .defaults = kDefaults,
    .sign = sumLast,
    .fields = kFields,
};

extern const Family kTeknopoint = {
    .name = "Teknopoint",
    .remotes = "Teknopoint GZ-055B-E1 and GZ01-BEJ0-000 remotes",
    .timing = {.headerMark = 3600, .headerSpace = 1600, .bitMark = 477, .zeroSpace = 530,
               .oneSpace = 1200, .gap = 100000},
    .sections = kSections,
    .length = 14,
    .opening = "23CB2601",
    .defaults = kDefaults,
    .sign = sumLast,
    .fields = kFields,
};

}  // namespace irsignal::aircon
