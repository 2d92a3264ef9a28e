// The remote file's rules: lines, tokens, numbers, settings and the parts of
// a block's lines. Numbers and letter case are done here rather than by the
// C runtime, so that every build reads a file alike.
#include "remotefile/format.h"

namespace {

// The blanks readNumber skips, a wider set than isTokenBlank, which separates tokens at space and
// tab only.
bool isNumberBlank(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

// Bytes outside a to z come back unchanged, accented letters included.
char foldedLetter(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

bool startsWithKeyword(const char* text, size_t length, const char* keyword) {
  size_t n = strlen(keyword);
  // The text need not end in a NUL, so its length is checked before any byte is compared: "Device"
  // with 6 bytes cannot match the 12 of "DeviceNumber".
  if (length < n) return false;
  for (size_t i = 0; i < n; ++i) {
    if (foldedLetter(text[i]) != foldedLetter(keyword[i])) return false;
  }
  return true;
}

}  // namespace

size_t lineTextLength(const char* line, size_t length) {
  // One CR at most is taken off: "ab\r\r" keeps length 3.
  if (length > 0 && line[length - 1] == kCarriageReturn) --length;
  const char* nul = static_cast<const char*>(memchr(line, '\0', length));
  return nul != nullptr ? static_cast<size_t>(nul - line) : length;
}

size_t LineCutter::take(const char* bytes, size_t size) {
  if (ended_) return 0;
  const char* stop = static_cast<const char*>(memchr(bytes, kEndOfFileByte, size));
  if (stop != nullptr) {
    // Cutting `size` here keeps the end byte and all behind it out of end_, so next() never sees
    // them. Lines already taken can still be read after the end.
    size = static_cast<size_t>(stop - bytes);
    ended_ = endByte_ = true;
  }
  end_ += size;
  return size;
}

bool LineCutter::next(const char* buffer, size_t* start, size_t* length, size_t* end) {
  // Only bytes not yet searched are scanned, so a long line that arrives in many pieces is not
  // searched again from its start.
  if (searched_ < end_) {
    const char* feed =
        static_cast<const char*>(memchr(buffer + searched_, kLineFeed, end_ - searched_));
    if (feed != nullptr) {
      // With "ab\r\ncd" in hand the feed is at 3: the text length is 2, `*end` is 4, and the next
      // search starts at 4, where "cd" waits for its line feed.
      size_t at = static_cast<size_t>(feed - buffer);
      *start = start_;
      *length = lineTextLength(buffer + start_, at - start_);
      if (end != nullptr) *end = at + 1;
      start_ = searched_ = at + 1;
      return true;
    }
    searched_ = end_;
  }
  return false;
}

bool isBlankLine(const char* line, const char* end) {
  for (; line < end; ++line) {
    if (!isTokenBlank(*line)) return false;
  }
  return true;
}

// Just one blank behind the token is consumed. For "Up  9" the cursor stops on the second blank,
// which codeText then keeps as part of the code.
bool nextToken(const char** cursor, const char* end, const char** token, size_t* length) {
  const char* p = *cursor;
  while (p < end && isTokenBlank(*p)) ++p;
  if (p == end) {
    *cursor = end;
    return false;
  }
  const char* start = p;
  while (p < end && !isTokenBlank(*p)) ++p;
  *token = start;
  *length = static_cast<size_t>(p - start);
  *cursor = p < end ? p + 1 : end;
  return true;
}

// A code is most of its line: memchr finds its end many bytes at a time.
size_t codeText(const char* from, const char* end, const char** text) {
  while (from < end && (*from == kCarriageReturn || *from == kLineFeed)) ++from;
  size_t length = static_cast<size_t>(end - from);
  const char* stop = static_cast<const char*>(memchr(from, kCarriageReturn, length));
  if (stop != nullptr) length = static_cast<size_t>(stop - from);
  // This search covers only what the first one left, so the earlier of the two line ends wins:
  // "12\n3\r" is cut to 4 bytes, then to 2.
  stop = static_cast<const char*>(memchr(from, kLineFeed, length));
  if (stop != nullptr) length = static_cast<size_t>(stop - from);
  *text = from;
  return length;
}

bool readNumber(const char* text, const char* end, uint32_t* value, const char** stop) {
  const char* p = text;
  while (p < end && isNumberBlank(*p)) ++p;
  bool negative = false;
  if (p < end && (*p == '+' || *p == '-')) {
    negative = *p == '-';
    ++p;
  }
  // A sign alone fails too, before `*value` is written, so a default set by the caller stands.
  if (p >= end || *p < '0' || *p > '9') return false;
  uint32_t v = 0;
  for (; p < end && *p >= '0' && *p <= '9'; ++p) {
    v = v * 10u + static_cast<uint32_t>(*p - '0');  // unsigned: wraps modulo 2^32
  }
  *value = negative ? 0u - v : v;
  if (stop != nullptr) *stop = p;
  return true;
}

size_t formatNumber(uint32_t value, char* out) {
  char digits[kNumberDigits];
  size_t n = 0;
  // The body runs once even for 0, which gives "0". Digits come out lowest first, 305 as 5, 0, 3,
  // and are turned round below.
  do {
    digits[n++] = static_cast<char>('0' + value % 10u);
    value /= 10u;
  } while (value != 0);
  for (size_t i = 0; i < n; ++i) out[i] = digits[n - 1 - i];
  return n;
}

// Reader and writer both take the spelling from here, so a change alters which files are
// understood as well as what is written.
const char* settingKeyword(Setting setting) {
  switch (setting) {
    case kDeviceSetting:
      return "DeviceNumber";
    case kRepeatSetting:
      return "RepeatCount";
    case kNoSetting:
      break;
  }
  return "";
}

Setting settingOf(const char* text, size_t length) {
  // The device keyword is tried first, as the reader always has.
  if (startsWithKeyword(text, length, settingKeyword(kDeviceSetting))) return kDeviceSetting;
  if (startsWithKeyword(text, length, settingKeyword(kRepeatSetting))) return kRepeatSetting;
  return kNoSetting;
}

bool readSetting(const char* line, const char* end, Setting setting, uint32_t* value,
                 const char** stop) {
  // The line must already have matched this setting in settingOf, or the start could lie past
  // `end`. "RepeatCount5" reads 5; "DeviceNumberUp 3" fails at the U.
  return readNumber(line + strlen(settingKeyword(setting)), end, value, stop);
}

namespace {

// The first token of a line that holds one, and *cursor past it.
void firstToken(const char* line, const char* end, const char** cursor, const char** name,
                size_t* length) {
  *cursor = line;
  *name = line;
  *length = 0;
  // The result is not checked: without a token the name simply stays empty.
  nextToken(cursor, end, name, length);
}

}  // namespace

void readHeader(const char* line, const char* end, HeaderFields* header) {
  const char* cursor;
  firstToken(line, end, &cursor, &header->name, &header->nameLength);
  // Zeroed first because readNumber leaves its target alone on failure: "TV x 7" gives 0 and 7.
  header->number1 = 0;
  header->number2 = 0;
  const char* token;
  size_t length;
  if (nextToken(&cursor, end, &token, &length)) {
    // Reading stops at the first character that is no digit, so "12ab" counts as 12.
    readNumber(token, token + length, &header->number1);
    if (nextToken(&cursor, end, &token, &length)) {
      readNumber(token, token + length, &header->number2);
    }
  }
}

void readCommand(const char* line, const char* end, CommandFields* command) {
  const char* cursor;
  firstToken(line, end, &cursor, &command->name, &command->nameLength);
  // Blanks inside the code are kept: "Up 0 1 2" has the name "Up" and the code "0 1 2".
  command->codeLength = codeText(cursor, end, &command->code);
}

size_t readContinuation(const char* line, const char* end, const char** code) {
  const char* cursor = line;
  const char* token;
  size_t length;
  // The two words are skipped whatever they say, so " 0 0 12 34" yields "12 34". With fewer than
  // two, `*code` is not set and only the returned 0 may be used.
  if (!nextToken(&cursor, end, &token, &length) || !nextToken(&cursor, end, &token, &length)) {
    return 0;
  }
  return codeText(cursor, end, code);
}
