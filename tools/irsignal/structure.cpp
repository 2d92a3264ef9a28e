// Working out a frame's structure: its durations sorted into short and long
// marks and spaces (a duration is long when it is more than half again the
// shortest of its kind), then the coding that fits how they pair.
#include "irsignal/structure.h"

#include <algorithm>

namespace irsignal {

namespace {

constexpr uint32_t kFrameGapUs = 5000;

// The shortest of `v`, and the median of those up to 1.5 times it and of
// the rest (0 where there are none).
struct Lengths {
  uint32_t shortest = 0, shortMedian = 0, longMedian = 0;
  bool isLong(uint32_t d) const { return d > shortest + shortest / 2; }
};

Lengths lengthsOf(std::vector<uint32_t> v) {
  Lengths l;
  if (v.empty()) return l;
  // The short ones, then the long ones; each median picked, not sorted for.
  l.shortest = *std::min_element(v.begin(), v.end());
  auto longs = std::partition(v.begin(), v.end(), [&l](uint32_t d) { return !l.isLong(d); });
  size_t split = static_cast<size_t>(longs - v.begin());
  std::nth_element(v.begin(), v.begin() + static_cast<long>(split / 2), longs);
  l.shortMedian = v[split / 2];
  if (split < v.size()) {
    auto median = longs + static_cast<long>((v.size() - split) / 2);
    std::nth_element(longs, median, v.end());
    l.longMedian = *median;
  }
  return l;
}

// How many lengths `v` holds, each more than a quarter longer than the last.
uint32_t countLengths(std::vector<uint32_t> v) {
  std::sort(v.begin(), v.end());
  uint32_t count = 0;
  uint32_t last = 0;
  for (uint32_t d : v) {
    if (count == 0 || d > last + last / 4) ++count, last = d;
  }
  return count;
}

// Reads bi-phase: every duration one or two units; the half-units in turn,
// paired into bits (a mark then a space is 1, as RC6 sends it).
bool readBiphase(const uint32_t* d, size_t n, uint32_t unit, std::vector<uint8_t>* air) {
  std::vector<uint8_t> halves;
  for (size_t i = 0; i < n; ++i) {
    uint32_t units = (d[i] + unit / 2) / unit;
    if (units < 1 || units > 2) return false;
    for (uint32_t k = 0; k < units; ++k) halves.push_back(i % 2 == 0 ? 1 : 0);
  }
  // A frame that ends on a mark lacks the space of its last half-bit.
  if (halves.size() % 2 != 0) halves.push_back(0);
  air->clear();
  for (size_t i = 0; i + 1 < halves.size(); i += 2) {
    if (halves[i] == halves[i + 1]) return false;
    air->push_back(halves[i]);
  }
  return true;
}

}  // namespace

Structure structureOf(const uint32_t* d, size_t n) {
  Structure s;
  // Frames: cut at long spaces.
  std::vector<std::pair<size_t, size_t>> frames;
  for (size_t begin = 0, i = 0; i < n; ++i) {
    if ((i % 2 == 1 && d[i] >= kFrameGapUs) || i + 1 == n) {
      frames.emplace_back(begin, i + 1);
      begin = i + 1;
    }
  }
  if (frames.empty()) return s;
  s.frames = static_cast<uint32_t>(frames.size());
  // The first frame of more than a few durations.
  size_t pick = 0;
  while (pick + 1 < frames.size() && frames[pick].second - frames[pick].first < 6) ++pick;
  size_t begin = frames[pick].first, end = frames[pick].second;
  for (const auto& f : frames) {
    bool same = f.second - f.first == end - begin;
    for (size_t k = 0; same && k + 1 < end - begin; ++k) {
      uint32_t a = d[f.first + k], b = d[begin + k];
      same = (a > b ? a - b : b - a) <= std::max<uint32_t>(100, b / 4);
    }
    s.alike += same;
  }
  // The frame without its gap; a header where the first mark is long.
  std::vector<uint32_t> marks, spaces;
  marks.reserve((end - begin) / 2 + 1);
  spaces.reserve((end - begin) / 2 + 1);
  for (size_t i = begin + 2; i + 1 < end; i += 2) marks.push_back(d[i]);
  if (end - begin < 5 || marks.size() < 2) return s;
  Lengths m = lengthsOf(marks);
  size_t first = begin;
  if (marks.size() > 2 && d[begin] > 2 * std::max(m.shortMedian, m.longMedian)) {
    s.headerMark = d[begin];
    s.headerSpace = d[begin + 1];
    first += 2;
  }
  // Mark and space pairs, then a trailing mark.
  marks.clear();
  spaces.clear();
  size_t last = end - 1;  // the gap
  for (size_t i = first; i < last; ++i) (i % 2 == 0 ? marks : spaces).push_back(d[i]);
  if (marks.size() < 2) return s;
  Lengths lm = lengthsOf(marks), ls = lengthsOf(spaces);
  bool twoMarks = lm.longMedian != 0, twoSpaces = ls.longMedian != 0;
  size_t pairs = spaces.size();  // the last mark is the trailer
  if (twoSpaces && !twoMarks && countLengths(spaces) == 2) {
    s.coding = Structure::kPulseDistance;
    s.zeroMark = s.oneMark = lm.shortMedian;
    s.zeroSpace = ls.shortMedian;
    s.oneSpace = ls.longMedian;
    for (size_t k = 0; k < pairs; ++k) s.air.push_back(ls.isLong(spaces[k]) ? 1 : 0);
    s.trailerMark = marks.back();
  } else if (twoMarks && !twoSpaces && countLengths(marks) == 2) {
    s.coding = Structure::kPulseWidth;
    s.zeroMark = lm.shortMedian;
    s.oneMark = lm.longMedian;
    s.zeroSpace = s.oneSpace = ls.shortMedian;
    for (size_t k = 0; k < pairs; ++k) s.air.push_back(lm.isLong(marks[k]) ? 1 : 0);
    s.trailerMark = marks.back();
  } else {
    std::vector<uint8_t> air;
    uint32_t unit = std::min(lm.shortMedian, ls.shortMedian);
    if (unit != 0 && readBiphase(d + first, last - first, unit, &air)) {
      s.coding = Structure::kBiphase;
      s.unit = unit;
      s.air = air;
    } else {
      std::vector<uint32_t> all(d + begin, d + end - 1);
      s.coding = Structure::kOther;
      s.lengths = countLengths(all);
      return s;
    }
  }
  s.bits = static_cast<uint32_t>(s.air.size());
  return s;
}

std::string describeStructure(const Structure& s) {
  if (s.coding == Structure::kNone) return "";
  std::string text;
  auto num = [](uint32_t v) { return std::to_string(v); };
  switch (s.coding) {
    case Structure::kPulseDistance:
      text = "pulse distance";
      break;
    case Structure::kPulseWidth:
      text = "pulse width";
      break;
    case Structure::kBiphase:
      text = "bi-phase";
      break;
    default:
      text = "durations of " + num(s.lengths) + " lengths";
      break;
  }
  if (s.headerMark != 0) text += ", header " + num(s.headerMark) + " " + num(s.headerSpace);
  if (s.coding != Structure::kOther) {
    text += ", " + num(s.bits) + (s.bits == 1 ? " bit" : " bits");
    static const char* const kHex = "0123456789ABCDEF";
    if (s.bits <= 64) {
      uint64_t lsb = 0, msb = 0;
      for (size_t k = 0; k < s.air.size(); ++k) {
        lsb |= uint64_t{s.air[k]} << k;
        msb = msb << 1 | s.air[k];
      }
      auto hex = [&](uint64_t v) {
        std::string h;
        do {
          h.insert(h.begin(), kHex[v & 0xF]);
          v >>= 4;
        } while (v != 0);
        return "0x" + h;
      };
      text += ", lsb first " + hex(lsb) + ", msb first " + hex(msb);
    } else {
      text += ", bytes lsb first";
      for (size_t b = 0; b + 8 <= s.air.size(); b += 8) {
        unsigned v = 0;
        for (size_t k = 0; k < 8; ++k) v |= unsigned{s.air[b + k]} << k;
        text += ' ';
        text += kHex[v >> 4];
        text += kHex[v & 0xF];
      }
    }
  }
  if (s.coding == Structure::kPulseDistance || s.coding == Structure::kPulseWidth) {
    text += ", 0 = " + num(s.zeroMark) + " " + num(s.zeroSpace) + ", 1 = " + num(s.oneMark) + " " +
            num(s.oneSpace) + ", trailer " + num(s.trailerMark);
  } else if (s.coding == Structure::kBiphase) {
    text += ", unit " + num(s.unit);
  }
  if (s.frames > 1) {
    text += ", " + num(s.frames) + " frames, " + num(s.alike) + " alike";
  }
  return text;
}

}  // namespace irsignal
