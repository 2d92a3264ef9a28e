// Bosch144: the 18 bytes of Bosch's RG10A remotes (CL3000i), most
// significant bit first on a Coolix-like timing: a Coolix section sent
// twice (each byte followed by its complement), then D5 and five bytes
// whose sum is the last. The temperature, the mode and the fan are each
// split between the first section and the third.
#include "irsignal/aircon/family.h"

#include <cstdlib>

namespace irsignal::aircon {

namespace {

constexpr Section kSections[] = {{.from = 0, .count = 6}, {.from = 6, .count = 6},
                                 {.from = 12, .count = 6}};

// The codes, their low bits in the third section and the rest in the first.
constexpr Choice kModes[] = {{0b000, "cool"}, {0b011, "dry"}, {0b101, "auto"},
                             {0b110, "heat"}, {0b010, "fan"}};
constexpr Choice kFans[] = {{0b111001010, "20"}, {0b100010100, "40"}, {0b010011110, "60"},
                            {0b001101000, "80"}, {0b001110010, "100"}, {0b101110011, "auto"},
                            {0b000110011, "auto0"}};
constexpr Choice kTemps[] = {{0b00001, "16"}, {0b00000, "17"}, {0b00010, "18"}, {0b00110, "19"},
                             {0b00100, "20"}, {0b01100, "21"}, {0b01110, "22"}, {0b01010, "23"},
                             {0b01000, "24"}, {0b11000, "25"}, {0b11010, "26"}, {0b10010, "27"},
                             {0b10000, "28"}, {0b10100, "29"}, {0b10110, "30"}};

// Width 0: their bits are read and written by read() and write().
constexpr Field kFields[] = {
    {"mode", 0, 0, kModes},
    {"temp", 0, 0, kTemps},
    {"fan", 0, 0, kFans},
    flag("quiet", 14, 7),
};

uint32_t modeCode(const uint8_t* s) { return bitsAt(s, 13 * 8, 1) | bitsAt(s, 4 * 8 + 2, 2) << 1; }
uint32_t tempCode(const uint8_t* s) {
  return bitsAt(s, 15 * 8 + 4, 1) | bitsAt(s, 4 * 8 + 4, 4) << 1;
}
uint32_t fanCode(const uint8_t* s) {
  return bitsAt(s, 13 * 8 + 1, 6) | bitsAt(s, 2 * 8 + 5, 3) << 6;
}

const char* wordOf(std::span<const Choice> choices, uint32_t code) {
  for (const Choice& c : choices) {
    if (c.code == code) return c.word;
  }
  return nullptr;
}

void putCode(std::vector<AirConSetting>* settings, const char* name,
             std::span<const Choice> choices, uint32_t code) {
  const char* word = wordOf(choices, code);
  put(settings, name, word != nullptr ? word : "#" + std::to_string(code));
}

void read(const Bytes& state, std::vector<AirConSetting>* settings) {
  putCode(settings, "mode", kModes, modeCode(state.data()));
  putCode(settings, "temp", kTemps, tempCode(state.data()));
  putCode(settings, "fan", kFans, fanCode(state.data()));
}

// Writes a word (or "#N") of `choices` split as the codes are; false where
// it is none of them.
bool writeSplit(std::vector<AirConSetting>* settings, const char* name,
                std::span<const Choice> choices, Bytes* state, std::string* error,
                void (*place)(uint8_t*, uint32_t)) {
  std::string value;
  if (!given(*settings, name, &value)) return true;
  int32_t code = -1;
  for (const Choice& c : choices) {
    if (value == c.word) code = c.code;
  }
  if (code < 0 && value.size() > 1 && value[0] == '#') code = std::atoi(value.c_str() + 1);
  if (code < 0) {
    std::string words;
    for (const Choice& c : choices) words += (words.empty() ? "" : "|") + std::string(c.word);
    *error = std::string(name) + "=" + value + " is not one of Bosch144's " + name +
             " words: " + words;
    return false;
  }
  place(state->data(), static_cast<uint32_t>(code));
  drop(settings, name);
  return true;
}

bool write(std::vector<AirConSetting>* settings, Bytes* state, std::string* error) {
  return writeSplit(settings, "mode", kModes, state, error,
                    [](uint8_t* s, uint32_t c) {
                      setBits(s, 13 * 8, 1, c & 1);
                      setBits(s, 4 * 8 + 2, 2, c >> 1);
                    }) &&
         writeSplit(settings, "temp", kTemps, state, error,
                    [](uint8_t* s, uint32_t c) {
                      setBits(s, 15 * 8 + 4, 1, c & 1);
                      setBits(s, 4 * 8 + 4, 4, c >> 1);
                    }) &&
         writeSplit(settings, "fan", kFans, state, error, [](uint8_t* s, uint32_t c) {
           setBits(s, 13 * 8 + 1, 6, c & 0x3F);
           setBits(s, 2 * 8 + 5, 3, c >> 6);
         });
}

// The second section the first again, each byte of them followed by its
// complement; D5 and the sum of the third section's bytes.
void sign(uint8_t* state, size_t) {
  complementPairs(state, 6);
  for (int i = 0; i < 6; ++i) state[6 + i] = state[i];
  state[12] = 0xD5;
  sumOf(state, 12, 17);
}

}  // namespace

extern const Family kBosch144 = {
    .name = "Bosch144",
    .remotes = "Bosch RG10A(G2S)BGEF remotes (CL3000i-Set)",
    .timing = {.headerMark = 4366, .headerSpace = 4415, .bitMark = 502, .zeroSpace = 571,
               .oneSpace = 1645, .gap = 5235, .msbFirst = true},
    .sections = kSections,
    .length = 18,
    .opening = "B24D",
    .defaults = "B2 4D 1F E0 C8 37  B2 4D 1F E0 C8 37  D5 65 00 00 00 3A",
    .sign = sign,
    .fields = kFields,
    .read = read,
    .write = write,
};

}  // namespace irsignal::aircon
