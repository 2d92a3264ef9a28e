// The air conditioner families read and written from their descriptions
// (aircon/family.h). A capture is cut into sections with a family's timing
// (a header, then the family's count of bits, a closing mark), and the
// family's sections are looked for in a row anywhere in it; the state they
// hold is checked (length, opening bytes, checksum) and read field by field
// into words. Writing goes the other way: words into fields of a starting
// state, the checksum, then the sections' durations.
#include "irsignal/aircon.h"

#include <algorithm>
#include <bit>
#include <cstdio>
#include <span>
#include <string>
#include <vector>

#include "irsignal/aircon/families.h"
#include "irsignal/aircon/family.h"
#include "irsignal/text.h"

namespace irsignal {

namespace {

using aircon::Bytes;
using aircon::Family;
using aircon::Field;
using aircon::Section;
using aircon::Timing;

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  c = lowerAscii(c);
  return c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
}

// The bytes of a hex text ("11DA27"; blanks allowed between bytes).
Bytes hexBytes(const char* text) {
  Bytes out;
  int high = -1;
  for (const char* p = text; *p != '\0'; ++p) {
    int v = hexDigit(*p);
    if (v < 0) continue;
    if (high < 0) {
      high = v;
    } else {
      out.push_back(static_cast<uint8_t>(high << 4 | v));
      high = -1;
    }
  }
  return out;
}

// A family's name as it is matched: letters and digits in lower case, an
// "ac" word or ending left out ("TCL112AC", "Whirlpool_AC" and "tcl112"
// alike).
std::string matchKey(std::string_view name) {
  std::string key, word;
  auto endWord = [&] {
    if (word != "ac") key += word;
    word.clear();
  };
  for (char c : name) {
    bool alnum = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    if (alnum) {
      word += lowerAscii(c);
    } else {
      endWord();
    }
  }
  endWord();
  if (key.size() > 2 && key.compare(key.size() - 2, 2, "ac") == 0) key.resize(key.size() - 2);
  return key;
}

// What reading and writing need of a family that its description holds as
// text, worked out once for every family: its hex texts as bytes, its
// specials' words, the least durations its sections take, and the first
// durations it can open with.
struct Facts {
  Bytes opening;
  Bytes defaults;  // the family's length of them
  Bytes unnamed;   // the bits no field holds, set
  std::vector<Bytes> specialStates;
  std::vector<std::vector<AirConSetting>> specialWords;
  size_t least = 0;
};

size_t leastDurations(const Family& f);
size_t bitDurations(const Timing& t, size_t bits);

// The families' facts, in the order of aircon::families().
const std::vector<Facts>& allFacts() {
  static const std::vector<Facts> facts = [] {
    std::vector<Facts> out;
    for (const Family* f : aircon::families()) {
      Facts x;
      x.opening = hexBytes(f->opening);
      x.defaults = hexBytes(f->defaults);
      x.defaults.resize(f->length, 0);
      x.unnamed.assign(f->length, 0xFF);
      for (const Field& field : f->fields) {
        for (unsigned k = 0; k < field.width && field.at + k < f->length * 8u; ++k) {
          unsigned bit = field.at + k;
          x.unnamed[bit / 8] = static_cast<uint8_t>(x.unnamed[bit / 8] & ~(1u << (bit % 8)));
        }
      }
      for (const aircon::Special& special : f->specials) {
        x.specialStates.push_back(hexBytes(special.state));
        std::vector<AirConSetting> words;
        std::string error;
        parseAirConSettings(special.words, &words, &error);
        x.specialWords.push_back(std::move(words));
      }
      x.least = leastDurations(*f);
      out.push_back(std::move(x));
    }
    return out;
  }();
  return facts;
}

const Facts& factsOf(const Family& f) {
  std::span<const Family* const> all = aircon::families();
  size_t i = static_cast<size_t>(std::find(all.begin(), all.end(), &f) - all.begin());
  return allFacts()[i];
}

// The index of a special whose whole state is `state`; -1 for none.
int specialOf(const Facts& facts, const Bytes& state) {
  for (size_t k = 0; k < facts.specialStates.size(); ++k) {
    if (facts.specialStates[k] == state) return static_cast<int>(k);
  }
  return -1;
}

// ---------------------------------------------------------------------------
// Reading durations.

// A duration within ±`percent` % of `nominal`, or ±100 µs where that is more.
bool near(uint32_t actual, uint32_t nominal, uint32_t percent) {
  uint64_t tolerance = uint64_t{nominal} * percent / 100;
  if (tolerance < 100) tolerance = 100;
  return actual + tolerance >= nominal && actual <= nominal + tolerance;
}

uint32_t footerOf(const Timing& t) { return t.footerMark != 0 ? t.footerMark : t.bitMark; }

// The mark that closes a section: its own, or the timing's.
uint32_t footerOf(const Timing& t, const Section& s) {
  return s.footerMark != 0 ? s.footerMark : footerOf(t);
}

// A bit's mark: within ±35 % of the family's, or ±150 µs.
bool nearMark(uint32_t actual, uint32_t nominal) {
  uint32_t tolerance = std::max<uint32_t>(nominal * 35 / 100, 150);
  return actual + tolerance >= nominal && actual <= nominal + tolerance;
}

// Buffers a capture's reading reuses from family to family.
struct Scratch {
  std::vector<uint8_t> bits, halves, signed_;
  std::vector<size_t> from;
  bool sent[256];
};

// Whether a mark is one a bit of the family may open with.
bool isBitMark(const Timing& t, uint32_t mark) {
  return t.oneMark != 0 ? nearMark(mark, t.oneMark) || nearMark(mark, t.zeroMark)
                        : nearMark(mark, t.bitMark);
}

// Reads `count` pulse-distance bits from `*i` into `bits`; false at the
// first pair that is no bit. A space is the long one from halfway between
// the two to half as long again as the long one, the short one from half
// of it to halfway:
// receivers stretch marks and shorten spaces (or the other way) by a
// hundred microseconds or more, and the count of bits, the opening bytes
// and the checksum stand guard.
bool readBits(const Timing& t, const uint32_t* d, size_t n, size_t* i, size_t count,
              std::vector<uint8_t>* bits) {
  if (t.pairSpaces[0] != 0) {
    // Two bits a space: the nearest of the four, within ±25 % of it or
    // ±150 µs.
    if (count % 2 != 0) return false;
    for (size_t k = 0; k < count; k += 2) {
      if (*i + 1 >= n || !nearMark(d[*i], t.bitMark)) return false;
      uint32_t space = d[*i + 1];
      auto off = [space](uint32_t nominal) {
        return space > nominal ? space - nominal : nominal - space;
      };
      unsigned pair = 0;
      for (unsigned v = 1; v < 4; ++v) {
        if (off(t.pairSpaces[v]) < off(t.pairSpaces[pair])) pair = v;
      }
      uint32_t nominal = t.pairSpaces[pair];
      uint32_t tolerance = std::max<uint32_t>(nominal / 4, 150);
      if (space + tolerance < nominal || space > nominal + tolerance) return false;
      bits->push_back(static_cast<uint8_t>(pair >> 1));
      bits->push_back(static_cast<uint8_t>(pair & 1));
      *i += 2;
    }
    return true;
  }
  if (t.oneMark != 0) {
    // The bit is told by its mark: the long or the short one, each from half
    // of it to half as long again, and a space no longer than the longest
    // one by half.
    bool oneLong = t.oneMark > t.zeroMark;
    uint32_t longMark = oneLong ? t.oneMark : t.zeroMark;
    uint32_t shortMark = oneLong ? t.zeroMark : t.oneMark;
    uint32_t middle = (t.oneMark + t.zeroMark) / 2;
    uint32_t longestSpace = std::max(t.oneSpace, t.zeroSpace);
    for (size_t k = 0; k < count; ++k) {
      if (*i + 1 >= n) return false;
      uint32_t mark = d[*i];
      bool isLong = mark >= middle;
      if (isLong ? mark > longMark + longMark / 2 : mark < shortMark / 2) return false;
      if (d[*i + 1] > longestSpace + longestSpace / 2 + 100) return false;
      bits->push_back(isLong == oneLong ? 1 : 0);
      *i += 2;
    }
    return true;
  }
  if (*i + 2 * count > n) return false;
  // The long and the short space (most families' 1 is the long one).
  bool oneLong = t.oneSpace > t.zeroSpace;
  uint32_t longSpace = oneLong ? t.oneSpace : t.zeroSpace;
  uint32_t shortSpace = oneLong ? t.zeroSpace : t.oneSpace;
  uint32_t middle = (t.zeroSpace + t.oneSpace) / 2;
  // nearMark()'s window, and the spaces a bit may have.
  uint32_t tolerance = std::max<uint32_t>(t.bitMark * 35 / 100, 150);
  uint32_t markLo = t.bitMark > tolerance ? t.bitMark - tolerance : 0;
  uint32_t markHi = t.bitMark + tolerance;
  uint32_t spaceLo = shortSpace / 2, spaceHi = longSpace + longSpace / 2;
  size_t from = bits->size();
  bits->resize(from + count);
  uint8_t* out = bits->data() + from;
  const uint32_t* p = d + *i;
  // A byte's bits at a time, without a branch on each.
  bool ok = true;
  for (size_t k = 0; k < count; ++k, p += 2) {
    ok &= p[0] >= markLo && p[0] <= markHi;
    ok &= p[1] >= spaceLo && p[1] <= spaceHi;
    out[k] = (p[1] >= middle) == oneLong ? 1 : 0;
    if (k % 8 == 7 && !ok) return false;
  }
  *i += 2 * count;
  return ok;
}

// `count` bits sent as a byte: in the family's bit order.
uint8_t byteOf(const Timing& t, const uint8_t* bits, int count) {
  uint8_t v = 0;
  for (int k = 0; k < count; ++k) {
    if (bits[k] != 0) v = static_cast<uint8_t>(v | 1u << (t.msbFirst ? 7 - k : k));
  }
  return v;
}

// The bits a section sends of its state.
size_t stateBits(const Section& s) {
  return s.count == 0 ? 0 : (size_t{s.count} - 1) * 8 + s.lastBits;
}

// Stores the bytes a section's `bits` send into `state`, marking them
// `sent`; false where a byte sent before says otherwise (a copy that
// differs) or the bits after the state are not the section's tail.
bool storeSection(const Timing& t, const Section& s, const uint8_t* bits, Bytes* state,
                  bool* sent) {
  for (size_t b = 0; b < s.count; ++b) {
    uint8_t v = byteOf(t, &bits[b * 8], b + 1 == s.count ? s.lastBits : 8);
    size_t at = size_t{s.from} + b;
    if (sent[at] && (*state)[at] != v) return false;
    (*state)[at] = v;
    sent[at] = true;
  }
  for (size_t k = 0; k < s.tailBits; ++k) {
    if (bits[stateBits(s) + k] != ((s.tailValue >> k) & 1)) return false;
  }
  return true;
}

// Reads a Manchester family's sections in a row from `i`. The capture is
// taken as half units of the bit time (each duration a whole number of them
// within ±35 % of one; the first that is not, a gap, ends it), marks 1: a
// header is its whole number of halves of each kind, a bit two halves that
// differ, and the sections follow each other at once, then the closing
// mark (which the capture must hold). A copy the capture stops before is
// left out, as for pulse distance.
bool readManchesterAt(const Family& f, const uint32_t* d, size_t n, size_t i, Bytes* state,
                      size_t* end, Scratch* scratch) {
  const Timing& t = f.timing;
  uint32_t half = t.bitMark;
  std::vector<uint8_t>& halves = scratch->halves;
  std::vector<size_t>& from = scratch->from;  // the duration each half is in
  halves.clear();
  from.clear();
  for (size_t k = i; k < n; ++k) {
    uint32_t units = (d[k] + half / 2) / half;
    uint32_t off = d[k] > units * half ? d[k] - units * half : units * half - d[k];
    if (units == 0 || units > 8 || off > half * 35 / 100) break;
    for (uint32_t u = 0; u < units; ++u) {
      halves.push_back(k % 2 == 0 ? 1 : 0);
      from.push_back(k);
    }
  }
  auto run = [&](size_t p, size_t count, uint8_t level) {
    if (p + count > halves.size()) return false;
    for (size_t q = p; q < p + count; ++q) {
      if (halves[q] != level) return false;
    }
    return true;
  };
  uint32_t headerMarks = (t.headerMark + half / 2) / half;
  uint32_t headerSpaces = (t.headerSpace + half / 2) / half;
  state->assign(f.length, 0);
  bool* sent = scratch->sent;
  std::fill(sent, sent + f.length, false);
  std::vector<uint8_t>& bits = scratch->bits;
  size_t p = 0;
  for (const Section& s : f.sections) {
    bool copy = s.count != 0;
    for (size_t b = s.from; b < size_t{s.from} + s.count; ++b) copy = copy && sent[b];
    if (copy && p >= halves.size()) break;
    if (s.header && t.headerMark != 0) {
      if (!run(p, headerMarks, 1) || !run(p + headerMarks, headerSpaces, 0)) return false;
      p += headerMarks + headerSpaces;
    }
    size_t count = stateBits(s) + s.tailBits;
    if (p + 2 * count > halves.size()) return false;
    bits.clear();
    for (size_t k = 0; k < count; ++k, p += 2) {
      if (halves[p] == halves[p + 1]) return false;
      bits.push_back(halves[p] == (t.oneMarkFirst ? 1 : 0) ? 1 : 0);
    }
    if (!storeSection(t, s, bits.data(), state, sent)) return false;
  }
  // The closing mark: its halves of mark (the last bit's may be one).
  if (t.footerMark != 0) {
    uint32_t closing = (t.footerMark + half / 2) / half;
    size_t marks = 0;
    for (size_t q = p; q < halves.size() && halves[q] == 1; ++q) ++marks;
    if (marks < closing - 1) return false;
    p += marks;
  }
  *end = p == 0 ? i : from[p - 1] + 1;
  return true;
}

// Reads the family's sections in a row from `i`; the state they hold in
// `state`, and where they end in `*end`. False as soon as a byte read is
// not the `opening` byte every message of the family holds there: most
// places another family's message starts at are left after a byte.
bool readFamilyAt(const Family& f, const Bytes& opening, const uint32_t* d, size_t n, size_t i,
                  Bytes* state, size_t* end, Scratch* scratch) {
  const Timing& t = f.timing;
  if (t.manchester) return readManchesterAt(f, d, n, i, state, end, scratch);
  state->assign(f.length, 0);
  bool* sent = scratch->sent;
  std::fill(sent, sent + f.length, false);
  for (unsigned k = 0; k < std::max<unsigned>(t.leads, 1); ++k) {
    if (t.leadMark == 0 || i + 1 >= n || !near(d[i], t.leadMark, 35) ||
        !near(d[i + 1], t.leadSpace, 35)) {
      break;
    }
    i += 2;
  }
  std::vector<uint8_t>& bits = scratch->bits;
  for (const Section& s : f.sections) {
    bool copy = s.count != 0;
    for (size_t b = s.from; b < size_t{s.from} + s.count; ++b) copy = copy && sent[b];
    bool header = s.header && t.headerMark != 0;
    bool starts = i + 1 < n && (header ? near(d[i], t.headerMark, 35) : isBitMark(t, d[i]));
    *end = i;
    if (copy && !starts) return true;  // the capture stops before a copy
    if (header) {
      if (!starts || !near(d[i + 1], t.headerSpace, 35)) return false;
      i += 2;
    }
    bits.clear();
    size_t count = stateBits(s) + s.tailBits;
    // The closing mark first, where the section's bits would end: a
    // message of another length is left short of reading it.
    size_t closing = i + bitDurations(t, count);
    if (closing >= n || !nearMark(d[closing], footerOf(t, s))) return false;
    // The opening bytes the section holds first, then the rest (all at
    // once where a space tells two bits and the opening ends between them).
    size_t held = s.from < opening.size() ? std::min<size_t>(s.count, opening.size() - s.from) : 0;
    size_t heldBits = held == s.count ? stateBits(s) : held * 8;
    if (t.pairSpaces[0] != 0 && heldBits % 2 != 0) heldBits = count;
    if (!readBits(t, d, n, &i, heldBits, &bits)) return false;
    for (size_t b = 0; b < held; ++b) {
      if (byteOf(t, &bits[b * 8], b + 1 == s.count ? s.lastBits : 8) != opening[s.from + b]) {
        return false;
      }
    }
    if (!readBits(t, d, n, &i, count - heldBits, &bits)) return false;
    // The closing mark, then a gap or the capture's end; a second mark
    // where the family sends one.
    if (i >= n || !nearMark(d[i], footerOf(t, s))) return false;
    if (t.endMark != 0 && !s.endless) {
      if (i + 2 >= n || !near(d[i + 1], t.endSpace, 25) || !nearMark(d[i + 2], t.endMark)) {
        return false;
      }
      i += 2;
    }
    i += 2;
    if (!storeSection(t, s, bits.data(), state, sent)) return false;
    if (i > n) i = n;
  }
  *end = i;
  // The space after the message: the capture's end, or a lead-out.
  return t.leadOut == 0 || i >= n || d[i - 1] >= t.leadOut;
}

// Whether a state of the family's length is the family's: its opening
// bytes, its checksum, its other checks.
bool isFamilys(const Family& f, const Facts& facts, const Bytes& state, Scratch* scratch) {
  if (state.size() != f.length) return false;
  const Bytes& opening = facts.opening;
  if (opening.size() > state.size() || !std::equal(opening.begin(), opening.end(), state.begin())) {
    return false;
  }
  if (f.sign != nullptr) {
    Bytes& signed_ = scratch->signed_;
    signed_ = state;
    f.sign(signed_.data(), signed_.size());
    if (signed_ != state) return false;
  }
  return f.valid == nullptr || f.valid(state.data(), state.size());
}

// The least durations `bits` bits take: two a bit, or one where a space
// tells two, or where a Manchester bit may be one duration (two halves of
// two).
size_t bitDurations(const Timing& t, size_t bits) {
  return t.manchester || t.pairSpaces[0] != 0 ? bits : 2 * bits;
}

// The least durations a family's sections take: copies aside, as a capture
// may stop before them.
size_t leastDurations(const Family& f) {
  size_t least = 0;
  std::vector<bool> sent(f.length, false);
  for (const Section& s : f.sections) {
    bool copy = s.count != 0;
    for (size_t b = s.from; b < size_t{s.from} + s.count && b < sent.size(); ++b) {
      copy = copy && sent[b];
      sent[b] = true;
    }
    if (copy) continue;
    least += bitDurations(f.timing, stateBits(s) + s.tailBits) + 2;
  }
  return least;
}

// ---------------------------------------------------------------------------
// Settings.

std::string tenthsText(int32_t v10) {
  std::string text = std::to_string(v10 / 10);
  if (v10 < 0 && v10 > -10) text = "-0";
  if (v10 % 10 != 0) text += "." + std::to_string((v10 < 0 ? -v10 : v10) % 10);
  return text;
}

// "22", "22.5", "-3": tenths; false for anything else.
bool parseTenths(std::string_view text, int32_t* v10) {
  size_t i = 0;
  bool negative = !text.empty() && text[0] == '-';
  if (negative) ++i;
  int64_t whole = 0;
  size_t digits = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i, ++digits) {
    whole = whole * 10 + (text[i] - '0');
    if (whole > 100000) return false;
  }
  int tenth = 0;
  if (i < text.size() && text[i] == '.') {
    ++i;
    if (i + 1 != text.size() || text[i] < '0' || text[i] > '9') return false;
    tenth = text[i++] - '0';
  }
  if (digits == 0 || i != text.size()) return false;
  int64_t v = whole * 10 + tenth;
  *v10 = static_cast<int32_t>(negative ? -v : v);
  return true;
}

