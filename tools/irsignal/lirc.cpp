// Reading lircd.conf files and rendering their keys as LIRC's transmitter
// sends them. The reader is a line-by-line state machine (outside a remote,
// in its fields, in its codes or raw_codes); the renderer replays LIRC's
// send buffer, whose merging of pulses and spaces decides the durations.
#include "irsignal/lirc.h"

#include <algorithm>
#include <unordered_set>
#include <utility>

#include "irsignal/text.h"

namespace irsignal {
namespace {

constexpr uint32_t kMaxBits = 64;

bool isBlank(unsigned char c) { return c <= 0x20 || c == 0x7F; }

// Splits `line` into words at blanks (space, tab, CR and other control
// bytes), leaving out a comment: a word that starts with '#' and the rest of
// the line.
void splitWords(std::string_view line, std::vector<std::string_view>* words) {
  words->clear();
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && isBlank(static_cast<unsigned char>(line[i]))) ++i;
    if (i == line.size() || line[i] == '#') return;
    size_t start = i;
    while (i < line.size() && !isBlank(static_cast<unsigned char>(line[i]))) ++i;
    words->push_back(line.substr(start, i - start));
  }
}

int digitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return 99;
}

// Reads `word` whole as LIRC reads a number: "0x" or "0X" and hex digits,
// a leading 0 and octal digits, or decimal digits. Returns false for
// anything else, a sign included, and for a value over 64 bits.
bool parseNumber(std::string_view word, uint64_t* value) {
  unsigned base = 10;
  size_t i = 0;
  if (word.size() > 2 && word[0] == '0' && (word[1] == 'x' || word[1] == 'X')) {
    base = 16;
    i = 2;
  } else if (word.size() > 1 && word[0] == '0') {
    base = 8;
    i = 1;
  }
  if (i == word.size()) return false;
  uint64_t result = 0;
  for (; i < word.size(); ++i) {
    int digit = digitValue(word[i]);
    if (digit >= static_cast<int>(base)) return false;
    if (result > (UINT64_MAX - static_cast<uint64_t>(digit)) / base) return false;
    result = result * base + static_cast<uint64_t>(digit);
  }
  *value = result;
  return true;
}

uint64_t lowBits(uint64_t value, uint32_t count) {
  return count >= 64 ? value : value & ((uint64_t{1} << count) - 1);
}

uint64_t reverseBits(uint64_t value, uint32_t count) {
  uint64_t reversed = 0;
  for (uint32_t i = 0; i < count; ++i) {
    reversed = (reversed << 1) | ((value >> i) & 1);
  }
  return reversed;
}

struct FlagName {
  const char* name;
  uint32_t flag;    // 0: known to LIRC, not rendered here
  bool isProtocol;  // at most one protocol per remote
};

const FlagName kFlagNames[] = {
    {"SPACE_ENC", kLircSpaceEnc, true},
    {"SHIFT_ENC", kLircShiftEnc, true},
    {"RC5", kLircShiftEnc, true},
    {"RC6", kLircRc6, true},
    {"RAW_CODES", kLircRawCodes, true},
    {"RCMM", 0, true},
    {"SPACE_FIRST", 0, true},
    {"GOLDSTAR", 0, true},
    {"GRUNDIG", 0, true},
    {"BO", 0, true},
    {"SERIAL", 0, true},
    {"XMP", 0, true},
    {"REVERSE", kLircReverse, false},
    {"NO_HEAD_REP", kLircNoHeadRep, false},
    {"NO_FOOT_REP", kLircNoFootRep, false},
    {"CONST_LENGTH", kLircConstLength, false},
    {"REPEAT_HEADER", kLircRepeatHeader, false},
};

// The reader: one pass over the lines, one state.
class Reader {
 public:
  explicit Reader(LircFile* file) : file_(file) {}

  void readLine(std::string_view line) {
    ++lineNumber_;
    splitWords(line, &words_);
    if (words_.empty()) return;
    switch (state_) {
      case State::kOutside:
        readOutside();
        break;
      case State::kFields:
        readField();
        break;
      case State::kCodes:
        readCodeLine();
        break;
      case State::kRawCodes:
        readRawLine();
        break;
    }
  }

  void finish() {
    flushIgnored();
    if (state_ != State::kOutside) {
      error("the file ends inside the remote (no \"end remote\")");
      endRemote(0);
    }
  }

 private:
  enum class State { kOutside, kFields, kCodes, kRawCodes };

