// The air conditioner families as data: timing, sections, the bytes that
// open every message, the checksum and, where simple, what the bytes say.
// A capture is cut into sections with a family's timing (a header, then
// bits until a long space), and the family's sections are looked for in a
// row anywhere in it.
#include "irsignal/aircon.h"

#include <cstdio>

namespace irsignal {

namespace {

using Bytes = std::vector<uint8_t>;

struct Section {
  bool header;    // opens with the family's header
  uint16_t bits;  // bits it holds
  uint16_t keep;  // the first `keep` of them belong to the state; 0: none
};

struct Family {
  const char* name;
  uint32_t preMark, preSpace;  // a mark and space before the header; 0: none
  uint32_t headerMark, headerSpace;
  uint32_t bitMark, zeroSpace, oneSpace;
  bool msbFirst;
  Section sections[4];
  int sectionCount;
  uint8_t signature[5];
  int signatureLength;
  bool (*check)(const Bytes& b);
  std::string (*settings)(const Bytes& b);
};

uint8_t sum(const Bytes& b, size_t from, size_t to) {
  unsigned total = 0;
  for (size_t i = from; i < to; ++i) total += b[i];
  return static_cast<uint8_t>(total);
}

// The last byte is the sum of the others.
bool sumLast(const Bytes& b) { return b.size() >= 2 && sum(b, 0, b.size() - 1) == b.back(); }

// Two sections of 7 and 13 bytes, each ending in the sum of its bytes.
bool daikinTwoSections(const Bytes& b) {
  return b.size() == 20 && sum(b, 0, 6) == b[6] && sum(b, 7, 19) == b[19];
}

// After three fixed bytes, pairs of a byte and its complement.
bool complementPairs(const Bytes& b) {
  for (size_t i = 3; i + 1 < b.size(); i += 2) {
    if ((b[i] ^ b[i + 1]) != 0xFF) return false;
  }
  return b.size() > 3;
}

// Each byte followed by its complement (and the message sent again).
bool byteThenComplement(const Bytes& b) {
  for (size_t i = 0; i + 1 < b.size(); i += 2) {
    if ((b[i] ^ b[i + 1]) != 0xFF) return false;
  }
  return !b.empty();
}

// Six bytes, then the same six complemented.
bool thenComplemented(const Bytes& b) {
  if (b.size() != 12) return false;
  for (size_t i = 0; i < 6; ++i) {
    if ((b[i] ^ b[i + 6]) != 0xFF) return false;
  }
  return true;
}

// 21 bytes: byte 13 the exclusive or of bytes 2 to 12, byte 20 that of 14
// to 19.
bool whirlpoolXors(const Bytes& b) {
  if (b.size() != 21) return false;
  uint8_t first = 0, second = 0;
  for (size_t i = 2; i < 13; ++i) first ^= b[i];
  for (size_t i = 14; i < 20; ++i) second ^= b[i];
  return first == b[13] && second == b[20];
}

// Eight bytes: the high nibble of the last one is 10 plus the low nibbles
// of the first four and the high nibbles of the next three.
bool greeNibbles(const Bytes& b) {
  if (b.size() != 8) return false;
  unsigned total = 10;
  for (int i = 0; i < 4; ++i) total += b[static_cast<size_t>(i)] & 0xF;
  for (int i = 4; i < 7; ++i) total += b[static_cast<size_t>(i)] >> 4;
  return (total & 0xF) == (b[7] >> 4);
}

std::string words(const char* mode, int celsius, bool on) {
  char text[64];
  std::snprintf(text, sizeof text, "%s, %d C, %s", mode, celsius, on ? "on" : "off");
  return text;
}

// Daikin's 19-byte message: byte 5 the mode (high nibble) and power (bit
// 0), byte 6 twice the temperature.
std::string daikinSettings(const Bytes& b) {
  if (b.size() != 19) return "";
  static const char* const kModes[] = {"auto", "?", "dry", "cool", "heat", "?", "fan", "?"};
  return words(kModes[(b[5] >> 4) & 7], b[6] / 2, (b[5] & 1) != 0);
}

// Gree's: byte 0 the mode (bits 0-2) and power (bit 3), byte 1 the
// temperature less 16 (low nibble).
std::string greeSettings(const Bytes& b) {
  static const char* const kModes[] = {"auto", "cool", "dry", "fan", "heat", "?", "?", "?"};
  return words(kModes[b[0] & 7], (b[1] & 0xF) + 16, (b[0] & 8) != 0);
}

std::string noSettings(const Bytes&) { return ""; }

// clang-format off
const Family kFamilies[] = {
    {"Daikin AC", 0, 0, 3500, 1700, 440, 430, 1300, false,
     {{false, 5, 0}, {true, 152, 152}}, 2, {0x11, 0xDA, 0x27}, 3, sumLast, daikinSettings},
    {"Daikin AC", 0, 0, 5040, 2130, 360, 690, 1770, false,
     {{true, 56, 56}, {true, 104, 104}}, 2, {0x11, 0xDA, 0x27}, 3, daikinTwoSections, noSettings},
    {"TCL AC", 0, 0, 3180, 1560, 490, 340, 1040, false,
     {{true, 112, 112}}, 1, {0x23, 0xCB, 0x26, 0x01, 0x00}, 5, sumLast, noSettings},
    {"Mitsubishi Heavy AC", 0, 0, 3200, 1550, 440, 350, 1130, false,
     {{true, 88, 88}}, 1, {0x52, 0xAE, 0xC3}, 3, complementPairs, noSettings},
    {"Gree AC", 0, 0, 9000, 4480, 650, 550, 1650, false,
     {{true, 35, 32}, {false, 32, 32}}, 2, {}, 0, greeNibbles, greeSettings},
    {"Haier AC", 3000, 3000, 3000, 4400, 540, 560, 1670, true,
     {{true, 112, 112}}, 1, {0xA6}, 1, sumLast, noSettings},
    {"Electra AC", 0, 0, 9000, 4500, 570, 580, 1690, false,
     {{true, 104, 104}}, 1, {0xC3}, 1, sumLast, noSettings},
    {"Coolix AC", 0, 0, 4400, 4400, 560, 530, 1600, true,
     {{true, 48, 48}, {true, 48, 0}}, 2, {0xB2}, 1, byteThenComplement, noSettings},
    {"Transcold AC", 0, 0, 6000, 7200, 610, 1360, 3390, true,
     {{true, 48, 48}}, 1, {}, 0, byteThenComplement, noSettings},
    {"Midea AC", 0, 0, 4400, 4350, 560, 510, 1580, true,
     {{true, 48, 48}, {true, 48, 48}}, 2, {}, 0, thenComplemented, noSettings},
    {"Whirlpool AC", 0, 0, 9000, 4560, 630, 510, 1630, false,
     {{true, 48, 48}, {false, 64, 64}, {false, 56, 56}}, 3, {0x83, 0x06}, 2, whirlpoolXors,
     noSettings},
};
// clang-format on

// A duration within ±25 % of `nominal` (±35 % for a header), or ±100 µs.
bool near(uint32_t actual, uint32_t nominal, uint32_t percent) {
  uint64_t tolerance = uint64_t{nominal} * percent / 100;
  if (tolerance < 100) tolerance = 100;
  return actual + tolerance >= nominal && actual <= nominal + tolerance;
}

// One section as read: where it starts and ends, whether it had a header,
// and its bits in the order sent.
struct Read {
  size_t begin = 0, end = 0;
  bool header = false;
  std::vector<uint8_t> bits;
};

// Reads the section at `i` with the family's timing: an optional header,
// then mark-and-space bits until a mark followed by a space that is no bit.
bool readSection(const Family& f, const uint32_t* d, size_t n, size_t i, Read* r) {
  r->begin = i;
  r->header = false;
  r->bits.clear();
  if (f.preMark != 0 && i + 1 < n && near(d[i], f.preMark, 35) && near(d[i + 1], f.preSpace, 35)) {
    i += 2;
  }
  if (i + 1 < n && near(d[i], f.headerMark, 35) && near(d[i + 1], f.headerSpace, 35)) {
    r->header = true;
    i += 2;
  }
  uint32_t middle = (f.zeroSpace + f.oneSpace) / 2;
  while (i + 1 < n && near(d[i], f.bitMark, 25)) {
    uint32_t space = d[i + 1];
    bool zero = near(space, f.zeroSpace, 25) && space < middle;
    bool one = near(space, f.oneSpace, 25) && space >= middle;
    if (!zero && !one) break;
    r->bits.push_back(one ? 1 : 0);
    i += 2;
  }
  // The trailing mark and the gap after it (or the end).
  if (i >= n || !near(d[i], f.bitMark, 25) || r->bits.empty()) return false;
  r->end = i + 2 > n ? n : i + 2;
  return true;
}

// The family's sections in a row from `i`; their kept bits as bytes.
bool readFamilyAt(const Family& f, const uint32_t* d, size_t n, size_t i, Bytes* bytes) {
  bytes->clear();
  std::vector<uint8_t> kept;
  Read r;
  for (int k = 0; k < f.sectionCount; ++k) {
    const Section& s = f.sections[k];
    if (!readSection(f, d, n, i, &r) || r.header != s.header || r.bits.size() != s.bits) {
      return false;
    }
    kept.insert(kept.end(), r.bits.begin(), r.bits.begin() + s.keep);
    i = r.end;
  }
  if (kept.size() % 8 != 0) return false;
  for (size_t b = 0; b < kept.size(); b += 8) {
    uint8_t v = 0;
    for (int k = 0; k < 8; ++k) {
      int at = f.msbFirst ? 7 - k : k;
      v = static_cast<uint8_t>(v | kept[b + static_cast<size_t>(k)] << at);
    }
    bytes->push_back(v);
  }
  return true;
}

bool matches(const Family& f, const Bytes& b) {
  if (b.size() < static_cast<size_t>(f.signatureLength)) return false;
  for (int i = 0; i < f.signatureLength; ++i) {
    if (b[static_cast<size_t>(i)] != f.signature[i]) return false;
  }
  return f.check(b);
}

}  // namespace

bool readAirCon(const uint32_t* d, size_t n, AirConState* state) {
  for (const Family& f : kFamilies) {
    size_t least = 0;  // durations the family's sections take at least
    for (int k = 0; k < f.sectionCount; ++k) least += 2 * size_t{f.sections[k].bits} + 2;
    if (n < least) continue;
    // A family's first section starts a capture, or follows a gap; it
    // opens with the header or with a bit mark.
    const Section& first = f.sections[0];
    for (size_t i = 0; i + least <= n; i += 2) {
      if (i != 0 && d[i - 1] < 5000) continue;
      uint32_t opening = f.preMark != 0 ? f.preMark : first.header ? f.headerMark : f.bitMark;
      if (!near(d[i], opening, 35)) continue;
      Bytes bytes;
      if (readFamilyAt(f, d, n, i, &bytes) && matches(f, bytes)) {
        state->family = f.name;
        state->bytes = bytes;
        state->settings = f.settings(bytes);
        return true;
      }
    }
  }
  return false;
}

std::string airConFamilies() {
  std::string names;
  for (const Family& f : kFamilies) {
    if (names.find(f.name) != std::string::npos) continue;
    names += (names.empty() ? "" : ", ") + std::string(f.name);
  }
  return names;
}

}  // namespace irsignal
