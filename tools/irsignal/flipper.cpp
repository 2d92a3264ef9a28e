// Flipper Zero .ir files: the reader, the writer, and the mapping between
// the Flipper's protocol names with address and command and this library's
// protocol messages.
#include "irsignal/flipper.h"

#include <cstdio>

#include "irsignal/text.h"

namespace irsignal {

namespace {

// Reading runs one pass over the text: two header steps come first, then `key: value` lines gather
// in a block, and the next `name:` line or the end of the text turns that block into a signal or a
// recorded problem. Parsed blocks pass through flipperToMessage() and are rendered by encode().
// Writing goes the other way, through decode() and messageToFlipper(), and falls back to raw
// durations where no Flipper message says exactly the same. messageToFlipper() tests its answer
// with flipperToMessage(), so the two mappings must change together: a one-sided change makes it
// return false and the writer use raw blocks.
constexpr uint32_t kOddDataGapUs = 100000;
constexpr uint32_t kMinFrequencyHz = 1000;
constexpr uint32_t kMaxFrequencyHz = 1000000;
constexpr uint32_t kMaxDurationUs = 10000000;
constexpr uint32_t kPanasonicVendor = 0x2002;

// --- Flipper protocols and messages --------------------------------------

uint32_t kaseikyoVendorNibble(uint32_t vendor) {
  // The XOR of the two vendor bytes, folded once more to four bits. 0x2002 gives 0x22 and then 0;
  // 0x1234 gives 0x26 and then 4.
  uint32_t x = (vendor & 0xFF) ^ (vendor >> 8);
  return (x ^ (x >> 4)) & 0xF;
}

// True means refused. Where both values are too large the address is the one reported. `error` may
// be null, as it is when messageToFlipper() checks its own result.
bool outOfRange(const FlipperParsed& p, uint32_t maxAddress, uint32_t maxCommand,
                std::string* error) {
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
  if (error != nullptr) *error = text;
  return true;
}

// The low `width` bits of `value` in the other order.
uint32_t reversedBits(uint32_t value, int width) {
  // Bits above `width` are dropped, so callers check the range first. With a width of 4, 0001
  // becomes 1000. Reversing twice gives the value back, which lets both directions of the RCA
  // mapping use this.
  uint32_t r = 0;
  for (int i = 0; i < width; ++i) r |= ((value >> i) & 1u) << (width - 1 - i);
  return r;
}

// The other parameters keep the defaults of Params; the Kaseikyo branch is the one place that sets
// more of them afterwards.
Params dsf(uint32_t d, uint32_t s, uint32_t f) {
  Params p;
  p.d = d, p.s = s, p.f = f;
  return p;
}

// --- Reading --------------------------------------------------------------

bool isBlank(char c) { return c == ' ' || c == '\t'; }

// The result points into the same characters, so it is valid only as long as the text it was cut
// from.
std::string_view trim(std::string_view s) {
  while (!s.empty() && isBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && isBlank(s.back())) s.remove_suffix(1);
  return s;
}

// A whole decimal number up to `max`; false for anything else.
bool readDecimal(std::string_view s, uint64_t max, uint64_t* value) {
  if (s.empty()) return false;
  uint64_t v = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + static_cast<uint64_t>(c - '0');
    // Checked after every digit, so that a long run of digits stops here before `v` can overflow;
    // the largest `max` passed in this file is ten million.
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
  // Either side of the dot may be missing, but not both: "1." and ".33" read, "." and an empty
  // value do not.
  if (whole.empty() && fraction.empty()) return false;
  uint64_t units = 0;
  if (!whole.empty() && (!readDecimal(whole, 1, &units))) return false;
  // Thousandths of the fraction are enough to round to a percent.
  uint64_t thousandths = units * 1000;
  // The weights run 100, 10, 1 and then 0, so digits after the third are still checked to be
  // digits but add nothing. "0.335" gives 335 thousandths, which rounds to 34 %.
  uint64_t scale = 100;
  for (char c : fraction) {
    if (c < '0' || c > '9') return false;
    thousandths += static_cast<uint64_t>(c - '0') * scale;
    scale /= 10;
  }
  // The whole part may be 1 by itself, so a value such as "1.5" (1500 thousandths) is caught here.
  if (thousandths > 1000) return false;
  *percent = static_cast<uint32_t>((thousandths + 5) / 10);
  return true;
}

// One to four bytes of one or two hex digits, least significant first.
bool readHexBytes(std::string_view s, uint32_t* value) {
  // "34 12 00 00" gives 0x1234. Fewer than four bytes leave the upper ones 0, so "04" gives 4.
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
      // Stopping at the third digit keeps `byte` within 0xFF, so it cannot spill into its
      // neighbours when shifted in below. "123" is refused, not split.
      if (d < 0 || ++digits > 2) return false;
      byte = byte * 16 + static_cast<uint32_t>(d);
      ++i;
    }
    // A fifth byte is refused before it is used, which also keeps the shift below 32 bits.
    if (count == 4) return false;
    v |= byte << (8 * count++);
  }
  if (count == 0) return false;
  *value = v;
  return true;
}

