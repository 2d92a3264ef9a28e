// Flipper Zero .ir files: the reader, the writer, and the mapping between
// the Flipper's protocol names with address and command and this library's
// protocol messages.
#include "irsignal/flipper.h"

#include <cstdio>

#include "irsignal/text.h"

namespace irsignal {

namespace {

// A raw signal read with an odd number of durations ends in a mark; readRaw() adds this gap of 100
// ms after it, so that marks and spaces pair up.
constexpr uint32_t kOddDataGapUs = 100000;
constexpr uint32_t kMinFrequencyHz = 1000;
constexpr uint32_t kMaxFrequencyHz = 1000000;
// Ten seconds. The cap also keeps the sum in readDecimal() far from overflowing.
constexpr uint32_t kMaxDurationUs = 10000000;
// --- Flipper protocols and messages --------------------------------------

uint32_t kaseikyoVendorNibble(uint32_t vendor) {
  // Folds the vendor's two bytes, then the two nibbles of that, so the result is the XOR of its
  // four nibbles. For 0x2002: 0x02 ^ 0x20 = 0x22, and 0x22 ^ 0x2 ends in nibble 0.
  uint32_t x = (vendor & 0xFF) ^ (vendor >> 8);
  return (x ^ (x >> 4)) & 0xF;
}

// The low `width` bits of `value` in the other order.
uint32_t reversedBits(uint32_t value, int width) {
  // With width 4, 0b0001 becomes 0b1000. Applying it twice gives the value back, so the RCA row
  // reads and writes with the same call. Bits of `value` above `width` are dropped.
  uint32_t r = 0;
  for (int i = 0; i < width; ++i) r |= ((value >> i) & 1u) << (width - 1 - i);
  return r;
}

// Parameters other than D, S and F stay as Params starts them. A row that needs more, such as
// Kaseikyo's M, N and E, sets them afterwards.
Params dsf(uint32_t d, uint32_t s, uint32_t f) {
  Params p;
  p.d = d, p.s = s, p.f = f;
  return p;
}

// Why a name's address and command are no message of this library.
using Refusal = std::string (*)(uint32_t address, uint32_t command);

// One Flipper name and one protocol of this library it stands for: the
// address and command (as the file's little-endian bytes give them) read as
// a message of `protocol`, and such a message written as an address and a
// command. The rows of a name are tried in turn; the name's ranges are its
// first row's, and its last row's refusal says why nothing reads.
struct FlipperName {
  const char* name;
  Protocol protocol;
  // Both limits are inclusive. Rows that share a name hold the same limits, because
  // flipperToMessage() tests just the first of them.
  uint32_t maxAddress, maxCommand;
  // May fill `p` before it returns false, so the caller hands it a scratch value.
  bool (*read)(uint32_t a, uint32_t c, Params* p);  // false: not this row's message
  // Null for a row that is just read: messageToFlipper() passes over it, and an Aiwa message is
  // written through the NEC42 row instead. On false, whatever was put in `a` and `c` is to be
  // ignored.
  bool (*write)(const Params& p, uint32_t* a, uint32_t* c);
  // The name stands for `protocol` alone, its address and command being
  // the protocol's device (and subdevice) and function: irhost encode takes
  // it as the protocol's name. `subdeviceIsDevice`: S defaults to D.
  bool alias;
  bool subdeviceIsDevice;
  // Null gives the general "no protocol here sends it". The function is called with the address
  // and command that failed, so the text can quote them.
  Refusal refusal;
};

std::string nec42extRefusal(uint32_t, uint32_t) {
  return "NEC42ext whose second address or command half is not the complement of the first: no "
         "protocol here sends it";
}

std::string kaseikyoRefusal(uint32_t a, uint32_t) {
  char text[160];
  std::snprintf(text, sizeof text,
                "Kaseikyo vendor 0x%04X: its parity byte is not the Kaseikyo checksum, and no "
                "protocol here sends it",
                static_cast<unsigned>((a >> 8) & 0xFFFF));
  // The text is copied into the returned string, so the local buffer may go out of scope.
  return text;
}

// The Flipper's Kaseikyo address and command: the six bytes vendor (a >> 8,
// low byte first), X | genre1 << 4 (genre1 = a >> 4 & 15), genre2 | c << 4
// (genre2 = a & 15), c >> 4 | id << 6 (id = a >> 24), then the XOR of the
// three bytes before: Panasonic's D S F for the vendor 0x2002, Kaseikyo's M N
// D=genre1 S F E for vendors whose X nibble is 0.
constexpr uint32_t kPanasonicVendor = 0x2002;
// S takes genre2 as its low nibble and the command's low four bits as its high one. With address
// 0x01200250 and command 0x123, genre2 is 0 and the low command nibble 3, so S = 0x30.
uint32_t kaseikyoS(uint32_t a, uint32_t c) { return (a & 0xF) | (c & 0xF) << 4; }
// F is the command's upper six bits with the two id bits above them. For the same address and
// command: 0x12 | 1 << 6 = 0x52. It fits eight bits because the rows' ranges hold the command to
// 10 bits and the address to 26.
uint32_t kaseikyoF(uint32_t a, uint32_t c) { return (c >> 4) | (a >> 24) << 6; }
// Undoes kaseikyoS() and kaseikyoF() for the address half. F = 0x52, vendor 0x2002, genre1 = 5 and
// S = 0x30 give 1 << 24 | 0x200200 | 0x50 | 0 = 0x01200250.
uint32_t kaseikyoAddress(uint32_t vendor, uint32_t genre1, const Params& p) {
  return (p.f >> 6) << 24 | vendor << 8 | genre1 << 4 | (p.s & 0xF);
}
// The command half of the same inverse: S = 0x30 and F = 0x52 give 3 | 0x12 << 4 = 0x123.
uint32_t kaseikyoCommand(const Params& p) { return (p.s >> 4) | (p.f & 0x3F) << 4; }

// clang-format off
const FlipperName kFlipperNames[] = {
    {"NEC", Protocol::kNec1, 0xFF, 0xFF,
     [](uint32_t a, uint32_t c, Params* p) { *p = dsf(a, 255 - a, c); return true; },
     [](const Params& p, uint32_t* a, uint32_t* c) { *a = p.d, *c = p.f; return p.s == 255 - p.d; },
     true, false, nullptr},
    // A 16-bit command whose high byte complements the low one is NEC1's
    // function; any other, NEC1-f16's.
    {"NECext", Protocol::kNec1, 0xFFFF, 0xFFFF,
     [](uint32_t a, uint32_t c, Params* p) {
       *p = dsf(a & 0xFF, a >> 8, c & 0xFF);
       // Command 0xFB04 passes, since 0xFB is the complement of 0x04, and F is 0x04. Command
       // 0x1204 fails and goes on to the NEC1-f16 row, which takes any command and so has to stand
       // after this one.
       return (c >> 8) == (~c & 0xFF);
     },
     [](const Params& p, uint32_t* a, uint32_t* c) {
       *a = p.d | p.s << 8, *c = p.f | (~p.f & 0xFF) << 8;
       // The high command byte is made up from F: F = 0x20 is written as 0xDF20, which the read
       // above turns back into 0x20.
       return true;
     },
     false, false, nullptr},
    {"NECext", Protocol::kNec1F16, 0xFFFF, 0xFFFF,
     [](uint32_t a, uint32_t c, Params* p) { *p = dsf(a & 0xFF, a >> 8, c); return true; },
     [](const Params& p, uint32_t* a, uint32_t* c) { *a = p.d | p.s << 8, *c = p.f; return true; },
     false, false, nullptr},
    {"NEC42", Protocol::kAiwa, 0x1FFF, 0xFF,
     [](uint32_t a, uint32_t c, Params* p) { *p = dsf(a & 0xFF, a >> 8, c); return true; },
     [](const Params& p, uint32_t* a, uint32_t* c) { *a = p.d | p.s << 8, *c = p.f; return true; },
     true, false, nullptr},
    // The 42 bits D S ~D ~S F ~F: Aiwa's where the halves complement.
    {"NEC42ext", Protocol::kAiwa, 0x3FFFFFF, 0xFFFF,
     [](uint32_t a, uint32_t c, Params* p) {
       // The low 13 bits are D (8) and S (5); the 13 bits above them should be their complement. D
       // = 0 and S = 0 come as address 0x3FFE000.
       uint32_t low = a & 0x1FFF;
       *p = dsf(low & 0xFF, low >> 8, c & 0xFF);
       // The address limit of 26 bits leaves exactly 13 after the shift, so the two sides compare
       // without another mask; the 16-bit command limit does the same for F.
       return (a >> 13) == (~low & 0x1FFF) && (c >> 8) == (~c & 0xFF);
     },
     nullptr, false, false, nec42extRefusal},
    {"Samsung32", Protocol::kNecx2, 0xFF, 0xFF,
     [](uint32_t a, uint32_t c, Params* p) { *p = dsf(a, a, c); return true; },
     [](const Params& p, uint32_t* a, uint32_t* c) { *a = p.d, *c = p.f; return p.s == p.d; },
     true, true, nullptr},
    {"RC5", Protocol::kRc5, 31, 63,
     [](uint32_t a, uint32_t c, Params* p) { *p = dsf(a, 0, c); return true; },
     [](const Params& p, uint32_t* a, uint32_t* c) { *a = p.d, *c = p.f; return p.f < 64; },
     false, false, nullptr},
    // RC5 with a seventh function bit: the start bit that RC5x's field is.
    {"RC5X", Protocol::kRc5, 31, 63,
     [](uint32_t a, uint32_t c, Params* p) { *p = dsf(a, 0, c + 64); return true; },
     [](const Params& p, uint32_t* a, uint32_t* c) { *a = p.d, *c = p.f - 64; return p.f >= 64; },
     false, false, nullptr},
    {"RC6", Protocol::kRc6, 0xFF, 0xFF,
     [](uint32_t a, uint32_t c, Params* p) { *p = dsf(a, 0, c); return true; },
     [](const Params& p, uint32_t* a, uint32_t* c) { *a = p.d, *c = p.f; return true; },
     false, false, nullptr},
    {"SIRC", Protocol::kSony12, 31, 127,
     [](uint32_t a, uint32_t c, Params* p) { *p = dsf(a, 0, c); return true; },
     [](const Params& p, uint32_t* a, uint32_t* c) { *a = p.d, *c = p.f; return true; },
     true, false, nullptr},
    {"SIRC15", Protocol::kSony15, 0xFF, 127,
     [](uint32_t a, uint32_t c, Params* p) { *p = dsf(a, 0, c); return true; },
     [](const Params& p, uint32_t* a, uint32_t* c) { *a = p.d, *c = p.f; return true; },
     true, false, nullptr},
    {"SIRC20", Protocol::kSony20, 0x1FFF, 127,
     [](uint32_t a, uint32_t c, Params* p) { *p = dsf(a & 31, a >> 5, c); return true; },
     [](const Params& p, uint32_t* a, uint32_t* c) { *a = p.d | p.s << 5, *c = p.f; return true; },
     true, false, nullptr},
    {"Kaseikyo", Protocol::kPanasonic, 0x3FFFFFF, 0x3FF,
     [](uint32_t a, uint32_t c, Params* p) {
       *p = dsf(((a >> 4) & 0xF) << 4, kaseikyoS(a, c), kaseikyoF(a, c));
       // Other vendors fall through to the Kaseikyo row below. Vendor 0x2002 would pass that row's
       // test too, so this row has to come first for such a signal to read as Panasonic.
       return ((a >> 8) & 0xFFFF) == kPanasonicVendor;
     },
     [](const Params& p, uint32_t* a, uint32_t* c) {
       *a = kaseikyoAddress(kPanasonicVendor, p.d >> 4, p), *c = kaseikyoCommand(p);
       // D's low nibble has no place in the address and is lost here: D = 0x51 would read back as
       // 0x50. messageToFlipper() finds the difference and does not use this form.
       return true;
     },
     false, false, nullptr},
    {"Kaseikyo", Protocol::kKaseikyo, 0x3FFFFFF, 0x3FF,
     [](uint32_t a, uint32_t c, Params* p) {
       uint32_t vendor = (a >> 8) & 0xFFFF;
       *p = dsf((a >> 4) & 0xF, kaseikyoS(a, c), kaseikyoF(a, c));
       // E is no part of the Flipper's address or command, so it is worked out from S and F: S =
       // 0x30 and F = 0x52 give E = 2.
       p->e = (p->s ^ p->f) & 0xF;
       p->m = vendor & 0xFF;
       p->n = vendor >> 8;
       // This protocol has no parameter for the nibble X, so a vendor that needs another value
       // cannot be expressed. Vendor 0x0103 gives 0x03 ^ 0x01 = 2 and ends in kaseikyoRefusal().
       return kaseikyoVendorNibble(vendor) == 0;
     },
     [](const Params& p, uint32_t* a, uint32_t* c) {
       *a = kaseikyoAddress(p.m | p.n << 8, p.d, p), *c = kaseikyoCommand(p);
       // E is dropped here. A message whose E is not (S ^ F) & 15 reads back with another E and is
       // turned down by messageToFlipper().
       return true;
     },
     false, false, kaseikyoRefusal},
    // The Flipper sends RCA's fields least significant bit first.
    {"RCA", Protocol::kRca, 15, 0xFF,
     [](uint32_t a, uint32_t c, Params* p) { *p = dsf(reversedBits(a, 4), 0, reversedBits(c, 8)); return true; },
     [](const Params& p, uint32_t* a, uint32_t* c) {
       *a = reversedBits(p.d, 4), *c = reversedBits(p.f, 8);
       return true;
     },
     false, false, nullptr},
    {"Pioneer", Protocol::kPioneer, 0xFF, 0xFF,
     [](uint32_t a, uint32_t c, Params* p) { *p = dsf(a, 255 - a, c); return true; },
     [](const Params& p, uint32_t* a, uint32_t* c) { *a = p.d, *c = p.f; return p.s == 255 - p.d; },
     false, false, nullptr},
};
// clang-format on

// Whether a name's address and command are out of its ranges; the reason in
// `error`.
bool outOfRange(const FlipperParsed& p, uint32_t maxAddress, uint32_t maxCommand,
                std::string* error) {
  // Both limits are tested at once, but just one reason is given: the address's where both are out
  // of range.
  if (p.address <= maxAddress && p.command <= maxCommand) return false;
  char text[160];
  if (p.address > maxAddress) {
    std::snprintf(text, sizeof text, "%s address 0x%X is out of range (at most 0x%X)",
                  p.protocol.c_str(), static_cast<unsigned>(p.address),
                  static_cast<unsigned>(maxAddress));
  } else {
    std::snprintf(text, sizeof text, "%s command 0x%X is out of range (at most 0x%X)",
                  p.protocol.c_str(), static_cast<unsigned>(p.command),
                  static_cast<unsigned>(maxCommand));
  }
  // Callers that only want the verdict pass null.
  if (error != nullptr) *error = text;
  return true;
}

// Whether `message`, rendered, decodes as `wanted`: what a message read from
// a Flipper name is once decoded (a NECext frame of Apple's fields is Apple's).
bool decodesAs(const Message& message, const Message& wanted) {
  // Equal messages need no rendering, which spares the encode and decode below in the plain case.
  if (message == wanted) return true;
  Signal signal;
  if (!encode(message, &signal)) return false;
  Decoded decoded = decode(signal);
  // Both flags are needed: the message has to account for the once part and the repeat part of the
  // rendered signal, not for one of them.
  return decoded.onceIsFrame && decoded.repeatIsRepeatFrame && decoded.message == wanted;
}

// --- Reading --------------------------------------------------------------

bool isBlank(char c) { return c == ' ' || c == '\t'; }

// The result is a view into the same characters, so it lives no longer than they do.
std::string_view trim(std::string_view s) {
  while (!s.empty() && isBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && isBlank(s.back())) s.remove_suffix(1);
  return s;
}

// A whole decimal number up to `max`; false for anything else.
bool readDecimal(std::string_view s, uint64_t max, uint64_t* value) {
  // Without this test an empty field would read as 0.
  if (s.empty()) return false;
  uint64_t v = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + static_cast<uint64_t>(c - '0');
    // Testing after each digit stops a long row of digits before `v` can wrap round. Leading zeros
    // are accepted, and `value` is left alone on failure.
    if (v > max) return false;
  }
  *value = v;
  return true;
}

// A fraction from 0 to 1 ("0.33", ".330000", "1") as a rounded percentage.
bool readDutyCycle(std::string_view s, uint32_t* percent) {
  size_t dot = s.find('.');
  std::string_view whole = s.substr(0, dot);
  std::string_view fraction = dot == std::string_view::npos ? "" : s.substr(dot + 1);
  // Turns down "" and "."; "1." and ".33" pass, with the empty half counting as zero.
  if (whole.empty() && fraction.empty()) return false;
  uint64_t units = 0;
  if (!whole.empty() && (!readDecimal(whole, 1, &units))) return false;
  // Thousandths of the fraction are enough to round to a percent.
  uint64_t thousandths = units * 1000;
  // The scale goes 100, 10, 1 and then 0, so digits after the third add nothing but still have to
  // be digits. "0.335" gives 300 + 30 + 5 = 335, rounded to (335 + 5) / 10 = 34 percent.
  uint64_t scale = 100;
  for (char c : fraction) {
    if (c < '0' || c > '9') return false;
    thousandths += static_cast<uint64_t>(c - '0') * scale;
    scale /= 10;
  }
  // "1.0" gives 1000 and passes; "1.001" gives 1001 and does not.
  if (thousandths > 1000) return false;
  *percent = static_cast<uint32_t>((thousandths + 5) / 10);
  return true;
}

// One to four bytes of one or two hex digits, least significant first.
bool readHexBytes(std::string_view s, uint32_t* value) {
  // "04 FB 00 00" reads as 0xFB04: the first byte stays lowest and each later one goes 8 bits
  // higher. Fewer than four bytes leave the upper ones zero.
  uint32_t v = 0;
  int count = 0;
  size_t i = 0;
  while (i < s.size()) {
    if (isBlank(s[i])) {
      ++i;
      continue;
    }
    uint32_t byte = 0;
    int digits = 0;
    while (i < s.size() && !isBlank(s[i])) {
      char c = lowerAscii(s[i]);
      int d = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
      // A byte of three digits is refused, and so is a "0x" prefix, as 'x' is no hex digit.
      if (d < 0 || ++digits > 2) return false;
      byte = byte * 16 + static_cast<uint32_t>(d);
      ++i;
    }
    // Tested once a fifth byte has been read and before it is used, since shifting a 32-bit value
    // by 32 would be undefined.
    if (count == 4) return false;
    v |= byte << (8 * count++);
  }
  if (count == 0) return false;
  *value = v;
  return true;
}

// The fields of one block as they are read.
struct Field {
  // Kept from the line it was read on until finish() runs, so the text under it has to last beyond
  // that line's callback.
  std::string_view value;
  int line = 0;
  // Tells "data:" with nothing after it from a block without a data line; the two get different
  // messages.
  bool present = false;
};
// Fields are gathered first and checked in finish(), so they may follow the name in any order.
struct Block {
  Field name, type, frequency, dutyCycle, data, protocol, address, command;
  int line = 0;
  bool broken = false;  // a problem is already recorded
};

// Lines go in through field(), and finish() turns a gathered block into a signal. Faults of a
// single block go to `problems` and reading continues; faults that make the whole file unreadable
// are handled in readFlipper().
struct Reader {
  FlipperFile* file;

