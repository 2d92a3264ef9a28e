// Coolix: three bytes, each followed by its complement, most significant
// bit first, and the whole sent twice. The first byte is B2 for a setting
// (B5 for some buttons); the temperature is a code of its own per degree,
// the fan mode is dry with a temperature code that no degree has, and off,
// the swing, sleep, turbo, light and clean are buttons of their own.
// Coolix48 is 6 bytes on the same timing without the complements (timers
// and other buttons), told as their code.
#include "irsignal/aircon/family.h"

namespace irsignal::aircon {

namespace {

constexpr Section kSections[] = {{0, 6}, {0, 6}};

constexpr Choice kPower[] = {{1, "on"}};
// Fan mode is dry with the fan's temperature code (read() and write()).
constexpr Choice kModes[] = {{0, "cool"}, {1, "dry"}, {1, "fan"}, {2, "auto"}, {3, "heat"}};
// The code of each degree from 17 to 30 C.
constexpr Choice kTemps[] = {{0b0000, "17"}, {0b0001, "18"}, {0b0011, "19"}, {0b0010, "20"},
                             {0b0110, "21"}, {0b0111, "22"}, {0b0101, "23"}, {0b0100, "24"},
                             {0b1100, "25"}, {0b1101, "26"}, {0b1001, "27"}, {0b1000, "28"},
                             {0b1010, "29"}, {0b1011, "30"}};
constexpr uint8_t kFanTempCode = 0b1110;
constexpr Choice kFans[] = {{5, "auto"}, {4, "low"},        {2, "medium"},
                            {1, "high"}, {0, "auto0"},      {6, "zonefollow"},
                            {7, "fixed"}};
// The room temperature the remote measured, or 15: none.
constexpr Choice kSensor[] = {{15, "off"}, {0, "16"},  {1, "17"},  {2, "18"},  {3, "19"}, {4, "20"},
                              {5, "21"},   {6, "22"},  {7, "23"},  {8, "24"},  {9, "25"}, {10, "26"},
                              {11, "27"},  {12, "28"}, {13, "29"}, {14, "30"}};

// The three bytes that matter are 0, 2 and 4.
constexpr Field kFields[] = {
    {"power", 0, 0, kPower},
    choice("mode", 4, 2, 2, kModes),
    choice("temp", 4, 4, 4, kTemps),
    choice("fan", 2, 5, 3, kFans),
    choice("sensor", 2, 0, 4, kSensor),
    flag("zonefollow", 0, 3),
};

constexpr Special kSpecials[] = {
    {"power=off", "B24D7B84E01F"},     {"button=swing", "B24D6B94E01F"},
    {"button=swingv", "B24D0FF0E01F"}, {"button=sleep", "B24DE01F03FC"},
    {"button=turbo", "B54AF50AA25D"},  {"button=light", "B54AF50AA55A"},
    {"button=clean", "B54AF50AAA55"},
};

void sign(uint8_t* state, size_t length) { complementPairs(state, length); }

bool valid(const uint8_t* state, size_t) { return state[0] >> 4 == 0xB; }

// Fan mode is dry with the fan's temperature code, and has no temperature.
void read(const Bytes& state, std::vector<AirConSetting>* settings) {
  if (bitsAt(state.data(), 4 * 8 + 4, 4) == kFanTempCode && bitsAt(state.data(), 4 * 8 + 2, 2) == 1) {
    put(settings, "mode", "fan");
    drop(settings, "temp");
  }
}

bool write(std::vector<AirConSetting>* settings, Bytes* state, std::string* error) {
  std::string mode;
  if (given(*settings, "mode", &mode) && mode == "fan") {
    if (given(*settings, "temp", nullptr)) {
      *error = "Coolix's fan mode has no temperature: leave out temp";
      return false;
    }
    setBits(state->data(), 4 * 8 + 4, 4, kFanTempCode);
  } else if (bitsAt(state->data(), 4 * 8 + 4, 4) == kFanTempCode) {
    setBits(state->data(), 4 * 8 + 4, 4, 0b1100);  // out of fan mode at 25 C
  }
  return true;
}

}  // namespace

extern const Family kCoolix = {
    .name = "Coolix",
    .remotes = "Beko, Midea, Tokio and Airwell remotes (RG57K7, RG52D, RG51)",
    .timing = {.headerMark = 4480, .headerSpace = 4480, .bitMark = 560, .zeroSpace = 560,
               .oneSpace = 1680, .gap = 5040, .msbFirst = true},
    .sections = kSections,
    .length = 6,
    .defaults = "B24D1FE0C837",
    .sign = sign,
    .valid = valid,
    .fields = kFields,
    .specials = kSpecials,
    .read = read,
    .write = write,
};

namespace {

// The first of the copies the remote sends is read: what follows may be
// another message.
constexpr Section k48Sections[] = {{0, 6}};
constexpr Choice kCode[] = {{0, "hex"}};
constexpr Field kCodeField[] = {{"code", 0, 0, kCode}};
constexpr uint8_t k48Code[] = {0, 1, 2, 3, 4, 5};
void read48(const Bytes& state, std::vector<AirConSetting>* settings) {
  readCode(state, k48Code, settings);
}
bool write48(std::vector<AirConSetting>* settings, Bytes* state, std::string* error) {
  return writeCode(settings, state, k48Code, "Coolix48", error);
}

}  // namespace

extern const Family kCoolix48 = {
    .name = "Coolix48",
    .remotes = "Coolix remotes' timer and other buttons (York, Midea, Inventum)",
    // Nothing checks the bytes: the message must stand alone, not open a
    // longer one.
    .timing = {.headerMark = 4480, .headerSpace = 4480, .bitMark = 560, .zeroSpace = 560,
               .oneSpace = 1680, .gap = 5040, .leadOut = 4000, .msbFirst = true},
    .sections = k48Sections,
    .length = 6,
    .defaults = "B24DBF40035F",
    .fields = kCodeField,
    .read = read48,
    .write = write48,
};

}  // namespace irsignal::aircon
