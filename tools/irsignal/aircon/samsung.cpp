// SamsungAC: the DB93 and DB96 remotes' 14 bytes (21 where a timer is
// sent too), least significant bit first, in sections of 7 after a lead of
// 690 µs and 17.8 ms. Each section's checksum is the complement of the count
// of its set bits (but for its own nibbles), kept in the high nibble of its
// byte 1 and the low nibble of its byte 2. The power is sent twice.
#include "irsignal/aircon/family.h"

#include <array>

namespace irsignal::aircon {

namespace {

constexpr Timing kTiming = {.leadMark = 690, .leadSpace = 17844, .headerMark = 3086,
                            .headerSpace = 8864, .bitMark = 586, .zeroSpace = 436,
                            .oneSpace = 1432, .gap = 2886};

constexpr Section kTwo[] = {{.from = 0, .count = 7}, {.from = 7, .count = 7}};
constexpr Section kThree[] = {
    {.from = 0, .count = 7}, {.from = 7, .count = 7}, {.from = 14, .count = 7}};

constexpr Choice kPower[] = {{3, "on"}, {0, "off"}};
constexpr Choice kModes[] = {{0, "auto"}, {1, "cool"}, {2, "dry"}, {3, "fan"}, {4, "heat"}};
constexpr Choice kFans[] = {{0, "auto"}, {2, "low"}, {4, "medium"},
                            {5, "high"}, {6, "auto2"}, {7, "turbo"}};
constexpr Choice kSwing[] = {{7, "off"}, {2, "v"}, {3, "h"}, {4, "both"}};
constexpr Choice kSpecial[] = {{0, "off"}, {3, "powerful"}, {5, "breeze"}, {7, "econo"}};

// The settings, most of them in the message's last section, which is its
// second or its third: `at` is where that section starts.
constexpr std::array<Field, 12> fieldsFrom(int at) {
  return {{choice("power", 6, 4, 2, kPower), choice("mode", at + 5, 4, 3, kModes),
           number("temp", at + 4, 4, 4, 16, 30, 16), choice("fan", at + 5, 1, 3, kFans),
           choice("swing", at + 2, 4, 3, kSwing), choice("special", at + 3, 1, 3, kSpecial),
           flag("quiet", 5, 5), flag("sleep", 5, 4), flag("display", at + 3, 4),
           flag("ion", at + 4, 0), flag("beep", at + 6, 2), flag("clean", at + 3, 7)}};
}

constexpr auto kFields = fieldsFrom(7);
constexpr auto kExtendedFields = fieldsFrom(14);
// The message of three sections says so, for encode to tell it from the
// other.
constexpr Choice kThreeWords[] = {{0, "3"}};
constexpr std::array<Field, 13> extended() {
  std::array<Field, 13> all{};
  for (size_t i = 0; i < kExtendedFields.size(); ++i) all[i] = kExtendedFields[i];
  all[12] = Field{"sections", 0, 0, kThreeWords};
  return all;
}
constexpr auto kExtendedWithSections = extended();

uint8_t bitsSet(uint8_t b) {
  uint8_t n = 0;
  for (; b != 0; b = static_cast<uint8_t>(b & (b - 1))) ++n;
  return n;
}

void signSection(uint8_t* s) {
  unsigned count = bitsSet(s[0]) + bitsSet(s[1] & 0xF) + bitsSet(s[2] >> 4);
  for (int i = 3; i < 7; ++i) count += bitsSet(s[i]);
  uint8_t sum = static_cast<uint8_t>(~count);
  s[1] = static_cast<uint8_t>((sum & 0xF) << 4 | (s[1] & 0xF));
  s[2] = static_cast<uint8_t>((s[2] & 0xF0) | (sum >> 4));
}

void sign(uint8_t* state, size_t length) {
  for (size_t at = 0; at + 7 <= length; at += 7) signSection(state + at);
}

// The power is sent in the first section and the last.
template <int kLast>
bool write(std::vector<AirConSetting>* settings, Bytes* state, std::string*) {
  std::string power;
  if (given(*settings, "power", &power)) {
    setBits(state->data(), (kLast + 6) * 8 + 4, 2, power == "on" ? 3 : 0);
  }
  std::string clean;
  if (given(*settings, "clean", &clean)) setBits(state->data(), (kLast + 4) * 8 + 1, 1, clean == "on");
  return true;
}

}  // namespace

extern const Family kSamsung = {
    .name = "SamsungAC",
    .remotes = "Samsung DB93-14195A, DB93-16761C and DB96-24901C remotes",
    .timing = kTiming,
    .sections = kTwo,
    .length = 14,
    .opening = "02",
    .defaults = "02 92 0F 00 00 00 F0 01 02 FE 71 80 11 F0",
    .sign = sign,
    .fields = kFields,
    .write = write<7>,
};

extern const Family kSamsungExtended = {
    .name = "SamsungAC",
    .remotes = "the same remotes with a timer",
    .timing = kTiming,
    .sections = kThree,
    .length = 21,
    .opening = "02",
    .defaults = "02 92 0F 00 00 00 F0 01 D2 0F 00 00 00 00 01 02 FE 71 80 11 F0",
    .sign = sign,
    .fields = kExtendedWithSections,
    .write = write<14>,
};

}  // namespace irsignal::aircon