// The fields of one block as they are read.
struct Field {
  // A view into the text given to readFlipper(), not a copy. `present` is kept apart from it
  // because a line with an empty value still counts as given, for the duplicate check and for
  // fields the type does not allow.
  std::string_view value;
  int line = 0;
  bool present = false;
};
// Fields are only collected here and judged in finish(), because the `type:` line that decides
// which of them belong may come after them.
struct Block {
  Field name, type, frequency, dutyCycle, data, protocol, address, command;
  int line = 0;
  bool broken = false;  // a problem is already recorded
};

// Appends to a file it does not own. Names and texts are copied into the results, which therefore
// outlive the text being read, unlike the views in a Block.
struct Reader {
  FlipperFile* file;

  void problem(int line, std::string_view name, std::string text) {
    file->problems.push_back({line, std::string(name), std::move(text)});
  }

  // Adds the block's signal, or records why it is skipped.
  void finish(Block& b) {
    // The reason was recorded when the block was marked, so it is dropped here without a second
    // report.
    if (b.broken) return;
    std::string_view name = b.name.value;
    if (name.empty()) return problem(b.line, name, "a signal without a name");
    if (!b.type.present) return problem(b.line, name, "no type: line");
    FlipperSignal out;
    out.name = std::string(name);
    out.line = b.line;
    if (equalsNoCase(b.type.value, "raw")) {
      // Reports the first field that does not belong, in this order, and skips the whole signal;
      // the raw durations are not read.
      for (const Field* f : {&b.protocol, &b.address, &b.command}) {
        if (f->present)
          return problem(f->line, name, "a raw signal has no protocol, address or command");
      }
      // readRaw() has already recorded the reason when it fails. `out` may be half filled by then
      // and is simply dropped.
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
    file->signals.push_back(std::move(out));
  }

  // An absent field has no line of its own, so the problem points at the block's `name:` line.
  // Callers chain these calls with ||, so only the first missing field is reported.
  bool missing(const Block& b, const Field& f, const char* what) {
    if (f.present) return false;
    problem(b.line, b.name.value, std::string("no ") + what + ": line");
    return true;
  }

  bool readRaw(const Block& b, Signal* signal) {
    std::string_view name = b.name.value;
    if (missing(b, b.frequency, "frequency") || missing(b, b.data, "data")) return false;
    uint64_t hz = 0;
    // The upper bound is held by readDecimal(), the lower one by the second test; both failures
    // share one message.
    if (!readDecimal(b.frequency.value, kMaxFrequencyHz, &hz) || hz < kMinFrequencyHz) {
      problem(b.frequency.line, name,
              "frequency '" + std::string(b.frequency.value) + "' is not 1000 to 1000000 Hz");
      return false;
    }
    signal->carrierHz = static_cast<uint32_t>(hz);
    // Without a duty_cycle line the signal keeps its default duty cycle; a line that is there must
    // read.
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
      // readDecimal() accepts 0, so a duration of zero needs its own test. A sign, a decimal point
      // or a comma makes the word fail too, and one bad word skips the signal.
      if (!readDecimal(word, kMaxDurationUs, &us) || us == 0) {
        problem(b.data.line, name,
                "duration '" + std::string(word) + "' is not a whole number from 1 to 10000000 µs");
        return false;
      }
      signal->once.push_back(static_cast<uint32_t>(us));
    }
    if (signal->once.empty()) {
      problem(b.data.line, name, "data holds no durations");
      return false;
    }
    // The durations alternate starting with a mark, so an odd count ends on one. 9000 4500 560
    // becomes 9000 4500 560 100000, and marks and spaces pair up again.
    if (signal->once.size() % 2 != 0) signal->once.push_back(kOddDataGapUs);
    return true;
  }