// Whether a field's words are all numbers (Coolix's table of degrees).
bool numericWords(const Field& field) {
  for (const aircon::Choice& c : field.choices) {
    int32_t v10;
    if (!parseTenths(c.word, &v10)) return false;
  }
  return !field.choices.empty();
}

// What a field takes: its words (each once, though several codes may say
// it), and where its words are numbers or it is a number, the range.
AirConSettingInfo infoOf(const Field& field) {
  AirConSettingInfo info;
  info.name = field.name;
  auto addWord = [&](const char* word) {
    if (std::find(info.words.begin(), info.words.end(), word) == info.words.end()) {
      info.words.push_back(word);
    }
  };
  if (field.choices.empty()) {
    info.lo10 = field.lo10;
    info.hi10 = field.hi10;
    info.step10 = std::abs(field.step10);
    return info;
  }
  int32_t lo = INT32_MAX, hi = INT32_MIN;
  size_t numbers = 0;
  for (const aircon::Choice& c : field.choices) {
    int32_t v10;
    if (parseTenths(c.word, &v10)) {
      lo = std::min(lo, v10);
      hi = std::max(hi, v10);
      ++numbers;
    }
  }
  // A table of degrees (Coolix's) is a range; a lone number a word.
  for (const aircon::Choice& c : field.choices) {
    int32_t v10;
    if (numbers < 2 || !parseTenths(c.word, &v10)) addWord(c.word);
  }
  if (numbers >= 2) {
    info.lo10 = lo;
    info.hi10 = hi;
    info.step10 = 10;
  }
  return info;
}