  bool isPair(std::string_view first, std::string_view second) const {
    return words_.size() >= 2 && equalsNoCase(words_[0], first) && equalsNoCase(words_[1], second);
  }

  void note(LircNote::Kind kind, std::string text, std::string key = std::string()) {
    LircNote added;
    added.kind = kind;
    added.line = lineNumber_;
    if (state_ != State::kOutside) added.remote = remote_.name;
    added.key = std::move(key);
    added.text = std::move(text);
    file_->notes.push_back(std::move(added));
  }

  // A format error inside a remote: the remote is not rendered.
  void error(std::string text) {
    remote_.unrendered.push_back("line " + std::to_string(lineNumber_) + ": " + text);
    note(LircNote::kError, std::move(text));
  }

  void warnExtraWords(size_t used) {
    if (words_.size() > used) {
      note(LircNote::kWarning,
           "words after \"" + std::string(words_[used - 1]) + "\" ignored, as LIRC ignores them");
    }
  }

  void flushIgnored() {
    if (ignoredFrom_ == 0) return;
    LircNote added;
    added.kind = LircNote::kWarning;
    added.line = ignoredFrom_;
    added.text = ignoredTo_ == ignoredFrom_ ? "text outside any remote ignored"
                                            : "text outside any remote ignored (to line " +
                                                  std::to_string(ignoredTo_) + ")";
    file_->notes.push_back(std::move(added));
    ignoredFrom_ = 0;
  }

  void readOutside() {
    if (isPair("begin", "remote")) {
      flushIgnored();
      beginRemote();
      warnExtraWords(2);
      return;
    }
    if (equalsNoCase(words_[0], "include")) {
      flushIgnored();
      note(LircNote::kWarning, "include is not followed: read the included file on its own");
      return;
    }
    if (ignoredFrom_ == 0) ignoredFrom_ = lineNumber_;
    ignoredTo_ = lineNumber_;
  }

  void beginRemote() {
    remote_ = LircRemote();
    remote_.line = lineNumber_;
    state_ = State::kFields;
    seenFields_.clear();
    keyNames_.clear();
    toggleBit_ = 0;
    sawCodes_ = sawRawCodes_ = false;
  }

  void endRemote(int endLine) {
    remote_.endLine = endLine;
    checkRemote();
    file_->remotes.push_back(std::move(remote_));
    remote_ = LircRemote();
    state_ = State::kOutside;
  }

  // What only the whole remote shows: the name, the toggle bit against the
  // length of a code, codes against the kind of section.
  void checkRemote() {
    if (remote_.name.empty()) {
      remote_.unrendered.push_back("no name");
      LircNote added{LircNote::kError, remote_.line, "", "", "the remote has no name"};
      file_->notes.push_back(std::move(added));
    } else {
      for (const LircRemote& other : file_->remotes) {
        if (other.name == remote_.name) {
          LircNote added{LircNote::kWarning, remote_.line, remote_.name, "",
                         "a remote of this name is already on line " + std::to_string(other.line)};
          file_->notes.push_back(std::move(added));
          break;
        }
      }
    }
    uint64_t total = uint64_t{remote_.preDataBits} + remote_.bits + remote_.postDataBits;
    if (total > kMaxBits) {
      // Not rendered (too many bits): no mask to make of toggle_bit.
    } else if (toggleBit_ > total) {
      remote_.unrendered.push_back("toggle_bit " + std::to_string(toggleBit_) + " beyond the " +
                                   std::to_string(total) + " bits of a code");
    } else if (toggleBit_ != 0) {
      // toggle_bit_mask wins over toggle_bit for the toggling; RC6 takes
      // toggle_bit for its long trailer bit when no rc6_mask says otherwise.
      uint64_t bit = uint64_t{1} << (total - toggleBit_);
      if (remote_.toggleBitMask == 0) remote_.toggleBitMask = bit;
      if (remote_.rc6Mask == 0) remote_.rc6Mask = bit;
    }
    if (sawCodes_ && sawRawCodes_) {
      remote_.unrendered.push_back("both a codes and a raw_codes section");
    } else if (sawCodes_ && (remote_.flags & kLircRawCodes) != 0) {
      remote_.unrendered.push_back("flag RAW_CODES with a codes section");
    }
    remote_.raw = sawRawCodes_;
  }