  // The fields go from text to numbers, then to a message, then to durations. `out->message` keeps
  // the protocol, address and command as the file gave them, even where the library's message uses
  // another protocol or other numbers.
  bool readParsed(const Block& b, FlipperSignal* out) {
    std::string_view name = b.name.value;
    if (missing(b, b.protocol, "protocol") || missing(b, b.address, "address") ||
        missing(b, b.command, "command")) {
      return false;
    }
    out->parsed = true;
    out->message.protocol = std::string(b.protocol.value);
    // One pass for both fields: comparing the pointer tells which of the two this is, for the
    // target and for the wording of the problem.
    for (const Field* f : {&b.address, &b.command}) {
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
    // Ranges depend on the protocol, so they are checked there and not while the bytes are read.
    // The problem is placed on the `protocol:` line even when the address or command is at fault.
    if (!flipperToMessage(out->message, &message, &error)) {
      problem(b.protocol.line, name, error);
      return false;
    }
    encode(message, &out->signal);
    return true;
  }

  // Files one `key: value` line into the block.
  void field(Block& b, std::string_view key, std::string_view value, int line) {
    // The keys a block can hold, apart from `name`, which readFlipper() handles itself because it
    // starts a new block. A key added here also needs a place in finish(), which decides the type
    // it belongs to.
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
      // A repeated key spoils the block, since nothing tells which value was meant. The later
      // value still replaces the earlier one below, but finish() stops at `broken` before looking
      // at it.
      if (f.present && !b.broken) {
        problem(line, b.name.value, std::string(k.key) + " given twice");
        b.broken = true;
      }
      f = {value, line, true};
      return;
    }
    if (!b.broken) {
      problem(line, b.name.value, "unknown field '" + std::string(key) + "'");
      b.broken = true;
    }
  }
};

// The reverse of readHexBytes(), with all four bytes written out: 0x1234 gives "34 12 00 00".
std::string hexBytes(uint32_t value) {
  char text[16];
  std::snprintf(text, sizeof text, "%02X %02X %02X %02X", static_cast<unsigned>(value & 0xFF),
                static_cast<unsigned>((value >> 8) & 0xFF),
                static_cast<unsigned>((value >> 16) & 0xFF),
                static_cast<unsigned>((value >> 24) & 0xFF));
  return text;
}

}  // namespace