// "auto|cool|dry", "16..30", "off|16..30", "on" for a setting of no bits.
std::string takes(const AirConSettingInfo& info) {
  std::string text;
  for (const std::string& word : info.words) text += (text.empty() ? "" : "|") + word;
  if (info.hi10 >= info.lo10) {
    std::string range = info.lo10 == info.hi10 ? tenthsText(info.lo10)
                                                : tenthsText(info.lo10) + ".." + tenthsText(info.hi10);
    text += (text.empty() ? "" : "|") + range;
  }
  return text;
}

std::string takes(const Field& field) { return takes(infoOf(field)); }

// What every description of the family called `name` takes, each setting
// once (the first description's range for it, the words of all), then the
// buttons that are messages of their own (a word of a setting that is one
// is added to it).
std::vector<AirConSettingInfo> infosOfName(const char* name) {
  std::vector<AirConSettingInfo> infos;
  auto find = [&](const std::string& key) {
    return std::find_if(infos.begin(), infos.end(),
                        [&](const AirConSettingInfo& i) { return i.name == key; });
  };
  for (const Family* f : aircon::families()) {
    if (std::string_view(f->name) != name) continue;
    for (const Field& field : f->fields) {
      auto at = find(field.name);
      if (at == infos.end()) {
        infos.push_back(infoOf(field));
        continue;
      }
      // A setting that picks which message is sent (its words one to a
      // description) takes the words of them all.
      for (const std::string& word : infoOf(field).words) {
        if (std::find(at->words.begin(), at->words.end(), word) == at->words.end()) {
          at->words.push_back(word);
        }
      }
    }
  }
  for (const Family* f : aircon::families()) {
    if (std::string_view(f->name) != name) continue;
    for (const aircon::Special& s : f->specials) {
      std::string words = s.words;
      std::string key = words.substr(0, words.find('='));
      std::string value = words.substr(words.find('=') + 1);
      auto at = find(key);
      if (at == infos.end() || key == "button" || words.find(' ') != std::string::npos) {
        if (find(words) != infos.end()) continue;
        AirConSettingInfo message;
        message.name = words;
        message.message = true;
        infos.push_back(message);
        continue;
      }
      if (std::find(at->words.begin(), at->words.end(), value) == at->words.end()) {
        at->words.push_back(value);
      }
    }
  }
  return infos;
}

