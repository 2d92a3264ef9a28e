// irhost decode: what Pronto learned codes are in protocol terms (the
// protocol and its parameters, what the once and repeat parts hold, or
// unknown with the protocol a code comes near), one line per code. Codes
// come as arguments or one per line on standard input; no plug-in is
// needed, so the command runs wherever the tool does.
#include <cstdint>
#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include "code_protocol.h"
#include "commands.h"
#include "console.h"
#include "host_os.h"
#include "irsignal/captures.h"

namespace {

bool hasBlank(const std::string& text) { return text.find_first_of(" \t") != std::string::npos; }

// A header word's value, or -1 when the word is not four hex digits.
long hexWord(const std::string& word) {
  if (word.size() != 4) return -1;
  long value = 0;
  for (char c : word) {
    int digit = c >= '0' && c <= '9'   ? c - '0'
                : c >= 'a' && c <= 'f' ? c - 'a' + 10
                : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                       : -1;
    if (digit < 0) return -1;
    value = value * 16 + digit;
  }
  return value;
}

// Cuts a run of words into codes by the pair counts in each code's header
// (its third and fourth words). Where the words do not make a header, or
// fewer words are left than it counts, the rest of the run is one code (a
// text that the reader then refuses, and says why).
void cutWords(const std::vector<std::string>& words, std::vector<std::string>* codes) {
  size_t at = 0;
  while (at < words.size()) {
    size_t take = words.size() - at;
    if (take >= 4) {
      long once = hexWord(words[at + 2]);
      long repeat = hexWord(words[at + 3]);
      if (once >= 0 && repeat >= 0) {
        size_t length = 4 + 2 * static_cast<size_t>(once + repeat);
        if (length <= take) take = length;
      }
    }
    std::string code;
    for (size_t k = at; k < at + take; ++k) code += (k == at ? "" : " ") + words[k];
    codes->push_back(std::move(code));
    at += take;
  }
}

// The codes of the arguments: an argument with a blank in it is one code
// (a code given in quotes); a run of arguments without blanks is a run of
// words, cut into codes by their headers.
std::vector<std::string> codesOfArguments(const std::vector<std::string>& arguments) {
  std::vector<std::string> codes;
  std::vector<std::string> words;
  for (const std::string& argument : arguments) {
    if (!hasBlank(argument)) {
      words.push_back(argument);
      continue;
    }
    cutWords(words, &codes);
    words.clear();
    codes.push_back(argument);
  }
  cutWords(words, &codes);
  return codes;
}

// The lines of standard input that hold more than blanks, each one code.
std::vector<std::string> codesOfInput() {
  std::vector<std::string> codes;
  std::string line;
  while (std::getline(std::cin, line)) {
    if (line.find_first_not_of(" \t\r") != std::string::npos) codes.push_back(line);
  }
  return codes;
}

}  // namespace

int runDecode(const std::vector<std::string>& arguments) {
  bool fromInput = arguments.empty() || (arguments.size() == 1 && arguments[0] == "-");
  if (arguments.empty() && host::stdinIsTerminal()) {
    message(
        "irhost: decode needs codes: Pronto text as arguments, or one code per line on "
        "standard input (irhost decode - < codes.txt)\n");
    return kExitUsage;
  }
  std::vector<std::string> codes = fromInput ? codesOfInput() : codesOfArguments(arguments);
  if (codes.empty()) {
    message("irhost: no code to decode%s\n", fromInput ? " on standard input" : "");
    return kExitUsage;
  }
  size_t refused = 0;
  std::string error;
  for (const std::string& code : codes) {
    irsignal::Reading reading;
    if (irsignal::readCode(code, &reading, &error)) {
      std::printf("%s\n", readingLine(reading).c_str());
    } else {
      ++refused;
      std::printf("not a Pronto code: %s\n", error.c_str());
    }
  }
  std::fflush(stdout);
  if (refused == 0) return kExitOk;
  message(
      "irhost: %zu of %zu %s not a Pronto learned code (0000, the carrier word, the two "
      "pair counts, then the bursts, in groups of four hex digits)\n",
      refused, codes.size(),
      codes.size() == 1 ? "text is"
      : refused == 1    ? "texts is"
                        : "texts are");
  return kExitUsage;
}
