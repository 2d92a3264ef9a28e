// Argo: the 12 bytes of Argo's WREM2 remotes (Ulisse 13 DCI), least
// significant bit first, without a closing mark of their own: the last
// bit's mark closes the message, so the last byte's top bit is never sent.
// Bytes 10 and 11 hold 01 and, from bit 2 on, the sum of bytes 0 to 9 and 2.
#include "irsignal/aircon/family.h"

namespace irsignal::aircon {

namespace {

constexpr Section kSections[] = {{.from = 0, .count = 12, .lastBits = 7}};

constexpr Choice kModes[] = {{0, "cool"}, {1, "dry"},      {2, "auto"},     {4, "heat"},
                             {3, "off"},  {5, "heatauto"}, {6, "heatblink"}};
constexpr Choice kFans[] = {{0, "auto"}, {1, "low"}, {2, "medium"}, {3, "high"}};

constexpr Field kFields[] = {
    flag("power", 9, 5),
    choice("mode", 2, 3, 3, kModes),
    number("temp", 2, 6, 5, 10, 32, 4),
    choice("fan", 3, 3, 2, kFans),
    number("flap", 4, 2, 3, 0, 7, 0),
    flag("max", 9, 3),
    flag("night", 9, 2),
    flag("ifeel", 9, 7),
    number("roomtemp", 3, 5, 5, 4, 35, 4),
};

void sign(uint8_t* state, size_t) {
  unsigned total = 2;
  for (int i = 0; i < 10; ++i) total += state[i];
  uint8_t sum = static_cast<uint8_t>(total);
  state[10] = static_cast<uint8_t>(0b10 | sum << 2);
  state[11] = static_cast<uint8_t>(sum >> 6);
}

}  // namespace

extern const Family kArgo = {
    .name = "Argo",
    .remotes = "Argo WREM2 remotes (Ulisse 13 DCI)",
    .timing = {.headerMark = 6400, .headerSpace = 3300, .bitMark = 400, .zeroSpace = 900,
               .oneSpace = 2200, .gap = 100000},
    .sections = kSections,
    .length = 12,
    .opening = "ACF5",
    .defaults = "ACF510A402000000000000",
    .sign = sign,
    .fields = kFields,
};

}  // namespace irsignal::aircon