std::string helpOfName(const char* name) {
  std::string text;
  for (const AirConSettingInfo& info : infosOfName(name)) {
    text += (text.empty() ? "" : ", ") + (info.message ? info.name : info.name + " " + takes(info));
  }
  return text;
}

// The settings the fields (and the specials) say of a state.
std::vector<AirConSetting> fieldSettings(const Family& f, const Bytes& state) {
  const Facts& facts = factsOf(f);
  int special = specialOf(facts, state);
  if (special >= 0) return facts.specialWords[static_cast<size_t>(special)];
  std::vector<AirConSetting> settings;
  for (const Field& field : f.fields) {
    uint32_t raw = field.width == 0 ? 0 : aircon::bitsAt(state.data(), field.at, field.width);
    std::string value;
    if (!field.choices.empty()) {
      value = field.width == 0 ? field.choices[0].word : "#" + std::to_string(raw);
      for (const aircon::Choice& c : field.choices) {
        if (field.width != 0 && c.code == raw) {
          value = c.word;  // the first word of a code is its own
          break;
        }
      }
    } else {
      // A number out of the family's range is told as its code, which
      // encode takes back.
      int32_t v10 = field.base10 + static_cast<int32_t>(raw) * field.step10;
      value = v10 < field.lo10 || v10 > field.hi10 ? "#" + std::to_string(raw) : tenthsText(v10);
    }
    settings.push_back({field.name, value});
  }
  if (f.read != nullptr) f.read(state, &settings);
  return settings;
}

// Writes one setting into the state; false with the reason.
bool writeSetting(const Family& f, const Field& field, const std::string& value, Bytes* state,
                  std::string* error) {
  uint32_t most = field.width >= 32 ? UINT32_MAX : (1u << field.width) - 1;
  if (value.size() > 1 && value[0] == '#') {
    // A code as decode shows one that has no word.
    int32_t raw;
    if (parseTenths(value.substr(1), &raw) && raw >= 0 && raw % 10 == 0 &&
        static_cast<uint32_t>(raw / 10) <= most) {
      aircon::setBits(state->data(), field.at, field.width, static_cast<uint32_t>(raw / 10));
      return true;
    }
  }
  if (!field.choices.empty()) {
    int32_t v10 = 0;
    bool numeric = parseTenths(value, &v10) && numericWords(field);
    for (const aircon::Choice& c : field.choices) {
      int32_t w10;
      if (equalsNoCase(c.word, value) || (numeric && parseTenths(c.word, &w10) && w10 == v10)) {
        if (field.width != 0) aircon::setBits(state->data(), field.at, field.width, c.code);
        return true;
      }
    }
    *error = std::string(field.name) + "=" + value + (numeric ? " is out of " : " is not one of ") +
             f.name + "'s " + field.name + (numeric ? " range " : " words: ") + takes(field);
    return false;
  }
  int32_t v10;
  if (!parseTenths(value, &v10)) {
    *error = std::string(field.name) + "=" + value + " is not a number (" + f.name + " takes " +
             field.name + " " + takes(field) + ")";
    return false;
  }
  int32_t raw10 = v10 - field.base10;
  if (v10 < field.lo10 || v10 > field.hi10 || raw10 % field.step10 != 0 ||
      raw10 / field.step10 < 0 || static_cast<uint32_t>(raw10 / field.step10) > most) {
    bool inRange = v10 >= field.lo10 && v10 <= field.hi10;
    *error = std::string(field.name) + "=" + value + " is " +
             (inRange ? "not a step of " : "out of ") + f.name + "'s " + field.name + " range " +
             takes(field) +
             (inRange ? " (in steps of " + tenthsText(std::abs(field.step10)) + ")" : "");
    return false;
  }
  aircon::setBits(state->data(), field.at, field.width, static_cast<uint32_t>(raw10 / field.step10));
  return true;
}

const Field* fieldNamed(const Family& f, std::string_view name) {
  for (const Field& field : f.fields) {
    if (equalsNoCase(field.name, name)) return &field;
  }
  return nullptr;
}

// The special the words given ask for: each of its words among them.
const aircon::Special* specialAskedFor(const Family& f, const std::vector<AirConSetting>& given) {
  const Facts& facts = factsOf(f);
  for (size_t k = 0; k < f.specials.size(); ++k) {
    const aircon::Special& s = f.specials[k];
    const std::vector<AirConSetting>& words = facts.specialWords[k];
    bool all = !words.empty();
    for (const AirConSetting& w : words) {
      bool found = false;
      for (const AirConSetting& g : given) {
        found = found || (equalsNoCase(g.name, w.name) && equalsNoCase(g.value, w.value));
      }
      all = all && found;
    }
    if (all) return &s;
  }
  return nullptr;
}

// Whether `name` is a word of one of the family's specials.
bool specialName(const Family& f, std::string_view name) {
  for (const aircon::Special& s : f.specials) {
    std::string words = s.words;
    if (equalsNoCase(words.substr(0, words.find('=')), name)) return true;
  }
  return false;
}

// The word of the bits no setting names.
constexpr char kUnnamed[] = "unnamed";

// "3.5+18.0": bits as byte.bit; false for anything else or a bit past the
// state.
bool parseBits(const std::string& text, size_t length, std::vector<unsigned>* bits) {
  size_t i = 0;
  while (i < text.size()) {
    size_t comma = text.find('+', i);
    if (comma == std::string::npos) comma = text.size();
    std::string item = text.substr(i, comma - i);
    size_t dot = item.find('.');
    int32_t byte10, bit10;
    if (dot == std::string::npos || !parseTenths(item.substr(0, dot), &byte10) ||
        !parseTenths(item.substr(dot + 1), &bit10) || byte10 < 0 || bit10 < 0 ||
        byte10 % 10 != 0 || bit10 % 10 != 0 || bit10 / 10 > 7 ||
        static_cast<size_t>(byte10 / 10) >= length) {
      return false;
    }
    bits->push_back(static_cast<unsigned>(byte10 / 10 * 8 + bit10 / 10));
    i = comma + 1;
  }
  return !bits->empty();
}