  void readField() {
    if (isPair("begin", "codes") || isPair("begin", "raw_codes")) {
      bool raw = equalsNoCase(words_[1], "raw_codes");
      (raw ? sawRawCodes_ : sawCodes_) = true;
      state_ = raw ? State::kRawCodes : State::kCodes;
      rawKeyOpen_ = false;
      warnExtraWords(2);
      return;
    }
    if (isPair("end", "remote")) {
      warnExtraWords(2);
      endRemote(lineNumber_);
      return;
    }
    if (isPair("begin", "remote")) {
      error("a new remote begins before this one ends");
      endRemote(0);
      beginRemote();
      return;
    }
    std::string field = lowerCopy(words_[0]);
    if (!seenFields_.insert(field).second) {
      if (field == "flags") {
        error("flags given a second time");
        return;
      }
      note(LircNote::kWarning, field + " given again: the last value counts, as in LIRC");
    }
    applyField(field);
  }

  // Reads value `index` of the current line as a number no larger than
  // `max`; on failure records the error and returns false.
  bool number(size_t index, uint64_t max, uint64_t* value) {
    const std::string field(words_[0]);
    if (index >= words_.size()) {
      error(field + " needs " + std::to_string(index) + (index == 1 ? " value" : " values"));
      return false;
    }
    if (!parseNumber(words_[index], value)) {
      error(field + ": \"" + std::string(words_[index]) + "\" is not a number");
      return false;
    }
    if (*value > max) {
      error(field + ": " + std::string(words_[index]) + " is out of range (at most " +
            std::to_string(max) + ")");
      return false;
    }
    return true;
  }

  void durationField(uint32_t* target) {
    uint64_t value;
    if (number(1, kLircMaxDuration, &value)) *target = static_cast<uint32_t>(value);
    warnExtraWords(2);
  }

  void pairField(LircPair* target) {
    uint64_t pulse, space;
    if (number(1, kLircMaxDuration, &pulse) && number(2, kLircMaxDuration, &space)) {
      target->pulse = static_cast<uint32_t>(pulse);
      target->space = static_cast<uint32_t>(space);
    }
    warnExtraWords(3);
  }

  void bitsField(uint32_t* target) {
    uint64_t value;
    if (number(1, kMaxBits, &value)) *target = static_cast<uint32_t>(value);
    warnExtraWords(2);
  }

  void wideField(uint64_t* target) {
    uint64_t value;
    if (number(1, UINT64_MAX, &value)) *target = value;
    warnExtraWords(2);
  }

  // A field whose value changes what LIRC sends in a way that one once and
  // repeat pair cannot hold: the remote is not rendered unless it is 0.
  void unrenderedUnlessZero(const std::string& field, const char* why) {
    uint64_t value = 0;
    if (number(1, UINT64_MAX, &value) && value != 0) {
      remote_.unrendered.push_back(field + " " + std::string(words_[1]) + ": " + why);
    }
    warnExtraWords(2);
  }

