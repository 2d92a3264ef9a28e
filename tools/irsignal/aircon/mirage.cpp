// Mirage: the 15 bytes of Mirage's, Maxell's and Tronitechnik's KKG9A-C1
// remotes, least significant bit first, opening 56, the last byte the sum
// of the nibbles before it. The power and the vertical swing share seven
// bits: off adds 5F to the swing's code.
#include "irsignal/aircon/family.h"

namespace irsignal::aircon {

namespace {

constexpr Section kSections[] = {{.from = 0, .count = 15}};

constexpr uint32_t kOff = 0x5F;
constexpr Choice kModes[] = {{1, "heat"}, {2, "cool"}, {3, "dry"}, {4, "recycle"}, {5, "fan"}};
constexpr Choice kFans[] = {{0, "auto"}, {3, "low"}, {2, "medium"}, {1, "high"}};
// The codes of each swing, on and off.
constexpr Choice kSwingV[] = {{0, "off"},          {3, "lowest"},          {5, "low"},
                              {7, "middle"},       {9, "high"},            {11, "highest"},
                              {13, "auto"},        {kOff, "off"},          {kOff + 3, "lowest"},
                              {kOff + 5, "low"},   {kOff + 7, "middle"},   {kOff + 9, "high"},
                              {kOff + 11, "highest"}, {kOff + 13, "auto"}};
constexpr Choice kPower[] = {{0, "on"},          {3, "on"},         {5, "on"},
                             {7, "on"},          {9, "on"},         {11, "on"},
                             {13, "on"},         {kOff, "off"},     {kOff + 3, "off"},
                             {kOff + 5, "off"},  {kOff + 7, "off"}, {kOff + 9, "off"},
                             {kOff + 11, "off"}, {kOff + 13, "off"}};

constexpr Field kFields[] = {
    choice("power", 5, 1, 7, kPower),
    choice("mode", 4, 4, 4, kModes),
    number("temp", 1, 0, 8, 16, 32, -0x5C),
    choice("fan", 4, 0, 2, kFans),
    choice("swingv", 5, 1, 7, kSwingV),
    flag("turbo", 7, 3),
    flag("sleep", 6, 7),
    flag("light", 3, 3),
};

void sign(uint8_t* state, size_t length) {
  unsigned total = 0;
  for (size_t i = 0; i + 1 < length; ++i) total += (state[i] >> 4) + (state[i] & 0xF);
  state[length - 1] = static_cast<uint8_t>(total);
}

// The power and the swing are written together: the swing's code, and 5F
// more for off.
bool write(std::vector<AirConSetting>* settings, Bytes* state, std::string* error) {
  std::string power, swing;
  bool givenPower = given(*settings, "power", &power);
  bool givenSwing = given(*settings, "swingv", &swing);
  if (!givenPower && !givenSwing) return true;
  uint32_t code = bitsAt(state->data(), 5 * 8 + 1, 7);
  bool off = code >= kOff;
  uint32_t swingCode = off ? code - kOff : code;
  if (givenPower) {
    if (power != "on" && power != "off") {
      *error = "power=" + power + " is not one of Mirage's power words: on|off";
      return false;
    }
    off = power == "off";
  }
  if (givenSwing) {
    bool found = false;
    for (const Choice& c : kSwingV) {
      if (swing == c.word) {
        swingCode = c.code;
        found = true;
        break;
      }
    }
    if (!found) {
      *error = "swingv=" + swing +
               " is not one of Mirage's swingv words: off|lowest|low|middle|high|highest|auto";
      return false;
    }
  }
  setBits(state->data(), 5 * 8 + 1, 7, swingCode + (off ? kOff : 0));
  drop(settings, "power");
  drop(settings, "swingv");
  return true;
}

}  // namespace

extern const Family kMirage = {
    .name = "Mirage",
    .remotes = "Mirage VLU, Maxell MX-CH18CF and Tronitechnik Reykir (KKG9A-C1 remotes)",
    .timing = {.headerMark = 8360, .headerSpace = 4248, .bitMark = 554, .zeroSpace = 545,
               .oneSpace = 1592, .gap = 100000},
    .sections = kSections,
    .length = 15,
    .opening = "56",
    .defaults = "56 6C 00 00 20 1A 00 00 0C 00 0C 00 00 00 42",
    .sign = sign,
    .fields = kFields,
    .write = write,
};

}  // namespace irsignal::aircon
