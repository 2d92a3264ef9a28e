// Eurom: the 12 bytes of Eurom's Polar portable air conditioners' remotes,
// most significant bit first, opening 18 27. Byte 2 holds the mode and,
// for cool and heat, the temperature (its high half, from 16 C; a flag for
// 32); byte 4 the degrees Fahrenheit where those were set; the timers are
// hours in BCD. The last byte is the sum of the nibbles of bytes 1 to 10
// less those of byte 0.
#include <algorithm>
#include <cstdlib>

#include "irsignal/aircon/family.h"

namespace irsignal::aircon {

namespace {

constexpr Section kSections[] = {{.from = 0, .count = 12}};

constexpr Choice kModes[] = {{1, "cool"}, {4, "heat"}, {0x72, "dry"}, {0x73, "fan"}};
constexpr Choice kFans[] = {{0x10, "low"}, {0x20, "medium"}, {0x40, "high"}};

// Width 0: read and written by read() and write().
constexpr Field kFields[] = {
    flag("power", 3, 7),
    {"mode", 0, 0, kModes},
    {"temp", 0, 0, {}, 0, 10, 160, 320},
    choice("fan", 10, 0, 8, kFans),
    flag("swing", 3, 6),
    flag("sleep", 5, 6),
    {"fahrenheit", 0, 0, kOffOn},
    {"ontimer", 0, 0, {}, 0, 10, 0, 240},
    {"offtimer", 0, 0, {}, 0, 10, 0, 240},
};

constexpr uint8_t kDry = 0x72, kFan = 0x73, kTopFlag = 0x08;
constexpr int kLeastC = 16, kMostC = 32, kLeastF = 61, kMostF = 90, kFahrenheitOffset = 4;

int fromBcd(uint8_t b) { return (b >> 4) * 10 + (b & 0xF); }
uint8_t toBcd(int v) { return static_cast<uint8_t>((v / 10) << 4 | v % 10); }

void read(const Bytes& state, std::vector<AirConSetting>* settings) {
  uint8_t b = state[2];
  bool warm = (b & 0x07) == 4, cold = (b & 0x07) == 1;
  put(settings, "mode",
      b == kDry   ? "dry"
      : b == kFan ? "fan"
      : cold      ? "cool"
      : warm      ? "heat"
                  : "#" + std::to_string(b));
  bool fahrenheit = state[4] != 0;
  put(settings, "fahrenheit", fahrenheit ? "on" : "off");
  if (fahrenheit) {
    int f = state[4] - kFahrenheitOffset;
    put(settings, "temp",
        f >= kLeastF && f <= kMostF ? std::to_string(f) : "#" + std::to_string(state[4]));
  } else if (cold || warm) {
    put(settings, "temp", std::to_string((b & kTopFlag) != 0 ? kMostC : (b >> 4) + kLeastC));
  } else {
    drop(settings, "temp");
  }
  put(settings, "ontimer", std::to_string(fromBcd(state[5] & 0x3F)));
  put(settings, "offtimer", std::to_string(fromBcd(static_cast<uint8_t>(state[7] & 0x7F))));
}

// A whole number from `lo` to `hi`, or false with the reason.
bool numberOf(const std::string& name, const std::string& value, int lo, int hi, int* out,
              std::string* error) {
  int v = std::atoi(value.c_str());
  if (std::to_string(v) != value || v < lo || v > hi) {
    *error = name + "=" + value + " is out of Eurom's range " + std::to_string(lo) + ".." +
             std::to_string(hi);
    return false;
  }
  *out = v;
  return true;
}

bool write(std::vector<AirConSetting>* settings, Bytes* state, std::string* error) {
  std::vector<AirConSetting> now;
  read(*state, &now);
  std::string mode, temp, unit, fahrenheit, hours;
  given(now, "mode", &mode);
  given(now, "fahrenheit", &unit);
  bool hadTemp = given(now, "temp", &temp);
  fahrenheit = unit;
  given(*settings, "mode", &mode);
  given(*settings, "fahrenheit", &fahrenheit);
  // A temperature not given stays, unless its scale changes.
  if (!given(*settings, "temp", &temp) && (fahrenheit != unit || !hadTemp)) {
    temp = fahrenheit == "on" ? "73" : "23";
  }
  uint8_t code = 0;
  bool known = false;
  for (const Choice& c : kModes) {
    if (mode == c.word) code = static_cast<uint8_t>(c.code), known = true;
  }
  if (!known) {
    *error = "mode=" + mode + " is not one of Eurom's modes: cool|heat|dry|fan";
    return false;
  }
  int celsius = 23;
  (*state)[4] = 0;
  if (fahrenheit == "on") {
    int f = 0;
    if (!numberOf("temp", temp, kLeastF, kMostF, &f, error)) return false;
    (*state)[4] = static_cast<uint8_t>(f + kFahrenheitOffset);
    celsius = std::clamp(((f - 32) * 5 + 4) / 9, kLeastC, kMostC);  // rounded
  } else if (code != kDry && code != kFan) {
    if (!numberOf("temp", temp, kLeastC, kMostC, &celsius, error)) return false;
  }
  if (code == kDry || code == kFan) {
    (*state)[2] = code;
  } else {
    (*state)[2] = celsius == kMostC ? static_cast<uint8_t>(code | kTopFlag)
                                    : static_cast<uint8_t>((celsius - kLeastC) << 4 | code);
  }
  int h = 0;
  if (given(*settings, "ontimer", &hours)) {
    if (!numberOf("ontimer", hours, 0, 24, &h, error)) return false;
    (*state)[5] = static_cast<uint8_t>(((*state)[5] & 0x40) | toBcd(h));
  }
  if (given(*settings, "offtimer", &hours)) {
    if (!numberOf("offtimer", hours, 0, 24, &h, error)) return false;
    (*state)[7] = static_cast<uint8_t>(0x80 | toBcd(h));
    (*state)[8] = h != 0 ? 0x80 : 0x00;
  }
  for (const char* name : {"mode", "temp", "fahrenheit", "ontimer", "offtimer"})
    drop(settings, name);
  return true;
}

void sign(uint8_t* state, size_t length) {
  unsigned total = 0;
  for (size_t i = 1; i + 1 < length; ++i) total += (state[i] >> 4) + (state[i] & 0xF);
  total -= (state[0] >> 4) + (state[0] & 0xF);
  state[length - 1] = static_cast<uint8_t>(total);
}

}  // namespace

extern const Family kEurom = {
    .name = "Eurom",
    .remotes = "Eurom Polar 12C and 16CH remotes (12 bytes)",
    .timing = {.headerMark = 3257, .headerSpace = 3187, .bitMark = 454, .zeroSpace = 355,
               .oneSpace = 1162, .gap = 50058, .msbFirst = true},
    .sections = kSections,
    .length = 12,
    .opening = "1827",
    .defaults = "18 27 71 00 00 00 00 80 00 80 10 00",
    .sign = sign,
    .fields = kFields,
    .read = read,
    .write = write,
};

}  // namespace irsignal::aircon
