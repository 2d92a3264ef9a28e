// Sanyo's air conditioners, each least significant bit first: SanyoAC, the
// 9 bytes of the RCS-2HS4E remotes, opening 6A, the last byte the sum of the
// nibbles before it; SanyoAC88, 11 bytes opening AA 55 sent three times,
// with nothing to check them by; SanyoAC152, the 19 bytes of the
// RCS-4MHVPIS4EE remotes, whose layout no one has named: told as their code.
#include "irsignal/aircon/family.h"

namespace irsignal::aircon {

namespace {

constexpr Section k72Sections[] = {{.from = 0, .count = 9}};

constexpr Choice kModes[] = {{4, "auto"}, {2, "cool"}, {3, "dry"}, {1, "heat"}};
constexpr Choice kFans[] = {{0, "auto"}, {2, "low"}, {3, "medium"}, {1, "high"}};
constexpr Choice kPower[] = {{2, "on"}, {1, "off"}};
constexpr Choice kSwingV[] = {{0, "auto"},        {2, "lowest"}, {3, "low"},    {4, "lowermiddle"},
                              {5, "uppermiddle"}, {6, "high"},   {7, "highest"}};
constexpr Choice kSensor[] = {{0, "remote"}, {1, "unit"}};

constexpr Field k72Fields[] = {
    choice("power", 5, 6, 2, kPower),
    choice("mode", 4, 4, 3, kModes),
    number("temp", 1, 0, 5, 16, 30, 4),
    choice("fan", 4, 0, 2, kFans),
    choice("swingv", 5, 0, 3, kSwingV),
    flag("sleep", 6, 3),
    flag("beep", 2, 6),
    choice("sensor", 2, 5, 1, kSensor),
    number("sensortemp", 2, 0, 5, 4, 35, 4),
    flag("offtimer", 4, 2),
    number("offhours", 3, 0, 4, 0, 15, 0),
};

void sign72(uint8_t* state, size_t length) {
  unsigned total = 0;
  for (size_t i = 0; i + 1 < length; ++i) total += (state[i] >> 4) + (state[i] & 0xF);
  state[length - 1] = static_cast<uint8_t>(total);
}

constexpr Section k88Sections[] = {{.from = 0, .count = 11, .gap = 3675},
                                   {.from = 0, .count = 11, .gap = 3675},
                                   {.from = 0, .count = 11}};

constexpr Choice k88Modes[] = {{0, "auto"}, {2, "cool"},     {4, "heat"},
                               {5, "fan"},  {1, "feelcool"}, {3, "feelheat"}};
constexpr Choice k88Fans[] = {{0, "auto"}, {1, "low"}, {2, "medium"}, {3, "high"}};

constexpr Field k88Fields[] = {
    flag("power", 2, 7),
    choice("mode", 2, 4, 3, k88Modes),
    number("temp", 3, 0, 5, 10, 30, 0),
    choice("fan", 2, 0, 2, k88Fans),
    flag("swingv", 3, 6),
    flag("turbo", 10, 3),
    flag("sleep", 10, 6),
    flag("filter", 3, 5),
    number("hour", 6, 0, 8, 0, 23, 0),
    number("minute", 5, 0, 8, 0, 59, 0),
    number("second", 4, 0, 8, 0, 59, 0),
    flag("starttimer", 10, 4),
    flag("stoptimer", 10, 5),
};

constexpr Section k152Sections[] = {{.from = 0, .count = 19}};
constexpr Choice kCode[] = {{0, "hex"}};
constexpr Field kCodeField[] = {{"code", 0, 0, kCode}};
constexpr uint8_t k152Code[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18};
void read152(const Bytes& state, std::vector<AirConSetting>* settings) {
  readCode(state, k152Code, settings);
}
bool write152(std::vector<AirConSetting>* settings, Bytes* state, std::string* error) {
  return writeCode(settings, state, k152Code, "SanyoAC152", error);
}

}  // namespace

extern const Family kSanyo = {
    .name = "SanyoAC",
    .remotes = "Sanyo RCS-2HS4E and RCS-2S4E remotes (SAP-K121AHA, SAP-K242AH)",
    .timing = {.headerMark = 8500, .headerSpace = 4200, .bitMark = 500, .zeroSpace = 550,
               .oneSpace = 1600, .gap = 100000},
    .sections = k72Sections,
    .length = 9,
    .opening = "6A",
    .defaults = "6A 6D 51 00 10 45 00 00 33",
    .sign = sign72,
    .fields = k72Fields,
};

extern const Family kSanyo88 = {
    .name = "SanyoAC88",
    .remotes = "Sanyo remotes sending 88 bits three times",
    .timing = {.headerMark = 5400, .headerSpace = 2000, .bitMark = 500, .zeroSpace = 750,
               .oneSpace = 1500, .gap = 3675, .leadOut = 3000},
    .sections = k88Sections,
    .length = 11,
    .opening = "AA55",
    .defaults = "AA 55 A0 16 00 00 00 00 00 00 00",
    .fields = k88Fields,
};

extern const Family kSanyo152 = {
    .name = "SanyoAC152",
    .remotes = "Sanyo RCS-4MHVPIS4EE remotes (SAP-KMRV124EHE)",
    .timing = {.headerMark = 3300, .headerSpace = 1725, .bitMark = 440, .zeroSpace = 405,
               .oneSpace = 1290, .gap = 100000, .leadOut = 5000},
    .sections = k152Sections,
    .length = 19,
    // Nothing checks the bytes: the opening the remote's messages have keeps
    // other families' damaged messages of this length from being read so.
    .opening = "40",
    .defaults = "40 00 14 80 AD 82 20 E8 23 00 30 44 02 17 00 00 00 00 5C",
    .fields = kCodeField,
    .read = read152,
    .write = write152,
};

}  // namespace irsignal::aircon