// Sets `bits` of the state the other way from the family's own starting
// state.
void flipUnnamed(const Facts& facts, const std::vector<unsigned>& bits, Bytes* state) {
  for (unsigned bit : bits) {
    aircon::setBits(state->data(), bit, 1, aircon::bitsAt(facts.defaults.data(), bit, 1) ^ 1u);
  }
}

// Writes the words into the state: the family's own writing first, then
// each setting into its field. False with the reason.
bool writeWords(const Family& f, std::vector<AirConSetting>* words, Bytes* state,
                std::string* error) {
  if (f.write != nullptr && !f.write(words, state, error)) return false;
  for (const AirConSetting& g : *words) {
    const Field* field = fieldNamed(f, g.name);
    if (field == nullptr) {
      *error = std::string(f.name) +
               (specialName(f, g.name) ? " takes " + g.name + " as: "
                                       : " has no setting " + g.name + ": ") +
               helpOfName(f.name);
      return false;
    }
    if (!writeSetting(f, *field, g.value, state, error)) return false;
  }
  return true;
}

// Writes the state for the words given (the family's encode), where
// `unnamed` is not null with those bits set the other way from the
// family's own starting state too, as a word "unnamed" sets them.
bool encodeWith(const Family& f, const std::vector<AirConSetting>& given, const Bytes* base,
                Bytes* state, std::string* error, const std::vector<unsigned>* unnamed = nullptr) {
  const Facts& facts = factsOf(f);
  if (const aircon::Special* s = specialAskedFor(f, given)) {
    *state = facts.specialStates[static_cast<size_t>(s - f.specials.data())];
    return true;
  }
  *state = facts.defaults;
  if (base != nullptr && base->size() == f.length && specialOf(facts, *base) < 0) *state = *base;
  std::vector<AirConSetting> words;
  for (const AirConSetting& g : given) {
    if (!equalsNoCase(g.name, kUnnamed)) {
      words.push_back(g);
      continue;
    }
    // Bits no setting names, each the other way from the family's own
    // starting state.
    std::vector<unsigned> bits;
    if (!parseBits(g.value, f.length, &bits)) {
      *error = std::string(kUnnamed) + "=" + g.value +
               " is not a list of bits as decode gives them (byte.bit, as 3.5+18.0)";
      return false;
    }
    flipUnnamed(facts, bits, state);
  }
  if (unnamed != nullptr) flipUnnamed(facts, *unnamed, state);
  if (!writeWords(f, &words, state, error)) return false;
  if (f.sign != nullptr) f.sign(state->data(), state->size());
  return true;
}

// The settings of a state: its fields', and where the state has bits that
// no setting names the other way from the family's own starting state,
// those bits ("unnamed=3.5+18.0"), the fewest that encode the same bytes
// again (a checksum's bits follow from the rest).
std::vector<AirConSetting> readSettings(const Family& f, const Bytes& state) {
  std::vector<AirConSetting> settings = fieldSettings(f, state);
  const Facts& facts = factsOf(f);
  if (specialOf(facts, state) >= 0 || state.size() != f.length) return settings;
  const Bytes& defaults = facts.defaults;
  // The bits no setting names that are the other way from the starting
  // state, as a mask of the state's bits.
  Bytes flips(f.length);
  size_t flipCount = 0;
  for (size_t i = 0; i < f.length; ++i) {
    flips[i] = static_cast<uint8_t>((state[i] ^ defaults[i]) & facts.unnamed[i]);
    flipCount += static_cast<size_t>(std::popcount(flips[i]));
  }
  auto bitsOf = [](const Bytes& mask) {
    std::vector<unsigned> bits;
    for (unsigned b = 0; b < mask.size() * 8; ++b) {
      if ((mask[b / 8] >> (b % 8)) & 1) bits.push_back(b);
    }
    return bits;
  };
  auto text = [](const std::vector<unsigned>& bits) {
    std::string t;
    for (unsigned b : bits) {
      t += (t.empty() ? "" : "+") + std::to_string(b / 8) + "." + std::to_string(b % 8);
    }
    return t;
  };
  // Each try encodes the settings with some of those bits set the other way
  // (as a word "unnamed" of them would). Without a family's own writing,
  // the settings write the same bits whatever unnamed bits are set (no
  // field holds one of them): the fields are written once, and each try
  // turns its bits over on a copy and writes the checksum.
  auto names = [](const std::vector<AirConSetting>& words) {
    bool any = false;
    for (const AirConSetting& w : words) any = any || equalsNoCase(w.name, kUnnamed);
    return any;
  };
  bool asWord = false;  // a special's words name them: a try is a word like any other
  for (const std::vector<AirConSetting>& words : facts.specialWords)
    asWord = asWord || names(words);
  bool once = f.write == nullptr && !names(settings) && !asWord;
  bool written = false;
  Bytes fields;
  if (once && specialAskedFor(f, settings) == nullptr) {
    std::vector<AirConSetting> words = settings;
    std::string error;
    fields = defaults;
    written = writeWords(f, &words, &fields, &error);
  }
  Bytes again;
  auto encodesBack = [&](const Bytes& mask) {
    if (once) {
      if (!written) return false;  // a special asked for, or a setting that does not write
      again = fields;
      for (size_t i = 0; i < again.size(); ++i) again[i] = static_cast<uint8_t>(again[i] ^ mask[i]);
      if (f.sign != nullptr) f.sign(again.data(), again.size());
      return again == state;
    }
    std::vector<unsigned> bits = bitsOf(mask);
    std::string error;
    if (!asWord) return encodeWith(f, settings, nullptr, &again, &error, &bits) && again == state;
    std::vector<AirConSetting> words = settings;
    if (!bits.empty()) words.push_back({kUnnamed, text(bits)});
    return encodeWith(f, words, nullptr, &again, &error) && again == state;
  };
  if (flipCount == 0 || encodesBack(Bytes(f.length, 0)) || !encodesBack(flips)) return settings;
  // The bits a checksum follows from go first a byte at a time (few
  // encodes), then what is left a bit at a time, from the lowest.
  Bytes fewer;
  for (size_t byte = 0; byte < f.length; ++byte) {
    if (flips[byte] == 0) continue;
    fewer = flips;
    fewer[byte] = 0;
    if (encodesBack(fewer)) flips = fewer;
  }
  flipCount = 0;
  for (uint8_t b : flips) flipCount += static_cast<size_t>(std::popcount(b));
  for (unsigned bit = 0; flipCount <= 64 && bit < f.length * 8u; ++bit) {
    uint8_t mask = static_cast<uint8_t>(1u << (bit % 8));
    if ((flips[bit / 8] & mask) == 0) continue;
    fewer = flips;
    fewer[bit / 8] = static_cast<uint8_t>(fewer[bit / 8] & ~mask);
    if (encodesBack(fewer)) flips = fewer;
  }
  settings.push_back({kUnnamed, text(bitsOf(flips))});
  return settings;
}

// ---------------------------------------------------------------------------
// Writing durations.

// Adds `us` of mark (or space) to the durations: to the last one where it
// is of the same kind (a Manchester half next to its like), else as a new
// one.
void add(bool mark, uint32_t us, Durations* out) {
  bool lastIsMark = out->size() % 2 == 1;
  if (!out->empty() && lastIsMark == mark) {
    out->back() += us;
  } else {
    out->push_back(us);
  }
}