  void applyField(const std::string& field) {
    if (field == "name") {
      if (words_.size() < 2) {
        error("name needs a value");
      } else {
        remote_.name = std::string(words_[1]);
      }
      warnExtraWords(2);
    } else if (field == "flags") {
      readFlags();
    } else if (field == "bits") {
      bitsField(&remote_.bits);
    } else if (field == "pre_data_bits") {
      bitsField(&remote_.preDataBits);
    } else if (field == "post_data_bits") {
      bitsField(&remote_.postDataBits);
    } else if (field == "pre_data") {
      wideField(&remote_.preData);
    } else if (field == "post_data") {
      wideField(&remote_.postData);
    } else if (field == "header") {
      pairField(&remote_.header);
    } else if (field == "one") {
      pairField(&remote_.one);
    } else if (field == "zero") {
      pairField(&remote_.zero);
    } else if (field == "pre") {
      pairField(&remote_.pre);
    } else if (field == "post") {
      pairField(&remote_.post);
    } else if (field == "foot") {
      pairField(&remote_.foot);
    } else if (field == "repeat") {
      pairField(&remote_.repeat);
    } else if (field == "two" || field == "three") {
      LircPair unused;  // RC-MM's, whose flag is not rendered
      pairField(&unused);
    } else if (field == "plead") {
      durationField(&remote_.plead);
    } else if (field == "ptrail") {
      durationField(&remote_.ptrail);
    } else if (field == "gap") {
      // A second value is for receiving only.
      uint64_t value;
      if (number(1, kLircMaxDuration, &value)) remote_.gap = static_cast<uint32_t>(value);
      warnExtraWords(words_.size() >= 3 && parseNumber(words_[2], &value) ? 3 : 2);
    } else if (field == "repeat_gap") {
      durationField(&remote_.repeatGap);
    } else if (field == "min_repeat") {
      uint64_t value;
      if (number(1, UINT32_MAX, &value)) {
        if (value > kLircMaxMinRepeat) {
          remote_.unrendered.push_back("min_repeat " + std::to_string(value) + " over " +
                                       std::to_string(kLircMaxMinRepeat));
        } else {
          remote_.minRepeat = static_cast<uint32_t>(value);
        }
      }
      warnExtraWords(2);
    } else if (field == "toggle_bit" || field == "repeat_bit") {
      uint64_t value;
      if (number(1, kMaxBits, &value)) toggleBit_ = static_cast<uint32_t>(value);
      warnExtraWords(2);
    } else if (field == "toggle_bit_mask") {
      wideField(&remote_.toggleBitMask);
    } else if (field == "rc6_mask") {
      wideField(&remote_.rc6Mask);
    } else if (field == "frequency") {
      durationField(&remote_.frequency);
    } else if (field == "duty_cycle") {
      uint64_t value;
      if (number(1, UINT32_MAX, &value)) {
        if (value >= 1 && value <= 100) {
          remote_.dutyCycle = static_cast<uint32_t>(value);
        } else {
          note(LircNote::kWarning, "duty_cycle " + std::to_string(value) +
                                       " is not a percentage from 1 to 100: ignored");
        }
      }
      warnExtraWords(2);
    } else if (field == "repeat_mask") {
      unrenderedUnlessZero(field, "LIRC changes the code it keeps from one press to the next");
    } else if (field == "toggle_mask") {
      unrenderedUnlessZero(field, "LIRC alternates codes from one press to the next");
    } else if (field == "eps" || field == "aeps" || field == "suppress_repeat" ||
               field == "manual_sort" || field == "ignore_mask" || field == "min_code_repeat" ||
               field == "driver" || field == "baud" || field == "serial_mode") {
      // For receiving, or for drivers that decode codes themselves.
    } else {
      remote_.unrendered.push_back("unknown field " + std::string(words_[0]));
      note(LircNote::kError, "unknown field \"" + std::string(words_[0]) + "\"");
    }
  }

  void readFlags() {
    if (words_.size() < 2) {
      error("flags needs a value");
      return;
    }
    // LIRC reads the first word only: "SPACE_ENC | CONST_LENGTH" is SPACE_ENC.
    warnExtraWords(2);
    std::string_view list = words_[1];
    bool haveProtocol = false;
    uint32_t protocolFlag = 0;
    size_t start = 0;
    while (start <= list.size()) {
      size_t bar = list.find('|', start);
      if (bar == std::string_view::npos) bar = list.size();
      std::string_view name = list.substr(start, bar - start);
      start = bar + 1;
      if (name.empty()) continue;
      const FlagName* known = nullptr;
      for (const FlagName& candidate : kFlagNames) {
        if (equalsNoCase(name, candidate.name)) known = &candidate;
      }
      if (known == nullptr) {
        error("unknown flag \"" + std::string(name) + "\"");
        continue;
      }
      if (known->isProtocol) {
        if (haveProtocol && known->flag != protocolFlag) {
          error("two protocols in flags (" + std::string(name) + ")");
          continue;
        }
        haveProtocol = true;
        protocolFlag = known->flag;
      }
      if (known->flag == 0) {
        remote_.unrendered.push_back("flag " + std::string(known->name) + " is not rendered");
      } else {
        remote_.flags |= known->flag;
      }
    }
  }

  // True when the key is new to the remote; otherwise warns (the first
  // definition counts, as in LIRC). LIRC finds a key by its name in any
  // letter case, so "UP" after "Up" is the same key.
  bool newKey(std::string_view name) {
    if (keyNames_.insert(lowerCopy(name)).second) return true;
    note(LircNote::kWarning, "defined again: the first definition counts, as in LIRC",
         std::string(name));
    return false;
  }

