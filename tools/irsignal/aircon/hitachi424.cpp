// HitachiAC424: the 53 bytes of Hitachi's RAR-8P2 remotes, after a long
// leader, least significant bit first; every byte from byte 3 on is followed
// by its complement. HitachiAC2 is the same message without the leader, on
// the 28-byte remote's timing.
#include "irsignal/aircon/family.h"

#include "irsignal/aircon/hitachi_words.h"

namespace irsignal::aircon {

namespace {

constexpr Section kSections[] = {{.from = 0, .count = 53}};

// Cool at 23 C, the fan on auto, as the remote starts.
constexpr char kDefaults[] =
    "011000 40BF FF00 CC33 926D 13EC 5CA3 00FF 00FF 00FF 00FF 00FF 53AC F10E 00FF 00FF 807F"
    " 03FC 01FE 8877 00FF 00FF FF00 FF00 FF00 FF00";

}  // namespace

extern const Family kHitachi424 = {
    .name = "HitachiAC424",
    .remotes = "Hitachi RAR-8P2 remotes (RAS-AJ25H)",
    .timing = {.leadMark = 29784, .leadSpace = 49290, .headerMark = 3416, .headerSpace = 1604,
               .bitMark = 463, .zeroSpace = 372, .oneSpace = 1208, .gap = 100000, .leadOut = 5000},
    .sections = kSections,
    .length = 53,
    .opening = "011000",
    .defaults = kDefaults,
    .sign = hitachiPairs,
    .fields = kHitachiFields,
    .write = hitachiFanMarks,
};

extern const Family kHitachi2 = {
    .name = "HitachiAC2",
    .remotes = "Hitachi remotes sending the 53-byte message without its leader",
    .timing = {.headerMark = 3300, .headerSpace = 1700, .bitMark = 400, .zeroSpace = 500,
               .oneSpace = 1250, .gap = 100000, .leadOut = 5000},
    .sections = kSections,
    .length = 53,
    .opening = "011000",
    .defaults = kDefaults,
    .sign = hitachiPairs,
    .fields = kHitachiFields,
    .write = hitachiFanMarks,
};

}  // namespace irsignal::aircon
