// Reading lircd.conf files and rendering their keys as LIRC's transmitter
// sends them. The reader is a line-by-line state machine (outside a remote,
// in its fields, in its codes or raw_codes); the renderer replays LIRC's
// send buffer, whose merging of pulses and spaces decides the durations.
#include "irsignal/lirc.h"

#include <algorithm>
#include <cstdio>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "irsignal/protocols.h"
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
  uint32_t flag;    // 0: known to LIRC, not rendered here (see `why`)
  bool isProtocol;  // at most one protocol per remote
  const char* why;  // for a flag of 0: why the remote is not rendered
};

const char kLircCannotSend[] = "LIRC itself cannot send this protocol";

const FlagName kFlagNames[] = {
    {"SPACE_ENC", kLircSpaceEnc, true, nullptr},
    {"SHIFT_ENC", kLircShiftEnc, true, nullptr},
    {"RC5", kLircShiftEnc, true, nullptr},
    {"RC6", kLircRc6, true, nullptr},
    {"RAW_CODES", kLircRawCodes, true, nullptr},
    {"RCMM", kLircRcmm, true, nullptr},
    {"SPACE_FIRST", kLircSpaceFirst, true, nullptr},
    {"XMP", kLircXmp, true, nullptr},
    {"GRUNDIG", 0, true, kLircCannotSend},
    {"BO", 0, true, kLircCannotSend},
    {"SERIAL", 0, true, kLircCannotSend},
    {"GOLDSTAR", 0, true, "LIRC no longer reads this flag"},
    {"REVERSE", kLircReverse, false, nullptr},
    {"NO_HEAD_REP", kLircNoHeadRep, false, nullptr},
    {"NO_FOOT_REP", kLircNoFootRep, false, nullptr},
    {"CONST_LENGTH", kLircConstLength, false, nullptr},
    {"REPEAT_HEADER", kLircRepeatHeader, false, nullptr},
};

