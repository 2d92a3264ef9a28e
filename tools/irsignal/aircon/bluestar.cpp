// BluestarHeavy: the 13 bytes of Bluestar's D716LXM0535A2400313 remotes,
// most significant bit first, a 1 the short space, closed by a mark as
// long as the header's. What the bytes set is not known and no checksum
// guards them: the message is told as its code, named by its timing alone.
#include "irsignal/aircon/family.h"

namespace irsignal::aircon {

namespace {

constexpr Section kSections[] = {{.from = 0, .count = 13}};

constexpr Choice kCode[] = {{0, "hex"}};
constexpr Field kCodeField[] = {{"code", 0, 0, kCode}};
constexpr uint8_t kCodeBytes[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
void read(const Bytes& state, std::vector<AirConSetting>* settings) {
  readCode(state, kCodeBytes, settings);
}
bool write(std::vector<AirConSetting>* settings, Bytes* state, std::string* error) {
  return writeCode(settings, state, kCodeBytes, "BluestarHeavy", error);
}

}  // namespace

extern const Family kBluestarHeavy = {
    .name = "BluestarHeavy",
    .remotes = "Bluestar D716LXM0535A2400313 remotes (13 bytes)",
    .timing = {.headerMark = 4912, .headerSpace = 5058, .bitMark = 465, .zeroSpace = 1548,
               .oneSpace = 572, .footerMark = 4912, .gap = 100000, .msbFirst = true},
    .sections = kSections,
    .length = 13,
    .defaults = "2A 00 20 D0 05 A0 05 A0 00 80 BA 02 23",
    .fields = kCodeField,
    .read = read,
    .write = write,
};

}  // namespace irsignal::aircon