  void readCodeLine() {
    if (isPair("end", "codes")) {
      state_ = State::kFields;
      warnExtraWords(2);
      return;
    }
    if (isPair("end", "remote")) {
      note(LircNote::kWarning, "\"end codes\" missing before \"end remote\"");
      endRemote(lineNumber_);
      return;
    }
    if (isPair("begin", "remote") || isPair("begin", "codes") || isPair("begin", "raw_codes") ||
        isPair("end", "raw_codes")) {
      error("\"" + std::string(words_[0]) + " " + std::string(words_[1]) +
            "\" inside a codes section");
      return;
    }
    std::string_view name = words_[0];
    if (words_.size() < 2) {
      note(LircNote::kError, "a key without a code: skipped", std::string(name));
      return;
    }
    LircCode code;
    code.name = std::string(name);
    code.line = lineNumber_;
    for (size_t i = 1; i < words_.size(); ++i) {
      uint64_t value;
      if (!parseNumber(words_[i], &value)) {
        note(LircNote::kError, "\"" + std::string(words_[i]) + "\" is not a number: skipped",
             code.name);
        return;
      }
      code.values.push_back(value);
    }
    if (newKey(name)) remote_.codes.push_back(std::move(code));
  }

  void closeRawKey() {
    if (rawKeyOpen_ && !rawKeyBroken_ && newKey(rawKey_.name)) {
      remote_.codes.push_back(std::move(rawKey_));
    }
    rawKeyOpen_ = false;
  }

  void readRawLine() {
    if (isPair("end", "raw_codes") || isPair("end", "remote")) {
      closeRawKey();
      if (equalsNoCase(words_[1], "remote")) {
        note(LircNote::kWarning, "\"end raw_codes\" missing before \"end remote\"");
        endRemote(lineNumber_);
      } else {
        state_ = State::kFields;
        warnExtraWords(2);
      }
      return;
    }
    size_t i = 0;
    if (equalsNoCase(words_[0], "name")) {
      closeRawKey();
      if (words_.size() < 2) {
        error("\"name\" without a key name");
        return;
      }
      rawKey_ = LircCode();
      rawKey_.name = std::string(words_[1]);
      rawKey_.line = lineNumber_;
      rawKeyOpen_ = true;
      rawKeyBroken_ = false;
      i = 2;  // LIRC wants the durations on the lines below; taken here too
    } else if (!rawKeyOpen_) {
      error("durations before the first \"name\"");
      return;
    }
    for (; i < words_.size(); ++i) {
      uint64_t value;
      if (!parseNumber(words_[i], &value) || value > kLircMaxDuration) {
        if (!rawKeyBroken_) {
          note(LircNote::kError,
               "\"" + std::string(words_[i]) + "\" is not a duration (0 to 2147483647): skipped",
               rawKey_.name);
        }
        rawKeyBroken_ = true;
        return;
      }
      rawKey_.raw.push_back(static_cast<uint32_t>(value));
    }
  }

  LircFile* file_;
  State state_ = State::kOutside;
  int lineNumber_ = 0;
  std::vector<std::string_view> words_;
  LircRemote remote_;
  std::unordered_set<std::string> seenFields_;
  std::unordered_set<std::string> keyNames_;  // in lower case
  uint32_t toggleBit_ = 0;
  bool sawCodes_ = false;
  bool sawRawCodes_ = false;
  LircCode rawKey_;
  bool rawKeyOpen_ = false;
  bool rawKeyBroken_ = false;
  int ignoredFrom_ = 0;
  int ignoredTo_ = 0;
};

// LIRC's send buffer. Pulses and spaces are held back and merged with the
// next of the same kind; a space before the first pulse is dropped; the
// frame ends on its last pulse (a space at the end gives way to the gap).
// A zero-length pulse or space still breaks a run, so that a following
// duration lands on the other kind: remotes with a 0 in one or zero send
// exactly this in LIRC, and it is rendered the same.
class SendBuffer {
 public:
  void pulse(uint64_t length) {
    if (pendingPulse_ > 0) {
      pendingPulse_ += length;
      return;
    }
    if (pendingSpace_ > 0) {
      sent_.push_back(pendingSpace_);
      pendingSpace_ = 0;
    }
    pendingPulse_ = length;
  }

  void space(uint64_t length) {
    if (sent_.empty() && pendingPulse_ == 0) return;
    if (pendingSpace_ > 0) {
      pendingSpace_ += length;
      return;
    }
    if (pendingPulse_ > 0) {
      sent_.push_back(pendingPulse_);
      pendingPulse_ = 0;
    }
    pendingSpace_ = length;
  }