// The reader: one pass over the lines, one state.
class Reader {
 public:
  // Each remote goes to `onRemote` as its block ends; notes to `notes`.
  Reader(std::function<void(LircRemote&&)> onRemote, std::vector<LircNote>* notes)
      : onRemote_(std::move(onRemote)), notes_(notes) {}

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
    notes_->push_back(std::move(added));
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
    notes_->push_back(std::move(added));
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
    onRemote_(std::move(remote_));
    remote_ = LircRemote();
    state_ = State::kOutside;
  }

  // What only the whole remote shows: the name, the toggle bit against the
  // length of a code, codes against the kind of section.
  void checkRemote() {
    if (remote_.name.empty()) {
      remote_.unrendered.push_back("no name");
      notes_->push_back({LircNote::kError, remote_.line, "", "", "the remote has no name"});
    } else {
      auto seen = remoteLines_.emplace(remote_.name, remote_.line);
      if (!seen.second) {
        notes_->push_back(
            {LircNote::kWarning, remote_.line, remote_.name, "",
             "a remote of this name is already on line " + std::to_string(seen.first->second)});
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
      if ((remote_.flags & kLircRc6) != 0 && remote_.rc6Mask == 0) remote_.rc6Mask = bit;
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
      strayDurations_ = false;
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
    } else if (field == "two") {
      pairField(&remote_.two);
    } else if (field == "three") {
      pairField(&remote_.three);
    } else if (field == "plead") {
      durationField(&remote_.plead);
    } else if (field == "ptrail") {
      durationField(&remote_.ptrail);
    } else if (field == "gap") {
      // With a second value LIRC sends the smaller of the two.
      uint64_t value;
      if (number(1, kLircMaxDuration, &value)) remote_.gap = static_cast<uint32_t>(value);
      remote_.gap2 = 0;
      if (words_.size() >= 3 && parseNumber(words_[2], &value)) {
        if (number(2, kLircMaxDuration, &value)) remote_.gap2 = static_cast<uint32_t>(value);
        warnExtraWords(3);
      } else {
        warnExtraWords(2);
      }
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
      wideField(&remote_.repeatMask);
    } else if (field == "toggle_mask") {
      wideField(&remote_.toggleMask);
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
        remote_.unrendered.push_back("flag " + std::string(known->name) + ": " + known->why);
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

  // Ends the open raw key. LIRC takes a key's durations from the lines
  // below its name and ignores words after the name; where no line below
  // holds any, those words are taken (LIRC would refuse the file).
  void closeRawKey() {
    Durations nameLine = std::move(rawNameLine_);
    rawNameLine_.clear();
    if (!rawKeyOpen_) return;
    rawKeyOpen_ = false;
    if (rawKeyBroken_) return;
    if (!nameLine.empty()) {
      if (rawKey_.raw.empty()) {
        rawKey_.raw = std::move(nameLine);
      } else {
        notes_->push_back({LircNote::kWarning, rawKey_.line, remote_.name, rawKey_.name,
                           "durations on the name line ignored, as LIRC ignores them"});
      }
    }
    if (newKey(rawKey_.name)) remote_.codes.push_back(std::move(rawKey_));
  }

  // Reads durations from word `from` of the line into `*into`; false (after
  // a note) for a word that is none.
  bool readDurations(size_t from, Durations* into) {
    for (size_t i = from; i < words_.size(); ++i) {
      uint64_t value;
      if (!parseNumber(words_[i], &value) || value > kLircMaxDuration) {
        note(LircNote::kError,
             "\"" + std::string(words_[i]) + "\" is not a duration (0 to 2147483647): skipped",
             rawKey_.name);
        return false;
      }
      into->push_back(static_cast<uint32_t>(value));
    }
    return true;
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
    if (equalsNoCase(words_[0], "name")) {
      closeRawKey();
      if (words_.size() < 2) {
        // The durations below belong to no key: passed over, with this note.
        note(LircNote::kError, "\"name\" without a key name: the durations below it are skipped");
        strayDurations_ = true;
        return;
      }
      rawKey_ = LircCode();
      rawKey_.name = std::string(words_[1]);
      rawKey_.line = lineNumber_;
      rawKeyOpen_ = true;
      rawKeyBroken_ = false;
      strayDurations_ = false;
      // Words after the name that are no durations are ignored, as LIRC
      // ignores every word there.
      for (size_t i = 2; i < words_.size(); ++i) {
        uint64_t value;
        if (!parseNumber(words_[i], &value) || value > kLircMaxDuration) {
          warnExtraWords(2);
          rawNameLine_.clear();
          break;
        }
        rawNameLine_.push_back(static_cast<uint32_t>(value));
      }
      return;
    }
    if (!rawKeyOpen_) {
      if (!strayDurations_) note(LircNote::kError, "durations before the first \"name\": skipped");
      strayDurations_ = true;
      return;
    }
    if (!rawKeyBroken_) rawKeyBroken_ = !readDurations(0, &rawKey_.raw);
  }

  std::function<void(LircRemote&&)> onRemote_;
  std::vector<LircNote>* notes_;
  std::unordered_map<std::string, int> remoteLines_;  // the first line of each remote name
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
  Durations rawNameLine_;  // durations written on the open raw key's name line
  bool rawKeyOpen_ = false;
  bool rawKeyBroken_ = false;
  bool strayDurations_ = false;  // durations that belong to no key are being passed over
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

// Which bits are set in `value`.
int bitCount(uint64_t value) {
  int count = 0;
  for (; value != 0; value &= value - 1) ++count;
  return count;
}

// The bits of a key's code as LIRC keeps them: its low `bits`, reversed
// under REVERSE (which LIRC applies as it reads the file, to the first code
// of a key alone).
uint64_t keptCode(const LircRemote& r, uint64_t value, bool firstOfKey = true) {
  uint64_t kept = lowBits(value, r.bits);
  return firstOfKey && (r.flags & kLircReverse) != 0 ? reverseBits(kept, r.bits) : kept;
}

// LIRC's toggle_bit_mask state for press `press` (1 for the first): it
// starts from the remote's first code, and every press flips every bit of
// the mask.
uint64_t toggleBitState(const LircRemote& r, int press) {
  uint64_t state = 0;
  if (!r.raw && !r.codes.empty() && !r.codes[0].values.empty()) {
    state = keptCode(r, r.codes[0].values[0]) & r.toggleBitMask;
    if (state != 0) state ^= r.toggleBitMask;
  }
  return press % 2 == 1 ? state ^ r.toggleBitMask : state;
}

// One frame of a key as LIRC builds it.
struct FrameShape {
  bool isRepeat = false;    // any frame after the first of a press
  bool repeatCode = false;  // the remote's repeat code instead of the key's code
  size_t value = 0;         // which of the key's codes
  bool toggled = false;     // toggle_mask flipped (every other frame sent)
};

// Renders the frames of one key with their gaps.
class FrameRenderer {
 public:
  FrameRenderer(const LircRemote& remote, const LircCode& code, int press)
      : remote_(remote), code_(code), toggleState_(toggleBitState(remote, press)) {}

  enum class Frame { kSent, kNotSent, kFailed };

  // Appends one frame and the gap after it to `out`. A frame that LIRC does
  // not send (no pulse in it, or too long for its constant length) adds
  // nothing, not even a gap: kNotSent, with the reason in `*reason`.
  // kFailed, with the reason, when a duration would outgrow what LIRC holds.
  Frame appendFrame(const FrameShape& shape, Durations* out, std::string* reason) {
    if (remote_.raw && !shape.repeatCode) return appendRawFrame(out, reason);
    SendBuffer buffer;
    encodedFrame(shape, &buffer);
    uint64_t sent = 0;
    std::vector<uint64_t>& frame = buffer.finish(&sent);
    // Under NO_HEAD_REP LIRC leaves the header out of the constant length
    // of a first frame: it takes off its two values, sent or not.
    int64_t length = static_cast<int64_t>(sent);
    if (!remote_.raw && !shape.isRepeat && (remote_.flags & kLircNoHeadRep) != 0) {
      length -= int64_t{remote_.header.pulse} + remote_.header.space;
    }
    if (remote_.raw && shape.repeatCode) {
      // LIRC builds the repeat code, then sends as many durations from the
      // start of the raw code it sent before: its buffer still points there.
      // Where the repeat code is the longer, LIRC reads past the raw code
      // onto a 0 and sends nothing.
      if (frame.size() > code_.raw.size()) {
        *reason = "its repeat code is longer than the raw code, whose start LIRC sends for it";
        return Frame::kNotSent;
      }
      frame.assign(code_.raw.begin(), code_.raw.begin() + static_cast<long>(frame.size()));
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
    // LIRC sends the smaller of gap's two values.
    uint64_t minGap = remote_.gap2 != 0 && remote_.gap2 < remote_.gap ? remote_.gap2 : remote_.gap;
    uint64_t gap = minGap;
    if (shape.repeatCode && remote_.repeatGap > 0) {
      gap = remote_.repeatGap;
    } else if ((remote_.flags & kLircConstLength) != 0) {
      if (length >= static_cast<int64_t>(minGap)) {
        *reason = "at " + std::to_string(length) + " us it does not fit its constant length (gap " +
                  std::to_string(minGap) + " us)";
        return Frame::kNotSent;
      }
      gap = static_cast<uint64_t>(static_cast<int64_t>(minGap) - length);
      if (gap > kLircMaxDuration) {
        *reason = "its gap would last over 2147483647 us";
        return Frame::kFailed;
      }
    }
    for (uint64_t duration : frame) out->push_back(static_cast<uint32_t>(duration));
    out->push_back(static_cast<uint32_t>(gap));
    lastGap_ = gap;
    return Frame::kSent;
  }

  // The gap after the last frame sent.
  uint64_t lastGap() const { return lastGap_; }

 private:
  // LIRC sends a raw code as it is (a pulse-ended list of nonzero
  // durations, which keyCanBeSent has checked), without merging.
  Frame appendRawFrame(Durations* out, std::string* reason) {
    uint64_t sum = 0;
    for (uint32_t d : code_.raw) sum += d;
    uint64_t minGap = remote_.gap2 != 0 && remote_.gap2 < remote_.gap ? remote_.gap2 : remote_.gap;
    uint64_t gap = minGap;
    if ((remote_.flags & kLircConstLength) != 0) {
      if (sum >= minGap) {
        *reason = "at " + std::to_string(sum) + " us it does not fit its constant length (gap " +
                  std::to_string(minGap) + " us)";
        return Frame::kNotSent;
      }
      gap = minGap - sum;
    }
    out->insert(out->end(), code_.raw.begin(), code_.raw.end());
    out->push_back(static_cast<uint32_t>(gap));
    lastGap_ = gap;
    return Frame::kSent;
  }

  // LIRC takes any remote with an rc6_mask for an RC6 one.
  bool biphase() const {
    return (remote_.flags & (kLircShiftEnc | kLircRc6)) != 0 || remote_.rc6Mask != 0;
  }

  // Sets the bits of the frame: pre_data, the code and post_data as LIRC
  // sends them (reversed first under REVERSE, the repeat mask flipped in a
  // repeat's code, then the toggle bits of the press and of the frame).
  void setCode(const FrameShape& shape) {
    const LircRemote& r = remote_;
    uint64_t pre = lowBits(r.preData, r.preDataBits);
    uint64_t data = keptCode(r, code_.values[shape.value], shape.value == 0);
    if (shape.isRepeat) data = lowBits(data ^ r.repeatMask, r.bits);
    uint64_t post = lowBits(r.postData, r.postDataBits);
    if ((r.flags & kLircReverse) != 0) {
      pre = reverseBits(pre, r.preDataBits);
      post = reverseBits(post, r.postDataBits);
    }
    total_ = r.preDataBits + r.bits + r.postDataBits;
    uint64_t all = pre;
    all = r.bits == 64 ? data : (all << r.bits) | data;
    all = r.postDataBits == 64 ? post : (all << r.postDataBits) | post;
    bits_ = all;
    // LIRC sends RC-MM and XMP symbols without looking at a toggle.
    if ((r.flags & (kLircRcmm | kLircXmp)) != 0) return;
    // A single toggle bit is set as the state says, several are flipped.
    uint64_t mask = lowBits(r.toggleBitMask, total_);
    if (bitCount(r.toggleBitMask) == 1) {
      all = (all & ~mask) | (toggleState_ & mask);
    } else {
      all ^= toggleState_ & mask;
    }
    if (shape.toggled) all ^= lowBits(r.toggleMask, total_);
    bits_ = all;
  }

  // Sends `count` bits of the code from bit `first` (counted from the most
  // significant of all pre_data, code and post_data bits), as LIRC does:
  // RC-MM two bits a symbol and XMP four, each only where the part starts
  // and ends on a whole symbol.
  void sendBits(uint32_t first, uint32_t count, SendBuffer* buffer) const {
    const LircRemote& r = remote_;
    auto bitAt = [&](uint32_t i) { return (bits_ >> (total_ - 1 - i)) & 1; };
    if ((r.flags & kLircRcmm) != 0) {
      if (count % 2 != 0 || first % 2 != 0) return;
      const LircPair* symbols[] = {&r.zero, &r.one, &r.two, &r.three};
      for (uint32_t i = first; i < first + count; i += 2) {
        const LircPair* symbol = symbols[bitAt(i) << 1 | bitAt(i + 1)];
        buffer->pulse(symbol->pulse);
        buffer->space(symbol->space);
      }
      return;
    }
    if ((r.flags & kLircXmp) != 0) {
      if (count % 4 != 0 || first % 4 != 0) return;
      for (uint32_t i = first; i < first + count; i += 4) {
        uint64_t nibble = bitAt(i) << 3 | bitAt(i + 1) << 2 | bitAt(i + 2) << 1 | bitAt(i + 3);
        buffer->pulse(r.zero.pulse);
        buffer->space(r.zero.space + nibble * r.one.space);
      }
      return;
    }
    bool spaceFirst = (r.flags & kLircSpaceFirst) != 0;
    for (uint32_t i = first; i < first + count; ++i) {
      bool doubled = ((r.rc6Mask >> (total_ - 1 - i)) & 1) != 0;
      uint64_t times = doubled ? 2 : 1;
      if (bitAt(i) != 0) {
        if (biphase() || spaceFirst) {
          buffer->space(r.one.space * (biphase() ? times : 1));
          buffer->pulse(r.one.pulse * (biphase() ? times : 1));
        } else {
          buffer->pulse(r.one.pulse);
          buffer->space(r.one.space);
        }
      } else if (doubled || !spaceFirst) {
        buffer->pulse(r.zero.pulse * times);
        buffer->space(r.zero.space * times);
      } else {
        buffer->space(r.zero.space);
        buffer->pulse(r.zero.pulse);
      }
    }
  }

  void encodedFrame(const FrameShape& shape, SendBuffer* buffer) {
    const LircRemote& r = remote_;
    bool withHeader = shape.repeatCode ? (r.flags & kLircRepeatHeader) != 0
                                      : !(shape.isRepeat && (r.flags & kLircNoHeadRep) != 0);
    if (withHeader && r.header.isSet()) {
      buffer->pulse(r.header.pulse);
      buffer->space(r.header.space);
    }
    if (r.plead != 0) buffer->pulse(r.plead);
    if (shape.repeatCode) {
      buffer->pulse(r.repeat.pulse);
      buffer->space(r.repeat.space);
    } else {
      setCode(shape);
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
    if (!shape.repeatCode && r.foot.isSet() && !(shape.isRepeat && (r.flags & kLircNoFootRep) != 0)) {
      buffer->space(r.foot.space);
      buffer->pulse(r.foot.pulse);
    }
  }

  const LircRemote& remote_;
  const LircCode& code_;
  uint64_t toggleState_;
  uint64_t lastGap_ = 0;
  uint64_t bits_ = 0;
  uint32_t total_ = 0;
};

// What changes from one frame of a held key to the next: which of its codes
// LIRC sends (it walks them in turn; under XMP it starts again from the
// second), and whether toggle_mask flips the frame.
struct TurnState {
  size_t next = 0;     // LIRC's transmit state: 0 for the first code, else the index
  size_t toggles = 0;  // frames of the key's code sent so far

  bool operator==(const TurnState& o) const {
    return next == o.next && toggles % 2 == o.toggles % 2;
  }
};

// The frame LIRC sends in state `state`, and the state after it.
FrameShape frameIn(const LircRemote& remote, bool isRepeat, const TurnState& state) {
  FrameShape shape;
  shape.isRepeat = isRepeat;
  shape.repeatCode = isRepeat && remote.repeat.isSet();
  shape.value = state.next;
  shape.toggled = remote.toggleMask != 0 && state.toggles % 2 == 1;
  return shape;
}

TurnState stateAfter(const LircRemote& remote, const LircCode& code, const FrameShape& shape,
                     TurnState state, FrameRenderer::Frame frame) {
  if (!shape.repeatCode && remote.toggleMask != 0) ++state.toggles;
  // A frame that outgrows its constant length fails before LIRC moves on.
  bool moves = frame == FrameRenderer::Frame::kSent ||
               (frame == FrameRenderer::Frame::kNotSent && (remote.flags & kLircConstLength) == 0);
  if (moves && code.values.size() > 1) {
    state.next = state.next + 1 < code.values.size() ? state.next + 1
                 : (remote.flags & kLircXmp) != 0    ? 1
                                                     : 0;
  }
  return state;
}

// The remote with its toggle_bit_mask taken away: its keys as written.
LircRemote asWritten(const LircRemote& remote) {
  LircRemote copy = remote;
  copy.toggleBitMask = 0;
  return copy;
}

// A warning for a raw remote with a repeat code: what LIRC sends instead.
std::string rawRepeatWarning(const LircRemote& remote) {
  return "LIRC sends, for each repeat, durations from the start of the raw code where its repeat "
         "code (repeat " +
         std::to_string(remote.repeat.pulse) + " " + std::to_string(remote.repeat.space) +
         ") belongs, and so does this";
}

}  // namespace

LircFile parseLirc(std::string_view text) {
  LircFile file;
  Reader reader([&file](LircRemote&& remote) { file.remotes.push_back(std::move(remote)); },
                &file.notes);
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
  std::string joined;
  for (const std::string& reason : reasons) {
    if (!joined.empty()) joined += "; ";
    joined += reason;
  }
  return joined;
}

bool lircHasManyToggleBits(const LircRemote& remote) {
  uint64_t total = uint64_t{remote.preDataBits} + remote.bits + remote.postDataBits;
  return !remote.raw && bitCount(lowBits(remote.toggleBitMask,
                                         total > 64 ? 64 : static_cast<uint32_t>(total))) > 1;
}

namespace {

// Whether LIRC can send `code` of a renderable `remote` at all; false with
// the reason in `*why`. `*warning` gets what LIRC sends otherwise than
// written.
bool keyCanBeSent(const LircRemote& remote, const LircCode& code, std::string* why,
                  std::string* warning) {
  std::string reason = lircRemoteUnrenderable(remote);
  if (!reason.empty()) {
    *why = "the remote cannot be rendered: " + reason;
    return false;
  }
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
    if (remote.repeat.isSet()) *warning = rawRepeatWarning(remote);
    return true;
  }
  if (code.values.empty()) {
    *why = "no code";
    return false;
  }
  for (uint64_t value : code.values) {
    if (lowBits(value, remote.bits) != value) {
      *warning = "code wider than the remote's " + std::to_string(remote.bits) +
                 " bits: LIRC sends its low bits, and so does this";
    }
  }
  return true;
}

// The frames of one press of a key, one after the other, as LIRC sends them.
class KeyFrames {
 public:
  KeyFrames(const LircRemote& remote, const LircCode& code, bool firstPress)
      : remote_(remote), code_(code), renderer_(remote, code, firstPress ? 1 : 2) {}

  // Appends the next frame and its gap to `out` (see appendFrame).
  FrameRenderer::Frame next(Durations* out, std::string* reason) {
    FrameShape shape = frameIn(remote_, sent_ > 0, state_);
    FrameRenderer::Frame frame = renderer_.appendFrame(shape, out, reason);
    state_ = stateAfter(remote_, code_, shape, state_, frame);
    ++sent_;
    return frame;
  }

  const TurnState& state() const { return state_; }

  // Appends what one send of LIRC's holds: a frame, and while the key has
  // further codes to send and the gap is shorter than 10 ms, the frames
  // that follow it, which LIRC joins to it.
  FrameRenderer::Frame nextSend(Durations* out, std::string* reason) {
    constexpr uint64_t kJoinedGap = 10000;
    for (int joined = 0;; ++joined) {
      FrameRenderer::Frame frame = next(out, reason);
      if (frame != FrameRenderer::Frame::kSent || state_.next == 0 ||
          renderer_.lastGap() >= kJoinedGap || joined == 64) {
        return frame;
      }
    }
  }

 private:
  const LircRemote& remote_;
  const LircCode& code_;
  FrameRenderer renderer_;
  TurnState state_;
  uint32_t sent_ = 0;
};

}  // namespace

bool renderLircCode(const LircRemote& remote, const LircCode& code, Signal* signal,
                    std::string* why, std::string* warning, bool firstPress) {
  std::string warnings;
  if (!keyCanBeSent(remote, code, why, &warnings)) return false;
  KeyFrames frames(remote, code, firstPress);
  Signal rendered;
  rendered.carrierHz = remote.frequency;
  rendered.dutyCycle = remote.dutyCycle;
  std::string notSent;  // why the first frame LIRC leaves out is left out
  TurnState turnStart;
  // The press: the first frame and min_repeat repeats; then the frames of a
  // held key until LIRC's state comes round again (one frame for most
  // remotes, two under toggle_mask, one per code for a key of several).
  const uint32_t onceFrames = remote.minRepeat + 1;
  const uint32_t limit = onceFrames + 2 * static_cast<uint32_t>(code.values.size() + 1);
  for (uint32_t i = 0; i < limit; ++i) {
    if (i == onceFrames) {
      turnStart = frames.state();
    } else if (i > onceFrames && frames.state() == turnStart) {
      break;
    }
    std::string frameReason;
    FrameRenderer::Frame frame =
        frames.next(i < onceFrames ? &rendered.once : &rendered.repeat, &frameReason);
    if (frame == FrameRenderer::Frame::kFailed) {
      *why = frameReason;
      return false;
    }
    if (frame == FrameRenderer::Frame::kNotSent && notSent.empty()) {
      notSent = std::string(i > 0 ? "a repeat frame" : "the first frame") +
                ", which LIRC does not send: " + frameReason;
    }
  }
  // A turn of frames that repeat among themselves is one of them.
  Durations& repeat = rendered.repeat;
  for (size_t period = 2; period < repeat.size(); period += 2) {
    if (repeat.size() % period != 0) continue;
    size_t i = period;
    while (i < repeat.size() && repeat[i] == repeat[i - period]) ++i;
    if (i == repeat.size()) {
      repeat.resize(period);
      break;
    }
  }
  if (rendered.once.empty() && rendered.repeat.empty()) {
    *why = "LIRC sends nothing for it: " + notSent;
    return false;
  }
  if (!notSent.empty()) {
    if (!warnings.empty()) warnings += "; ";
    warnings += "rendered without " + notSent;
  }
  if (warning != nullptr) *warning = warnings;
  *signal = std::move(rendered);
  return true;
}

bool renderLircFrames(const LircRemote& remote, const LircCode& code, uint32_t count,
                      Durations* sent, std::string* why, bool firstPress) {
  std::string warnings;
  if (!keyCanBeSent(remote, code, why, &warnings)) return false;
  KeyFrames frames(remote, code, firstPress);
  Durations out;
  for (uint32_t i = 0; i < count; ++i) {
    std::string reason;
    if (frames.nextSend(&out, &reason) == FrameRenderer::Frame::kFailed) {
      *why = reason;
      return false;
    }
  }
  *sent = std::move(out);
  return true;
}

namespace {

// The key as readLirc imports it: as LIRC sends a first press, but for a
// remote whose toggle_bit_mask has several bits as written, and as a Sharp
// or Denon frame and its second frame where the code and its flipped form
// are those.
bool importLircCode(const LircRemote& remote, const LircCode& code, Signal* signal,
                    std::string* why, std::string* warning) {
  if (!lircHasManyToggleBits(remote)) return renderLircCode(remote, code, signal, why, warning);
  LircRemote frames = asWritten(remote);
  frames.toggleMask = remote.toggleBitMask;
  Signal alternating;
  std::string unused;
  if (frames.minRepeat == 0 && renderLircCode(frames, code, &alternating, &unused)) {
    Decoded decoded = decode(alternating);
    if ((decoded.message.protocol == Protocol::kSharp ||
         decoded.message.protocol == Protocol::kDenon) &&
        decoded.onceIsFrame && decoded.repeatIsRepeatFrame) {
      *signal = std::move(alternating);
      return true;
    }
  }
  return renderLircCode(asWritten(remote), code, signal, why, warning);
}

// Renders every key of `remote`, with a note for each left out.
LircRemoteSignals renderRemote(const LircRemote& remote, std::vector<LircNote>* notes) {
  LircRemoteSignals rendered;
  rendered.name = remote.name;
  rendered.line = remote.line;
  rendered.endLine = remote.endLine;
  rendered.keysWritten = remote.codes.size();
  std::string reason = lircRemoteUnrenderable(remote);
  if (!reason.empty()) {
    rendered.skipped = true;
    size_t keys = remote.codes.size();
    notes->push_back(LircNote{
        LircNote::kSkipped, remote.line, remote.name, "",
        "skipped (" + std::to_string(keys) + (keys == 1 ? " key" : " keys") + "): " + reason});
    return rendered;
  }
  if (lircHasManyToggleBits(remote)) {
    std::string mask = hexText(remote.toggleBitMask);
    notes->push_back(LircNote{
        LircNote::kWarning, remote.line, remote.name, "",
        std::string("toggle_bit_mask ") + mask +
            " has several bits: the keys are taken as written (and, where a code and the code "
            "with those bits flipped are a Sharp or Denon frame and its second frame, both as "
            "the protocol sends them); LIRC flips those bits by a state it takes from the first "
            "code, and so sends most keys otherwise than written"});
  }
  rendered.keys.reserve(remote.codes.size());
  for (const LircCode& code : remote.codes) {
    LircKey key;
    std::string why, warning;
    if (importLircCode(remote, code, &key.signal, &why, &warning)) {
      key.name = code.name;
      key.line = code.line;
      rendered.keys.push_back(std::move(key));
    } else {
      notes->push_back(
          LircNote{LircNote::kSkipped, code.line, remote.name, code.name, "skipped: " + why});
    }
    if (!warning.empty()) {
      notes->push_back(LircNote{LircNote::kWarning, code.line, remote.name, code.name, warning});
    }
  }
  return rendered;
}

}  // namespace

void readLirc(std::string_view text, const std::function<void(LircRemoteSignals&)>& visit,
              std::vector<LircNote>* notes, const ReadProgress& progress) {
  std::vector<LircNote> kept;
  std::vector<LircNote>* out = notes != nullptr ? notes : &kept;
  size_t first = out->size();
  Reader reader(
      [&](LircRemote&& remote) {
        LircRemoteSignals rendered = renderRemote(remote, out);
        visit(rendered);
      },
      out);
  forEachLine(
      text, [&reader](std::string_view line, int) { reader.readLine(line); }, progress);
  reader.finish();
  std::stable_sort(out->begin() + static_cast<long>(first), out->end(),
                   [](const LircNote& a, const LircNote& b) { return a.line < b.line; });
}

LircSignals readLirc(std::string_view text) {
  LircSignals result;
  readLirc(
      text, [&result](LircRemoteSignals& remote) { result.remotes.push_back(std::move(remote)); },
      &result.notes);
  return result;
}

std::string noteText(const LircNote& note) {
  std::string text;
  if (!note.remote.empty()) text += "remote " + note.remote + ": ";
  if (!note.key.empty()) text += "key " + note.key + ": ";
  return text + note.text;
}

std::string describeNote(const LircNote& note) {
  return "line " + std::to_string(note.line) + ": " + noteText(note);
}

}  // namespace irsignal
