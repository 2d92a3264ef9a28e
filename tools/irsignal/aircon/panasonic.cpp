// PanasonicAC: the 27 bytes of Panasonic's NKE, DKE, JKE, CKP and RKR
// remotes, least significant bit first, in two sections: 8 fixed bytes,
// then 19 holding the setting; the last byte is F4 and the sum of the
// others. A 16-byte message (8 and 8, message=short) carries some buttons
// of its own.
#include "irsignal/aircon/family.h"

namespace irsignal::aircon {

namespace {

constexpr Timing kTiming = {.carrierHz = 36700, .headerMark = 3456, .headerSpace = 1728,
                            .bitMark = 432, .zeroSpace = 432, .oneSpace = 1296, .gap = 10000};

constexpr Section kLong[] = {{.from = 0, .count = 8}, {.from = 8, .count = 19}};
constexpr Section kShort[] = {{.from = 0, .count = 8}, {.from = 8, .count = 8}};

constexpr Choice kModes[] = {{0, "auto"}, {2, "dry"}, {3, "cool"}, {4, "heat"}, {6, "fan"}};
constexpr Choice kFans[] = {{10, "auto"}, {3, "min"}, {4, "low"},
                            {5, "medium"}, {6, "high"}, {7, "max"}};
constexpr Choice kSwingV[] = {{15, "auto"}, {1, "highest"}, {2, "high"},
                              {3, "middle"}, {4, "low"},    {5, "lowest"}};
constexpr Choice kSwingH[] = {{13, "auto"},     {6, "middle"}, {9, "leftmax"}, {10, "left"},
                              {11, "right"},    {12, "rightmax"}, {0, "off"}};

// CKP and RKR remotes have the quiet and powerful bits the other way.
constexpr Field kFields[] = {
    flag("power", 13, 0),
    choice("mode", 13, 4, 3, kModes),
    number("temp", 14, 1, 5, 16, 30, 0),
    choice("fan", 16, 4, 4, kFans),
    choice("swingv", 16, 0, 4, kSwingV),
    choice("swingh", 17, 0, 4, kSwingH),
    flag("quiet", 21, 0),
    flag("powerful", 21, 5),
    flag("ion", 22, 0),
    flag("ontimer", 13, 1),
    flag("offtimer", 13, 2),
};

// A short message is told from the long by a setting of its own.
constexpr Choice kShortWord[] = {{0, "short"}};
constexpr Field kShortFields[] = {{"message", 0, 0, kShortWord}};

void sign(uint8_t* state, size_t length) {
  unsigned total = 0xF4;
  for (size_t i = 0; i + 1 < length; ++i) total += state[i];
  state[length - 1] = static_cast<uint8_t>(total);
}

}  // namespace

extern const Family kPanasonic = {
    .name = "PanasonicAC",
    .remotes = "Panasonic NKE, DKE, JKE, CKP and RKR remotes (A75C2311, A75C2616, A75C3704)",
    .timing = kTiming,
    .sections = kLong,
    .length = 27,
    .opening = "0220E00400000006 0220E004",
    .defaults = "0220E00400000006 0220E004 00 00 32 80 AF 00 00 0E E0 00 00 81 00 00 00",
    .sign = sign,
    .fields = kFields,
};

extern const Family kPanasonicShort = {
    .name = "PanasonicAC",
    .remotes = kPanasonic.remotes,
    .timing = kTiming,
    .sections = kShort,
    .length = 16,
    .opening = "0220E00400000006 0220E004",
    .defaults = "0220E00400000006 0220E004 80 00 00 00",
    .sign = sign,
    .fields = kShortFields,
};

}  // namespace irsignal::aircon
