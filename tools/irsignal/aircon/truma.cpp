// Truma: the 7 bytes of Truma's Aventa remotes (40091-86700), least
// significant bit first after a long leader, each bit told by its mark (a
// short one for 1); 81, the mode, the power and the fan, the temperature
// less 10, three bytes FF and their sum with 5.
#include "irsignal/aircon/family.h"

namespace irsignal::aircon {

namespace {

constexpr Section kSections[] = {{.from = 0, .count = 7}};

constexpr Choice kModes[] = {{0, "auto"}, {2, "cool"}, {3, "fan"}};
constexpr Choice kFans[] = {{3, "quiet"}, {4, "high"}, {5, "medium"}, {6, "low"}};
constexpr Choice kPower[] = {{0, "on"}, {1, "off"}};

constexpr Field kFields[] = {
    choice("power", 1, 2, 1, kPower),
    choice("mode", 1, 0, 2, kModes),
    number("temp", 2, 0, 5, 16, 31, 10),
    choice("fan", 1, 3, 3, kFans),
};

void sign(uint8_t* state, size_t length) {
  unsigned total = 5;
  for (size_t i = 0; i + 1 < length; ++i) total += state[i];
  state[length - 1] = static_cast<uint8_t>(total);
}

}  // namespace

extern const Family kTruma = {
    .name = "Truma",
    .remotes = "Truma 40091-86700 remotes (Aventa)",
    .timing = {.leadMark = 20200, .leadSpace = 1000, .headerMark = 1800, .headerSpace = 630,
               .zeroSpace = 630, .oneSpace = 630, .oneMark = 600, .zeroMark = 1200,
               .footerMark = 600, .gap = 100000},
    .sections = kSections,
    .length = 7,
    .opening = "81",
    .defaults = "81 E7 E6 FF FF FF 50",
    .sign = sign,
    .fields = kFields,
};

}  // namespace irsignal::aircon
