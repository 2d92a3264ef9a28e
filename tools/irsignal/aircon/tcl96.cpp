// TCL96: the 12 bytes of TCL's TAC-09CHSD remotes (and Teknopoint's
// GZ055BE1), most significant bit first, two bits at a time: each mark is
// followed by one of four spaces. What the bytes set is not known, and no
// checksum or opening guards them: the message is told as its code, and
// only its timing (a short header and the four spaces) names it.
#include "irsignal/aircon/family.h"

namespace irsignal::aircon {

namespace {

constexpr Section kSections[] = {{.from = 0, .count = 12}};

constexpr Choice kCode[] = {{0, "hex"}};
constexpr Field kCodeField[] = {{"code", 0, 0, kCode}};
constexpr uint8_t kCodeBytes[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
void read(const Bytes& state, std::vector<AirConSetting>* settings) {
  readCode(state, kCodeBytes, settings);
}
bool write(std::vector<AirConSetting>* settings, Bytes* state, std::string* error) {
  return writeCode(settings, state, kCodeBytes, "TCL96", error);
}

}  // namespace

extern const Family kTcl96 = {
    .name = "TCL96",
    .remotes = "TCL TAC-09CHSD and Teknopoint GZ055BE1 remotes (12 bytes, two bits a space)",
    .timing = {.headerMark = 1056, .headerSpace = 550, .bitMark = 600,
               .pairSpaces = {360, 838, 2182, 1444}, .gap = 100000, .msbFirst = true},
    .sections = kSections,
    .length = 12,
    .defaults = "000000000000000000000000",
    .fields = kCodeField,
    .read = read,
    .write = write,
};

}  // namespace irsignal::aircon