  void problem(int line, std::string_view name, std::string text) {
    file->problems.push_back({line, std::string(name), std::move(text)});
  }

  // Adds the block's signal, or records why it is skipped.
  void finish(Block& b) {
    // The block is dropped without a second message, as its first fault has been reported.
    if (b.broken) return;
    std::string_view name = b.name.value;
    if (name.empty()) return problem(b.line, name, "a signal without a name");
    if (!b.type.present) return problem(b.line, name, "no type: line");
    FlipperSignal out;
    out.name = std::string(name);
    out.line = b.line;
    if (equalsNoCase(b.type.value, "raw")) {
      // A field of the other kind makes the block ambiguous, so it is skipped rather than read
      // with that field ignored.
      for (const Field* f : {&b.protocol, &b.address, &b.command}) {
        if (f->present)
          return problem(f->line, name, "a raw signal has no protocol, address or command");
      }
      if (!readRaw(b, &out.signal)) return;
    } else if (equalsNoCase(b.type.value, "parsed")) {
      for (const Field* f : {&b.frequency, &b.dutyCycle, &b.data}) {
        if (f->present)
          return problem(f->line, name, "a parsed signal has no frequency, duty cycle or data");
      }
      if (!readParsed(b, &out)) return;
    } else {
      return problem(b.type.line, name,
                     "unknown type '" + std::string(b.type.value) + "' (raw or parsed)");
    }
    // Reached when every check has passed, so a block read halfway leaves nothing in `signals`.
    file->signals.push_back(std::move(out));
  }

