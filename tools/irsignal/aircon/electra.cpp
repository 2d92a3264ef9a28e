// Electra: the Electra YKR-M, AUX YKR-T and Frigidaire remotes' 13 bytes,
// least significant bit first, opening C3; the last byte is the sum of the
// others. The temperature counts from 8 C.
#include "irsignal/aircon/family.h"

namespace irsignal::aircon {

namespace {

constexpr Section kSections[] = {{.from = 0, .count = 13}};

constexpr Choice kModes[] = {{0, "auto"}, {1, "cool"}, {2, "dry"}, {4, "heat"}, {6, "fan"}};
constexpr Choice kFans[] = {{5, "auto"}, {3, "low"}, {2, "medium"}, {1, "high"}};
constexpr Choice kSwing[] = {{7, "off"}, {0, "on"}};
constexpr Choice kLight[] = {{0x00, "off"}, {0x15, "toggle"}, {0x08, "toggleoff"}};

constexpr Field kFields[] = {
    flag("power", 9, 5),
    choice("mode", 6, 5, 3, kModes),
    number("temp", 1, 3, 5, 16, 32, 8),
    choice("fan", 4, 5, 3, kFans),
    choice("swingv", 1, 0, 3, kSwing),
    choice("swingh", 2, 5, 3, kSwing),
    flag("turbo", 5, 6),
    flag("quiet", 5, 7),
    flag("ifeel", 6, 3),
    flag("clean", 9, 2),
    choice("light", 11, 0, 8, kLight),
};

}  // namespace

extern const Family kElectra = {
    .name = "Electra",
    .remotes = "Electra YKR-M/003E, AUX YKR-T/011 and Frigidaire FGPC102AB1 remotes",
    .timing = {.headerMark = 9166, .headerSpace = 4470, .bitMark = 646, .zeroSpace = 547,
               .oneSpace = 1647, .gap = 100000},
    .sections = kSections,
    .length = 13,
    .opening = "C3",
    .defaults = "C3 87 E0 00 A0 00 20 00 00 20 00 00 00",
    .sign = sumLast,
    .fields = kFields,
};

}  // namespace irsignal::aircon
