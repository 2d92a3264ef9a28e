// Daikin176: the BRC4C151 and BRC4C153 remotes' 22 bytes, least
// significant bit first, in sections of 7 and 15, each opening 11 DA 17 and
// ending in the sum of its bytes. Bit 0 of bytes 3 and 10 is the unit's
// number; the temperature counts from 9 C.
#include "irsignal/aircon/family.h"

namespace irsignal::aircon {

namespace {

constexpr Section kSections[] = {{.from = 0, .count = 7}, {.from = 7, .count = 15}};

constexpr Choice kModes[] = {{3, "auto"}, {2, "cool"}, {7, "dry"}, {0, "fan"}, {1, "heat"}};
constexpr Choice kFans[] = {{1, "low"}, {3, "high"}};
constexpr Choice kSwingH[] = {{5, "auto"}, {6, "off"}};

constexpr Field kFields[] = {
    flag("power", 14, 0),
    choice("mode", 14, 4, 3, kModes),
    number("temp", 17, 1, 6, 10, 32, 9),
    choice("fan", 18, 4, 4, kFans),
    choice("swingh", 18, 0, 4, kSwingH),
    number("altmode", 12, 4, 3, 0, 7, 0),
    flag("modebutton", 13, 2),
    number("id", 3, 0, 1, 0, 1, 0),
};

void sign(uint8_t* state, size_t) {
  sumOf(state, 0, 6);
  sumOf(state, 7, 21);
}

// The unit's number is sent in both sections.
bool write(std::vector<AirConSetting>* settings, Bytes* state, std::string*) {
  std::string id;
  if (given(*settings, "id", &id)) setBits(state->data(), 10 * 8, 1, id == "1");
  return true;
}

}  // namespace

extern const Family kDaikin176 = {
    .name = "Daikin176",
    .remotes = "Daikin BRC4C151 and BRC4C153 remotes",
    .timing = {.headerMark = 5070, .headerSpace = 2140, .bitMark = 370, .zeroSpace = 710,
               .oneSpace = 1780, .gap = 29410},
    .sections = kSections,
    .length = 22,
    .opening = "11DA17",
    .defaults = "11 DA 17 18 04 00 00  11 DA 17 18 00 73 00 21 00 00 1E 36 00 20 00",
    .sign = sign,
    .fields = kFields,
    .write = write,
};

}  // namespace irsignal::aircon