// Protocol names must match exactly, case included, though keys and types are read in any case.
// Each branch checks its ranges before it takes the values apart, and `*message` is written only
// on success.
bool flipperToMessage(const FlipperParsed& parsed, Message* message, std::string* error) {
  const std::string& name = parsed.protocol;
  const uint32_t a = parsed.address;
  const uint32_t c = parsed.command;
  Message m;
  if (name == "NEC") {
    if (outOfRange(parsed, 0xFF, 0xFF, error)) return false;
    m = {Protocol::kNec1, dsf(a, 255 - a, c)};
  } else if (name == "NECext") {
    if (outOfRange(parsed, 0xFFFF, 0xFFFF, error)) return false;
    // For c = 0xF708 the high byte 0xF7 is the complement of 0x08, so this is NEC1 with F = 8. For
    // c = 0x1208 it is not, and all 16 bits go into F of the F16 form.
    bool complemented = (c >> 8) == (~c & 0xFF);
    m = {complemented ? Protocol::kNec1 : Protocol::kNec1F16,
         dsf(a & 0xFF, a >> 8, complemented ? c & 0xFF : c)};
  } else if (name == "NEC42") {
    if (outOfRange(parsed, 0x1FFF, 0xFF, error)) return false;
    m = {Protocol::kAiwa, dsf(a & 0xFF, a >> 8, c)};
  } else if (name == "NEC42ext") {
    if (outOfRange(parsed, 0x3FFFFFF, 0xFFFF, error)) return false;
    // The address is two halves of 13 bits. A low half of 0x0001 needs a high half of 0x1FFE,
    // which makes the address 0x3FFC001; the command's two bytes are held to the same rule. Once
    // checked, the second halves carry nothing more and are dropped.
    uint32_t low = a & 0x1FFF;
    if ((a >> 13) != (~low & 0x1FFF) || (c >> 8) != (~c & 0xFF)) {
      if (error != nullptr) {
        *error =
            "NEC42ext whose second address or command half is not the complement of the "
            "first: no protocol here sends it";
      }
      return false;
    }
    m = {Protocol::kAiwa, dsf(low & 0xFF, low >> 8, c & 0xFF)};
  } else if (name == "Samsung32") {
    if (outOfRange(parsed, 0xFF, 0xFF, error)) return false;
    m = {Protocol::kNecx2, dsf(a, a, c)};
  } else if (name == "RC5" || name == "RC5X") {
    if (outOfRange(parsed, 31, 63, error)) return false;
    // RC5X shares RC5's message, with 64 added to the command: command 5 becomes F = 69. The way
    // back tells the two names apart by F being 64 or more.
    m = {Protocol::kRc5, dsf(a, 0, name == "RC5X" ? c + 64 : c)};
  } else if (name == "RC6") {
    if (outOfRange(parsed, 0xFF, 0xFF, error)) return false;
    m = {Protocol::kRc6, dsf(a, 0, c)};
  } else if (name == "SIRC") {
    if (outOfRange(parsed, 31, 127, error)) return false;
    m = {Protocol::kSony12, dsf(a, 0, c)};
  } else if (name == "SIRC15") {
    if (outOfRange(parsed, 0xFF, 127, error)) return false;
    m = {Protocol::kSony15, dsf(a, 0, c)};
  } else if (name == "SIRC20") {
    if (outOfRange(parsed, 0x1FFF, 127, error)) return false;
    // The low five bits are D and the eight above them S: address 0x123 gives D = 3 and S = 9.
    m = {Protocol::kSony20, dsf(a & 31, a >> 5, c)};
  } else if (name == "Kaseikyo") {
    if (outOfRange(parsed, 0x3FFFFFF, 0x3FF, error)) return false;
    // Address 0x02200254 with command 0x123 splits into vendor 0x2002, genre1 = 5, S = 0x34 and F
    // = 0x92. S joins the address's low nibble to the command's low nibble; F joins the command's
    // upper six bits to the address's top two. The range check above keeps both within a byte.
    uint32_t vendor = (a >> 8) & 0xFFFF;
    uint32_t genre1 = (a >> 4) & 0xF;
    uint32_t s = (a & 0xF) | (c & 0xF) << 4;
    uint32_t f = (c >> 4) | (a >> 24) << 6;
    if (vendor == kPanasonicVendor) {
      // genre1 becomes the upper nibble of D and the lower nibble is 0, so a Panasonic message
      // with anything in that lower nibble has no Flipper form.
      m = {Protocol::kPanasonic, dsf(genre1 << 4, s, f)};
    } else if (kaseikyoVendorNibble(vendor) == 0) {
      m = {Protocol::kKaseikyo, dsf(genre1, s, f)};
      // E is worked out from S and F, not read from the file: S = 0x34 and F = 0x92 give 6. A
      // Kaseikyo message with another E therefore fails the comparison in messageToFlipper().
      m.params.e = (s ^ f) & 0xF;
      m.params.m = vendor & 0xFF;
      m.params.n = vendor >> 8;
    } else {
      if (error != nullptr) {
        char text[160];
        std::snprintf(text, sizeof text,
                      "Kaseikyo vendor 0x%04X: its parity byte is not the Kaseikyo checksum, and "
                      "no protocol here sends it",
                      static_cast<unsigned>(vendor));
        *error = text;
      }
      return false;
    }
  } else if (name == "RCA") {
    // The Flipper sends RCA's fields least significant bit first.
    if (outOfRange(parsed, 15, 0xFF, error)) return false;
    m = {Protocol::kRca, dsf(reversedBits(a, 4), 0, reversedBits(c, 8))};
  } else if (name == "Pioneer") {
    if (outOfRange(parsed, 0xFF, 0xFF, error)) return false;
    m = {Protocol::kPioneer, dsf(a, 255 - a, c)};
  } else {
    if (error != nullptr) *error = "unknown protocol '" + name + "'";
    return false;
  }
  *message = m;
  return true;
}

