// Whirlpool: the DG11J1 remotes' 21 bytes (and Kelon's and Hisense's, the
// same message), least significant bit first, in three sections of 6, 8 and
// 7 bytes, opening 83 06; byte 13 is the exclusive or of bytes 2 to 12, byte
// 20 that of bytes 14 to 19. Byte 15 says the button pressed; the power is
// a toggle. The
// temperature counts from 18 C, or from 16 C where byte 18 says the remote
// is a DG11J1-91.
#include "irsignal/aircon/family.h"

#include <cstdlib>

namespace irsignal::aircon {

namespace {

constexpr Section kSections[] = {{.from = 0, .count = 6},
                                 {.from = 6, .count = 8, .header = false},
                                 {.from = 14, .count = 7, .header = false}};

constexpr Choice kModes[] = {{0, "heat"}, {1, "auto"}, {2, "cool"}, {3, "dry"}, {4, "fan"}};
constexpr Choice kFans[] = {{0, "auto"}, {1, "high"}, {2, "medium"}, {3, "low"}};
constexpr Choice kLight[] = {{0, "on"}, {1, "off"}};
constexpr Choice kButtons[] = {{0x00, "light"}, {0x01, "power"}, {0x02, "temp"},
                               {0x03, "sleep"}, {0x04, "super"}, {0x05, "ontimer"},
                               {0x06, "mode"},  {0x07, "swing"}, {0x0D, "ifeel"},
                               {0x11, "fan"},   {0x17, "6thsense"}, {0x1D, "offtimer"}};

constexpr Field kFields[] = {
    flag("powertoggle", 2, 2),
    choice("mode", 3, 0, 3, kModes),
    number("temp", 3, 4, 4, 18, 33, 18),
    choice("fan", 2, 0, 2, kFans),
    flag("swing", 2, 7),
    flag("sleep", 2, 3),
    flag("super", 5, 4),
    choice("light", 6, 5, 1, kLight),
    flag("j191", 18, 3),
    choice("button", 15, 0, 8, kButtons),
};

void xorOf(uint8_t* state, size_t from, size_t to) {
  uint8_t x = 0;
  for (size_t i = from; i < to; ++i) x ^= state[i];
  state[to] = x;
}

void sign(uint8_t* state, size_t) {
  xorOf(state, 2, 13);
  xorOf(state, 14, 20);
}

bool j191(const Bytes& state) { return bitsAt(state.data(), 18 * 8 + 3, 1) != 0; }

// The DG11J1-91 counts its degrees from 16 C; the swing and super are
// each sent in two bits.
void read(const Bytes& state, std::vector<AirConSetting>* settings) {
  if (j191(state)) {
    std::string temp;
    given(*settings, "temp", &temp);
    put(settings, "temp", std::to_string(std::atoi(temp.c_str()) - 2));
  }
}

bool write(std::vector<AirConSetting>* settings, Bytes* state, std::string* error) {
  std::string temp, word;
  if (given(*settings, "j191", &word)) setBits(state->data(), 18 * 8 + 3, 1, word == "on");
  if (j191(*state) && given(*settings, "temp", &temp)) {
    int t = std::atoi(temp.c_str());
    if (t < 16 || t > 31 || std::to_string(t) != temp) {
      *error = "temp=" + temp + " is out of the DG11J1-91's temp range 16..31";
      return false;
    }
    put(settings, "temp", "#" + std::to_string(t - 16));
  }
  if (given(*settings, "swing", &word)) setBits(state->data(), 8 * 8 + 6, 1, word == "on");
  if (given(*settings, "super", &word)) setBits(state->data(), 5 * 8 + 7, 1, word == "on");
  return true;
}

}  // namespace

extern const Family kWhirlpool = {
    .name = "Whirlpool",
    .remotes = "Whirlpool DG11J1-3A, DG11J1-04 and DG11J1-91 remotes; Kelon and Hisense remotes",
    .timing = {.headerMark = 8950, .headerSpace = 4484, .bitMark = 597, .zeroSpace = 533,
               .oneSpace = 1649, .gap = 7920},
    .sections = kSections,
    .length = 21,
    .opening = "8306",
    .defaults = "83 06 00 72 00 00 80 00 00 00 00 00 00 00 00 02 00 00 00 00 00",
    .sign = sign,
    .fields = kFields,
    .read = read,
    .write = write,
};

}  // namespace irsignal::aircon
