// Text helpers the readers and writers of the library share: letter case
// folded for ASCII alone (a file reads the same whatever the locale), and a
// text cut into lines at LF, CR LF or a lone CR.
#ifndef TARVEX_TOOLS_IRSIGNAL_TEXT_H_
#define TARVEX_TOOLS_IRSIGNAL_TEXT_H_

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace irsignal {

inline char lowerAscii(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Whether `a` and `b` are the same but for the case of ASCII letters.
inline bool equalsNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (lowerAscii(a[i]) != lowerAscii(b[i])) return false;
  }
  return true;
}

// `word` with its ASCII letters in lower case.
inline std::string lowerCopy(std::string_view word) {
  std::string lower(word);
  for (char& c : lower) c = lowerAscii(c);
  return lower;
}

// "0x" and `value` in upper-case hex digits, at least `digits` of them
// (the same in every build, whatever its C runtime makes of %llX).
inline std::string hexText(uint64_t value, int digits = 1) {
  std::string text;
  do {
    text.insert(text.begin(), "0123456789ABCDEF"[value & 0xF]);
    value >>= 4;
  } while (value != 0 || static_cast<int>(text.size()) < digits);
  return "0x" + text;
}

// Told, now and then, how many bytes of its text a reader has read: for a
// progress line on a long source. May be empty.
using ReadProgress = std::function<void(size_t bytesRead)>;

// Calls visit(line, number) for each line of `text`, numbered from 1,
// without its line end; a last line without one counts too. `progress`
// (when set) hears of every further MiB read.
template <class Visit>
void forEachLine(std::string_view text, Visit visit, const ReadProgress& progress = {}) {
  constexpr size_t kProgressStep = size_t{1} << 20;
  size_t i = 0;
  size_t told = 0;
  int number = 0;
  while (i < text.size()) {
    // The first CR or LF: the LF found first, then a CR before it, each
    // with the library's search for one byte.
    size_t end = text.find('\n', i);
    if (end == std::string_view::npos) end = text.size();
    const char* cr = std::char_traits<char>::find(text.data() + i, end - i, '\r');
    if (cr != nullptr) end = static_cast<size_t>(cr - text.data());
    visit(text.substr(i, end - i), ++number);
    if (end + 1 < text.size() && text[end] == '\r' && text[end + 1] == '\n') ++end;
    i = end + 1;
    if (progress && i - told >= kProgressStep) {
      told = i;
      progress(i);
    }
  }
}

}  // namespace irsignal

#endif  // TARVEX_TOOLS_IRSIGNAL_TEXT_H_
