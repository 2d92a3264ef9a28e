// Carrier's remotes: CarrierAC, 32 bits most significant first sent three
// times (as they are, inverted, as they are); CarrierAC40, 40 bits with
// nothing to check them by; CarrierAC64, 64 bits least significant first
// with a nibble sum in byte 2. Only the 64 bits' settings are known: the
// others are told as their code.
#include "irsignal/aircon/family.h"

namespace irsignal::aircon {

namespace {

constexpr Choice kCode[] = {{0, "hex"}};
constexpr Field kCodeField[] = {{"code", 0, 0, kCode}};

// The 32 bits: bytes 0 to 3, then their complements, then again.
constexpr Section k32Sections[] = {{.from = 0, .count = 4}, {.from = 4, .count = 4},
                                   {.from = 0, .count = 4}};
void sign32(uint8_t* state, size_t) {
  for (int i = 0; i < 4; ++i) state[4 + i] = static_cast<uint8_t>(~state[i]);
}
constexpr uint8_t k32Code[] = {0, 1, 2, 3};
void read32(const Bytes& state, std::vector<AirConSetting>* settings) {
  readCode(state, k32Code, settings);
}
bool write32(std::vector<AirConSetting>* settings, Bytes* state, std::string* error) {
  return writeCode(settings, state, k32Code, "CarrierAC", error);
}

constexpr Section k40Sections[] = {{.from = 0, .count = 5}};
constexpr uint8_t k40Code[] = {0, 1, 2, 3, 4};
void read40(const Bytes& state, std::vector<AirConSetting>* settings) {
  readCode(state, k40Code, settings);
}
bool write40(std::vector<AirConSetting>* settings, Bytes* state, std::string* error) {
  return writeCode(settings, state, k40Code, "CarrierAC40", error);
}

constexpr Section k64Sections[] = {{.from = 0, .count = 8}};
constexpr Choice k64Modes[] = {{2, "cool"}, {1, "heat"}, {3, "fan"}};
constexpr Choice k64Fans[] = {{0, "auto"}, {1, "low"}, {2, "medium"}, {3, "high"}};
constexpr Field k64Fields[] = {
    flag("power", 4, 4),
    choice("mode", 2, 4, 2, k64Modes),
    number("temp", 3, 0, 4, 16, 30, 16),
    choice("fan", 2, 6, 2, k64Fans),
    flag("swingv", 3, 5),
    flag("sleep", 4, 7),
    flag("ontimer", 4, 6),
    number("onhours", 6, 4, 4, 0, 9, 0),
    flag("offtimer", 4, 5),
    number("offhours", 7, 4, 4, 0, 9, 0),
};
// The low nibble of byte 2: the sum of the nibbles after it.
void sign64(uint8_t* state, size_t) {
  unsigned total = state[2] >> 4;
  for (int i = 3; i < 8; ++i) total += (state[i] >> 4) + (state[i] & 0xF);
  state[2] = static_cast<uint8_t>((state[2] & 0xF0) | (total & 0xF));
}

}  // namespace

extern const Family kCarrier = {
    .name = "CarrierAC",
    .remotes = "Carrier remotes sending 32 bits three times",
    .timing = {.headerMark = 8532, .headerSpace = 4228, .bitMark = 628, .zeroSpace = 532,
               .oneSpace = 1320, .gap = 20000, .msbFirst = true},
    .sections = k32Sections,
    .length = 8,
    .defaults = "B335ABE2 4CCA541D",
    .sign = sign32,
    .fields = kCodeField,
    .read = read32,
    .write = write32,
};

extern const Family kCarrier40 = {
    .name = "CarrierAC40",
    .remotes = "Carrier remotes sending 40 bits",
    .timing = {.headerMark = 8402, .headerSpace = 4166, .bitMark = 547, .zeroSpace = 497,
               .oneSpace = 1540, .gap = 150000, .leadOut = 20000, .msbFirst = true},
    .sections = k40Sections,
    .length = 5,
    .defaults = "F03212C0F4",
    .fields = kCodeField,
    .read = read40,
    .write = write40,
};

extern const Family kCarrier64 = {
    .name = "CarrierAC64",
    .remotes = "Carrier and Surrey 42QG5A55970 remotes (619EGX, 53NGK009/012)",
    .timing = {.headerMark = 8940, .headerSpace = 4556, .bitMark = 503, .zeroSpace = 615,
               .oneSpace = 1736, .gap = 100000},
    .sections = k64Sections,
    .length = 8,
    .opening = "8455",
    .defaults = "84552A2C00009010",
    .sign = sign64,
    .fields = k64Fields,
};

}  // namespace irsignal::aircon
