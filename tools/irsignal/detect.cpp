// Recognising a source by its first significant line, and a Pronto list by
// the codes the list reader finds in it.
#include "irsignal/detect.h"

#include <string>
#include <vector>

#include "irsignal/pronto.h"
#include "irsignal/pronto_list.h"
#include "irsignal/text.h"

namespace irsignal {
namespace {

bool isBlank(char c) { return static_cast<unsigned char>(c) <= 0x20; }

// The words of `line` in lower case, at most `count` of them.
std::string firstWords(std::string_view line, int count) {
  std::string words;
  size_t i = 0;
  for (int n = 0; n < count; ++n) {
    while (i < line.size() && isBlank(line[i])) ++i;
    if (i == line.size()) break;
    if (!words.empty()) words += ' ';
    while (i < line.size() && !isBlank(line[i])) words += lowerAscii(line[i++]);
  }
  return words;
}

// How many words of `line` are Pronto words.
size_t prontoWordsIn(std::string_view line) {
  size_t count = 0;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && isBlank(line[i])) ++i;
    size_t start = i;
    while (i < line.size() && !isBlank(line[i])) ++i;
    count += prontoWordValue(line.substr(start, i - start)) >= 0 ? 1 : 0;
  }
  return count;
}

// True when `code` holds Pronto words whose pair counts match its length.
bool isWholeProntoCode(std::string_view code) {
  std::vector<uint16_t> words;
  return prontoWords(code, &words) && words.size() >= 4 &&
         words.size() == 4 + 2 * (size_t{words[2]} + words[3]);
}

}  // namespace

SourceFormat detectFormat(std::string_view text) {
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  size_t start = 0;
  bool first = true;
  while (start < text.size()) {
    size_t end = text.find_first_of("\r\n", start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    start = end + 1;
    std::string words = firstWords(line, 4);
    if (words.empty() || words[0] == '#') continue;
    // A Flipper file says so on its first line, even where the value of
    // its file type has slipped onto the next.
    if (first && words.rfind("filetype:", 0) == 0) return SourceFormat::kFlipperIr;
    first = false;
    // LIRC passes over lines of text before a remote, and so does this, up
    // to the first line that holds codes.
    if (firstWords(line, 2) == "begin remote") return SourceFormat::kLircConf;
    if (prontoWordsIn(line) >= 4) break;
  }
  ProntoList list = readProntoList(text);
  for (const ProntoListEntry& entry : list.entries) {
    if (isWholeProntoCode(entry.code)) return SourceFormat::kProntoList;
  }
  return SourceFormat::kUnknown;
}

const char* formatName(SourceFormat format) {
  switch (format) {
    case SourceFormat::kLircConf:
      return "lircd.conf";
    case SourceFormat::kFlipperIr:
      return "Flipper .ir";
    case SourceFormat::kProntoList:
      return "Pronto list";
    case SourceFormat::kUnknown:
      break;
  }
  return "unknown";
}

}  // namespace irsignal
