// HitachiAC3: Hitachi's PC-LH3B remotes, least significant bit first, of
// five lengths (a timer cancelled 15 bytes, a temperature 17, a mode 21, a
// setting 23, a timer set 27); every byte from byte 3 on is followed by its
// complement. What the bytes say beyond that is not known: they are told as
// bits, and which of the five a message is as message=setting (timer, mode,
// temp, cancel).
#include "irsignal/aircon/family.h"

#include "irsignal/aircon/hitachi_words.h"

namespace irsignal::aircon {

namespace {

constexpr Timing kTiming = {.headerMark = 3400, .headerSpace = 1660, .bitMark = 460,
                            .zeroSpace = 410, .oneSpace = 1250, .gap = 100000, .leadOut = 5000};

constexpr Section k27[] = {{.from = 0, .count = 27}};
constexpr Section k23[] = {{.from = 0, .count = 23}};
constexpr Section k21[] = {{.from = 0, .count = 21}};
constexpr Section k17[] = {{.from = 0, .count = 17}};
constexpr Section k15[] = {{.from = 0, .count = 15}};

// The remote's own starting state, cut to each length.
constexpr char kDefaults[] = "011000 40BF FF00 E817 8976 0BF4 3FC0 15EA 00FF 00FF 4BB4 18E7 00FF";

// Which of the five a message is: a setting of no bits.
constexpr Choice kSetting[] = {{0, "setting"}};
constexpr Choice kTimer[] = {{0, "timer"}};
constexpr Choice kMode[] = {{0, "mode"}};
constexpr Choice kTemp[] = {{0, "temp"}};
constexpr Choice kCancel[] = {{0, "cancel"}};
constexpr Field kSettingField[] = {{"message", 0, 0, kSetting}};
constexpr Field kTimerField[] = {{"message", 0, 0, kTimer}};
constexpr Field kModeField[] = {{"message", 0, 0, kMode}};
constexpr Field kTempField[] = {{"message", 0, 0, kTemp}};
constexpr Field kCancelField[] = {{"message", 0, 0, kCancel}};

constexpr Family hitachi3(std::span<const Section> sections, uint8_t length,
                          std::span<const Field> message) {
  return Family{.name = "HitachiAC3",
                .remotes = "Hitachi PC-LH3B remotes",
                .timing = kTiming,
                .sections = sections,
                .length = length,
                .opening = "011000",
                .defaults = kDefaults,
                .sign = hitachiPairs,
                .fields = message};
}

}  // namespace

extern const Family kHitachi3 = hitachi3(k23, 23, kSettingField);
extern const Family kHitachi3Timer = hitachi3(k27, 27, kTimerField);
extern const Family kHitachi3Mode = hitachi3(k21, 21, kModeField);
extern const Family kHitachi3Temp = hitachi3(k17, 17, kTempField);
extern const Family kHitachi3Cancel = hitachi3(k15, 15, kCancelField);

}  // namespace irsignal::aircon
