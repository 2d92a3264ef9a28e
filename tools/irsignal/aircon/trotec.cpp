// Trotec and Trotec3550: Trotec's PAC 3200 (and Duux Blizzard) remotes' 9
// bytes, least significant bit first on 36 kHz, opening 12 34, the last
// byte the sum of bytes 2 to 7, closing with a second mark; and the PAC
// 3550's 9 bytes, most significant bit first, opening 55, the last byte the
// sum of the others, the temperature in Celsius and in Fahrenheit.
#include "irsignal/aircon/family.h"

namespace irsignal::aircon {

namespace {

constexpr Section kSections[] = {{.from = 0, .count = 9}};

constexpr Choice kModes[] = {{0, "auto"}, {1, "cool"}, {2, "dry"}, {3, "fan"}};
constexpr Choice kFans[] = {{1, "low"}, {2, "medium"}, {3, "high"}};

constexpr Field kFields[] = {
    flag("power", 2, 3),
    choice("mode", 2, 0, 2, kModes),
    number("temp", 3, 0, 4, 18, 32, 18),
    choice("fan", 2, 4, 2, kFans),
    flag("sleep", 3, 7),
    flag("timer", 5, 6),
    number("timerhours", 6, 0, 8, 0, 23, 0),
};

void sign(uint8_t* state, size_t) { sumOf(state, 2, 8); }

constexpr Field k3550Fields[] = {
    flag("power", 1, 1),
    choice("mode", 6, 0, 2, kModes),
    number("temp", 1, 4, 4, 16, 30, 16),
    choice("fan", 6, 4, 2, kFans),
    flag("swingv", 1, 0),
    flag("timer", 1, 3),
    number("timerhours", 2, 0, 4, 0, 8, 0),
    flag("celsius", 7, 7),
    number("tempf", 3, 0, 5, 59, 86, 59),
};

// The remote writes the temperature in Fahrenheit too.
bool write3550(std::vector<AirConSetting>* settings, Bytes*, std::string*) {
  std::string temp;
  if (!given(*settings, "temp", &temp) || given(*settings, "tempf", nullptr)) return true;
  int celsius = 0;
  for (char c : temp) {
    if (c < '0' || c > '9') return true;  // the field says what is wrong
    celsius = celsius * 10 + (c - '0');
  }
  put(settings, "tempf", std::to_string((celsius * 18 + 5) / 10 + 32));
  return true;
}

}  // namespace

extern const Family kTrotec = {
    .name = "Trotec",
    .remotes = "Trotec PAC 3200 and Duux Blizzard Smart 10K remotes",
    .timing = {.carrierHz = 36000, .headerMark = 5952, .headerSpace = 7364, .bitMark = 592,
               .zeroSpace = 592, .oneSpace = 1560, .endSpace = 6184, .endMark = 592,
               .gap = 100000},
    .sections = kSections,
    .length = 9,
    .opening = "1234",
    .defaults = "12 34 20 07 00 00 00 00 27",
    .sign = sign,
    .fields = kFields,
};

extern const Family kTrotec3550 = {
    .name = "Trotec3550",
    .remotes = "Trotec PAC 3550 remotes",
    .timing = {.headerMark = 12000, .headerSpace = 5130, .bitMark = 550, .zeroSpace = 500,
               .oneSpace = 1950, .gap = 100000, .msbFirst = true},
    .sections = kSections,
    .length = 9,
    .opening = "55",
    .defaults = "55 60 00 0D 00 00 10 88 5A",
    .sign = sumLast,
    .fields = k3550Fields,
    .write = write3550,
};

}  // namespace irsignal::aircon