  // Returns true when the field is absent. The problem is placed at the block's name line, because
  // the absent field has no line of its own.
  bool missing(const Block& b, const Field& f, const char* what) {
    if (f.present) return false;
    problem(b.line, b.name.value, std::string("no ") + what + ": line");
    return true;
  }

  bool readRaw(const Block& b, Signal* signal) {
    std::string_view name = b.name.value;
    // The || stops at the first absent field, so a block gets one message even if both are
    // missing.
    if (missing(b, b.frequency, "frequency") || missing(b, b.data, "data")) return false;
    uint64_t hz = 0;
    // readDecimal() holds the upper limit; the lower one needs its own test, which also catches 0.
    if (!readDecimal(b.frequency.value, kMaxFrequencyHz, &hz) || hz < kMinFrequencyHz) {
      problem(b.frequency.line, name,
              "frequency '" + std::string(b.frequency.value) + "' is not 1000 to 1000000 Hz");
      return false;
    }
    signal->carrierHz = static_cast<uint32_t>(hz);
    // The duty cycle is optional: without the line, the signal keeps the value it started with.
    if (b.dutyCycle.present && !readDutyCycle(b.dutyCycle.value, &signal->dutyCycle)) {
      problem(b.dutyCycle.line, name,
              "duty_cycle '" + std::string(b.dutyCycle.value) + "' is not a fraction from 0 to 1");
      return false;
    }
    std::string_view data = b.data.value;
    size_t i = 0;
    while (i < data.size()) {
      if (isBlank(data[i])) {
        ++i;
        continue;
      }
      size_t start = i;
      while (i < data.size() && !isBlank(data[i])) ++i;
      std::string_view word = data.substr(start, i - start);
      uint64_t us = 0;
      // Zero passes readDecimal() but is no duration, hence the second test.
      if (!readDecimal(word, kMaxDurationUs, &us) || us == 0) {
        problem(b.data.line, name,
                "duration '" + std::string(word) + "' is not a whole number from 1 to 10000000 µs");
        return false;
      }
      // The format has a single list, so everything goes into `once`; no repeat part is told apart
      // here.
      signal->once.push_back(static_cast<uint32_t>(us));
    }
    if (signal->once.empty()) {
      problem(b.data.line, name, "data holds no durations");
      return false;
    }
    // Durations alternate between marks and spaces, starting with a mark, so an odd count means
    // the closing space is missing. Three durations become four, the last being 100000 µs.
    if (signal->once.size() % 2 != 0) signal->once.push_back(kOddDataGapUs);
    return true;
  }

