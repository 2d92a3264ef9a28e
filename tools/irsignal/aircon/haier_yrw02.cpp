// HaierYRW02: Haier's YR-W02 remotes' 14 bytes, most significant bit
// first, opening A6, after a lead of 3 ms of mark and 3 ms of space; the
// last byte is the sum of the others. Byte 12 says the button pressed.
#include "irsignal/aircon/family.h"

namespace irsignal::aircon {

namespace {

constexpr Section kSections[] = {{.from = 0, .count = 14}};

constexpr Choice kModes[] = {{0, "auto"}, {1, "cool"}, {2, "dry"}, {4, "heat"}, {6, "fan"}};
constexpr Choice kFans[] = {{5, "auto"}, {3, "low"}, {2, "medium"}, {1, "high"}};
constexpr Choice kSwingV[] = {{0, "off"},    {1, "top"},  {2, "middle"},
                              {3, "bottom"}, {0xA, "down"}, {0xC, "auto"}};
constexpr Choice kSwingH[] = {{0, "middle"}, {3, "leftmax"},  {4, "left"},
                              {5, "right"},  {6, "rightmax"}, {7, "auto"}};
constexpr Choice kButtons[] = {{0x00, "tempup"}, {0x01, "tempdown"}, {0x02, "swingv"},
                               {0x03, "swingh"}, {0x04, "fan"},      {0x05, "power"},
                               {0x06, "mode"},   {0x07, "health"},   {0x08, "turbo"},
                               {0x0B, "sleep"},  {0x10, "timer"},    {0x14, "lock"},
                               {0x1A, "cfab"}};

constexpr Field kFields[] = {
    flag("power", 4, 6),
    choice("mode", 7, 5, 3, kModes),
    number("temp", 1, 4, 4, 16, 30, 16),
    choice("fan", 5, 5, 3, kFans),
    choice("swingv", 1, 0, 4, kSwingV),
    choice("swingh", 2, 5, 3, kSwingH),
    flag("turbo", 6, 6),
    flag("quiet", 6, 7),
    flag("sleep", 8, 7),
    flag("health", 3, 1),
    flag("lock", 12, 5),
    flag("fahrenheit", 10, 5),
    choice("button", 12, 0, 5, kButtons),
};

}  // namespace

extern const Family kHaierYrw02 = {
    .name = "HaierYRW02",
    .remotes = "Haier YR-W02 remotes",
    .timing = {.leadMark = 3000, .leadSpace = 3000, .headerMark = 3000, .headerSpace = 4300,
               .bitMark = 520, .zeroSpace = 650, .oneSpace = 1650, .gap = 100000,
               .msbFirst = true},
    .sections = kSections,
    .length = 14,
    .opening = "A6",
    .defaults = "A6 82 00 00 40 A0 00 20 00 00 00 00 05 00",
    .sign = sumLast,
    .fields = kFields,
};

}  // namespace irsignal::aircon