  // The frame: an odd count of durations from a pulse to a pulse, or empty
  // when nothing was sent. `*length` is what LIRC counts as its length for
  // a constant length: every duration that left the buffer, the one that
  // sits where a pulse belongs but is not sent included.
  std::vector<uint64_t>& finish(uint64_t* length) {
    if (pendingPulse_ > 0) sent_.push_back(pendingPulse_);
    pendingPulse_ = pendingSpace_ = 0;
    *length = 0;
    for (uint64_t duration : sent_) *length += duration;
    if (sent_.size() % 2 == 0 && !sent_.empty()) sent_.pop_back();
    return sent_;
  }

 private:
  std::vector<uint64_t> sent_;
  uint64_t pendingPulse_ = 0;
  uint64_t pendingSpace_ = 0;
};

// Renders the frames of one key, first press or repeat, with their gaps.
class FrameRenderer {
 public:
  explicit FrameRenderer(const LircRemote& remote) : remote_(remote) {}

  // Sets the bits of an encoded key: pre_data, the code and post_data as
  // LIRC sends them (reversed first under REVERSE; the toggle bits set for
  // a first press and cleared otherwise).
  void setCode(uint64_t code, bool firstPress) {
    const LircRemote& r = remote_;
    uint64_t pre = lowBits(r.preData, r.preDataBits);
    uint64_t data = lowBits(code, r.bits);
    uint64_t post = lowBits(r.postData, r.postDataBits);
    if ((r.flags & kLircReverse) != 0) {
      pre = reverseBits(pre, r.preDataBits);
      data = reverseBits(data, r.bits);
      post = reverseBits(post, r.postDataBits);
    }
    total_ = r.preDataBits + r.bits + r.postDataBits;
    uint64_t all = pre;
    all = r.bits == 64 ? data : (all << r.bits) | data;
    all = r.postDataBits == 64 ? post : (all << r.postDataBits) | post;
    uint64_t toggle = lowBits(r.toggleBitMask, total_);
    code_ = firstPress ? all | toggle : all & ~toggle;
  }

  void setRaw(const Durations* raw) { raw_ = raw; }

  enum class Frame { kSent, kNotSent, kFailed };

  // Appends one frame and the gap after it to `out`. A frame that LIRC does
  // not send (no pulse in it, or too long for its constant length) adds
  // nothing, not even a gap: kNotSent, with the reason in `*reason`.
  // kFailed, with the reason, when a duration would outgrow what LIRC holds.
  Frame appendFrame(bool isRepeat, Durations* out, std::string* reason) {
    SendBuffer buffer;
    bool usesRepeatCode = false;
    if (raw_ != nullptr) {
      for (size_t i = 0; i < raw_->size(); ++i) {
        if (i % 2 == 0) {
          buffer.pulse((*raw_)[i]);
        } else {
          buffer.space((*raw_)[i]);
        }
      }
    } else {
      usesRepeatCode = isRepeat && remote_.repeat.isSet();
      encodedFrame(isRepeat, usesRepeatCode, &buffer);
    }
    uint64_t sent = 0;
    std::vector<uint64_t>& frame = buffer.finish(&sent);
    // Under NO_HEAD_REP LIRC leaves the header out of the constant length
    // of a first frame: it takes off its two values, sent or not.
    int64_t length = static_cast<int64_t>(sent);
    if (raw_ == nullptr && !isRepeat && (remote_.flags & kLircNoHeadRep) != 0) {
      length -= int64_t{remote_.header.pulse} + remote_.header.space;
    }
    if (frame.empty()) {
      *reason = "it holds no pulse";
      return Frame::kNotSent;
    }
    for (uint64_t duration : frame) {
      if (duration > kLircMaxDuration) {
        *reason = "a pulse or space of it would last over 2147483647 us";
        return Frame::kFailed;
      }
    }
    uint64_t gap = remote_.gap;
    if (usesRepeatCode && remote_.repeatGap > 0) {
      gap = remote_.repeatGap;
    } else if ((remote_.flags & kLircConstLength) != 0) {
      if (length >= int64_t{remote_.gap}) {
        *reason = "at " + std::to_string(length) + " us it does not fit its constant length (gap " +
                  std::to_string(remote_.gap) + " us)";
        return Frame::kNotSent;
      }
      gap = static_cast<uint64_t>(int64_t{remote_.gap} - length);
      if (gap > kLircMaxDuration) {
        *reason = "its gap would last over 2147483647 us";
        return Frame::kFailed;
      }
    }
    for (uint64_t duration : frame) out->push_back(static_cast<uint32_t>(duration));
    out->push_back(static_cast<uint32_t>(gap));
    return Frame::kSent;
  }

