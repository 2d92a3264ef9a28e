// irhost decode: what codes send in protocol terms (the protocol and its
// parameters, what the once and repeat parts hold, or unknown with the
// protocol a code comes near or how it is built), one line per code. Codes
// come as Pronto text in arguments or one per line on standard input, or in
// the files import reads (Pronto lists, Flipper .ir files, lircd.conf
// files) and remote files, answered per code with its name and line. No
// plug-in is needed, so the command runs wherever the tool does.
#include <CLI/CLI.hpp>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "codes/code_protocol.h"
#include "commands.h"
#include "console.h"
#include "os/host_os.h"
#include "transfer/import_sources.h"
#include "irsignal/captures.h"
#include "irsignal/detect.h"
#include "irsignal/pronto.h"
#include "irsignal/pronto_predefined.h"
#include "irsignal/text.h"
#include "files/stored_remotes.h"
#include "files/user_files.h"

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }
bool hasBlank(std::string_view text) { return text.find_first_of(" \t") != std::string::npos; }

// A header word's value, or -1 when the word is not four hex digits.
long hexWord(std::string_view word) { return irsignal::prontoWordValue(word); }

// One answer, a line of its own on standard output (whose buffer takes a
// list of many codes in large writes).
void answerLine(const std::string& text) {
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fputc('\n', stdout);
}

struct Tally {
  size_t codes = 0;
  size_t refused = 0;       // texts that are no Pronto code
  bool unreadable = false;  // a file that cannot be read
};

// Answers one code text; `where` follows the answer (" - TV Power, tv.conf
// line 30"), empty for a bare code.
void answer(std::string_view code, const std::string& where, Tally& tally) {
  ++tally.codes;
  irsignal::Reading reading;
  std::string error;
  irsignal::Signal predefined;
  if (irsignal::readCode(code, &reading, &error)) {
    answerLine(readingLine(reading) + where);
  } else if (irsignal::predefinedProntoToSignal(code, &predefined)) {
    // Pronto's predefined formats (5000 RC5...) read as import reads them.
    answerLine(readingLine(irsignal::readSignal(predefined)) + where);
  } else {
    ++tally.refused;
    answerLine("not a Pronto code: " + error + where);
  }
}

// Cuts a run of words into codes by the pair counts in each code's header
// (its third and fourth words) and answers each. Where the words do not
// make a header, or fewer words are left than it counts, the rest of the
// run is one code (a text that the reader then refuses, and says why).
void answerWords(const std::vector<std::string>& words, Tally& tally) {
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
    answer(code, "", tally);
    at += take;
  }
}

// The first `most` words of the first line of `text` that holds any (a
// code of thousands of words is told by its first).
std::vector<std::string_view> firstWords(std::string_view text, size_t most) {
  std::vector<std::string_view> words;
  size_t i = 0;
  while (words.empty() && i < text.size()) {
    size_t end = text.find_first_of("\r\n", i);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(i, end - i);
    for (size_t k = 0; k < line.size() && words.size() < most;) {
      while (k < line.size() && isBlank(line[k])) ++k;
      size_t start = k;
      while (k < line.size() && !isBlank(line[k])) ++k;
      if (k > start) words.push_back(line.substr(start, k - start));
    }
    i = end + 1;
  }
  return words;
}

// Whether `text` is a remote file: its first line that is not blank is a
// block's header, a name and two numbers.
bool isRemoteFile(std::string_view text) {
  std::vector<std::string_view> words = firstWords(text, 4);
  auto number = [](std::string_view w) {
    return !w.empty() && w.find_first_not_of("0123456789") == std::string_view::npos;
  };
  return words.size() == 3 && number(words[1]) && number(words[2]);
}