void addBit(const Timing& t, bool one, Durations* out) {
  if (t.manchester) {
    bool markFirst = one == t.oneMarkFirst;
    add(markFirst, t.bitMark, out);
    add(!markFirst, t.bitMark, out);
    return;
  }
  if (t.oneMark != 0) {
    add(true, one ? t.oneMark : t.zeroMark, out);
  } else {
    add(true, t.bitMark, out);
  }
  add(false, one ? t.oneSpace : t.zeroSpace, out);
}

// The space after the last section: the section's gap, or at least this
// much, so that a message sent again stands apart.
constexpr uint32_t kLeadOutUs = 40000;

void render(const Family& f, const Bytes& state, Signal* signal) {
  const Timing& t = f.timing;
  signal->carrierHz = t.carrierHz;
  signal->dutyCycle = 0;
  signal->repeat.clear();
  Durations& out = signal->once;
  out.clear();
  for (unsigned k = 0; t.leadMark != 0 && k < std::max<unsigned>(t.leads, 1); ++k) {
    add(true, t.leadMark, &out);
    add(false, t.leadSpace, &out);
  }
  for (size_t k = 0; k < f.sections.size(); ++k) {
    const Section& s = f.sections[k];
    bool last = k + 1 == f.sections.size();
    if (s.header && t.headerMark != 0) {
      add(true, t.headerMark, &out);
      add(false, t.headerSpace, &out);
    }
    std::vector<bool> bits;
    for (size_t b = s.from; b < size_t{s.from} + s.count; ++b) {
      int count = b + 1 == size_t{s.from} + s.count ? s.lastBits : 8;
      for (int bit = 0; bit < count; ++bit) {
        bits.push_back((state[b] >> (t.msbFirst ? 7 - bit : bit)) & 1);
      }
    }
    for (size_t bit = 0; bit < s.tailBits; ++bit) bits.push_back((s.tailValue >> bit) & 1);
    for (size_t k = 0; k < bits.size(); ++k) {
      if (t.pairSpaces[0] != 0 && k + 1 < bits.size()) {
        add(true, t.bitMark, &out);
        add(false, t.pairSpaces[(bits[k] ? 2 : 0) + (bits[k + 1] ? 1 : 0)], &out);
        ++k;
      } else {
        addBit(t, bits[k], &out);
      }
    }
    // Manchester sections follow each other at once; the message closes
    // with its mark.
    if (t.manchester && !last) continue;
    uint32_t gap = s.gap != 0 ? s.gap : t.gap;
    if (last) gap = std::max(gap, kLeadOutUs);
    add(true, footerOf(t, s), &out);
    if (t.endMark != 0 && !s.endless) {
      add(false, t.endSpace, &out);
      add(true, t.endMark, &out);
    }
    add(false, gap, &out);
  }
}

const Family* familyNamed(std::string_view name) {
  std::string key = matchKey(name);
  for (const Family* f : aircon::families()) {
    if (matchKey(f->name) == key) return f;
  }
  return nullptr;
}

}  // namespace

// ---------------------------------------------------------------------------
// Helpers for the families' files.

namespace aircon {

void sumOf(uint8_t* state, size_t from, size_t to) {
  unsigned total = 0;
  for (size_t i = from; i < to; ++i) total += state[i];
  state[to] = static_cast<uint8_t>(total);
}

void sumLast(uint8_t* state, size_t length) {
  if (length >= 2) sumOf(state, 0, length - 1);
}

void complementPairs(uint8_t* state, size_t length, size_t from) {
  for (size_t i = from; i + 1 < length; i += 2) state[i + 1] = static_cast<uint8_t>(~state[i]);
}

uint8_t reversed(uint8_t b) {
  uint8_t r = 0;
  for (int k = 0; k < 8; ++k) r = static_cast<uint8_t>(r | ((b >> k) & 1) << (7 - k));
  return r;
}

bool given(const std::vector<AirConSetting>& settings, const char* name, std::string* value) {
  for (const AirConSetting& s : settings) {
    if (equalsNoCase(s.name, name)) {
      if (value != nullptr) *value = s.value;
      return true;
    }
  }
  return false;
}

void put(std::vector<AirConSetting>* settings, const char* name, const std::string& value) {
  for (AirConSetting& s : *settings) {
    if (s.name == name) {
      s.value = value;
      return;
    }
  }
  settings->push_back({name, value});
}

void drop(std::vector<AirConSetting>* settings, const char* name) {
  settings->erase(std::remove_if(settings->begin(), settings->end(),
                                 [name](const AirConSetting& s) { return s.name == name; }),
                  settings->end());
}

uint32_t bitsAt(const uint8_t* state, unsigned at, unsigned width) {
  uint32_t v = 0;
  for (unsigned k = 0; k < width; ++k) {
    unsigned bit = at + k;
    v |= static_cast<uint32_t>((state[bit / 8] >> (bit % 8)) & 1) << k;
  }
  return v;
}

void setBits(uint8_t* state, unsigned at, unsigned width, uint32_t value) {
  for (unsigned k = 0; k < width; ++k) {
    unsigned bit = at + k;
    uint8_t mask = static_cast<uint8_t>(1u << (bit % 8));
    state[bit / 8] = static_cast<uint8_t>(((value >> k) & 1) != 0 ? state[bit / 8] | mask
                                                                   : state[bit / 8] & ~mask);
  }
}

void readCode(const Bytes& state, std::span<const uint8_t> at,
              std::vector<AirConSetting>* settings) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string hex;
  for (uint8_t i : at) {
    hex += kDigits[state[i] >> 4];
    hex += kDigits[state[i] & 0xF];
  }
  settings->clear();
  settings->push_back({"code", hex});
}

bool writeCode(std::vector<AirConSetting>* settings, Bytes* state, std::span<const uint8_t> at,
               const char* family, std::string* error) {
  std::string code;
  if (!given(*settings, "code", &code)) return true;
  bool ok = code.size() == at.size() * 2;
  for (char c : code) ok = ok && hexDigit(c) >= 0;
  if (!ok) {
    *error = "code=" + code + " is not " + std::to_string(at.size() * 2) + " hex digits (" +
             family + "'s code, as decode gives it)";
    return false;
  }
  for (size_t k = 0; k < at.size(); ++k) {
    (*state)[at[k]] = static_cast<uint8_t>(hexDigit(code[2 * k]) << 4 | hexDigit(code[2 * k + 1]));
  }
  drop(settings, "code");
  return true;
}

}  // namespace aircon

// ---------------------------------------------------------------------------

