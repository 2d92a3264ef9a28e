// PanasonicAC32: 32 bits of setting, least significant first, sent as two
// sections of two blocks each: the first section the high half, the second
// the low, each byte of a half sent twice. A block is a header and 32 bits;
// a section ends in a header, a mark and a gap. The state holds the bytes
// as sent: high half doubled, then the low half doubled. A button of its
// own (powerful, quiet, ion...) is 16 bits in one section of three blocks.
#include "irsignal/aircon/family.h"

namespace irsignal::aircon {

namespace {

// A block's header follows the last bit at once: read as the closing mark
// and the gap of the block before it.
constexpr Section kSections[] = {
    {.from = 0, .count = 4, .gap = 3450, .endless = true},
    {.from = 0, .count = 4, .header = false, .gap = 13946},
    {.from = 4, .count = 4, .gap = 3450, .endless = true},
    {.from = 4, .count = 4, .header = false, .gap = 13946},
};

constexpr Choice kModes[] = {{6, "auto"}, {2, "cool"}, {3, "dry"}, {1, "fan"}, {4, "heat"}};
constexpr Choice kFans[] = {{0xF, "auto"}, {2, "min"}, {3, "low"},
                            {4, "medium"}, {5, "high"}, {6, "max"}};
constexpr Choice kSwingV[] = {{7, "auto"}, {1, "highest"}, {2, "high"},
                              {3, "middle"}, {4, "low"},   {5, "lowest"}};
constexpr Choice kToggle[] = {{0, "on"}, {1, "off"}};

// The value's byte 2 is the state's byte 0, byte 3 its byte 2, byte 0 its
// byte 4 and byte 1 (always 36) its byte 6.
constexpr Field kFields[] = {
    choice("powertoggle", 2, 3, 1, kToggle),
    choice("mode", 2, 0, 3, kModes),
    number("temp", 0, 0, 4, 16, 30, 15),
    choice("fan", 0, 4, 4, kFans),
    choice("swingv", 4, 4, 3, kSwingV),
    flag("swingh", 4, 3),
};

// Each byte is sent twice.
void sign(uint8_t* state, size_t length) {
  for (size_t i = 0; i + 1 < length; i += 2) state[i + 1] = state[i];
}

bool valid(const uint8_t* state, size_t) { return state[6] == 0x36; }

// A button's 16 bits: its two bytes, each sent twice, three times over.
constexpr Section kButtonSections[] = {
    {.from = 0, .count = 4, .gap = 3450, .endless = true},
    {.from = 0, .count = 4, .header = false, .gap = 3450, .endless = true},
    {.from = 0, .count = 4, .header = false, .gap = 13946},
};

// The button's code in hex as other decoders give it ("3586": bytes 86 and
// 35 as sent).
constexpr uint8_t kCodeBytes[] = {2, 0};
void readButton(const Bytes& state, std::vector<AirConSetting>* settings) {
  readCode(state, kCodeBytes, settings);
}
bool writeButton(std::vector<AirConSetting>* settings, Bytes* state, std::string* error) {
  return writeCode(settings, state, kCodeBytes, "PanasonicAC32", error);
}

constexpr Choice kCode[] = {{0, "hex"}};
constexpr Field kButtonFields[] = {{"code", 0, 0, kCode}};

}  // namespace

extern const Family kPanasonic32 = {
    .name = "PanasonicAC32",
    .remotes = "Panasonic A75C2295 and like remotes",
    .timing = {.headerMark = 3543, .headerSpace = 3450, .bitMark = 920, .zeroSpace = 828,
               .oneSpace = 2575, .footerMark = 3543, .endSpace = 3450, .endMark = 920,
               .gap = 13946},
    .sections = kSections,
    .length = 8,
    .defaults = "62 62 02 02 90 90 36 36",
    .sign = sign,
    .valid = valid,
    .fields = kFields,
};

extern const Family kPanasonic32Button = {
    .name = "PanasonicAC32",
    .remotes = "Panasonic A75C2295 and like remotes",
    .timing = kPanasonic32.timing,
    .sections = kButtonSections,
    .length = 4,
    .defaults = "86 86 35 35",
    .sign = sign,
    .fields = kButtonFields,
    .read = readButton,
    .write = writeButton,
};

}  // namespace irsignal::aircon
