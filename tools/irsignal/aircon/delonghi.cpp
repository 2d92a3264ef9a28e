// Delonghi: the eight bytes of Delonghi's portable air conditioners,
// least significant bit first, opening 53; the last byte is the sum of the
// others. The temperature counts from 18 C (or from 64 F where byte 1 says
// Fahrenheit); the two timers are each hours and minutes.
#include "irsignal/aircon/family.h"

#include <cstdlib>

namespace irsignal::aircon {

namespace {

constexpr Section kSections[] = {{.from = 0, .count = 8}};

constexpr Choice kModes[] = {{0, "cool"}, {1, "dry"}, {2, "fan"}, {4, "auto"}};
constexpr Choice kFans[] = {{0, "auto"}, {1, "high"}, {2, "medium"}, {3, "low"}};

constexpr Field kFields[] = {
    flag("power", 2, 0),
    choice("mode", 2, 1, 3, kModes),
    number("temp", 1, 0, 5, 18, 32, 17),
    choice("fan", 1, 5, 2, kFans),
    flag("fahrenheit", 1, 7),
    flag("turbo", 2, 4),
    flag("sleep", 2, 5),
    flag("ontimer", 3, 0),
    number("onhours", 3, 1, 5, 0, 23, 0),
    number("onmins", 4, 0, 6, 0, 59, 0),
    flag("offtimer", 5, 0),
    number("offhours", 5, 1, 5, 0, 23, 0),
    number("offmins", 6, 0, 6, 0, 59, 0),
};

void sign(uint8_t* state, size_t) { sumOf(state, 0, 7); }

// Fahrenheit degrees count from 64; the field reads them as Celsius.
constexpr unsigned kTempAt = 8, kTempWidth = 5, kFahrenheitAt = 15;
constexpr int kFahrenheitBase = 63, kFahrenheitTop = 90;

void read(const Bytes& state, std::vector<AirConSetting>* settings) {
  if (bitsAt(state.data(), kFahrenheitAt, 1) == 0) return;
  int raw = static_cast<int>(bitsAt(state.data(), kTempAt, kTempWidth));
  bool inRange = raw >= 1 && raw + kFahrenheitBase <= kFahrenheitTop;
  put(settings, "temp",
      inRange ? std::to_string(raw + kFahrenheitBase) : "#" + std::to_string(raw));
}

bool write(std::vector<AirConSetting>* settings, Bytes* state, std::string* error) {
  std::string word, temp;
  if (given(*settings, "fahrenheit", &word)) {
    setBits(state->data(), kFahrenheitAt, 1, word == "on");
  }
  if (bitsAt(state->data(), kFahrenheitAt, 1) != 0 && given(*settings, "temp", &temp) &&
      temp[0] != '#') {
    int t = std::atoi(temp.c_str());
    if (t <= kFahrenheitBase || t > kFahrenheitTop || std::to_string(t) != temp) {
      *error = "temp=" + temp + " is out of Delonghi's Fahrenheit range 64..90";
      return false;
    }
    put(settings, "temp", "#" + std::to_string(t - kFahrenheitBase));
  }
  return true;
}

}  // namespace

extern const Family kDelonghi = {
    .name = "Delonghi",
    .remotes = "Delonghi portable air conditioners' remotes (8 bytes)",
    .timing = {.headerMark = 8984, .headerSpace = 4200, .bitMark = 572, .zeroSpace = 510,
               .oneSpace = 1558, .gap = 100000},
    .sections = kSections,
    .length = 8,
    .opening = "53",
    .defaults = "53 01 00 00 00 00 00 54",
    .sign = sign,
    .fields = kFields,
    .read = read,
    .write = write,
};

}  // namespace irsignal::aircon