 private:
  bool biphase() const { return (remote_.flags & (kLircShiftEnc | kLircRc6)) != 0; }

  // Sends `count` bits of the code from bit `first` (counted from the most
  // significant of all pre_data, code and post_data bits).
  void sendBits(uint32_t first, uint32_t count, SendBuffer* buffer) const {
    for (uint32_t i = first; i < first + count; ++i) {
      uint32_t fromLsb = total_ - 1 - i;
      bool bit = ((code_ >> fromLsb) & 1) != 0;
      uint64_t times = 1;
      if ((remote_.flags & kLircRc6) != 0 && ((remote_.rc6Mask >> fromLsb) & 1) != 0) times = 2;
      const LircPair& timing = bit ? remote_.one : remote_.zero;
      if (biphase() && bit) {
        buffer->space(timing.space * times);
        buffer->pulse(timing.pulse * times);
      } else {
        buffer->pulse(timing.pulse * times);
        buffer->space(timing.space * times);
      }
    }
  }

  void encodedFrame(bool isRepeat, bool usesRepeatCode, SendBuffer* buffer) const {
    const LircRemote& r = remote_;
    bool withHeader = usesRepeatCode ? (r.flags & kLircRepeatHeader) != 0
                                     : !(isRepeat && (r.flags & kLircNoHeadRep) != 0);
    if (withHeader && r.header.isSet()) {
      buffer->pulse(r.header.pulse);
      buffer->space(r.header.space);
    }
    if (r.plead != 0) buffer->pulse(r.plead);
    if (usesRepeatCode) {
      buffer->pulse(r.repeat.pulse);
      buffer->space(r.repeat.space);
    } else {
      if (r.preDataBits > 0) {
        sendBits(0, r.preDataBits, buffer);
        if (r.pre.isSet()) {
          buffer->pulse(r.pre.pulse);
          buffer->space(r.pre.space);
        }
      }
      sendBits(r.preDataBits, r.bits, buffer);
      if (r.postDataBits > 0) {
        if (r.post.isSet()) {
          buffer->pulse(r.post.pulse);
          buffer->space(r.post.space);
        }
        sendBits(r.preDataBits + r.bits, r.postDataBits, buffer);
      }
    }
    if (r.ptrail != 0) buffer->pulse(r.ptrail);
    if (!usesRepeatCode && r.foot.isSet() && !(isRepeat && (r.flags & kLircNoFootRep) != 0)) {
      buffer->space(r.foot.space);
      buffer->pulse(r.foot.pulse);
    }
  }

  const LircRemote& remote_;
  const Durations* raw_ = nullptr;
  uint64_t code_ = 0;
  uint32_t total_ = 0;
};

}  // namespace

LircFile parseLirc(std::string_view text) {
  LircFile file;
  Reader reader(&file);
  forEachLine(text, [&reader](std::string_view line, int) { reader.readLine(line); });
  reader.finish();
  std::stable_sort(file.notes.begin(), file.notes.end(),
                   [](const LircNote& a, const LircNote& b) { return a.line < b.line; });
  return file;
}

std::string lircRemoteUnrenderable(const LircRemote& remote) {
  std::vector<std::string> reasons = remote.unrendered;
  uint64_t total = uint64_t{remote.preDataBits} + remote.bits + remote.postDataBits;
  if (total > kMaxBits) {
    reasons.push_back(std::to_string(total) + " bits in a code, over LIRC's 64");
  }
  // LIRC looks at zero alone: without it, the codes are taken for those of
  // a receiver that decodes them itself, and no signal is sent.
  if (!remote.raw && remote.zero.pulse == 0 && remote.zero.space == 0) {
    reasons.push_back(
        "no timing for a 0 bit (zero is 0 0): codes for a receiver that "
        "decodes them itself");
  }
  if (remote.gap == 0) reasons.push_back("no gap");
  if (remote.raw && remote.repeat.isSet()) {
    reasons.push_back("a repeat code with raw codes, whose repeats LIRC sends cut short");
  }
  std::string joined;
  for (const std::string& reason : reasons) {
    if (!joined.empty()) joined += "; ";
    joined += reason;
  }
  return joined;
}

