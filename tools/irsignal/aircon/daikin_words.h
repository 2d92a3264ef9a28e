// The words most Daikin families share: their modes, the five fan speeds
// with auto and quiet, and a swing of four bits (all set: on).
#ifndef TARVEX_TOOLS_IRSIGNAL_AIRCON_DAIKIN_WORDS_H_
#define TARVEX_TOOLS_IRSIGNAL_AIRCON_DAIKIN_WORDS_H_

#include "irsignal/aircon/family.h"

namespace irsignal::aircon {

inline constexpr Choice kDaikinModes[] = {
    {0, "auto"}, {2, "dry"}, {3, "cool"}, {4, "heat"}, {6, "fan"}};
inline constexpr Choice kDaikinFans[] = {{0xA, "auto"}, {0xB, "quiet"}, {3, "min"},  {4, "low"},
                                         {5, "medium"}, {6, "high"},    {7, "max"}};
inline constexpr Choice kDaikinSwing[] = {{0, "off"}, {0xF, "on"}};

}  // namespace irsignal::aircon

#endif  // TARVEX_TOOLS_IRSIGNAL_AIRCON_DAIKIN_WORDS_H_