  bool readParsed(const Block& b, FlipperSignal* out) {
    std::string_view name = b.name.value;
    if (missing(b, b.protocol, "protocol") || missing(b, b.address, "address") ||
        missing(b, b.command, "command")) {
      return false;
    }
    // `out` is filled in step by step, but finish() discards it when this returns false.
    out->parsed = true;
    out->message.protocol = std::string(b.protocol.value);
    for (const Field* f : {&b.address, &b.command}) {
      // One loop serves both fields; which of the two is being read picks the target here and the
      // word in the message below.
      uint32_t* target = f == &b.address ? &out->message.address : &out->message.command;
      if (!readHexBytes(f->value, target)) {
        problem(f->line, name,
                std::string(f == &b.address ? "address" : "command") + " '" +
                    std::string(f->value) + "' is not one to four hex bytes");
        return false;
      }
    }
    Message message;
    std::string error;
    // Range errors come back from here too, so an address out of range is reported at the protocol
    // line.
    if (!flipperToMessage(out->message, &message, &error)) {
      problem(b.protocol.line, name, error);
      return false;
    }
    // The durations are rendered from the message, so a parsed signal holds them in `signal` just
    // as a raw one does.
    encode(message, &out->signal);
    return true;
  }

  // Files one `key: value` line into the block.
  void field(Block& b, std::string_view key, std::string_view value, int line) {
    // "name" is not in the table, because readFlipper() takes that key itself to start a new
    // block.
    static const struct {
      const char* key;
      Field Block::*field;
    } kKeys[] = {{"type", &Block::type},
                 {"frequency", &Block::frequency},
                 {"duty_cycle", &Block::dutyCycle},
                 {"data", &Block::data},
                 {"protocol", &Block::protocol},
                 {"address", &Block::address},
                 {"command", &Block::command}};
    for (const auto& k : kKeys) {
      if (!equalsNoCase(key, k.key)) continue;
      Field& f = b.*k.field;
      // A repeated field leaves it unclear which value counts, so the block is given up. Testing
      // `broken` as well keeps it to one message per block.
      if (f.present && !b.broken) {
        problem(line, b.name.value, std::string(k.key) + " given twice");
        b.broken = true;
      }
      f = {value, line, true};
      return;
    }
    // An unknown key also costs the whole block, not just its line.
    if (!b.broken) {
      problem(line, b.name.value, "unknown field '" + std::string(key) + "'");
      b.broken = true;
    }
  }
};

// The reverse of readHexBytes(): 0xFB04 becomes "04 FB 00 00". All four bytes are written, even
// where the upper ones are zero.
std::string hexBytes(uint32_t value) {
  char text[16];
  std::snprintf(text, sizeof text, "%02X %02X %02X %02X", static_cast<unsigned>(value & 0xFF),
                static_cast<unsigned>((value >> 8) & 0xFF),
                static_cast<unsigned>((value >> 16) & 0xFF),
                static_cast<unsigned>((value >> 24) & 0xFF));
  return text;
}

}  // namespace

