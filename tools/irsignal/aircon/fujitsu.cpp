// Fujitsu: the AR-RAH2E, AR-REB1E and like remotes, least significant bit
// first. A setting is 16 bytes: 14 63, the remote's number, 10 10, FE, the
// count of bytes after it (09), and the state, its last byte making the sum
// of bytes 7 to 15 zero. Off, the econo and powerful buttons and the swing
// and vane steps are 7 bytes of their own: the command and its complement.
#include "irsignal/aircon/family.h"

namespace irsignal::aircon {

namespace {

constexpr Timing kTiming = {.headerMark = 3324, .headerSpace = 1574, .bitMark = 448,
                            .zeroSpace = 390, .oneSpace = 1182, .gap = 8100};

constexpr Section kLong[] = {{.from = 0, .count = 16}};
constexpr Section kShort[] = {{.from = 0, .count = 7}};

constexpr Choice kModes[] = {{0, "auto"}, {1, "cool"}, {2, "dry"}, {3, "fan"}, {4, "heat"}};
constexpr Choice kFans[] = {{0, "auto"}, {1, "high"}, {2, "medium"}, {3, "low"}, {4, "quiet"}};
constexpr Choice kSwing[] = {{0, "off"}, {1, "v"}, {2, "h"}, {3, "both"}};

// Bit 0 of byte 8 turns the unit on; a setting without it keeps the unit
// on (off is a button of its own).
constexpr Choice kOn[] = {{1, "on"}};
constexpr Field kFields[] = {
    {"power", 0, 0, kOn},
    flag("turnon", 8, 0),
    choice("mode", 9, 0, 3, kModes),
    number("temp", 8, 3, 5, 16, 30, 16, 5),
    choice("fan", 10, 0, 3, kFans),
    choice("swing", 10, 4, 2, kSwing),
    flag("clean", 9, 3),
    flag("filter", 14, 3),
    flag("outsidequiet", 14, 7),
};

// Byte 15 makes the sum of bytes 7 to 15 zero.
void signLong(uint8_t* state, size_t) {
  unsigned total = 0;
  for (int i = 7; i < 15; ++i) total += state[i];
  state[15] = static_cast<uint8_t>(0x100 - (total & 0xFF));
}

bool fixedBytes(const uint8_t* state) { return state[3] == 0x10 && state[4] == 0x10; }

bool validLong(const uint8_t* state, size_t) {
  return fixedBytes(state) && state[5] == 0xFE && state[6] == 0x09;
}

// The command, then its complement.
void signShort(uint8_t* state, size_t) { state[6] = static_cast<uint8_t>(~state[5]); }

bool validShort(const uint8_t* state, size_t) { return fixedBytes(state); }

// A setting is sent to a unit that is on, or turning on: power=on alone
// turns it on.
bool write(std::vector<AirConSetting>* settings, Bytes* state, std::string*) {
  if (given(*settings, "power", nullptr) && !given(*settings, "turnon", nullptr)) {
    setBits(state->data(), 8 * 8, 1, 1);
  }
  return true;
}

constexpr Special kButtons[] = {
    {"power=off", "14 63 00 10 10 02 FD"},      {"button=econo", "14 63 00 10 10 09 F6"},
    {"button=powerful", "14 63 00 10 10 39 C6"}, {"button=stepv", "14 63 00 10 10 6C 93"},
    {"button=swingv", "14 63 00 10 10 6D 92"},   {"button=steph", "14 63 00 10 10 79 86"},
    {"button=swingh", "14 63 00 10 10 7A 85"},
};

}  // namespace

extern const Family kFujitsu = {
    .name = "Fujitsu",
    .remotes = "Fujitsu AR-RAH2E, AR-REB1E, AR-RAE1E and AR-RY4 remotes",
    .timing = kTiming,
    .sections = kLong,
    .length = 16,
    .opening = "1463",
    .defaults = "14 63 00 10 10 FE 09 30 61 01 00 00 00 00 20 00",
    .sign = signLong,
    .valid = validLong,
    .fields = kFields,
    .write = write,
};

// The buttons of their own: read as what they say, written for them alone.
extern const Family kFujitsuButtons = {
    .name = "Fujitsu",
    .remotes = "the same remotes' buttons of their own",
    .timing = kTiming,
    .sections = kShort,
    .length = 7,
    .opening = "1463",
    .defaults = "14 63 00 10 10 02 FD",
    .sign = signShort,
    .valid = validShort,
    .specials = kButtons,
    .rowsAlike = "Fujitsu-56",
};

}  // namespace irsignal::aircon
