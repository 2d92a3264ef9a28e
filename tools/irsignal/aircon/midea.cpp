// Midea: the Midea, Comfee, Keystone, Pioneer System and Danby remotes' six
// bytes, most significant bit first, then the same six complemented, each
// with its header. Byte 0 says the kind of message (A1 a setting, A2 a
// button of its own, A4 the room's temperature); byte 5 is a checksum of the
// others, their bits and its own taken the other way round.
#include "irsignal/aircon/family.h"

#include <cstdlib>

namespace irsignal::aircon {

namespace {

constexpr Section kSections[] = {{.from = 0, .count = 6}, {.from = 6, .count = 6}};

constexpr Choice kModes[] = {{2, "auto"}, {0, "cool"}, {1, "dry"}, {4, "fan"}, {3, "heat"}};
constexpr Choice kFans[] = {{0, "auto"}, {1, "low"}, {2, "medium"}, {3, "high"}};

constexpr Field kFields[] = {
    flag("power", 1, 7),
    choice("mode", 1, 0, 3, kModes),
    number("temp", 2, 0, 5, 17, 30, 17),
    choice("fan", 1, 3, 2, kFans),
    flag("sleep", 1, 6),
    flag("fahrenheit", 2, 5),
};

constexpr Special kButtons[] = {
    {"button=swingv", "A201FFFFFF7C 5DFE00000083"},
    {"button=econo", "A202FFFFFF7E 5DFD00000081"},
    {"button=light", "A208FFFFFF75 5DF70000008A"},
    {"button=turbo", "A209FFFFFF74 5DF60000008B"},
    {"button=selfclean", "A20DFFFFFF70 5DF20000008F"},
    {"button=quieton", "A212FFFFFF6E 5DED00000091"},
    {"button=quietoff", "A213FFFFFF6F 5DEC00000090"},
};

// Byte 5: the bits of 256 less the sum of bytes 0 to 4 with their bits
// reversed, reversed; then the six bytes complemented.
void sign(uint8_t* state, size_t) {
  unsigned total = 0;
  for (int i = 0; i < 5; ++i) total += reversed(state[i]);
  state[5] = reversed(static_cast<uint8_t>(0x100 - (total & 0xFF)));
  for (int i = 0; i < 6; ++i) state[6 + i] = static_cast<uint8_t>(~state[i]);
}

bool valid(const uint8_t* state, size_t) { return state[0] >> 4 == 0xA; }

// A setting's degrees are Fahrenheit from 62 where byte 2 says so; the
// field reads them as Celsius from 17.
void read(const Bytes& state, std::vector<AirConSetting>* settings) {
  if (bitsAt(state.data(), 2 * 8 + 5, 1) != 0) {
    uint32_t raw = bitsAt(state.data(), 2 * 8, 5);
    put(settings, "temp", raw + 62 > 86 ? "#" + std::to_string(raw) : std::to_string(raw + 62));
  }
}

bool write(std::vector<AirConSetting>* settings, Bytes* state, std::string* error) {
  std::string word, temp;
  if (given(*settings, "fahrenheit", &word)) setBits(state->data(), 2 * 8 + 5, 1, word == "on");
  if (bitsAt(state->data(), 2 * 8 + 5, 1) != 0 && given(*settings, "temp", &temp) &&
      temp[0] != '#') {
    int t = std::atoi(temp.c_str());
    if (t < 62 || t > 86 || std::to_string(t) != temp) {
      *error = "temp=" + temp + " is out of Midea's Fahrenheit range 62..86";
      return false;
    }
    put(settings, "temp", "#" + std::to_string(t - 62));
  }
  return true;
}

}  // namespace

extern const Family kMidea = {
    .name = "Midea",
    .remotes = "Midea, Comfee, Keystone, MrCool, Pioneer System and Danby remotes (RG57)",
    .timing = {.headerMark = 4480, .headerSpace = 4480, .bitMark = 560, .zeroSpace = 560,
               .oneSpace = 1680, .gap = 5600, .msbFirst = true},
    .sections = kSections,
    .length = 12,
    .defaults = "A1 88 47 FF FF 00 00 00 00 00 00 00",
    .sign = sign,
    .valid = valid,
    .fields = kFields,
    .specials = kButtons,
    .read = read,
    .write = write,
};

}  // namespace irsignal::aircon
