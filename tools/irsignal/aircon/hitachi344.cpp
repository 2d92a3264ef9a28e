// HitachiAC344, HitachiAC264 and HitachiAC296: Hitachi's RF11T1, RAR-2P2
// and RAR-3U3 remotes, on the 28-byte remote's timing but least significant
// bit first, 43, 33 and 37 bytes; every byte from byte 3 on is followed by
// its complement. The 43 and 33 bytes hold the settings where the 53-byte
// message does; the 37 bytes have modes, fans and timers of their own.
#include "irsignal/aircon/family.h"

#include "irsignal/aircon/hitachi_words.h"

namespace irsignal::aircon {

namespace {

constexpr Timing kTiming = {.headerMark = 3300, .headerSpace = 1700, .bitMark = 400,
                            .zeroSpace = 500, .oneSpace = 1250, .gap = 100000, .leadOut = 5000};

constexpr Section k43[] = {{.from = 0, .count = 43}};
constexpr Section k33[] = {{.from = 0, .count = 33}};
constexpr Section k37[] = {{.from = 0, .count = 37}};

constexpr Choice kSwingH[] = {{0, "auto"},   {1, "rightmax"}, {2, "right"},
                              {3, "middle"}, {4, "left"},     {5, "leftmax"}};

constexpr Field k344Fields[] = {
    flag("power", 27, 4),
    choice("mode", 25, 0, 4, kHitachiModes),
    number("temp", 13, 2, 6, 16, 32, 0),
    choice("fan", 25, 4, 4, kHitachiFans),
    flag("swingv", 37, 5),
    choice("swingh", 35, 0, 3, kSwingH),
    choice("button", 11, 0, 8, kHitachiButtons),
};

constexpr Choice k264Fans[] = {{1, "low"}, {3, "medium"}, {4, "high"}, {5, "auto"}};
constexpr Field k264Fields[] = {
    flag("power", 27, 4),
    choice("mode", 25, 0, 4, kHitachiModes),
    number("temp", 13, 2, 6, 16, 32, 0),
    choice("fan", 25, 4, 4, k264Fans),
    choice("button", 11, 0, 8, kHitachiButtons),
};

constexpr Choice k296Modes[] = {{7, "auto"},     {3, "cool"},      {5, "dry"},
                                {6, "heat"},     {4, "drycool"},   {9, "autodry"},
                                {10, "laundry"}, {12, "condensation"}};
constexpr Choice k296Fans[] = {{5, "auto"}, {1, "quiet"}, {2, "low"}, {3, "medium"}, {4, "high"}};
// In auto mode the temperature is 1.
constexpr Field k296Fields[] = {
    flag("power", 27, 4),
    choice("mode", 25, 0, 4, k296Modes),
    number("temp", 13, 2, 5, 16, 31, 0),
    choice("fan", 25, 4, 3, k296Fans),
    number("humidity", 35, 4, 4, 0, 15, 0),
    number("offtimer", 17, 0, 8, 0, 255, 0),
    number("ontimer", 21, 0, 8, 0, 255, 0),
};

}  // namespace

extern const Family kHitachi344 = {
    .name = "HitachiAC344",
    .remotes = "Hitachi RF11T1 remotes (RAS-22NK)",
    .timing = kTiming,
    .sections = k43,
    .length = 43,
    .opening = "011000",
    .defaults = "011000 40BF FF00 CC33 926D 13EC 5CA3 00FF 00FF 00FF 00FF 00FF 53AC F10E 00FF 00FF"
                " 807F 03FC 00FF 00FF 00FF",
    .sign = hitachiPairs,
    .fields = k344Fields,
    .write = hitachiFanMarks,
};

extern const Family kHitachi264 = {
    .name = "HitachiAC264",
    .remotes = "Hitachi RAR-2P2 remotes (RAK-25NH5)",
    .timing = kTiming,
    .sections = k33,
    .length = 33,
    .opening = "011000",
    .defaults = "011000 40BF FF00 CC33 926D 13EC 5CA3 00FF 00FF 00FF 00FF 00FF 53AC C13E 00FF 00FF",
    .sign = hitachiPairs,
    .fields = k264Fields,
};

extern const Family kHitachi296 = {
    .name = "HitachiAC296",
    .remotes = "Hitachi RAR-3U3 remotes (RAS-70YHA3)",
    .timing = kTiming,
    .sections = k37,
    .length = 37,
    .opening = "011000",
    .defaults = "011000 40BF FF00 CC33 926D 43BC 609F 00FF 00FF 00FF 00FF 00FF 56A9 F10E 00FF 00FF"
                " 00FF 03FC",
    .sign = hitachiPairs,
    .fields = k296Fields,
};

}  // namespace irsignal::aircon