// Each case builds a candidate without checking that nothing is lost; the read-back at the end
// decides. `*parsed` is left alone when the answer is false.
bool messageToFlipper(const Message& message, FlipperParsed* parsed) {
  const Params& p = message.params;
  FlipperParsed out;
  switch (message.protocol) {
    case Protocol::kNec1:
      // D = 4 with S = 251 is plain NEC. With S = 7 and F = 8 it becomes NECext with address
      // 0x0704 and command 0xF708, whose complemented high byte makes it read back as NEC1.
      out = p.s == 255 - p.d ? FlipperParsed{"NEC", p.d, p.f}
                             : FlipperParsed{"NECext", p.d | p.s << 8, p.f | (~p.f & 0xFF) << 8};
      break;
    case Protocol::kNec1F16:
      // An F whose high byte is the complement of its low byte would read back as NEC1, so such a
      // message fails the comparison below and gets no Flipper form.
      out = {"NECext", p.d | p.s << 8, p.f};
      break;
    case Protocol::kAiwa:
      // Aiwa is written under the short name whichever name it was read from, so a NEC42ext signal
      // comes out as NEC42.
      out = {"NEC42", p.d | p.s << 8, p.f};
      break;
    case Protocol::kNecx2:
      // S has no place in this form and is read back as equal to D; a message where they differ is
      // refused below.
      out = {"Samsung32", p.d, p.f};
      break;
    case Protocol::kRc5:
      out = p.f < 64 ? FlipperParsed{"RC5", p.d, p.f} : FlipperParsed{"RC5X", p.d, p.f - 64};
      break;
    case Protocol::kRc6:
      out = {"RC6", p.d, p.f};
      break;
    case Protocol::kSony12:
      out = {"SIRC", p.d, p.f};
      break;
    case Protocol::kSony15:
      out = {"SIRC15", p.d, p.f};
      break;
    case Protocol::kSony20:
      out = {"SIRC20", p.d | p.s << 5, p.f};
      break;
    case Protocol::kPanasonic:
      // Undoes the split in flipperToMessage(): D = 0x50, S = 0x34 and F = 0x92 give back address
      // 0x02200254 and command 0x123.
      out = {"Kaseikyo", (p.f >> 6) << 24 | kPanasonicVendor << 8 | (p.d >> 4) << 4 | (p.s & 0xF),
             (p.s >> 4) | (p.f & 0x3F) << 4};
      break;
    case Protocol::kKaseikyo:
      out = {"Kaseikyo", (p.f >> 6) << 24 | (p.m | p.n << 8) << 8 | p.d << 4 | (p.s & 0xF),
             (p.s >> 4) | (p.f & 0x3F) << 4};
      break;
    case Protocol::kRca:
      out = {"RCA", reversedBits(p.d, 4), reversedBits(p.f, 8)};
      break;
    case Protocol::kPioneer:
      out = {"Pioneer", p.d, p.f};
      break;
    default:
      return false;
  }
  // Only a form that reads back as this very message (this drops toggles,
  // subdevices the Flipper fixes, and checksums it computes otherwise).
  Message back;
  if (!flipperToMessage(out, &back, nullptr) || back != message) return false;
  *parsed = out;
  return true;
}

// `*file` is written only on success and `*error` only on failure. The blocks hold views into
// `text`, so the text must stay in place until the last block is finished.
bool readFlipper(std::string_view text, FlipperFile* file, FlipperProblem* error,
                 const ReadProgress& progress) {
  FlipperFile out;
  // The reader keeps a pointer to `out`, so `out` may be moved away only after the last call to
  // finish().
  Reader reader{&out};
  Block block;
  bool inBlock = false;
  // 1 after the file type, 2 after the version; -1 after a "Filetype:"
  // line whose value is to follow on the next line.
  int headerLines = 0;
  // A text in here is what marks the reading as failed. The first refusal stands, because the
  // lines after it return at once.
  FlipperProblem fatal;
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
        if (!fatal.text.empty()) return;
        std::string_view s = trim(raw);
        // A `#` starts a comment only at the front of a line; later in a line it is part of the
        // value.
        if (s.empty() || s.front() == '#') return;
        // Only the first colon divides the line, so "name: TV: on" gives the name "TV: on".
        // Without a colon the whole line stands as the key and the value is empty.
        size_t colon = s.find(':');
        std::string_view key = colon == std::string_view::npos ? s : trim(s.substr(0, colon));
        std::string_view value = colon == std::string_view::npos ? "" : trim(s.substr(colon + 1));

        if (headerLines == 0) {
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
          if (colon != std::string_view::npos || !isFileType(s)) {
            refuse(line, "\"Filetype:\" without a value (not a Flipper IR file)");
          } else {
            // Unlike refuse(), this records a problem and the reading goes on.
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
            refuse(line, "version " + std::string(value) + " is not supported (only version 1)");
          }
          headerLines = 2;
          return;
        }

        // Inside a block a stray line spoils that signal, since it may be a damaged field. Before
        // the first `name:` it is only reported.
        if (colon == std::string_view::npos) {
          reader.problem(line, inBlock ? block.name.value : "",
                         "not a \"key: value\" line: " + std::string(s.substr(0, 60)));
          if (inBlock) block.broken = true;
          return;
        }
        if (equalsNoCase(key, "name")) {
          // The next `name:` line is what closes a block, so the old one must be finished before
          // its fields are overwritten.
          if (inBlock) reader.finish(block);
          block = Block();
          block.name = {value, line, true};
          block.line = line;
          inBlock = true;
          return;
        }
        if (!inBlock) {
          reader.problem(line, "", "'" + std::string(key) + "' before any name: line");
          return;
        }
        reader.field(block, key, value, line);
      },
      progress);

  // The text ended before the header was complete, which no line could report. Blank and comment
  // lines do not count, so a file of nothing else is reported as empty.
  if (fatal.text.empty() && headerLines < 2) {
    if (headerLines == 0) {
      refuse(1, "the file is empty, not a Flipper IR file");
    } else {
      refuse(0, headerLines == -1 ? "\"Filetype:\" without a value (not a Flipper IR file)"
                                  : "no Version: line after the file type");
    }
  }
  if (!fatal.text.empty()) {
    if (error != nullptr) *error = std::move(fatal);
    return false;
  }
  // The last block has no `name:` line after it to close it; without this call the final signal
  // would be lost.
  if (inBlock) reader.finish(block);
  *file = std::move(out);
  return true;
}

