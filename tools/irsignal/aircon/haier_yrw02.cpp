// Haier's remotes on the YR-W02's timing (a lead of 3 ms of mark and 3 ms
// of space, most significant bit first). HaierYRW02: 14 bytes opening A6,
// the last the sum of the others; byte 12 says the button pressed.
// HaierAC176 and HaierAC160: Haier's V9014557 and KFR-26GW remotes (Mabe,
// Daichi): the YR-W02's 14 bytes, their sum included, then B7 (B5) and 7 (5)
// bytes more with a sum of their own. The fan is said twice, in byte 5 and
// again in byte 16.
#include "irsignal/aircon/family.h"

namespace irsignal::aircon {

namespace {

constexpr Timing kTiming = {.leadMark = 3000, .leadSpace = 3000, .headerMark = 3000,
                            .headerSpace = 4300, .bitMark = 520, .zeroSpace = 650,
                            .oneSpace = 1650, .gap = 100000, .msbFirst = true};

constexpr Section k14[] = {{.from = 0, .count = 14}};
constexpr Section k22[] = {{.from = 0, .count = 22}};
constexpr Section k20[] = {{.from = 0, .count = 20}};

constexpr Choice kModels[] = {{0xA6, "a"}, {0x59, "b"}};
constexpr Choice kModes[] = {{0, "auto"}, {1, "cool"}, {2, "dry"}, {4, "heat"}, {6, "fan"}};
constexpr Choice kFans[] = {{5, "auto"}, {3, "low"}, {2, "medium"}, {1, "high"}};
constexpr Choice kSwingV[] = {{0, "off"},    {1, "top"},    {2, "middle"},
                              {3, "bottom"}, {0xA, "down"}, {0xC, "auto"}};
constexpr Choice kSwingV160[] = {{0, "off"},    {1, "top"},    {2, "highest"}, {4, "high"},
                                 {6, "middle"}, {8, "low"},    {3, "lowest"},  {0xC, "auto"}};
constexpr Choice kSwingH[] = {{0, "middle"}, {3, "leftmax"},  {4, "left"},
                              {5, "right"},  {6, "rightmax"}, {7, "auto"}};
// The buttons byte 12 names: the longer remotes have four the YR-W02 lacks.
constexpr Choice kButtons[] = {{0x00, "tempup"}, {0x01, "tempdown"}, {0x02, "swingv"},
                               {0x03, "swingh"}, {0x04, "fan"},      {0x05, "power"},
                               {0x06, "mode"},   {0x07, "health"},   {0x08, "turbo"},
                               {0x0B, "sleep"},  {0x10, "timer"},    {0x14, "lock"},
                               {0x15, "light"},  {0x16, "auxheat"},  {0x19, "clean"},
                               {0x1A, "cfab"}};

constexpr Choice kYrw02Buttons[] = {{0x00, "tempup"}, {0x01, "tempdown"}, {0x02, "swingv"},
                                    {0x03, "swingh"}, {0x04, "fan"},      {0x05, "power"},
                                    {0x06, "mode"},   {0x07, "health"},   {0x08, "turbo"},
                                    {0x0B, "sleep"},  {0x10, "timer"},    {0x14, "lock"},
                                    {0x1A, "cfab"}};

constexpr Field kYrw02Fields[] = {
    flag("power", 4, 6),
    choice("mode", 7, 5, 3, kModes),
    number("temp", 1, 4, 4, 16, 30, 16),
    choice("fan", 5, 5, 3, kFans),
    choice("swingv", 1, 0, 4, kSwingV),
    choice("swingh", 2, 5, 3, kSwingH),
    flag("turbo", 6, 6),
    flag("quiet", 6, 7),
    flag("sleep", 8, 7),
    flag("health", 3, 1),
    flag("lock", 12, 5),
    flag("fahrenheit", 10, 5),
    choice("button", 12, 0, 5, kYrw02Buttons),
};

constexpr Field k176Fields[] = {
    flag("power", 4, 6),
    choice("mode", 7, 5, 3, kModes),
    number("temp", 1, 4, 4, 16, 30, 16),
    choice("fan", 5, 5, 3, kFans),
    choice("swingv", 1, 0, 4, kSwingV),
    choice("swingh", 2, 5, 3, kSwingH),
    flag("turbo", 6, 6),
    flag("quiet", 6, 7),
    flag("sleep", 8, 7),
    flag("health", 3, 1),
    flag("lock", 12, 5),
    flag("fahrenheit", 10, 5),
    choice("button", 12, 0, 5, kButtons),
    choice("model", 0, 0, 8, kModels),
};

constexpr Field k160Fields[] = {
    flag("power", 4, 6),
    choice("mode", 7, 5, 3, kModes),
    number("temp", 1, 4, 4, 16, 30, 16),
    choice("fan", 5, 5, 3, kFans),
    choice("swingv", 1, 0, 4, kSwingV160),
    flag("turbo", 6, 6),
    flag("quiet", 6, 7),
    flag("sleep", 8, 7),
    flag("health", 3, 1),
    flag("clean", 10, 4),
    flag("auxheat", 4, 7),
    flag("lock", 12, 5),
    flag("fahrenheit", 10, 5),
    choice("button", 12, 0, 5, kButtons),
};

// Byte 13 the sum of the bytes before it; the last byte the sum of those
// from byte 14.
void sign(uint8_t* state, size_t length) {
  sumOf(state, 0, 13);
  sumOf(state, 14, length - 1);
}

// The fan is written again in byte 16 (0 there for auto); clean in byte 15.
bool write176(std::vector<AirConSetting>* settings, Bytes* state, std::string*) {
  std::string fan;
  if (given(*settings, "fan", &fan)) {
    uint32_t code = fan == "low" ? 3 : fan == "medium" ? 2 : fan == "high" ? 1 : 0;
    setBits(state->data(), 16 * 8 + 6, 2, code);
  }
  return true;
}

bool write160(std::vector<AirConSetting>* settings, Bytes* state, std::string*) {
  std::string fan, clean;
  if (given(*settings, "fan", &fan)) {
    uint32_t code = fan == "low" ? 3 : fan == "medium" ? 2 : fan == "high" ? 1 : 0;
    setBits(state->data(), 16 * 8 + 5, 3, code);
  }
  if (given(*settings, "clean", &clean)) setBits(state->data(), 15 * 8 + 6, 1, clean == "on");
  return true;
}

}  // namespace

extern const Family kHaierYrw02 = {
    .name = "HaierYRW02",
    .remotes = "Haier YR-W02 remotes",
    .timing = kTiming,
    .sections = k14,
    .length = 14,
    .opening = "A6",
    .defaults = "A6 82 00 00 40 A0 00 20 00 00 00 00 05 00",
    .sign = sumLast,
    .fields = kYrw02Fields,
};

extern const Family kHaier176 = {
    .name = "HaierAC176",
    .remotes = "Haier V9014557 remotes, Mabe V12843 remotes, Daichi D-H",
    .timing = kTiming,
    .sections = k22,
    .length = 22,
    .opening = "",
    .defaults = "A6 90 00 02 40 A0 00 00 00 00 00 00 05 00 B7 00 00 00 00 00 00 00",
    .sign = sign,
    .valid = [](const uint8_t* state, size_t) { return state[14] == 0xB7; },
    .fields = k176Fields,
    .write = write176,
};

extern const Family kHaier160 = {
    .name = "HaierAC160",
    .remotes = "Haier KFR-26GW/83@UI-Ge",
    .timing = kTiming,
    .sections = k20,
    .length = 20,
    .opening = "",
    .defaults = "A6 90 00 02 40 A0 00 00 00 00 00 00 05 00 B5 00 00 00 00 00",
    .sign = sign,
    .valid = [](const uint8_t* state, size_t) { return state[14] == 0xB5; },
    .fields = k160Fields,
    .write = write160,
};

}  // namespace irsignal::aircon
