// Kelvinator: the YALIF, Green YAPOF3 and Sharp YB1FA remotes' 16 bytes,
// least significant bit first, as two blocks of eight in Gree's timing:
// four bytes, the bits 010 and a gap, four more and a longer gap. Each
// block ends in a checksum of nibbles in the high half of its last byte;
// bytes 8 to 10 repeat bytes 0 to 2.
#include "irsignal/aircon/family.h"

namespace irsignal::aircon {

namespace {

constexpr Section kSections[] = {
    {.from = 0, .count = 4, .tailBits = 3, .tailValue = 0b010, .gap = 19975},
    {.from = 4, .count = 4, .header = false, .gap = 39950},
    {.from = 8, .count = 4, .tailBits = 3, .tailValue = 0b010, .gap = 19975},
    {.from = 12, .count = 4, .header = false},
};

constexpr Choice kModes[] = {{0, "auto"}, {1, "cool"}, {2, "dry"}, {3, "fan"}, {4, "heat"}};
constexpr Choice kFans[] = {{0, "auto"}, {1, "min"},  {2, "low"},
                            {3, "medium"}, {4, "high"}, {5, "max"}};

constexpr Field kFields[] = {
    flag("power", 0, 3),
    choice("mode", 0, 0, 3, kModes),
    number("temp", 1, 0, 4, 16, 30, 16),
    choice("fan", 14, 4, 3, kFans),
    flag("swing", 0, 6),
    flag("swingv", 4, 0),
    flag("swingh", 4, 4),
    flag("quiet", 12, 7),
    flag("turbo", 2, 4),
    flag("light", 2, 5),
    flag("ion", 2, 6),
    flag("xfan", 2, 7),
    number("basicfan", 0, 4, 2, 0, 3, 0),
};

// Each block's last byte: 10 plus the low nibbles of its first four bytes
// and the high nibbles of the next three, in its high nibble.
void signBlock(uint8_t* block) {
  unsigned total = 10;
  for (int i = 0; i < 4; ++i) total += block[i] & 0xF;
  for (int i = 4; i < 7; ++i) total += block[i] >> 4;
  block[7] = static_cast<uint8_t>((total & 0xF) << 4 | (block[7] & 0xF));
}

void sign(uint8_t* state, size_t) {
  for (int i = 0; i < 3; ++i) state[8 + i] = state[i];
  signBlock(state);
  signBlock(state + 8);
}

// The fan's speed is also sent in two bits of byte 0, up to 3 (written so
// where the fan is given alone).
bool write(std::vector<AirConSetting>* settings, Bytes* state, std::string*) {
  std::string fan;
  if (!given(*settings, "fan", &fan) || given(*settings, "basicfan", nullptr)) return true;
  for (const Choice& c : kFans) {
    if (fan == c.word) setBits(state->data(), 4, 2, c.code < 3 ? c.code : 3);
  }
  return true;
}

}  // namespace

extern const Family kKelvinator = {
    .name = "Kelvinator",
    .remotes = "Kelvinator YALIF, Green YAPOF3 and Sharp YB1FA remotes",
    .timing = {.headerMark = 9010, .headerSpace = 4505, .bitMark = 680, .zeroSpace = 510,
               .oneSpace = 1530, .gap = 19975},
    .sections = kSections,
    .length = 16,
    .defaults = "09 09 60 50 00 00 00 00 09 09 60 70 00 00 00 00",
    .sign = sign,
    .fields = kFields,
    .write = write,
};

}  // namespace irsignal::aircon
