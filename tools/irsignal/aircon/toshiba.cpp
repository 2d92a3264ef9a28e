// ToshibaAC: Toshiba's and Carrier's messages, most significant bit first,
// sent twice: F2 0D, the count of bytes after byte 4 and its complement,
// the setting, and the exclusive or of all the bytes before it. The setting
// is 9 bytes; with the eco and turbo byte 10; a swing step alone 7.
#include "irsignal/aircon/family.h"

namespace irsignal::aircon {

namespace {

constexpr Timing kTiming = {.headerMark = 4400, .headerSpace = 4300, .bitMark = 580,
                            .zeroSpace = 490, .oneSpace = 1600, .gap = 7400, .msbFirst = true};

constexpr Section kNine[] = {{.from = 0, .count = 9}, {.from = 0, .count = 9}};
constexpr Section kTen[] = {{.from = 0, .count = 10}, {.from = 0, .count = 10}};
constexpr Section kSeven[] = {{.from = 0, .count = 7}, {.from = 0, .count = 7}};

constexpr Choice kModes[] = {{0, "auto"}, {1, "cool"}, {2, "dry"}, {3, "heat"}, {4, "fan"}};
constexpr Choice kPower[] = {{0, "on"}, {7, "off"}};
constexpr Choice kFans[] = {{0, "auto"}, {2, "min"}, {3, "low"},
                            {4, "medium"}, {5, "high"}, {6, "max"}};
constexpr Choice kSwing[] = {{0, "step"}, {1, "on"}, {2, "off"}, {4, "toggle"}};
constexpr Choice kSpecial[] = {{0, "off"}, {1, "turbo"}, {3, "econo"}};

// Off is a mode of its own: power=off writes it, and reads as power=off.
constexpr Field kNineFields[] = {
    choice("power", 6, 0, 3, kPower),
    choice("mode", 6, 0, 3, kModes),
    number("temp", 5, 4, 4, 17, 30, 17),
    choice("fan", 6, 5, 3, kFans),
    flag("filter", 7, 4),
};
constexpr Field kTenFields[] = {
    choice("power", 6, 0, 3, kPower),  choice("mode", 6, 0, 3, kModes),
    number("temp", 5, 4, 4, 17, 30, 17), choice("fan", 6, 5, 3, kFans),
    flag("filter", 7, 4),               choice("special", 8, 0, 8, kSpecial),
};
constexpr Field kSevenFields[] = {choice("swing", 5, 0, 3, kSwing)};

void sign(uint8_t* state, size_t length) {
  state[2] = static_cast<uint8_t>(length - 6);
  state[3] = static_cast<uint8_t>(~state[2]);
  uint8_t x = 0;
  for (size_t i = 0; i + 1 < length; ++i) x ^= state[i];
  state[length - 1] = x;
}

// The mode and the power share three bits: a mode is on, off has no mode.
void read(const Bytes& state, std::vector<AirConSetting>* settings) {
  if (bitsAt(state.data(), 6 * 8, 3) == 7) {
    drop(settings, "mode");
  } else {
    put(settings, "power", "on");
  }
}

bool write(std::vector<AirConSetting>* settings, Bytes* state, std::string* error) {
  std::string power, mode;
  bool off = given(*settings, "power", &power) && power == "off";
  if (off && given(*settings, "mode", &mode)) {
    *error = "ToshibaAC's off has no mode: leave out mode";
    return false;
  }
  if (!off && given(*settings, "power", nullptr)) {
    // On: the mode given, or the one the state had (cool where it was off).
    drop(settings, "power");
    if (!given(*settings, "mode", nullptr) && bitsAt(state->data(), 6 * 8, 3) == 7) {
      setBits(state->data(), 6 * 8, 3, 1);
    }
  }
  return true;
}

}  // namespace

extern const Family kToshiba = {
    .name = "ToshibaAC",
    .remotes = "Toshiba WH-TA04NE, WC-L03SE and WH-UB03NJ remotes; Carrier 42NQV",
    .timing = kTiming,
    .sections = kNine,
    .length = 9,
    .opening = "F20D",
    .defaults = "F2 0D 03 FC 01 60 01 00 00",
    .sign = sign,
    .fields = kNineFields,
    .read = read,
    .write = write,
};

extern const Family kToshibaLong = {
    .name = "ToshibaAC",
    .remotes = "the same remotes' eco and turbo",
    .timing = kTiming,
    .sections = kTen,
    .length = 10,
    .opening = "F20D",
    .defaults = "F2 0D 04 FB 09 60 01 00 01 00",
    .sign = sign,
    .fields = kTenFields,
    .read = read,
    .write = write,
};

extern const Family kToshibaShort = {
    .name = "ToshibaAC",
    .remotes = "the same remotes' swing",
    .timing = kTiming,
    .sections = kSeven,
    .length = 7,
    .opening = "F20D",
    .defaults = "F2 0D 01 FE 21 00 00",
    .sign = sign,
    .fields = kSevenFields,
};

}  // namespace irsignal::aircon