bool renderLircCode(const LircRemote& remote, const LircCode& code, Signal* signal,
                    std::string* why, std::string* warning, bool firstPress) {
  std::string reason = lircRemoteUnrenderable(remote);
  if (!reason.empty()) {
    *why = "the remote cannot be rendered: " + reason;
    return false;
  }
  FrameRenderer renderer(remote);
  if (remote.raw) {
    if (code.raw.empty()) {
      *why = "no durations";
      return false;
    }
    if (code.raw.size() % 2 == 0) {
      *why = std::to_string(code.raw.size()) +
             " durations, which end with a space (LIRC wants the last to be a pulse)";
      return false;
    }
    if (std::find(code.raw.begin(), code.raw.end(), 0u) != code.raw.end()) {
      *why = "a duration of 0 (LIRC refuses to send it)";
      return false;
    }
    renderer.setRaw(&code.raw);
  } else {
    if (code.values.size() != 1) {
      *why = code.values.empty()
                 ? "no code"
                 : std::to_string(code.values.size()) + " codes for one key (not rendered)";
      return false;
    }
    uint64_t value = code.values[0];
    if (lowBits(value, remote.bits) != value && warning != nullptr) {
      *warning = "code wider than the remote's " + std::to_string(remote.bits) +
                 " bits: LIRC sends its low bits, and so does this";
    }
    renderer.setCode(value, firstPress);
  }
  Signal rendered;
  rendered.carrierHz = remote.frequency;
  rendered.dutyCycle = remote.dutyCycle;
  std::string notSent;  // why the first frame LIRC leaves out is left out
  for (uint32_t i = 0; i <= remote.minRepeat + 1; ++i) {
    bool isRepeat = i > 0;
    std::string reason;
    FrameRenderer::Frame frame = renderer.appendFrame(
        isRepeat, i <= remote.minRepeat ? &rendered.once : &rendered.repeat, &reason);
    if (frame == FrameRenderer::Frame::kFailed) {
      *why = reason;
      return false;
    }
    if (frame == FrameRenderer::Frame::kNotSent && notSent.empty()) {
      notSent = std::string(isRepeat ? "a repeat frame" : "the first frame") +
                ", which LIRC does not send: " + reason;
    }
  }
  if (rendered.once.empty() && rendered.repeat.empty()) {
    *why = "LIRC sends nothing for it: " + notSent;
    return false;
  }
  if (!notSent.empty() && warning != nullptr) {
    if (!warning->empty()) *warning += "; ";
    *warning += "rendered without " + notSent;
  }
  *signal = std::move(rendered);
  return true;
}

LircSignals readLirc(std::string_view text) {
  LircFile file = parseLirc(text);
  LircSignals result;
  result.notes = std::move(file.notes);
  result.remotes.reserve(file.remotes.size());
  for (const LircRemote& remote : file.remotes) {
    LircRemoteSignals rendered;
    rendered.name = remote.name;
    rendered.line = remote.line;
    rendered.endLine = remote.endLine;
    std::string reason = lircRemoteUnrenderable(remote);
    if (!reason.empty()) {
      rendered.skipped = true;
      result.notes.push_back(
          LircNote{LircNote::kSkipped, remote.line, remote.name, "", "not rendered: " + reason});
      result.remotes.push_back(std::move(rendered));
      continue;
    }
    rendered.keys.reserve(remote.codes.size());
    for (const LircCode& code : remote.codes) {
      LircKey key;
      std::string why, warning;
      if (renderLircCode(remote, code, &key.signal, &why, &warning)) {
        key.name = code.name;
        key.line = code.line;
        rendered.keys.push_back(std::move(key));
      } else {
        result.notes.push_back(LircNote{LircNote::kSkipped, code.line, remote.name, code.name,
                                        "not rendered: " + why});
      }
      if (!warning.empty()) {
        result.notes.push_back(
            LircNote{LircNote::kWarning, code.line, remote.name, code.name, warning});
      }
    }
    result.remotes.push_back(std::move(rendered));
  }
  std::stable_sort(result.notes.begin(), result.notes.end(),
                   [](const LircNote& a, const LircNote& b) { return a.line < b.line; });
  return result;
}

std::string describeNote(const LircNote& note) {
  std::string text = "line " + std::to_string(note.line) + ": ";
  if (!note.remote.empty()) text += "remote " + note.remote + ": ";
  if (!note.key.empty()) text += "key " + note.key + ": ";
  return text + note.text;
}

}  // namespace irsignal