bool flipperToMessage(const FlipperParsed& parsed, Message* message, std::string* error) {
  const FlipperName* last = nullptr;
  for (const FlipperName& row : kFlipperNames) {
    // Case matters here, unlike in flipperProtocolAlias(): "nec" is an unknown protocol.
    if (parsed.protocol != row.name) continue;
    // `last` is still null at the first row of the name, so the range is tested once, before any
    // row reads the values.
    if (last == nullptr && outOfRange(parsed, row.maxAddress, row.maxCommand, error)) return false;
    last = &row;
    // A fresh message for each row, so that what a refusing row wrote does not show in the next
    // one's.
    Message m{row.protocol, {}};
    if (row.read(parsed.address, parsed.command, &m.params)) {
      *message = m;
      return true;
    }
  }
  // `last` tells the cases apart: null means no row had the name, otherwise the last row tried
  // explains the refusal.
  if (error != nullptr) {
    *error = last == nullptr            ? "unknown protocol '" + parsed.protocol + "'"
             : last->refusal != nullptr ? last->refusal(parsed.address, parsed.command)
                                        : "no protocol here sends it";
  }
  return false;
}

bool messageToFlipper(const Message& message, FlipperParsed* parsed) {
  Signal signal;
  bool rendered = false;
  // The first row that fits wins, so the table's order picks the name: NEC1 with D = 4 and S = 251
  // is written as NEC, although NECext could carry it too.
  for (const FlipperName& row : kFlipperNames) {
    if (row.write == nullptr) continue;
    // A message of another row whose frames are this row's protocol's (an
    // Apple frame NEC1-f16's) is written as that protocol's fields.
    Params params = message.params;
    if (row.protocol != message.protocol) {
      // The message is rendered at most once and the signal reused for later rows. If it cannot be
      // rendered, no row of its own protocol has fitted so far and the search ends.
      if (!rendered && !encode(message, &signal)) return false;
      rendered = true;
      Decoded layout = decodeAsLayout(row.protocol, signal);
      if (!layout.onceIsFrame || !layout.repeatIsRepeatFrame) continue;
      params = layout.message.params;
    }
    FlipperParsed out{row.name, 0, 0};
    if (!row.write(params, &out.address, &out.command)) continue;
    // Only a form that reads back as this very message (this drops toggles,
    // subdevices the Flipper fixes, and checksums it computes otherwise).
    Message back;
    // The range test comes first and uses this row's limits. The read-back goes through the table
    // by name, so it may end at another row of the same name; decodesAs() then settles whether the
    // result is the same message.
    if (out.address > row.maxAddress || out.command > row.maxCommand ||
        !flipperToMessage(out, &back, nullptr) || !decodesAs(back, message)) {
      continue;
    }
    *parsed = out;
    return true;
  }
  return false;
}

