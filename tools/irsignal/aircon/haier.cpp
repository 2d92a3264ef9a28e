// HaierAC: the 9 bytes of Haier's HSU07-HEA03 remotes, on the YR-W02's
// timing: A5, the button pressed and the temperature, the clock and the
// timers, the fan and the mode, and the sum of the others.
#include "irsignal/aircon/family.h"

namespace irsignal::aircon {

namespace {

constexpr Section kSections[] = {{.from = 0, .count = 9}};

constexpr Choice kButtons[] = {{0, "off"},     {1, "on"},        {2, "mode"},   {3, "fan"},
                               {6, "tempup"},  {7, "tempdown"},  {8, "sleep"},  {9, "timer"},
                               {10, "cancel"}, {12, "health"},   {13, "swing"}};
constexpr Choice kModes[] = {{0, "auto"}, {1, "cool"}, {2, "dry"}, {3, "heat"}, {4, "fan"}};
constexpr Choice kFans[] = {{0, "auto"}, {3, "low"}, {2, "medium"}, {1, "high"}};
constexpr Choice kSwingV[] = {{0, "off"}, {1, "up"}, {2, "down"}, {3, "change"}};

constexpr Field kFields[] = {
    choice("button", 1, 0, 4, kButtons),
    choice("mode", 6, 5, 3, kModes),
    number("temp", 1, 4, 4, 16, 30, 16),
    choice("fan", 5, 6, 2, kFans),
    choice("swingv", 2, 6, 2, kSwingV),
    flag("sleep", 7, 6),
    flag("health", 4, 5),
    number("hour", 2, 0, 5, 0, 23, 0),
    number("minute", 3, 0, 6, 0, 59, 0),
    flag("ontimer", 3, 7),
    flag("offtimer", 3, 6),
    number("onhour", 6, 0, 5, 0, 23, 0),
    number("onminute", 7, 0, 6, 0, 59, 0),
    number("offhour", 4, 0, 5, 0, 23, 0),
    number("offminute", 5, 0, 6, 0, 59, 0),
};

}  // namespace

extern const Family kHaier = {
    .name = "HaierAC",
    .remotes = "Haier HSU07-HEA03 remotes",
    .timing = {.leadMark = 3000, .leadSpace = 3000, .headerMark = 3000, .headerSpace = 4300,
               .bitMark = 520, .zeroSpace = 650, .oneSpace = 1650, .gap = 100000,
               .msbFirst = true},
    .sections = kSections,
    .length = 9,
    .opening = "A5",
    .defaults = "A5 91 20 00 00 00 00 00 00",
    .sign = sumLast,
    .fields = kFields,
};

}  // namespace irsignal::aircon
