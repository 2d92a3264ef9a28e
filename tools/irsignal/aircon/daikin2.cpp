// Daikin2: the ARC477A1 remotes' 39 bytes, least significant bit first, on
// a 36.7 kHz carrier, after a leader of 10 ms of mark and 25 ms of space:
// sections of 20 and 19 bytes, each opening 11 DA 27 and ending in the sum
// of its bytes. Daikin312 is the same message after five zero bits, on a
// timing of its own.
#include "irsignal/aircon/daikin_words.h"
#include "irsignal/aircon/family.h"

namespace irsignal::aircon {

namespace {

constexpr Section kSections[] = {{.from = 0, .count = 20}, {.from = 20, .count = 19}};

constexpr Choice kSwingV[] = {{1, "highest"},   {2, "high"},  {3, "uppermiddle"},
                              {4, "lowermiddle"}, {5, "low"}, {6, "lowest"},
                              {0xC, "breeze"},  {0xD, "circulate"}, {0xE, "off"},
                              {0xF, "auto"}};
constexpr Choice kSwingH[] = {{0xA3, "wide"},   {0xA8, "leftmax"},  {0xA9, "left"},
                              {0xAA, "middle"}, {0xAB, "right"},    {0xAC, "rightmax"},
                              {0xBE, "auto"},   {0xBF, "off"}};

constexpr Field kFields[] = {
    flag("power", 25, 0),
    choice("mode", 25, 4, 3, kDaikinModes),
    number("temp", 26, 1, 6, 10, 32, 0),
    choice("fan", 28, 4, 4, kDaikinFans),
    choice("swingv", 18, 0, 4, kSwingV),
    choice("swingh", 17, 0, 8, kSwingH),
    flag("powerful", 33, 0),
    flag("quiet", 33, 5),
    flag("econo", 36, 2),
    flag("eye", 36, 1),
    flag("purify", 36, 4),
    flag("mold", 8, 3),
    flag("clean", 8, 5),
    flag("freshair", 8, 0),
};

void sign(uint8_t* state, size_t) {
  sumOf(state, 0, 19);
  sumOf(state, 20, 38);
}

// The first section says the power again, the other way round.
bool write(std::vector<AirConSetting>* settings, Bytes* state, std::string*) {
  std::string power;
  if (given(*settings, "power", &power)) setBits(state->data(), 6 * 8 + 7, 1, power != "on");
  return true;
}

constexpr Section k312Sections[] = {{.header = false, .tailBits = 5, .gap = 25100},
                                    {.from = 0, .count = 20},
                                    {.from = 20, .count = 19}};

}  // namespace

extern const Family kDaikin2 = {
    .name = "Daikin2",
    .remotes = "Daikin ARC477A1 remotes (FTXZ)",
    .timing = {.carrierHz = 36700, .leadMark = 10024, .leadSpace = 25180, .headerMark = 3500,
               .headerSpace = 1728, .bitMark = 460, .zeroSpace = 420, .oneSpace = 1270,
               .gap = 35204},
    .sections = kSections,
    .length = 39,
    .opening = "11DA27",
    .defaults = "11 DA 27 00 01 00 40 50 60 0C 80 04 B0 16 24 00 00 BE CE 00 "
                "11 DA 27 00 00 09 2E 00 A0 00 00 06 60 00 00 C1 90 60 00",
    .sign = sign,
    .fields = kFields,
    .write = write,
};

extern const Family kDaikin312 = {
    .name = "Daikin312",
    .remotes = "Daikin remotes sending the 39 bytes after five zero bits",
    .timing = {.carrierHz = 36700, .headerMark = 3518, .headerSpace = 1688, .bitMark = 453,
               .zeroSpace = 414, .oneSpace = 1275, .gap = 35512},
    .sections = k312Sections,
    .length = 39,
    .opening = "11DA27",
    .defaults = kDaikin2.defaults,
    .sign = sign,
    .fields = kFields,
    .write = write,
};

}  // namespace irsignal::aircon
