// MitsubishiHeavy152 and MitsubishiHeavy88: Mitsubishi Heavy Industries'
// RLA502A700B (19 bytes) and RKX502A001C (11 bytes) remotes, least
// significant bit first, a 1 the short space. Five bytes open each (AD 51
// 3C E5 1A and AD 51 3C D9 26); every byte after them is followed by its
// complement.
#include "irsignal/aircon/family.h"

namespace irsignal::aircon {

namespace {

// Both remotes share this timing, the mode words and the signing, and differ in length, opening
// and where their settings lie. Named settings go into the odd bytes from 5 on, and sign then
// derives each even byte from the one before it, so signing has to come last.
constexpr Timing kTiming = {.headerMark = 3140, .headerSpace = 1630, .bitMark = 370,
                            .zeroSpace = 1220, .oneSpace = 420, .gap = 100000};

constexpr Section k152[] = {{.from = 0, .count = 19}};
constexpr Section k88[] = {{.from = 0, .count = 11}};

constexpr Choice kModes[] = {{0, "auto"}, {1, "cool"}, {2, "dry"}, {3, "fan"}, {4, "heat"}};
constexpr Choice kFans152[] = {{0, "auto"}, {1, "low"},   {2, "medium"}, {3, "high"},
                               {4, "max"},  {6, "econo"}, {8, "turbo"}};
constexpr Choice kSwingV152[] = {{0, "auto"}, {1, "highest"}, {2, "high"},  {3, "middle"},
                                 {4, "low"},  {5, "lowest"},  {6, "off"}};
constexpr Choice kSwingH152[] = {{0, "auto"},     {1, "leftmax"},   {2, "left"},
                                 {3, "middle"},   {4, "right"},     {5, "rightmax"},
                                 {6, "rightleft"}, {7, "leftright"}, {8, "off"}};
// The fan codes differ from the longer message's: low is 2 here and 1 there, so the tables can't
// be swapped.
constexpr Choice kFans88[] = {{0, "auto"}, {2, "low"},   {3, "medium"},
                              {4, "high"}, {6, "turbo"}, {7, "econo"}};

// A field added here must sit in an odd byte from 5 on, as signing overwrites the even ones.
constexpr Field kFields152[] = {
    flag("power", 5, 3),
    choice("mode", 5, 0, 3, kModes),
    number("temp", 7, 0, 4, 17, 31, 17),
    choice("fan", 9, 0, 4, kFans152),
    choice("swingv", 11, 5, 3, kSwingV152),
    choice("swingh", 13, 0, 4, kSwingH152),
    flag("3d", 11, 1),
    flag("clean", 5, 5),
    flag("filter", 5, 6),
    flag("night", 15, 6),
    flag("silent", 15, 7),
};

// Byte 9 alone holds power, mode and temperature: the defaults' 79 is cool (1), power on (bit 3)
// and 17 + 7 = 24 degrees.
constexpr Field kFields88[] = {
    flag("power", 9, 3),
    choice("mode", 9, 0, 3, kModes),
    number("temp", 9, 4, 4, 17, 31, 17),
    choice("fan", 7, 5, 3, kFans88),
    flag("clean", 5, 5),
};

// The pairs start after the five opening bytes: seven of them in 19 bytes, three in 11.
void sign(uint8_t* state, size_t length) { complementPairs(state, length, 5); }

// The 3D setting is sent in two bits of byte 11.
bool write152(std::vector<AirConSetting>* settings, Bytes* state, std::string*) {
  std::string word;
  // This sets bit 4; the setting isn't dropped, so the field table still handles bit 1. With "on"
  // and the rest of the byte zero, byte 11 is 12 and its complement ED. If 3d isn't given, bit 4
  // stays as it was.
  if (given(*settings, "3d", &word)) setBits(state->data(), 11 * 8 + 4, 1, word == "on");
  return true;
}

}  // namespace

extern const Family kMitsubishiHeavy152 = {
    .name = "MitsubishiHeavy152",
    .remotes = "Mitsubishi Heavy Industries RLA502A700B remotes (SRK ZM-S, ZMXA-S)",
    .timing = kTiming,
    .sections = k152,
    .length = 19,
    .opening = "AD513CE51A",
    .defaults = "AD 51 3C E5 1A 09 F6 07 F8 00 FF 00 FF 00 FF 00 FF 00 FF",
    .sign = sign,
    .fields = kFields152,
    .write = write152,
};

extern const Family kMitsubishiHeavy88 = {
    .name = "MitsubishiHeavy88",
    .remotes = "Mitsubishi Heavy Industries RKX502A001C remotes (SRK ZJ-S)",
    .timing = kTiming,
    .sections = k88,
    .length = 11,
    .opening = "AD513CD926",
    .defaults = "AD 51 3C D9 26 00 FF 00 FF 79 86",
    .sign = sign,
    .fields = kFields88,
};

}  // namespace irsignal::aircon