// How far the durations [i, end) are from the family's own: the relative
// distance of the first header, and of the means of the bit marks and of
// the two spaces. For families that send the same bytes with timings of
// their own (TCL's, Teknopoint's and Mitsubishi's 23 CB 26).
double misfit(const Family& f, const uint32_t* d, size_t i, size_t end) {
  const Timing& t = f.timing;
  auto off = [](double measured, double nominal) {
    return nominal == 0 ? 0.0 : (measured > nominal ? measured - nominal : nominal - measured) / nominal;
  };
  double error = 0;
  double marks = 0, ones = 0, zeros = 0;
  size_t markCount = 0, oneCount = 0, zeroCount = 0;
  bool oneLong = t.oneSpace > t.zeroSpace;
  uint32_t middle = (t.zeroSpace + t.oneSpace) / 2;
  bool headerSeen = false;
  for (size_t k = i; k + 1 < end; k += 2) {
    if (!headerSeen && t.headerMark != 0 && near(d[k], t.headerMark, 35)) {
      error += off(d[k], t.headerMark) + off(d[k + 1], t.headerSpace);
      headerSeen = true;
      continue;
    }
    // The header tells families told by marks or by four spaces apart.
    if (t.oneMark != 0 || t.pairSpaces[0] != 0) continue;
    if (!nearMark(d[k], t.bitMark)) continue;
    marks += d[k];
    ++markCount;
    if (d[k + 1] > 2 * std::max(t.oneSpace, t.zeroSpace)) continue;
    bool one = (d[k + 1] >= middle) == oneLong;
    (one ? ones : zeros) += d[k + 1];
    ++(one ? oneCount : zeroCount);
  }
  if (markCount != 0) error += off(marks / markCount, t.bitMark);
  if (oneCount != 0) error += off(ones / oneCount, t.oneSpace);
  if (zeroCount != 0) error += off(zeros / zeroCount, t.zeroSpace);
  return error;
}

// The space that ends a stretch of a capture: a family's message starts a
// capture or follows one.
constexpr uint32_t kStretchGapUs = 5000;

namespace {

// The first two durations a family's message can open with, as
// readFamilyAt() holds them: its lead, or its first section's header, or
// where that has none a bit (any second duration for a Manchester family,
// whose halves are read otherwise).
struct Opening {
  uint32_t lo, hi;              // the first duration
  uint32_t secondLo, secondHi;  // the second
};
std::vector<Opening> openingsOf(const Family& f) {
  const Timing& t = f.timing;
  using Range = std::pair<uint32_t, uint32_t>;
  auto window = [](uint32_t nominal, uint32_t percent, uint32_t least) {
    uint32_t tolerance = std::max<uint32_t>(nominal * percent / 100, least);
    return Range{nominal > tolerance ? nominal - tolerance : 0, nominal + tolerance};
  };
  auto opening = [](Range first, Range second) {
    return Opening{first.first, first.second, second.first, second.second};
  };
  const Range any{0, UINT32_MAX};
  std::vector<Opening> out;
  if (t.leadMark != 0) {
    out.push_back(
        opening(window(t.leadMark, 35, 100), t.manchester ? any : window(t.leadSpace, 35, 100)));
  }
  bool header = !f.sections.empty() && f.sections[0].header && t.headerMark != 0;
  if (header) {
    out.push_back(opening(window(t.headerMark, 35, 100),
                          t.manchester ? any : window(t.headerSpace, 35, 100)));
    return out;
  }
  // A bit's space, as readBits() takes it.
  bool bits = !f.sections.empty() && stateBits(f.sections[0]) + f.sections[0].tailBits != 0;
  Range space = any;
  uint32_t longSpace = std::max(t.zeroSpace, t.oneSpace);
  uint32_t shortSpace = std::min(t.zeroSpace, t.oneSpace);
  if (t.manchester || !bits) {
    space = any;
  } else if (t.pairSpaces[0] != 0) {
    space = {UINT32_MAX, 0};
    for (uint32_t nominal : t.pairSpaces) {
      Range w = window(nominal, 25, 150);
      space = {std::min(space.first, w.first), std::max(space.second, w.second)};
    }
  } else if (t.oneMark != 0) {
    space = {0, longSpace + longSpace / 2 + 100};
  } else {
    space = {shortSpace / 2, longSpace + longSpace / 2};
  }
  if (t.oneMark != 0) {
    out.push_back(opening(window(t.oneMark, 35, 150), space));
    out.push_back(opening(window(t.zeroMark, 35, 150), space));
  } else {
    out.push_back(opening(window(t.bitMark, 35, 150), space));
  }
  return out;
}

// The families by the range a capture's first duration at a place falls
// in, each with the second durations it can open with: a place is tried
// only with the families that can open there, so that what a place costs
// does not grow with the list of families.
class OpeningIndex {
 public:
  OpeningIndex() {
    std::span<const Family* const> all = aircon::families();
    from_ = {0};
    for (const Family* f : all) {
      for (const Opening& o : openingsOf(*f)) {
        from_.push_back(o.lo);
        from_.push_back(o.hi + 1);
      }
    }
    std::sort(from_.begin(), from_.end());
    from_.erase(std::unique(from_.begin(), from_.end()), from_.end());
    for (uint32_t lo : from_) {
      begins_.push_back(entries_.size());
      for (size_t k = 0; k < all.size(); ++k) {
        Entry e{k, {}};
        size_t count = 0;
        for (const Opening& o : openingsOf(*all[k])) {
          if (lo >= o.lo && lo <= o.hi) e.second[count++] = {o.secondLo, o.secondHi};
        }
        if (count != 0) entries_.push_back(e);
      }
    }
    begins_.push_back(entries_.size());
  }
  // The families (their places in aircon::families(), in its order) whose
  // message can open with `d0` and `d1`, into `out` (room for every
  // family); returns how many.
  size_t at(uint32_t d0, uint32_t d1, size_t* out) const {
    size_t r =
        static_cast<size_t>(std::upper_bound(from_.begin(), from_.end(), d0) - from_.begin()) - 1;
    size_t count = 0;
    for (size_t i = begins_[r]; i < begins_[r + 1]; ++i) {
      const Entry& e = entries_[i];
      bool opens = false;
      for (const auto& w : e.second) opens = opens || (d1 >= w.first && d1 <= w.second);
      if (opens) out[count++] = e.family;
    }
    return count;
  }

 private:
  struct Entry {
    size_t family;
    // Its second durations: up to three ranges (a lead's, a header's or a
    // bit's, the short and the long mark's); an empty one from 1 up to 0.
    std::pair<uint32_t, uint32_t> second[3] = {{1, 0}, {1, 0}, {1, 0}};
  };
  std::vector<uint32_t> from_;  // the ranges' starts, ascending, from 0
  std::vector<size_t> begins_;  // range k's entries: begins_[k] up to begins_[k + 1]
  std::vector<Entry> entries_;
};

}  // namespace

