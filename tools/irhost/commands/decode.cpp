// irhost decode: what codes send in protocol terms (the protocol and its
// parameters, what the once and repeat parts hold, or unknown with the
// protocol a code comes near or how it is built), one line per code. Codes
// come as Pronto text in arguments or one per line on standard input, or in
// the files import reads (Pronto lists, Flipper .ir files, lircd.conf
// files) and remote files, answered per code with its name and line. No
// plug-in is needed, so the command runs wherever the tool does.
#include <CLI/CLI.hpp>
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "codes/code_protocol.h"
#include "commands.h"
#include "commands/kind_option.h"
#include "console.h"
#include "os/host_os.h"
#include "transfer/import_sources.h"
#include "irsignal/captures.h"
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
// list of many codes in large writes). The line end goes with the line in
// one fwrite: Wine's runtime pushes the buffer out at each fputc of a line
// end when standard output is a character device.
void answerLine(std::string text) {
  text += '\n';
  std::fwrite(text.data(), 1, text.size(), stdout);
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

// Answers the codes of a source as its kind reads them (findFileKind, `as`
// as it takes it): a remote file by its remotes and commands, another
// kind as import reads it. Names and notes are shown escaped, as every
// command shows a file's text.
void answerSource(const std::string& name, std::string_view text, const FileKind* as,
                  Tally& tally) {
  KindFinding kind = findFileKind(text, as);
  if (kind.verdict == KindFinding::kEmpty) return;
  if (kind.verdict != KindFinding::kKnown) {
    message("irhost: %s: %s\n", escapedText(name).c_str(), kindUnclear(kind).c_str());
    tally.unreadable = true;
    return;
  }
  std::string crLf;
  if (kind.crOnly) {
    crLf = asCrLf(text);
    text = crLf;
  }
  std::string shownFile = escapedText(name);
  if (kind.kind == FileKind::kRemotes) {
    StoredRemotes remotes = readStoredRemotes(text);
    for (const StoredRemote& remote : remotes.remotes) {
      for (const StoredCommand& command : remote.commands) {
        for (size_t k = 0; k < command.codes.size(); ++k) {
          std::string where = " - " + escapedText(remote.name) + " " + escapedText(command.name);
          if (command.codes.size() > 1) {
            where += " (code " + std::to_string(k + 1) + " of " +
                     std::to_string(command.codes.size()) + ")";
          }
          answer(command.codes[k],
                 where + ", " + shownFile + " line " + std::to_string(command.codeLines[k]), tally);
        }
      }
    }
    return;
  }
  SourceReader reader("", &kind.kind);
  SourceCount count = reader.add(name, text);
  ImportedSources read = reader.finish();
  for (const ImportNote& note : read.errors) {
    message("%s\n", escapedText(describeImportNote(note)).c_str());
  }
  for (const ImportNote& note : read.notes) {
    message("%s\n", escapedText(describeImportNote(note)).c_str());
  }
  if (count.failed) {
    tally.unreadable = true;
    return;
  }
  for (const ImportedRemote& remote : read.remotes) {
    for (const ImportedCommand& command : remote.commands) {
      answer(command.code,
             " - " + escapedText(remote.name) + " " + escapedText(command.name) + ", " +
                 escapedText(command.file) + " line " + std::to_string(command.line),
             tally);
    }
  }
}

// Standard input a line at a time, in large pieces, holding no more than
// the piece and the line in hand: a line longer than kLongestLine (as in a
// file) ends the read, and so does the end of the input.
class InputLines {
 public:
  // The next line, without its line end; false at the end or at a line
  // too long (then tooLong()).
  bool next(std::string* line) {
    for (;;) {
      size_t feed = buffer_.find('\n', at_);
      if (feed != std::string::npos) {
        line->assign(buffer_, at_, feed - at_);
        at_ = feed + 1;
        ++number_;
        return true;
      }
      if (buffer_.size() - at_ > kLongestLine) {
        tooLong_ = true;
        return false;
      }
      buffer_.erase(0, at_);
      at_ = 0;
      // The answers so far are shown before the tool waits for more input.
      std::fflush(stdout);
      char chunk[1 << 16];
      size_t got = ended_ ? 0 : std::fread(chunk, 1, sizeof chunk, stdin);
      if (got == 0) {
        ended_ = true;
        if (buffer_.empty()) return false;
        line->swap(buffer_);
        buffer_.clear();
        ++number_;
        return true;
      }
      buffer_.append(chunk, got);
    }
  }
  bool tooLong() const { return tooLong_; }
  size_t number() const { return number_; }

 private:
  std::string buffer_;
  size_t at_ = 0;
  size_t number_ = 0;
  bool ended_ = false;
  bool tooLong_ = false;
};

// Says that a line of standard input was too long, and counts it as a
// source that cannot be read.
void tooLongInput(const InputLines& input, Tally& tally) {
  message("irhost: standard input: %s\n", longLineError(input.number() + 1).c_str());
  tally.unreadable = true;
}

// Answers standard input. Lines of bare codes (the first line that is not
// blank opens with a code word) are answered as they come, a line each;
// anything else is read whole and asked what it is (findFileKind): a file
// of a known kind is answered as a source, text of no kind a line each.
void answerInput(const FileKind* as, Tally& tally) {
  InputLines input;
  std::string text;
  std::string line;
  bool bare = false;
  bool decided = false;
  while (input.next(&line)) {
    if (!decided) {
      std::vector<std::string_view> first = firstWords(line, 1);
      if (first.empty()) {
        text += line + '\n';
        continue;
      }
      decided = true;
      bare = as == nullptr && hexWord(first.front()) >= 0;
    }
    if (!bare) {
      text += line;
      text += '\n';
      continue;
    }
    // A line of lines that end with CR alone is each of them.
    for (size_t at = 0; at <= line.size();) {
      size_t cr = std::min(line.find('\r', at), line.size());
      std::string_view piece = std::string_view(line).substr(at, cr - at);
      if (piece.find_first_not_of(" \t") != std::string_view::npos) answer(piece, "", tally);
      at = cr + 1;
    }
  }
  if (input.tooLong()) {
    tooLongInput(input, tally);
    return;
  }
  if (bare) return;
  KindFinding kind = findFileKind(text, as);
  if (kind.verdict == KindFinding::kKnown || kind.verdict == KindFinding::kTwoFit) {
    answerSource("standard input", text, as, tally);
    return;
  }
  irsignal::forEachLine(text, [&](std::string_view each, int) {
    if (each.find_first_not_of(" \t\r") != std::string_view::npos) answer(each, "", tally);
  });
}

int runDecode(const std::vector<std::string>& arguments, const FileKind* as) {
  bool fromInput = arguments.empty() || (arguments.size() == 1 && arguments[0] == "-");
  if (arguments.empty() && host::stdinIsTerminal()) {
    message(
        "irhost: decode needs codes: Pronto text or files of codes as arguments, or one code "
        "per line on standard input (irhost decode - < codes.txt)\n");
    return kExitUsage;
  }
  Tally tally;
  if (fromInput) {
    answerInput(as, tally);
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
        message("irhost: %s\n", escapedText(error).c_str());
        tally.unreadable = true;
        continue;
      }
      answerSource(argument, bytes, as, tally);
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
      auto as = std::make_shared<KindChoice>();
      command
          .add_option("CODE", *codes,
                      "Codes in Pronto hex: one quoted argument per code, or the words of the "
                      "codes as separate arguments (cut into codes by their pair counts); files "
                      "that import reads (Pronto lists, .ir, lircd.conf) and remote files; - or "
                      "nothing: one code per line of standard input, or such a file")
          ->allow_extra_args();
      declareKindChoice(command, as.get(), false);
      return [codes, as] { return runDecode(*codes, as->get()); };
    },
};