// Whether `text` is a list of named codes: a line holds a learned code
// ("0000 " and more words) after something that is no code word ("Power:
// 0000 ...", "\"Vol +\",0000 ..."). Lines of bare codes and of text that
// is no code at all are answered a line each, as always.
bool hasNamedCode(std::string_view text) {
  bool named = false;
  irsignal::forEachLine(text, [&](std::string_view line, int) {
    size_t i = 0;
    while (i < line.size() && isBlank(line[i])) ++i;
    size_t end = i;
    while (end < line.size() && !isBlank(line[end])) ++end;
    if (i == line.size() || hexWord(line.substr(i, end - i)) >= 0) return;
    for (size_t at = line.find("0000 ", i + 1); at != std::string_view::npos;
         at = line.find("0000 ", at + 1)) {
      char before = line[at - 1];
      if (isBlank(before) || before == ':' || before == ',' || before == '=') named = true;
    }
  });
  return named;
}

// Answers the codes of a source: a remote file by its remotes and commands,
// anything else as import reads it.
void answerSource(const std::string& name, std::string_view text, Tally& tally) {
  if (isRemoteFile(text)) {
    StoredRemotes remotes = readStoredRemotes(text);
    for (const StoredRemote& remote : remotes.remotes) {
      for (const StoredCommand& command : remote.commands) {
        for (size_t k = 0; k < command.codes.size(); ++k) {
          std::string where = " - " + remote.name + " " + command.name;
          if (command.codes.size() > 1) {
            where += " (code " + std::to_string(k + 1) + " of " +
                     std::to_string(command.codes.size()) + ")";
          }
          answer(command.codes[k], where + ", " + name + " line " + std::to_string(command.line),
                 tally);
        }
      }
    }
    return;
  }
  SourceReader reader;
  SourceCount count = reader.add(name, text);
  ImportedSources read = reader.finish();
  for (const ImportNote& note : read.errors) message("%s\n", describeImportNote(note).c_str());
  for (const ImportNote& note : read.notes) message("%s\n", describeImportNote(note).c_str());
  if (count.failed) {
    tally.unreadable = true;
    return;
  }
  for (const ImportedRemote& remote : read.remotes) {
    for (const ImportedCommand& command : remote.commands) {
      answer(command.code,
             " - " + remote.name + " " + command.name + ", " + command.file + " line " +
                 std::to_string(command.line),
             tally);
    }
  }
}

// Appends the next large piece of standard input to `text`; false at its
// end.
bool readMoreInput(std::string* text) {
  char chunk[1 << 16];
  size_t got = std::fread(chunk, 1, sizeof chunk, stdin);
  text->append(chunk, got);
  return got > 0;
}

// Where the last line of `text` that has its line end ends, looked for from
// `from` on (before it there is none); 0 for none.
size_t wholeLinesEnd(std::string_view text, size_t from) {
  size_t last = text.substr(from).find_last_of("\r\n");
  return last == std::string_view::npos ? 0 : from + last + 1;
}

