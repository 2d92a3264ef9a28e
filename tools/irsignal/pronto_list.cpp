// Reading and writing Pronto lists. A line is cut into words at blanks and
// separators; the trailing run of four-hex-digit words is the code, unless
// the code's pair counts show that it starts further in (a name can end in
// such a word: "FADE", "Input 0001").
#include "irsignal/pronto_list.h"

#include <optional>

#include "irsignal/pronto.h"
#include "irsignal/text.h"

namespace irsignal {
namespace {

bool isBlank(char c) { return static_cast<unsigned char>(c) <= 0x20 || c == 0x7F; }

bool isSeparator(char c) { return c == ',' || c == ';' || c == '=' || c == ':' || c == '"'; }

bool isHexWord(std::string_view word) { return prontoWordValue(word) >= 0; }

unsigned hexValue(std::string_view word) { return static_cast<unsigned>(prontoWordValue(word)); }

struct Word {
  std::string_view text;
  size_t at;  // offset in the line
};

void splitWords(std::string_view line, std::vector<Word>* words) {
  words->clear();
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (isBlank(line[i]) || isSeparator(line[i]))) ++i;
    size_t start = i;
    while (i < line.size() && !isBlank(line[i]) && !isSeparator(line[i])) ++i;
    if (i > start) words->push_back(Word{line.substr(start, i - start), start});
  }
}

// The number of words a code that starts with `words` asks for, once its
// pair counts are there.
std::optional<size_t> wordsAskedFor(const std::vector<std::string_view>& words) {
  if (words.size() < 4) return std::nullopt;
  return 4 + 2 * (size_t{hexValue(words[2])} + hexValue(words[3]));
}

std::string_view trimName(std::string_view name) {
  while (!name.empty() && (isBlank(name.front()) || isSeparator(name.front()))) {
    name.remove_prefix(1);
  }
  while (!name.empty() && (isBlank(name.back()) || isSeparator(name.back()))) {
    name.remove_suffix(1);
  }
  return name;
}

class Reader {
 public:
  explicit Reader(ProntoList* list) : list_(list) {}

  void readLine(std::string_view line) {
    ++lineNumber_;
    size_t first = 0;
    while (first < line.size() && isBlank(line[first])) ++first;
    line.remove_prefix(first);
    if (line.empty()) {
      open_ = false;  // a code does not run on past a blank line
      return;
    }
    if (line[0] == '#' || line.substr(0, 2) == "//") return;
    std::string_view quoted;
    bool hasQuoted = false;
    if (line[0] == '"') {
      size_t close = line.find('"', 1);
      if (close != std::string_view::npos) {
        quoted = line.substr(1, close - 1);
        hasQuoted = true;
        line.remove_prefix(close + 1);
      }
    }
    splitWords(line, &words_);
    size_t runStart = words_.size();
    while (runStart > 0 && isHexWord(words_[runStart - 1].text)) --runStart;
    bool hasCode = runStart < words_.size() && (!hasQuoted || runStart == 0);
    if (!hasCode) {
      // Text alone: the name of the code below.
      dropPendingName();
      pendingName_ = std::string(hasQuoted ? quoted : trimName(line));
      pendingLine_ = lineNumber_;
      havePending_ = true;
      open_ = false;
      return;
    }
    size_t codeStart = hasQuoted ? runStart : chooseCodeStart(runStart);
    std::string_view name = hasQuoted ? quoted : trimName(line.substr(0, words_[codeStart].at));
    if (!hasQuoted && name.empty() && open_ && continues(codeStart)) {
      for (size_t i = codeStart; i < words_.size(); ++i) appendWord(words_[i].text);
      return;
    }
    ProntoListEntry entry;
    if (hasQuoted || !name.empty()) {
      entry.name = std::string(name);
      dropPendingName();
    } else if (havePending_) {
      entry.name = pendingName_;
      havePending_ = false;
    } else {
      entry.name = std::to_string(list_->entries.size() + 1);
      entry.named = false;
    }
    entry.line = lineNumber_;
    list_->entries.push_back(std::move(entry));
    codeWords_.clear();
    open_ = true;
    for (size_t i = codeStart; i < words_.size(); ++i) appendWord(words_[i].text);
  }

  void finish() { dropPendingName(); }

 private:
  // How many words a code that starts at words_[start] asks for by its
  // pair counts.
  size_t askedFrom(size_t start) const {
    return 4 + 2 * (size_t{hexValue(words_[start + 2].text)} + hexValue(words_[start + 3].text));
  }

  // Where the code starts in the run of hex words from `runStart`: the one
  // place whose pair counts ask for exactly the words that follow, when
  // there is one; else the whole run.
  size_t chooseCodeStart(size_t runStart) const {
    size_t found = runStart;
    int matches = 0;
    for (size_t start = runStart; start + 4 <= words_.size(); ++start) {
      if (askedFrom(start) == words_.size() - start) {
        found = start;
        ++matches;
      }
    }
    return matches == 1 ? found : runStart;
  }

  // True when the hex words from `codeStart` go on the open code: it holds
  // fewer words than its pair counts ask for (or too few to say), and the
  // line is not a whole code of its own that would overfill it.
  bool continues(size_t codeStart) const {
    std::optional<size_t> asked = wordsAskedFor(codeWords_);
    if (!asked) return true;
    if (codeWords_.size() >= *asked) return false;
    size_t count = words_.size() - codeStart;
    if (codeWords_.size() + count <= *asked) return true;
    return !(count >= 4 && askedFrom(codeStart) == count);
  }

  void appendWord(std::string_view word) {
    std::string& code = list_->entries.back().code;
    if (!code.empty()) code += ' ';
    code.append(word);
    codeWords_.push_back(word);
  }

  void dropPendingName() {
    if (!havePending_) return;
    list_->notes.push_back(
        ProntoListNote{pendingLine_, "text without a code below it: \"" + pendingName_ + "\""});
    havePending_ = false;
  }

  ProntoList* list_;
  int lineNumber_ = 0;
  std::vector<Word> words_;
  std::vector<std::string_view> codeWords_;  // of the open code; views into the entry's text
  bool open_ = false;
  std::string pendingName_;
  int pendingLine_ = 0;
  bool havePending_ = false;
};

}  // namespace

ProntoList readProntoList(std::string_view text, const ReadProgress& progress) {
  ProntoList list;
  Reader reader(&list);
  forEachLine(
      text, [&reader](std::string_view line, int) { reader.readLine(line); }, progress);
  reader.finish();
  return list;
}

std::string writeProntoList(const std::vector<ProntoListEntry>& entries) {
  std::string text;
  std::vector<Word> words;
  for (const ProntoListEntry& entry : entries) {
    std::string code;
    splitWords(entry.code, &words);
    for (const Word& word : words) code.append(" ").append(word.text);
    if (code.empty()) continue;
    std::string name = entry.name;
    for (char& c : name) {
      if (c == '"') c = '\'';
      if (c == '\n' || c == '\r' || c == '\t') c = ' ';
    }
    // Quotes only where the plain line would read back otherwise.
    std::string plain = name + code;
    ProntoList back = readProntoList(plain);
    bool asWritten = back.entries.size() == 1 && back.notes.empty() &&
                     back.entries[0].name == name && back.entries[0].code == code.substr(1);
    text += asWritten ? plain : "\"" + name + "\"" + code;
    text += '\n';
  }
  return text;
}

}  // namespace irsignal