bool flipperProtocolAlias(std::string_view name, Protocol* protocol, bool* subdeviceIsDevice) {
  for (const FlipperName& row : kFlipperNames) {
    // Ignores case, as the name is typed by a user of irhost encode. On false, both outputs are
    // left untouched.
    if (row.alias && equalsNoCase(name, row.name)) {
      *protocol = row.protocol;
      *subdeviceIsDevice = row.subdeviceIsDevice;
      return true;
    }
  }
  return false;
}

// Gives the names in table order: "NEC, NEC42, Samsung32, SIRC, SIRC15, SIRC20".
std::string flipperProtocolAliases() {
  std::string names;
  for (const FlipperName& row : kFlipperNames) {
    if (!row.alias) continue;
    names += (names.empty() ? "" : ", ") + std::string(row.name);
  }
  return names;
}

bool readFlipper(std::string_view text, FlipperFile* file, FlipperProblem* error,
                 const ReadProgress& progress) {
  FlipperFile out;
  // The reader writes into `out` through a pointer, so `out` may be moved to the caller only after
  // the last finish().
  Reader reader{&out};
  Block block;
  bool inBlock = false;
  // 1 after the file type, 2 after the version; -1 after a "Filetype:"
  // line whose value is to follow on the next line.
  int headerLines = 0;
  FlipperProblem fatal;
  // Text in `fatal` is what marks the file as refused, so each call has to pass a message that is
  // not empty.
  auto refuse = [&fatal](int line, std::string text) {
    fatal.line = line;
    fatal.text = std::move(text);
  };
  auto isFileType = [](std::string_view value) {
    return equalsNoCase(value, "IR signals file") || equalsNoCase(value, "IR library file");
  };
  // Editors on Windows may start a file with a UTF-8 byte order mark.
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);

  forEachLine(
      text,
      [&](std::string_view raw, int line) {
        // After a refusal the remaining lines are still handed in, and are ignored here.
        if (!fatal.text.empty()) return;
        std::string_view s = trim(raw);
        // Blank and comment lines do not move the header on, so they may stand before or between
        // the header lines.
        if (s.empty() || s.front() == '#') return;
        // The line is split at the first colon, so a value may hold more of them: "name: TV: on"
        // gives the name "TV: on".
        size_t colon = s.find(':');
        std::string_view key = colon == std::string_view::npos ? s : trim(s.substr(0, colon));
        std::string_view value = colon == std::string_view::npos ? "" : trim(s.substr(colon + 1));

        if (headerLines == 0) {
          // The value may have slipped onto the next line, so the decision waits for that one.
          if (colon != std::string_view::npos && equalsNoCase(key, "Filetype") && value.empty()) {
            headerLines = -1;
            return;
          }
          if (colon == std::string_view::npos || !equalsNoCase(key, "Filetype") ||
              !isFileType(value)) {
            refuse(line, "not a Flipper IR file (it starts with \"" + std::string(s.substr(0, 60)) +
                             "\", not \"Filetype: IR signals file\")");
          }
          headerLines = 1;
          return;
        }
        if (headerLines == -1) {
          // The line must be the file type and nothing else. A colon means that it is some other
          // field.
          if (colon != std::string_view::npos || !isFileType(s)) {
            refuse(line, "\"Filetype:\" without a value (not a Flipper IR file)");
          } else {
            // Recorded as a problem but not fatal: the file type is known, and reading goes on
            // with the version.
            reader.problem(
                line, "",
                "the file type stands on a line of its own, below \"Filetype:\": read as "
                "\"Filetype: " +
                    std::string(s) + "\"");
          }
          headerLines = 1;
          return;
        }
        if (headerLines == 1) {
          if (colon == std::string_view::npos || !equalsNoCase(key, "Version")) {
            refuse(line, "no Version: line after the file type");
          } else if (value != "1") {
            // The comparison is with the text "1", so "1.0" or "01" is refused too.
            refuse(line, "version " + std::string(value) + " is not supported (only version 1)");
          }
          headerLines = 2;
          return;
        }

        if (colon == std::string_view::npos) {
          reader.problem(line, inBlock ? block.name.value : "",
                         "not a \"key: value\" line: " + std::string(s.substr(0, 60)));
          // The lost line may have been a field that the block needs, so its signal is not
          // trusted.
          if (inBlock) block.broken = true;
          return;
        }
        if (equalsNoCase(key, "name")) {
          // Nothing marks the end of a block: the next name line closes it, and the last block is
          // closed after the loop.
          if (inBlock) reader.finish(block);
          block = Block();
          block.name = {value, line, true};
          block.line = line;
          inBlock = true;
          return;
        }
        // Fields between the header and the first name belong to no signal; each is reported and
        // passed over.
        if (!inBlock) {
          reader.problem(line, "", "'" + std::string(key) + "' before any name: line");
          return;
        }
        reader.field(block, key, value, line);
      },
      progress);

  // Catches a file that ends inside its header. An earlier refusal is kept: a wrong file type
  // leaves headerLines at 1, and would otherwise be reported as a missing version.
  if (fatal.text.empty() && headerLines < 2) {
    if (headerLines == 0) {
      refuse(1, "the file is empty, not a Flipper IR file");
    } else {
      refuse(0, headerLines == -1 ? "\"Filetype:\" without a value (not a Flipper IR file)"
                                  : "no Version: line after the file type");
    }
  }
  if (!fatal.text.empty()) {
    // `file` has not been touched at this point, so a refused file leaves the caller's value as it
    // was.
    if (error != nullptr) *error = std::move(fatal);
    return false;
  }
  // Has to come before the move below, since it may still add a signal or a problem to `out`.
  if (inBlock) reader.finish(block);
  *file = std::move(out);
  return true;
}