bool readAirCon(const uint32_t* d, size_t n, AirConState* state) {
  // Each family's first message in the capture; of those, the one that
  // reads the most (a message of three sections over the first two of it
  // alone); of equals, the one whose timing the capture's is nearest, and
  // then the first in the list. A family's message starts a capture, or
  // follows a gap, and opens with its lead, its header or a bit mark: at
  // each such place only the families that can open there are tried.
  // What each family needs of a capture besides, worked out once (`first`:
  // the durations of its first section to its last mark, where that
  // section opens with a header and holds no long space; `exact`: whether
  // a long space follows it, so that the stretch ends there).
  struct Need {
    bool header;
    size_t first;
    bool exact;
  };
  static const std::vector<Need> kNeeds = [] {
    std::vector<Need> needs;
    for (const Family* f : aircon::families()) {
      const Timing& t = f->timing;
      bool header = !f->sections.empty() && f->sections[0].header && t.headerMark != 0;
      size_t first = 0;
      bool exact = false;
      if (header && !t.manchester && t.headerSpace < kStretchGapUs) {
        const Section& s = f->sections[0];
        bool endMark = t.endMark != 0 && !s.endless;
        first = 2 + bitDurations(t, stateBits(s) + s.tailBits) + 1 + (endMark ? 2 : 0);
        uint32_t gap = s.gap != 0 ? s.gap : t.gap;
        exact = (f->sections.size() == 1 || gap >= 2 * kStretchGapUs) &&
                (!endMark || t.endSpace < kStretchGapUs);
      }
      needs.push_back({header, first, exact});
    }
    return needs;
  }();
  static const OpeningIndex index;
  std::span<const Family* const> families = aircon::families();
  const std::vector<Facts>& facts = allFacts();
  // The families that read a message, in the order found; `read` by family.
  struct Found {
    size_t family;
    size_t length;
    double fit;
    Bytes bytes;
  };
  std::vector<Found> found;
  std::vector<uint8_t> read(families.size(), 0);
  Scratch scratch;
  Bytes bytes;
  std::vector<size_t> opening(families.size());
  for (size_t i = 0; i < n;) {
    // The stretch up to the next gap must hold the family's first section.
    size_t j = i + 1;
    while (j < n && d[j] < kStretchGapUs) j += 2;
    size_t stretch = std::min(j, n) - i;
    size_t count = families.size();
    if (i + 1 < n) {
      count = index.at(d[i], d[i + 1], opening.data());
    } else {
      for (size_t k = 0; k < count; ++k) opening[k] = k;  // a last mark alone: every family
    }
    for (size_t k : std::span<const size_t>(opening.data(), count)) {
      const Family& f = *families[k];
      const Need& need = kNeeds[k];
      size_t least = facts[k].least;
      if (read[k] != 0 || n < least || i + least > n + 2) continue;
      const Timing& t = f.timing;
      bool led = t.leadMark != 0 && near(d[i], t.leadMark, 35);
      bool opens = led || (need.header ? near(d[i], t.headerMark, 35) : isBitMark(t, d[i]));
      // The capture may end at the last mark, or go on with a gap.
      if (!opens ||
          (!led && (stretch < need.first || (need.exact && stretch > need.first + 1)))) {
        continue;
      }
      size_t end = i;
      if (readFamilyAt(f, facts[k].opening, d, n, i, &bytes, &end, &scratch) &&
          isFamilys(f, facts[k], bytes, &scratch)) {
        read[k] = 1;
        found.push_back({k, end - i, f.timing.manchester ? 0 : misfit(f, d, i, end), bytes});
      }
    }
    i = j + 1;
  }
  std::sort(found.begin(), found.end(),
            [](const Found& a, const Found& b) { return a.family < b.family; });
  const Found* best = nullptr;
  for (const Found& x : found) {
    if (best == nullptr || x.length > best->length ||
        (x.length == best->length && x.fit < best->fit)) {
      best = &x;
    }
  }
  const Family* bestFamily = best != nullptr ? families[best->family] : nullptr;
  if (best == nullptr) return false;
  state->family = bestFamily->name;
  state->bytes = best->bytes;
  state->settings = readSettings(*bestFamily, best->bytes);
  return true;
}

std::string airConSettingsText(const std::vector<AirConSetting>& settings) {
  std::string text;
  for (const AirConSetting& s : settings) text += (text.empty() ? "" : " ") + s.name + "=" + s.value;
  return text;
}

bool parseAirConSettings(std::string_view text, std::vector<AirConSetting>* settings,
                         std::string* error) {
  size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && (text[i] == ' ' || text[i] == ',' || text[i] == '\t')) ++i;
    size_t start = i;
    while (i < text.size() && text[i] != ' ' && text[i] != ',' && text[i] != '\t') ++i;
    if (i == start) break;
    std::string_view word = text.substr(start, i - start);
    size_t equals = word.find('=');
    if (equals == std::string_view::npos || equals == 0 || equals + 1 == word.size()) {
      *error = "\"" + std::string(word) + "\" is not a setting (NAME=VALUE, as mode=cool)";
      return false;
    }
    settings->push_back({lowerCopy(word.substr(0, equals)), std::string(word.substr(equals + 1))});
  }
  return true;
}

bool isAirConFamily(std::string_view name, const char** canonical) {
  const Family* f = familyNamed(name);
  if (f != nullptr && canonical != nullptr) *canonical = f->name;
  return f != nullptr;
}

bool airConReadsMessagesOf(std::string_view protocol) {
  // Every family's rows alike, read once.
  static const std::vector<std::string_view> rows = [] {
    std::vector<std::string_view> out;
    for (const Family* f : aircon::families()) {
      std::string_view names = f->rowsAlike;
      while (!names.empty()) {
        size_t end = names.find(' ');
        out.push_back(names.substr(0, end));
        names = end == std::string_view::npos ? std::string_view() : names.substr(end + 1);
      }
    }
    return out;
  }();
  return std::find(rows.begin(), rows.end(), protocol) != rows.end();
}

bool encodeAirCon(std::string_view family, const std::vector<AirConSetting>& settings,
                  AirConState* state, Signal* signal, std::string* error,
                  const std::vector<uint8_t>* base) {
  std::string key = matchKey(family);
  // A family may be described more than once (a long state, and buttons of
  // their own in short messages): a description whose button is asked for
  // writes it; else the first with settings that takes the words given.
  std::vector<const Family*> tried;
  for (const Family* f : aircon::families()) {
    if (matchKey(f->name) != key) continue;
    if (specialAskedFor(*f, settings) != nullptr) {
      tried.insert(tried.begin(), f);
    } else if (!f->fields.empty()) {
      tried.push_back(f);
    }
  }
  if (tried.empty()) {
    for (const Family* f : aircon::families()) {
      if (matchKey(f->name) == key) tried.push_back(f);
    }
  }
  if (tried.empty()) {
    *error = "no air conditioner family named " + std::string(family) +
             " (the families: " + airConFamilies() + ")";
    return false;
  }
  std::string reason;
  for (const Family* f : tried) {
    Bytes bytes;
    std::string why;
    if (!encodeWith(*f, settings, base, &bytes, &why)) {
      // A value refused says more than a name another description lacks.
      if (reason.empty() || why.find(" has no setting ") == std::string::npos) reason = why;
      continue;
    }
    state->family = f->name;
    state->bytes = bytes;
    state->settings = readSettings(*f, bytes);
    render(*f, bytes, signal);
    return true;
  }
  *error = reason;
  return false;
}

bool renderAirCon(std::string_view family, const std::vector<uint8_t>& bytes, Signal* signal) {
  std::string key = matchKey(family);
  for (const Family* f : aircon::families()) {
    if (matchKey(f->name) == key && bytes.size() == f->length) {
      render(*f, bytes, signal);
      return true;
    }
  }
  return false;
}

std::vector<AirConSettingInfo> airConSettingsOf(std::string_view family) {
  const Family* f = familyNamed(family);
  return f == nullptr ? std::vector<AirConSettingInfo>() : infosOfName(f->name);
}

std::string airConSettingsHelp(std::string_view family) {
  const Family* f = familyNamed(family);
  return f == nullptr ? "" : helpOfName(f->name);
}

std::string airConFamilies() {
  std::string names;
  const char* previous = "";
  for (const Family* f : aircon::families()) {
    if (std::string_view(f->name) == previous) continue;
    names += (names.empty() ? "" : ", ") + std::string(f->name);
    previous = f->name;
  }
  return names;
}

std::vector<AirConFamilyRow> airConFamilyRows() {
  std::vector<AirConFamilyRow> rows;
  for (const Family* f : aircon::families()) {
    bool seen = false;
    for (const AirConFamilyRow& row : rows) seen = seen || std::string_view(row.name) == f->name;
    if (!seen) rows.push_back({f->name, f->remotes, f->length, helpOfName(f->name)});
  }
  return rows;
}

}  // namespace irsignal
