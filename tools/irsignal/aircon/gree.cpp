// Gree: eight bytes, least significant bit first, in two sections: the
// first four bytes and three fixed bits (010), then after a gap the other
// four. The high nibble of the last byte is a checksum of nibbles. Kelvinator
// and other remotes share the timing but not the layout.
#include "irsignal/aircon/family.h"

namespace irsignal::aircon {

namespace {

constexpr Section kSections[] = {{.from = 0, .count = 4, .tailBits = 3, .tailValue = 0b010,
                                  .gap = 19980},
                                 {.from = 4, .count = 4, .header = false}};

constexpr Choice kModes[] = {{0, "auto"}, {1, "cool"}, {2, "dry"}, {3, "fan"}, {4, "heat"}};
constexpr Choice kFans[] = {{0, "auto"}, {1, "low"}, {2, "medium"}, {3, "high"}};
constexpr Choice kSwingV[] = {{0, "last"},      {1, "auto"},       {2, "highest"},
                              {3, "high"},      {4, "middle"},     {5, "low"},
                              {6, "lowest"},    {7, "lowauto"},    {9, "middleauto"},
                              {11, "highauto"}};
constexpr Choice kDisplay[] = {{0, "off"}, {1, "set"}, {2, "inside"}, {3, "outside"}};

constexpr Field kFields[] = {
    flag("power", 0, 3),
    choice("mode", 0, 0, 3, kModes),
    number("temp", 1, 0, 4, 16, 30, 16),
    choice("fan", 0, 4, 2, kFans),
    flag("swing", 0, 6),
    choice("swingv", 4, 0, 4, kSwingV),
    flag("sleep", 0, 7),
    flag("turbo", 2, 4),
    flag("light", 2, 5),
    flag("xfan", 2, 7),
    flag("ifeel", 5, 2),
    flag("wifi", 5, 6),
    choice("display", 5, 0, 2, kDisplay),
    flag("power2", 2, 6),
};

// The high nibble of byte 7: 10 plus the low nibbles of bytes 0 to 3 and
// the high nibbles of bytes 4 to 6.
void sign(uint8_t* state, size_t) {
  unsigned total = 10;
  for (int i = 0; i < 4; ++i) total += state[i] & 0xF;
  for (int i = 4; i < 7; ++i) total += state[i] >> 4;
  state[7] = static_cast<uint8_t>((total & 0xF) << 4 | (state[7] & 0xF));
}

// Most of the remotes send the power twice, in byte 0 and in byte 2: given
// alone, the power is written in both.
bool write(std::vector<AirConSetting>* settings, Bytes* state, std::string*) {
  std::string power;
  if (given(*settings, "power", &power) && !given(*settings, "power2", nullptr)) {
    setBits(state->data(), 2 * 8 + 6, 1, power == "on");
  }
  return true;
}

}  // namespace

extern const Family kGree = {
    .name = "Gree",
    .remotes = "Gree, Ultimate, EKOKAI, RusClimate and Green remotes (YAW1F, YBOFB, YAA1FBF)",
    .timing = {.headerMark = 9000, .headerSpace = 4500, .bitMark = 620, .zeroSpace = 540,
               .oneSpace = 1600, .gap = 19980},
    .sections = kSections,
    .length = 8,
    .defaults = "0009205000200050",
    .sign = sign,
    .fields = kFields,
    .write = write,
};

}  // namespace irsignal::aircon
