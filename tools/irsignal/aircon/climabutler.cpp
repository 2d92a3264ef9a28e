// ClimaButler: the 52 bits of Clima-Butler's AR-715 remotes, most
// significant first, after a header whose mark is a bit's, closed by a
// mark, a space as long as the header's and a second mark. What the bits
// set is not known and no checksum guards them: the message is told as its
// code (seven bytes, the last one's low half always 0).
#include "irsignal/aircon/family.h"

namespace irsignal::aircon {

namespace {

constexpr Section kSections[] = {{.from = 0, .count = 7, .lastBits = 4}};

constexpr Choice kCode[] = {{0, "hex"}};
constexpr Field kCodeField[] = {{"code", 0, 0, kCode}};
constexpr uint8_t kCodeBytes[] = {0, 1, 2, 3, 4, 5, 6};
void read(const Bytes& state, std::vector<AirConSetting>* settings) {
  readCode(state, kCodeBytes, settings);
}
bool write(std::vector<AirConSetting>* settings, Bytes* state, std::string* error) {
  return writeCode(settings, state, kCodeBytes, "ClimaButler", error);
}
// The low half of the last byte is never sent.
bool valid(const uint8_t* state, size_t length) { return (state[length - 1] & 0x0F) == 0; }

}  // namespace

extern const Family kClimaButler = {
    .name = "ClimaButler",
    .remotes = "Clima-Butler AR-715 remotes (RCS-SD43UWI)",
    .timing = {.headerMark = 511, .headerSpace = 3492, .bitMark = 511, .zeroSpace = 548,
               .oneSpace = 1540, .endSpace = 3492, .endMark = 511, .gap = 100000,
               .msbFirst = true},
    .sections = kSections,
    .length = 7,
    .defaults = "80 00 00 00 58 80 20",
    .valid = valid,
    .fields = kCodeField,
    .read = read,
    .write = write,
};

}  // namespace irsignal::aircon