// Each signal is written as parsed where a Flipper name carries exactly its message, and as raw
// durations otherwise. What cannot be written, or is written changed, is told in `notes`, which
// may be null.
std::string writeFlipper(const std::vector<FlipperSignal>& signals,
                         std::vector<FlipperWriteNote>* notes) {
  std::string out = "Filetype: IR signals file\nVersion: 1\n";
  for (const FlipperSignal& s : signals) {
    auto note = [&](bool leftOut, std::string text) {
      if (notes != nullptr) notes->push_back({s.name, leftOut, std::move(text)});
    };
    std::string name = s.name;
    for (char& c : name) {
      // A line break would end the name line early, and its rest would be read as a field. Notes
      // still carry the name as given.
      if (c == '\r' || c == '\n') c = ' ';
    }
    const Signal& signal = s.signal;
    if (signal.once.empty() && signal.repeat.empty()) {
      note(true, "no durations");
      continue;
    }
    Decoded decoded = decode(signal);
    FlipperParsed parsed;
    // Both flags have to hold, because a parsed entry stores no durations: a part the message does
    // not explain would be lost.
    if (decoded.onceIsFrame && decoded.repeatIsRepeatFrame &&
        messageToFlipper(decoded.message, &parsed)) {
      out += "#\nname: " + name + "\ntype: parsed\nprotocol: " + parsed.protocol +
             "\naddress: " + hexBytes(parsed.address) + "\ncommand: " + hexBytes(parsed.command) +
             "\n";
      continue;
    }
    // Tested after the parsed form, which needs no frequency line; a raw signal cannot be written
    // without one.
    if (signal.carrierHz == 0) {
      note(true, "no carrier frequency");
      continue;
    }
    bool withRepeat = signal.once.size() + signal.repeat.size() <= kFlipperMaxRawDurations;
    // Too long even without its repeat part, so it is left out. With 1100 durations in `once`
    // nothing is written; with 700 and a repeat part of 400, the 700 are.
    if (!withRepeat && signal.once.size() > kFlipperMaxRawDurations) {
      note(true, std::to_string(signal.once.size()) +
                     " durations, more than the 1024 the Flipper loads in a raw signal");
      continue;
    }
    if (!withRepeat) {
      note(false,
           "its repeat part is left out: with it the signal would hold more than the 1024 "
           "durations the Flipper loads");
    }
    uint32_t hz = signal.carrierHz;
    if (hz < kFlipperMinRawHz || hz > kFlipperMaxRawHz) {
      // The nearest limit is written instead, and the note says so; the signal itself is kept.
      hz = hz < kFlipperMinRawHz ? kFlipperMinRawHz : kFlipperMaxRawHz;
      note(false, "carrier " + std::to_string(signal.carrierHz) + " Hz written as " +
                      std::to_string(hz) + " Hz, the " +
                      (hz == kFlipperMinRawHz ? "lowest" : "highest") +
                      " the Flipper loads in a raw signal");
    }
    char head[96];
    // A duty cycle of 0 means that none is known, and 33 percent is written in its place.
    uint32_t duty = signal.dutyCycle == 0 ? 33 : signal.dutyCycle;
    // The percentage is split at the hundreds to print a fraction without floating point: 33 gives
    // "0.330000", 5 gives "0.050000" and 100 gives "1.000000".
    std::snprintf(head, sizeof head, "type: raw\nfrequency: %u\nduty_cycle: %u.%02u0000\ndata:",
                  static_cast<unsigned>(hz), static_cast<unsigned>(duty / 100),
                  static_cast<unsigned>(duty % 100));
    out += "#\nname: " + name + "\n" + head;
    // Both parts go into the one data line, the repeat part once and right after the first.
    // Reading the file back gives them as a single `once` part.
    for (const Durations* part : {&signal.once, &signal.repeat}) {
      if (part == &signal.repeat && !withRepeat) break;
      for (uint32_t d : *part) out += " " + std::to_string(d);
    }
    out += "\n";
  }
  return out;
}

}  // namespace irsignal
