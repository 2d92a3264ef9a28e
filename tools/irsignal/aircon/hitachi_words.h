// The words of Hitachi's long messages (53, 43, 33 and 37 bytes): each
// byte from byte 3 on is followed by its complement; the button pressed,
// the temperature, the mode and the fan in a nibble each, the power.
#ifndef TARVEX_TOOLS_IRSIGNAL_AIRCON_HITACHI_WORDS_H_
#define TARVEX_TOOLS_IRSIGNAL_AIRCON_HITACHI_WORDS_H_

#include "irsignal/aircon/family.h"

namespace irsignal::aircon {

inline constexpr Choice kHitachiModes[] = {{1, "fan"}, {3, "cool"}, {5, "dry"}, {6, "heat"}};
inline constexpr Choice kHitachiFans[] = {{1, "min"},  {2, "low"},  {3, "medium"},
                                          {4, "high"}, {5, "auto"}, {6, "max"}};
inline constexpr Choice kHitachiButtons[] = {{0x13, "power"}, {0x42, "fan"},    {0x43, "tempdown"},
                                             {0x44, "tempup"}, {0x81, "swingv"}, {0x8C, "swingh"}};

// The settings where the 53-byte messages have them.
inline constexpr Field kHitachiFields[] = {
    flag("power", 27, 4),
    choice("mode", 25, 0, 4, kHitachiModes),
    number("temp", 13, 2, 6, 16, 32, 0),
    choice("fan", 25, 4, 4, kHitachiFans),
    choice("button", 11, 0, 8, kHitachiButtons),
};

// Every byte from byte 3 on paired with its complement.
inline void hitachiPairs(uint8_t* state, size_t length) { complementPairs(state, length, 3); }

// The remote marks its least and its most fan speed in bytes 9 and 29 as
// well: a fan given writes them as it does.
inline bool hitachiFanMarks(std::vector<AirConSetting>* settings, Bytes* state, std::string*) {
  std::string fan;
  if (!given(*settings, "fan", &fan)) return true;
  (*state)[9] = fan == "min" ? 0x98 : fan == "max" ? 0xA9 : 0x92;
  (*state)[29] = fan == "max" ? 0x30 : 0x00;
  return true;
}

}  // namespace irsignal::aircon

#endif  // TARVEX_TOOLS_IRSIGNAL_AIRCON_HITACHI_WORDS_H_