int runDecode(const std::vector<std::string>& arguments) {
  bool fromInput = arguments.empty() || (arguments.size() == 1 && arguments[0] == "-");
  if (arguments.empty() && host::stdinIsTerminal()) {
    message(
        "irhost: decode needs codes: Pronto text or files of codes as arguments, or one code "
        "per line on standard input (irhost decode - < codes.txt)\n");
    return kExitUsage;
  }
  Tally tally;
  if (fromInput) {
    // Lines of bare codes (the first line that is not blank opens with a
    // code word) are answered as they come, a piece of the input at a time;
    // anything else is read whole and first asked what it is.
    std::string text;
    bool more = true;
    // Up to the end of the first line that holds a word, each byte looked at once.
    bool word = false, lineEnd = false;
    for (size_t at = 0; more && !lineEnd;) {
      more = readMoreInput(&text);
      for (; at < text.size() && !lineEnd; ++at) {
        if (text[at] == '\r' || text[at] == '\n') {
          lineEnd = word;
        } else if (!isBlank(text[at])) {
          word = true;
        }
      }
    }
    std::vector<std::string_view> first = firstWords(text, 1);
    bool bare = first.empty() || hexWord(first.front()) >= 0;
    auto answerLines = [&](std::string_view lines) {
      irsignal::forEachLine(lines, [&](std::string_view line, int) {
        if (line.find_first_not_of(" \t\r") != std::string_view::npos) answer(line, "", tally);
      });
    };
    if (bare) {
      for (size_t fresh = 0;;) {
        size_t end = more ? wholeLinesEnd(text, fresh) : text.size();
        answerLines(std::string_view(text).substr(0, end));
        text.erase(0, end);
        if (!more) break;
        fresh = text.size();
        more = readMoreInput(&text);
      }
    } else {
      while (more) more = readMoreInput(&text);
      irsignal::SourceFormat format = irsignal::detectFormat(text);
      if (isRemoteFile(text) || format == irsignal::SourceFormat::kLircConf ||
          format == irsignal::SourceFormat::kFlipperIr ||
          (format == irsignal::SourceFormat::kProntoList && hasNamedCode(text))) {
        answerSource("standard input", text, tally);
      } else {
        answerLines(text);
      }
    }
  } else {
    // An argument that names a file is a source; a run of arguments
    // without blanks is a run of words; one with a blank is one code.
    std::vector<std::string> words;
    for (const std::string& argument : arguments) {
      // A word that is no code word and names a file, or looks like a
      // file's name (a dot or a slash), is a file; reading it says why not.
      bool file =
          !hasBlank(argument) && hexWord(argument) < 0 &&
          (host::fileExists(argument) || argument.find_first_of("./\\") != std::string::npos);
      if (!file && !hasBlank(argument)) {
        words.push_back(argument);
        continue;
      }
      answerWords(words, tally);
      words.clear();
      if (!file) {
        answer(argument, "", tally);
        continue;
      }
      std::string bytes;
      std::string error;
      if (!readUserFile(argument, &bytes, &error)) {
              message("irhost: %s\n", error.c_str());
        tally.unreadable = true;
        continue;
      }
      answerSource(argument, bytes, tally);
    }
    answerWords(words, tally);
  }
  if (tally.codes == 0 && !tally.unreadable) {
    message("irhost: no code to decode%s\n", fromInput ? " on standard input" : "");
    return kExitUsage;
  }
  if (tally.refused != 0) {
    message(
        "irhost: %zu of %zu %s not a Pronto learned code (0000, the carrier word, the two "
        "pair counts, then the bursts, in groups of four hex digits)\n",
        tally.refused, tally.codes,
        tally.codes == 1     ? "text is"
        : tally.refused == 1 ? "texts is"
                             : "texts are");
  }
  return tally.refused == 0 && !tally.unreadable ? kExitOk : kExitUsage;
}

}  // namespace

extern const CommandRow kDecodeCommand = {
    "decode",
    "Say which protocol message each code sends (the protocol and its parameters, its frames, "
    "what was set aside; an air conditioner's family and state; or how an unknown code is "
    "built), for Pronto codes and for the files import reads and remote files",
    "  irhost decode \"0000 006D 0022 0002 0156 00AB ...\"\n"
    "  irhost decode - < codes.txt\n"
    "  irhost decode Soundbar.ir living-room.remotes",
    {{kExitOk, "every code read"},
     {kExitUsage, "a text that is not a Pronto learned code, or a file that cannot be read"}},
    [](CLI::App& command, const GlobalOptions&) -> std::function<int()> {
      auto codes = std::make_shared<std::vector<std::string>>();
      command
          .add_option("CODE", *codes,
                      "Codes in Pronto hex: one quoted argument per code, or the words of the "
                      "codes as separate arguments (cut into codes by their pair counts); files "
                      "that import reads (Pronto lists, .ir, lircd.conf) and remote files; - or "
                      "nothing: one code per line of standard input, or such a file")
          ->allow_extra_args();
      return [codes] { return runDecode(*codes); };
    },
};
