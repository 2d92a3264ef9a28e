// Air conditioners' state messages: one long message per press holding the
// whole setting (power, mode, temperature, fan...), not a key. Each family
// is described once (aircon/family.h, a file per family in aircon/): its
// timing, its sections, the bytes every message opens with, its checksum
// and where each setting lies. From that one description a capture is read
// into the family's settings, and settings are written into the message
// the family's remote would send. A capture is named after a family only
// where all of it holds, the checksum included.
#ifndef TARVEX_TOOLS_IRSIGNAL_AIRCON_H_
#define TARVEX_TOOLS_IRSIGNAL_AIRCON_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "irsignal/signal.h"

namespace irsignal {

// One setting in words, as decode says it and encode takes it: "mode",
// "cool"; "temp", "22".
struct AirConSetting {
  std::string name;
  std::string value;
  bool operator==(const AirConSetting&) const = default;
};

struct AirConState {
  const char* family = nullptr;  // "Gree", ...; null when no family reads it
  std::vector<uint8_t> bytes;    // the state in the order sent, checksum included
  // The settings, in the family's order: "power" "on", "mode" "cool"...
  std::vector<AirConSetting> settings;
};

// Reads an air conditioner's state from a capture's `n` durations (marks
// first). Timing within ±25 % of each family's (±35 % on a header), or
// ±100 µs where that is more. False when no family reads it.
bool readAirCon(const uint32_t* d, size_t n, AirConState* state);

// The settings as encode takes them: "power=on mode=cool temp=22 fan=auto".
std::string airConSettingsText(const std::vector<AirConSetting>& settings);

// Cuts "power=on mode=cool" (blanks or commas between) into settings;
// false with the reason for a word that is not NAME=VALUE.
bool parseAirConSettings(std::string_view text, std::vector<AirConSetting>* settings,
                         std::string* error);

// Whether `name` is a family (any letter case; '_', '-' and blanks, and an
// "AC" word or ending, aside: "TCL112AC" is TCL112). Its own spelling in
// `canonical` where that is not null.
bool isAirConFamily(std::string_view name, const char** canonical = nullptr);

// Whether some family reads messages that the protocol row called
// `protocol` names too (a family's `rowsAlike`): such a message is worth
// reading as an air conditioner's first.
bool airConReadsMessagesOf(std::string_view protocol);

// Writes the state `family`'s remote sends for `settings` (words as decode
// says them; the rest as in `base`, or the family's own defaults where
// `base` is null): the checksum and the sections' copies included, into
// `state` (bytes, settings read back) and `signal` (the durations, sent
// once). False with the reason, naming what the family takes, for an
// unknown family or setting or a value out of its range.
bool encodeAirCon(std::string_view family, const std::vector<AirConSetting>& settings,
                  AirConState* state, Signal* signal, std::string* error,
                  const std::vector<uint8_t>* base = nullptr);

// The durations `family`'s remote sends for a whole state, as it stands
// (the checksum not written): for tests and for a state read back. False
// for an unknown family or a state of another length.
bool renderAirCon(std::string_view family, const std::vector<uint8_t>& bytes, Signal* signal);

// One setting a family takes: its words and, where it takes numbers, from
// lo10 to hi10 in steps of step10 (in tenths; hi10 < lo10 for none). A
// `message` is a button sent as a message of its own, its name the words
// that ask for it ("button=swing"): it takes nothing.
struct AirConSettingInfo {
  std::string name;
  std::vector<std::string> words;
  int32_t lo10 = 0, hi10 = -1, step10 = 10;
  bool message = false;
};

// The settings `family` takes, in its order, each once; empty for an
// unknown family. What the page's form offers.
std::vector<AirConSettingInfo> airConSettingsOf(std::string_view family);

// What a family takes, for help and errors: "power on|off, mode
// auto|cool|dry|fan|heat, temp 16..30, fan auto|low|medium|high". Empty for
// an unknown family.
std::string airConSettingsHelp(std::string_view family);

// The families, for help: "Coolix, Daikin152, ...".
std::string airConFamilies();

// What documentation says of the families, one row each: its name, what
// sends it, its bytes of state and the settings it takes.
struct AirConFamilyRow {
  const char* name;
  const char* remotes;
  size_t bytes;
  std::string settings;  // airConSettingsHelp()
};
std::vector<AirConFamilyRow> airConFamilyRows();

}  // namespace irsignal

#endif  // TARVEX_TOOLS_IRSIGNAL_AIRCON_H_
