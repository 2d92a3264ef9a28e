// Pronto hex learned codes: the strict reader (no heap, no C runtime) and the
// conversions to and from Signal, all in integer arithmetic.
#include "irsignal/pronto.h"

#include <utility>
#include <vector>

namespace irsignal {

namespace {

// The unit of the carrier word, 0.241246 µs, in picoseconds.
constexpr uint64_t kProntoUnitPs = 241246;
constexpr uint64_t kPsPerSecond = 1000000000000ull;
constexpr uint64_t kPsPerMicro = 1000000;
constexpr uint32_t kMaxWord = 0xFFFF;

// The value of each byte as a hex digit, -1 for a byte that is none: one
// look-up per digit, as listings and converters read codes by the thousand.
struct HexDigits {
  int8_t value[256];
  constexpr HexDigits() : value() {
    for (int c = 0; c < 256; ++c) value[c] = -1;
    for (int d = 0; d < 10; ++d) value['0' + d] = static_cast<int8_t>(d);
    for (int d = 0; d < 6; ++d) {
      value['a' + d] = static_cast<int8_t>(10 + d);
      value['A' + d] = static_cast<int8_t>(10 + d);
    }
  }
};
constexpr HexDigits kHexDigits;

int hexDigit(char c) { return kHexDigits.value[static_cast<unsigned char>(c)]; }

bool isBlank(char c) { return c == ' ' || c == '\t'; }
bool isLineEnd(char c) { return c == '\r' || c == '\n'; }

// a / b rounded, halves up; b > 0.
uint64_t roundedDiv(uint64_t a, uint64_t b) { return (a + b / 2) / b; }

}  // namespace

const char* prontoErrorText(ProntoError error) {
  switch (error) {
    case ProntoError::kNone:
      return "no error";
    case ProntoError::kEmpty:
      return "the code is empty";
    case ProntoError::kBadGroup:
      return "a group is not four hex digits";
    case ProntoError::kNotLearned:
      return "the first group is not 0000 (not a learned code)";
    case ProntoError::kNoCarrier:
      return "the carrier word is 0000";
    case ProntoError::kNoBursts:
      return "the code has no burst pair";
    case ProntoError::kWrongLength:
      return "the number of groups does not match the pair counts";
    case ProntoError::kBufferTooSmall:
      return "the code has more burst pairs than fit";
  }
  return "unknown error";
}

int32_t prontoWordValue(std::string_view word) {
  if (word.size() != 4) return -1;
  int d0 = hexDigit(word[0]), d1 = hexDigit(word[1]), d2 = hexDigit(word[2]),
      d3 = hexDigit(word[3]);
  if ((d0 | d1 | d2 | d3) < 0) return -1;
  return d0 << 12 | d1 << 8 | d2 << 4 | d3;
}

bool prontoWords(std::string_view text, std::vector<uint16_t>* words) {
  words->clear();
  size_t i = 0;
  while (i < text.size()) {
    if (isBlank(text[i]) || isLineEnd(text[i])) {
      ++i;
      continue;
    }
    size_t start = i;
    while (i < text.size() && !isBlank(text[i]) && !isLineEnd(text[i])) ++i;
    int32_t value = prontoWordValue(text.substr(start, i - start));
    if (value < 0) return false;
    words->push_back(static_cast<uint16_t>(value));
  }
  return true;
}

namespace {

// Reads one group at `p`: four hex digits, then a blank, a line end or the
// end of the text. False (a bad group) otherwise; on success `p` is past
// the digits and any blanks after them.
inline bool readGroup(const char*& p, const char* end, uint32_t* word) {
  if (end - p < 4) return false;
  int d0 = hexDigit(p[0]);
  int d1 = hexDigit(p[1]);
  int d2 = hexDigit(p[2]);
  int d3 = hexDigit(p[3]);
  if ((d0 | d1 | d2 | d3) < 0) return false;
  *word = static_cast<uint32_t>(d0 << 12 | d1 << 8 | d2 << 4 | d3);
  p += 4;
  if (p == end) return true;
  if (!isBlank(*p)) return isLineEnd(*p);
  do {
    ++p;
  } while (p < end && isBlank(*p));
  return true;
}

// Reads the burst words from `index` up to `stop` into `bursts` (when not
// null) and adds them to `sum`; stops early at a line end or the end of
// the text. Returns the index reached, or -1 for a bad group.
inline int64_t readBursts(const char*& pos, const char* end, uint64_t index, uint64_t stop,
                          uint16_t* bursts, uint64_t* sum) {
  // In locals, so that the stores to `bursts` need not reload them.
  const char* p = pos;
  uint64_t total = 0;
  for (; index < stop; ++index) {
    uint32_t word;
    if (end - p >= 6 && p[4] == ' ' && !isBlank(p[5]) &&
        ((kHexDigits.value[static_cast<unsigned char>(p[0])] |
          kHexDigits.value[static_cast<unsigned char>(p[1])] |
          kHexDigits.value[static_cast<unsigned char>(p[2])] |
          kHexDigits.value[static_cast<unsigned char>(p[3])]) >= 0)) {
      // The usual spelling: four digits, one space, the next group.
      word = static_cast<uint32_t>(hexDigit(p[0]) << 12 | hexDigit(p[1]) << 8 |
                                   hexDigit(p[2]) << 4 | hexDigit(p[3]));
      p += 5;
    } else {
      if (p == end || isLineEnd(*p)) break;
      if (!readGroup(p, end, &word)) {
        pos = p;
        return -1;
      }
    }
    if (bursts != nullptr) bursts[index - 4] = static_cast<uint16_t>(word);
    total += word;
  }
  pos = p;
  *sum += total;
  return static_cast<int64_t>(index);
}

}  // namespace

ProntoError readPronto(const char* text, size_t length, ProntoCode* code, uint16_t* bursts,
                       size_t capacity) noexcept {
  const char* p = text;
  const char* end = text + length;
  while (p < end && (isBlank(*p) || isLineEnd(*p))) ++p;
  if (p == end) return ProntoError::kEmpty;

  // The header: 0000, the carrier word and the two pair counts.
  ProntoCode c = {0, 0, 0, 0, 0};
  uint64_t index = 0;
  uint64_t expected = 0;  // total groups, known after the fourth
  for (; index < 4 && p < end && !isLineEnd(*p); ++index) {
    uint32_t word;
    if (!readGroup(p, end, &word)) return ProntoError::kBadGroup;
    switch (index) {
      case 0:
        if (word != 0) return ProntoError::kNotLearned;
        break;
      case 1:
        if (word == 0) return ProntoError::kNoCarrier;
        c.carrierWord = word;
        break;
      case 2:
        c.onceCount = word;
        break;
      default:
        c.repeatCount = word;
        if (c.onceCount + c.repeatCount == 0) return ProntoError::kNoBursts;
        expected = 4 + 2 * (static_cast<uint64_t>(c.onceCount) + c.repeatCount);
        if (bursts != nullptr && expected - 4 > capacity) return ProntoError::kBufferTooSmall;
        break;
    }
  }

  // The bursts, the once part's first; then a group too many is an error
  // of its own kind unless it is no group at all.
  if (index == 4) {
    uint64_t onceEnd = 4 + 2 * static_cast<uint64_t>(c.onceCount);
    int64_t reached = readBursts(p, end, index, onceEnd, bursts, &c.oncePeriods);
    c.periods = c.oncePeriods;
    if (reached >= 0 && static_cast<uint64_t>(reached) == onceEnd) {
      reached = readBursts(p, end, onceEnd, expected, bursts, &c.periods);
    }
    if (reached < 0) return ProntoError::kBadGroup;
    index = static_cast<uint64_t>(reached);
    if (index == expected && p < end && !isLineEnd(*p)) {
      uint32_t word;
      return readGroup(p, end, &word) ? ProntoError::kWrongLength : ProntoError::kBadGroup;
    }
  }
  while (p < end && (isBlank(*p) || isLineEnd(*p))) ++p;
  if (p != end) return ProntoError::kBadGroup;  // more text after a line end
  if (index < 4 || index != expected) return ProntoError::kWrongLength;
  *code = c;
  return ProntoError::kNone;
}

ProntoError readProntoBursts(std::string_view text, ProntoCode* code, uint16_t* stack,
                             size_t capacity, std::vector<uint16_t>* heap,
                             const uint16_t** bursts) {
  *bursts = stack;
  ProntoError result = readPronto(text.data(), text.size(), code, stack, capacity);
  if (result == ProntoError::kBufferTooSmall) {
    // Room for every group the text can hold (four digits and a blank
    // each), unless its header says more than that.
    heap->resize(text.size() / 5 + 1);
    *bursts = heap->data();
    result = readPronto(text.data(), text.size(), code, heap->data(), heap->size());
  }
  if (result == ProntoError::kBufferTooSmall) {
    // Its counts first, then its words.
    result = readPronto(text.data(), text.size(), code, nullptr, 0);
    if (result == ProntoError::kNone) {
      heap->resize(2 * (size_t{code->onceCount} + code->repeatCount));
      *bursts = heap->data();
      result = readPronto(text.data(), text.size(), code, heap->data(), heap->size());
    }
  }
  return result;
}

uint32_t prontoCarrierWord(uint32_t hz) {
  if (hz == 0) return 0;
  uint64_t word = roundedDiv(kPsPerSecond, hz * kProntoUnitPs);
  return word >= 1 && word <= kMaxWord ? static_cast<uint32_t>(word) : 0;
}

uint32_t prontoCarrierHz(uint32_t word) {
  if (word == 0) return 0;
  return static_cast<uint32_t>(roundedDiv(kPsPerSecond, word * kProntoUnitPs));
}

uint32_t prontoPeriods(uint32_t micros, uint32_t word) {
  if (word == 0) return 0;
  uint64_t periods = roundedDiv(micros * kPsPerMicro, word * kProntoUnitPs);
  if (periods < 1) return 1;
  return periods > kMaxWord ? kMaxWord : static_cast<uint32_t>(periods);
}

uint32_t prontoMicros(uint32_t periods, uint32_t word) {
  return static_cast<uint32_t>(
      roundedDiv(static_cast<uint64_t>(periods) * word * kProntoUnitPs, kPsPerMicro));
}

void prontoMicrosOf(const uint16_t* periods, size_t count, uint32_t word, uint32_t* micros) {
  const uint64_t periodPs = word * kProntoUnitPs;
  for (size_t i = 0; i < count; ++i) {
    micros[i] = static_cast<uint32_t>(roundedDiv(periods[i] * periodPs, kPsPerMicro));
  }
}

bool prontoToSignal(std::string_view text, Signal* signal, std::string* error) {
  // First pass checks and counts; the second stores the words.
  ProntoCode code;
  ProntoError result = readPronto(text.data(), text.size(), &code, nullptr, 0);
  std::vector<uint16_t> words;
  if (result == ProntoError::kNone) {
    words.resize(2 * (static_cast<size_t>(code.onceCount) + code.repeatCount));
    result = readPronto(text.data(), text.size(), &code, words.data(), words.size());
  }
  if (result != ProntoError::kNone) {
    if (error != nullptr) *error = prontoErrorText(result);
    return false;
  }
  Signal out;
  out.carrierHz = prontoCarrierHz(code.carrierWord);
  size_t onceWords = 2 * static_cast<size_t>(code.onceCount);
  out.once.reserve(onceWords);
  out.repeat.reserve(words.size() - onceWords);
  for (size_t i = 0; i < words.size(); ++i) {
    (i < onceWords ? out.once : out.repeat).push_back(prontoMicros(words[i], code.carrierWord));
  }
  *signal = std::move(out);
  return true;
}

bool signalToPronto(const Signal& signal, std::string* text, std::string* error) {
  auto fail = [error](const char* why) {
    if (error != nullptr) *error = why;
    return false;
  };
  uint32_t word = prontoCarrierWord(signal.carrierHz);
  if (word == 0) {
    return fail(signal.carrierHz == 0 ? "a learned code needs a carrier frequency"
                                      : "the carrier frequency is out of range");
  }
  if (signal.once.size() % 2 != 0 || signal.repeat.size() % 2 != 0) {
    return fail("a part has an odd number of durations");
  }
  if (signal.once.empty() && signal.repeat.empty()) return fail("the signal has no durations");
  if (signal.once.size() / 2 > kMaxWord || signal.repeat.size() / 2 > kMaxWord) {
    return fail("a part has more than 65535 pairs");
  }

  // Written in place: codes are converted by the thousand on an import.
  static const char kHex[] = "0123456789ABCDEF";
  std::string out(5 * (4 + signal.once.size() + signal.repeat.size()) - 1, ' ');
  char* at = &out[0];
  auto put = [&at](uint32_t value) {
    at[0] = kHex[(value >> 12) & 0xF];
    at[1] = kHex[(value >> 8) & 0xF];
    at[2] = kHex[(value >> 4) & 0xF];
    at[3] = kHex[value & 0xF];
    at += 5;
  };
  put(0);
  put(word);
  put(static_cast<uint32_t>(signal.once.size() / 2));
  put(static_cast<uint32_t>(signal.repeat.size() / 2));
  const uint64_t periodPs = word * kProntoUnitPs;
  for (const Durations* part : {&signal.once, &signal.repeat}) {
    for (uint32_t d : *part) {
      uint64_t periods = roundedDiv(d * kPsPerMicro, periodPs);
      put(periods < 1 ? 1 : periods > kMaxWord ? kMaxWord : static_cast<uint32_t>(periods));
    }
  }
  *text = std::move(out);
  return true;
}

}  // namespace irsignal