std::string writeFlipper(const std::vector<FlipperSignal>& signals,
                         std::vector<FlipperWriteNote>* notes) {
  std::string out = "Filetype: IR signals file\nVersion: 1\n";
  for (const FlipperSignal& s : signals) {
    auto note = [&](bool leftOut, std::string text) {
      if (notes != nullptr) notes->push_back({s.name, leftOut, std::move(text)});
    };
    std::string name = s.name;
    // A line end inside a name would start a new line in the file and break the block, so it
    // becomes a space. The notes carry the name as it was given.
    for (char& c : name) {
      if (c == '\r' || c == '\n') c = ' ';
    }
    const Signal& signal = s.signal;
    if (signal.once.empty() && signal.repeat.empty()) {
      note(true, "no durations");
      continue;
    }
    Decoded decoded = decode(signal);
    FlipperParsed parsed;
    // A parsed block holds no durations, and a reader renders them afresh from the message, so
    // both parts must be exactly what the protocol sends. This comes before the checks of carrier
    // and length because those limits are for raw blocks.
    if (decoded.onceIsFrame && decoded.repeatIsRepeatFrame &&
        messageToFlipper(decoded.message, &parsed)) {
      out += "#\nname: " + name + "\ntype: parsed\nprotocol: " + parsed.protocol +
             "\naddress: " + hexBytes(parsed.address) + "\ncommand: " + hexBytes(parsed.command) +
             "\n";
      continue;
    }
    if (signal.carrierHz == 0) {
      note(true, "no carrier frequency");
      continue;
    }
    // A once part of 700 and a repeat part of 400 make 1100, so only the 700 are written, with a
    // note. A sum of exactly 1024 still fits whole.
    bool withRepeat = signal.once.size() + signal.repeat.size() <= kFlipperMaxRawDurations;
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
      // The durations stay as they are and only the carrier moves: 60000 Hz is written as 56000
      // Hz.
      hz = hz < kFlipperMinRawHz ? kFlipperMinRawHz : kFlipperMaxRawHz;
      note(false, "carrier " + std::to_string(signal.carrierHz) + " Hz written as " +
                      std::to_string(hz) + " Hz, the " +
                      (hz == kFlipperMinRawHz ? "lowest" : "highest") +
                      " the Flipper loads in a raw signal");
    }
    char head[96];
    uint32_t duty = signal.dutyCycle == 0 ? 33 : signal.dutyCycle;
    // The percentage is split into whole and hundredths and padded to six places: 33 gives
    // 0.330000, 5 gives 0.050000 and 100 gives 1.000000.
    std::snprintf(head, sizeof head, "type: raw\nfrequency: %u\nduty_cycle: %u.%02u0000\ndata:",
                  static_cast<unsigned>(hz), static_cast<unsigned>(duty / 100),
                  static_cast<unsigned>(duty % 100));
    out += "#\nname: " + name + "\n" + head;
    // Both parts go onto one data line with nothing between them, so reading the file back puts
    // them all in the once part.
    for (const Durations* part : {&signal.once, &signal.repeat}) {
      if (part == &signal.repeat && !withRepeat) break;
      for (uint32_t d : *part) out += " " + std::to_string(d);
    }
    out += "\n";
  }
  return out;
}

}  // namespace irsignal
