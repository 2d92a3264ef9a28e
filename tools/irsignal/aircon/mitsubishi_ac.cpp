// MitsubishiAC and Mitsubishi136: Mitsubishi Electric's 18-byte messages
// (SG153, RH151 and KM14A remotes), sent twice, the last byte the sum of
// the others, with half degrees; and the 17 bytes of the 001CP T7WE10714
// remotes, whose last six bytes are the complements of the six after the
// opening. Both open 23 CB 26 and go least significant bit first.
#include "irsignal/aircon/family.h"

namespace irsignal::aircon {

namespace {

// Two remotes' messages are described by field tables over a byte state, with functions only for
// what a table can't hold: read144 and write144 join and split the half degree, and sign136 fills
// in the complements. Both sections here start at byte 0, so one 18-byte state is sent twice, and
// the fields and the sum deal with a single copy.
constexpr Section k144Sections[] = {{.from = 0, .count = 18, .gap = 17100},
                                    {.from = 0, .count = 18}};

constexpr Choice k144Modes[] = {{4, "auto"}, {3, "cool"}, {2, "dry"}, {1, "heat"}, {7, "fan"}};
constexpr Choice k144Fans[] = {{0, "auto"}, {1, "low"}, {2, "medium"},
                               {3, "high"}, {4, "max"}, {6, "quiet"}};
constexpr Choice k144SwingV[] = {{0, "auto"}, {1, "highest"}, {2, "high"}, {3, "middle"},
                                 {4, "low"},  {5, "lowest"},  {7, "swing"}};
constexpr Choice k144SwingH[] = {{1, "leftmax"},  {2, "left"}, {3, "middle"}, {4, "right"},
                                 {5, "rightmax"}, {6, "wide"}, {8, "auto"}};
constexpr Choice k144Direct[] = {{0, "off"}, {1, "indirect"}, {3, "direct"}};

// Byte 6 of the defaults, 08, has 1 in bits 3 to 5, which is heat; byte 7, 06, is 16 + 6 = 22
// degrees with the half bit clear.
constexpr Field k144Fields[] = {
    flag("power", 5, 5),
    choice("mode", 6, 3, 3, k144Modes),
    number("temp", 7, 0, 4, 16, 31, 16),
    flag("halfdegree", 7, 4),
    choice("fan", 9, 0, 3, k144Fans),
    choice("swingv", 9, 3, 3, k144SwingV),
    choice("swingh", 8, 4, 4, k144SwingH),
    choice("swingvleft", 16, 3, 3, k144SwingV),
    flag("isee", 6, 6),
    flag("ecocool", 14, 5),
    choice("direct", 15, 0, 2, k144Direct),
    flag("absence", 15, 2),
    flag("isave10c", 15, 5),
    flag("naturalflow", 16, 1),
    number("clock", 10, 0, 8, 0, 143, 0),
    number("startclock", 12, 0, 8, 0, 143, 0),
    number("stopclock", 11, 0, 8, 0, 143, 0),
    number("timer", 13, 0, 3, 0, 7, 0),
    flag("weekly", 13, 3),
};

// The temperature's half degree is a bit of its own: 22.5 is 22 and the
// half.
void read144(const Bytes&, std::vector<AirConSetting>* settings) {
  std::string temp, half;
  if (given(*settings, "temp", &temp) && given(*settings, "halfdegree", &half)) {
    // With the half on, "22" becomes "22.5"; a temp starting with '#' is left as it is. The
    // halfdegree word goes either way, since temp now tells it.
    if (half == "on" && temp[0] != '#') put(settings, "temp", temp + ".5");
    drop(settings, "halfdegree");
  }
}

bool write144(std::vector<AirConSetting>* settings, Bytes*, std::string*) {
  std::string temp;
  // A halfdegree given by the caller wins: both settings are then left untouched, even if temp has
  // a fraction.
  if (!given(*settings, "temp", &temp) || given(*settings, "halfdegree", nullptr)) return true;
  size_t dot = temp.find('.');
  // Only an exact ".5" counts as the half; "22.50" or "22.7" keeps its fraction in temp.
  bool half = dot != std::string::npos && temp.substr(dot) == ".5";
  if (half) put(settings, "temp", temp.substr(0, dot));
  // Written for whole degrees too, so that "22" clears the half bit instead of leaving whatever
  // the state holds.
  put(settings, "halfdegree", half ? "on" : "off");
  return true;
}

constexpr Section k136Sections[] = {{.from = 0, .count = 17}};

constexpr Choice k136Modes[] = {{3, "auto"}, {1, "cool"}, {5, "dry"}, {2, "heat"}, {0, "fan"}};
constexpr Choice k136Fans[] = {{0, "quiet"}, {1, "low"}, {2, "medium"}, {3, "max"}};
constexpr Choice k136SwingV[] = {{12, "auto"}, {3, "highest"}, {2, "high"},
                                 {1, "low"},   {0, "lowest"}};

// In the defaults byte 6 is C2: the low three bits, 2, are heat, and the high nibble, 12, is 17 +
// 12 = 29 degrees.
constexpr Field k136Fields[] = {
    flag("power", 5, 6),
    choice("mode", 6, 0, 3, k136Modes),
    number("temp", 6, 4, 4, 17, 30, 17),
    choice("fan", 7, 1, 2, k136Fans),
    choice("swingv", 7, 4, 4, k136SwingV),
};

// Bytes 11 to 16 the complements of bytes 5 to 10.
void sign136(uint8_t* state, size_t) {
  // Must follow any change to bytes 5 to 10. The defaults' 40 C2 C7 04 00 00 gives BF 3D 38 FB FF
  // FF.
  for (int i = 0; i < 6; ++i) state[11 + i] = static_cast<uint8_t>(~state[5 + i]);
}

}  // namespace

extern const Family kMitsubishiAc = {
    .name = "MitsubishiAC",
    .remotes = "Mitsubishi Electric SG153, RH151, SG15D and KM14A remotes (MSZ-GV, MSZ-SF, MLZ-RX)",
    .timing = {.headerMark = 3400, .headerSpace = 1750, .bitMark = 450, .zeroSpace = 420,
               .oneSpace = 1300, .footerMark = 440, .gap = 17100},
    .sections = k144Sections,
    .length = 18,
    .opening = "23CB2601",
    .defaults = "23 CB 26 01 00 20 08 06 30 40 67 00 00 00 00 00 00 00",
    .sign = sumLast,
    .fields = k144Fields,
    .read = read144,
    .write = write144,
};

// The opening stops at three bytes, so the fourth, 21 in the defaults, isn't held to a value by
// it.
extern const Family kMitsubishi136 = {
    .name = "Mitsubishi136",
    .remotes = "Mitsubishi Electric 001CP T7WE10714 remotes (PEAD-RP71JAA)",
    .timing = {.headerMark = 3324, .headerSpace = 1474, .bitMark = 467, .zeroSpace = 351,
               .oneSpace = 1137, .gap = 100000},
    .sections = k136Sections,
    .length = 17,
    .opening = "23CB26",
    .defaults = "23 CB 26 21 00 40 C2 C7 04 00 00 00 00 00 00 00 00",
    .sign = sign136,
    .fields = k136Fields,
};

}  // namespace irsignal::aircon
