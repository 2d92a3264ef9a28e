// An air conditioner family as data: how its remote sends the state (the
// timing and the sections), how a state is known for the family's (the
// bytes it opens with, its checksum), and where each setting lies in it. A
// family is one file in this folder ending in one `Family`, entered in
// families.cpp's list; aircon.cpp reads and writes every family from these
// descriptions alone.
#ifndef TARVEX_TOOLS_IRSIGNAL_AIRCON_FAMILY_H_
#define TARVEX_TOOLS_IRSIGNAL_AIRCON_FAMILY_H_

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "irsignal/aircon.h"

namespace irsignal::aircon {

using Bytes = std::vector<uint8_t>;

// How the remote sends bits: a mark, then a space whose length says the bit
// (pulse distance); or a mark whose length says it (`oneMark`); or a mark,
// then one of four spaces that says two bits (`pairSpaces`); or where
// `manchester`, one unit of mark and one of space in the order the bit says
// (`oneMarkFirst`: a 1 is mark then space).
struct Timing {
  uint32_t carrierHz = 38000;
  uint16_t leadMark = 0, leadSpace = 0;      // before the first section alone; 0: none
  uint8_t leads = 1;                         // times the lead is sent (Daikin64's twice)
  uint16_t headerMark = 0, headerSpace = 0;  // opens each section that has a header
  uint16_t bitMark = 0, zeroSpace = 0, oneSpace = 0;
  // Where the mark tells the bit (Truma's, Amcor's): a 1's mark and a 0's,
  // each followed by its space; 0: every bit's mark is `bitMark`.
  uint16_t oneMark = 0, zeroMark = 0;
  // Where each space tells two bits (TCL96's), the first sent the higher:
  // the spaces of 00, 01, 10 and 11; all 0: a bit a space.
  uint16_t pairSpaces[4] = {};
  uint16_t footerMark = 0;  // the mark that closes a section; 0: the bit mark
  // Where a section ends in a second mark (Neoclima's): the space before it,
  // and the mark; 0: none.
  uint16_t endSpace = 0, endMark = 0;
  uint32_t gap = 0;         // the space after each section but the last
  // The least space after the message where it must stand alone (Teco's
  // 35 bits are the first section of Gree's message); 0: any.
  uint32_t leadOut = 0;
  bool msbFirst = false;    // each byte sent from its most significant bit
  bool manchester = false;  // bits of two half units of `bitMark` each
  bool oneMarkFirst = false;
};

// One run of the message: the header (where `header`), the state bytes
// [from, from + count) in the family's bit order, `tailBits` bits that are
// no part of the state (always `tailValue`, sent from its lowest bit), a
// closing mark and the gap. A section that sends bytes an earlier one sent
// is a copy: where a capture stops before it, the message is read without
// it, but a copy that starts must be whole and the same.
struct Section {
  uint8_t from = 0, count = 0;
  bool header = true;
  uint8_t tailBits = 0;
  uint32_t tailValue = 0;
  uint32_t gap = 0;  // 0: the timing's
  // Bits the last byte sends: its lowest (its highest where the family sends
  // the most significant first); the rest of it stays 0.
  uint8_t lastBits = 8;
  bool endless = false;  // closes without the timing's end mark
  uint16_t footerMark = 0;  // the mark that closes this section; 0: the timing's
};

// A word of a setting and the code that says it in the state.
struct Choice {
  uint16_t code;
  const char* word;
};

// One setting: `width` bits of the state from bit `at` (byte * 8 + bit, bit
// 0 the least significant; a field may run on into the next byte). A
// setting of words has `choices`; a number is base10 + raw * step10 in
// tenths ("22.5" is 225), taken from lo10 to hi10.
struct Field {
  const char* name;
  uint16_t at = 0;
  uint8_t width = 1;
  std::span<const Choice> choices = {};
  int32_t base10 = 0, step10 = 10;
  int32_t lo10 = 0, hi10 = 0;
};

// A message that is a button of its own rather than a setting (Coolix's
// off, its swing toggle): the words that say it, the whole state in hex.
struct Special {
  const char* words;  // "power=off"
  const char* state;
};

struct Family {
  const char* name;     // as encode takes it: "Gree" (letter case, '_' and an "AC" aside)
  const char* remotes;  // what sends it, for help and the documentation
  Timing timing;
  std::span<const Section> sections;
  uint8_t length = 0;          // bytes of state
  const char* opening = "";    // hex: the bytes every message opens with
  const char* defaults = "";   // hex: the state encode starts from (its checksum left to `sign`)
  void (*sign)(uint8_t* state, size_t length) = nullptr;  // writes the checksum; null: none
  bool (*valid)(const uint8_t* state, size_t length) = nullptr;  // more checks; null: none
  std::span<const Field> fields = {};
  std::span<const Special> specials = {};
  // Protocol rows that also name some of this family's messages, by name,
  // blank-separated ("Fujitsu-56"): a message such a row names is read as
  // the family's first, which says its settings and checks its checksum.
  const char* rowsAlike = "";
  // Where the fields alone do not say it: `read` changes the words after
  // the fields are read; `write` sees the words given before the fields are
  // written, and may set bits and change the words (a value "#N" writes the
  // code N into its field as it stands); false with the reason where they
  // cannot be sent. Null: none.
  void (*read)(const Bytes& state, std::vector<AirConSetting>* settings) = nullptr;
  bool (*write)(std::vector<AirConSetting>* given, Bytes* state, std::string* error) = nullptr;
};

// The words most families use.
inline constexpr Choice kOffOn[] = {{0, "off"}, {1, "on"}};

// A setting of one bit, on where it is set.
constexpr Field flag(const char* name, int byte, int bit) {
  return Field{name, static_cast<uint16_t>(byte * 8 + bit), 1, kOffOn};
}
// A setting of words.
constexpr Field choice(const char* name, int byte, int bit, int width,
                       std::span<const Choice> words) {
  return Field{name, static_cast<uint16_t>(byte * 8 + bit), static_cast<uint8_t>(width), words};
}
// A number from `lo` to `hi` written as (value - base) / step (in tenths
// where `step10` is given: Daikin's half degrees are a step10 of 5, an
// upside-down scale a step10 of -10).
constexpr Field number(const char* name, int byte, int bit, int width, int lo, int hi, int base,
                       int step10 = 10) {
  return Field{name,    static_cast<uint16_t>(byte * 8 + bit),
               static_cast<uint8_t>(width), {},
               base * 10, step10,
               lo * 10,   hi * 10};
}

// Checksums and checks the families share. Each writes into the state
// what a good one holds; the reader writes a copy and compares.

// The last byte the sum of the others, modulo 256.
void sumLast(uint8_t* state, size_t length);
// Byte `to` the sum of bytes [from, to), modulo 256.
void sumOf(uint8_t* state, size_t from, size_t to);
// Each odd byte the complement of the byte before it, from byte `from`.
void complementPairs(uint8_t* state, size_t length, size_t from = 0);
// The bits of `b` in the other order.
uint8_t reversed(uint8_t b);

// Whether the words given hold `name`; its value in `value`.
bool given(const std::vector<AirConSetting>& settings, const char* name, std::string* value);
// Sets or adds `name` in the settings.
void put(std::vector<AirConSetting>* settings, const char* name, const std::string& value);
// Takes `name` out of the settings.
void drop(std::vector<AirConSetting>* settings, const char* name);

// The bits of a field, and writing them.
uint32_t bitsAt(const uint8_t* state, unsigned at, unsigned width);
void setBits(uint8_t* state, unsigned at, unsigned width, uint32_t value);

// For families whose bytes no one has named: the state's bytes `at` (in
// that order) told as one setting, code=HEX, in place of all the others;
// and written back from it, false with the reason for anything but as many
// hex digits. A width-0 field named "code" with the one word "hex" lists it
// among the settings.
void readCode(const Bytes& state, std::span<const uint8_t> at,
              std::vector<AirConSetting>* settings);
bool writeCode(std::vector<AirConSetting>* settings, Bytes* state, std::span<const uint8_t> at,
               const char* family, std::string* error);

}  // namespace irsignal::aircon

#endif  // TARVEX_TOOLS_IRSIGNAL_AIRCON_FAMILY_H_
