// The one decision of what kind a file of codes is; see file_kind.h.
#include "files/file_kind.h"

#include "files/remote_file_check.h"
#include "files/stored_remotes.h"
#include "files/user_files.h"
#include "irsignal/detect.h"
#include "irsignal/pronto.h"
#include "remotefile/format.h"

namespace {

bool allBlank(std::string_view text) {
  return text.find_first_not_of(" \t\r\n\f\v") == std::string_view::npos;
}

// The first line with something on it, without its line end.
std::string_view firstLine(std::string_view text) {
  size_t start = 0;
  while (start < text.size()) {
    size_t feed = text.find('\n', start);
    std::string_view line =
        text.substr(start, feed == std::string_view::npos ? std::string_view::npos : feed - start);
    if (!isBlankLine(line.data(), line.data() + line.size())) return line;
    if (feed == std::string_view::npos) break;
    start = feed + 1;
  }
  return {};
}

// How the first line with something on it reads as a block's header.
enum class HeaderShape {
  kNone,            // no header: a comment, or more words than a header has
  kName,            // a name, perhaps with one number
  kNameAndNumbers,  // "TV 0 0"
};

HeaderShape headerShape(std::string_view text) {
  std::string_view line = firstLine(text);
  // Other systems' files begin with comments; a remote file has none.
  if (line.empty() || line.find_first_not_of(" \t") == line.find('#')) return HeaderShape::kNone;
  const char* cursor = line.data();
  const char* end = cursor + line.size();
  const char* token;
  size_t length;
  size_t words = 0;
  while (nextToken(&cursor, end, &token, &length)) {
    if (++words > 3) return HeaderShape::kNone;
    if (words == 1) continue;
    uint32_t value;
    const char* stop = nullptr;
    if (!readNumber(token, token + length, &value, &stop)) return HeaderShape::kNone;
    // A CR at the end of the line ends the number as well.
    if (stop != token + length && !(stop + 1 == token + length && *stop == '\r')) {
      return HeaderShape::kNone;
    }
  }
  return words == 3 ? HeaderShape::kNameAndNumbers : HeaderShape::kName;
}

// The format the first lines tell, or the whole text where they tell
// none: the IR library's detectFormat reads a whole Pronto list to find
// one code, and of a long text its first lines say the same.
irsignal::SourceFormat detectStart(std::string_view text) {
  constexpr size_t kFirstBytes = 64 * 1024;
  size_t end = text.size() <= kFirstBytes ? std::string_view::npos
                                          : text.find_last_of("\r\n", kFirstBytes);
  if (end != std::string_view::npos) {
    irsignal::SourceFormat format = irsignal::detectFormat(text.substr(0, end + 1));
    if (format != irsignal::SourceFormat::kUnknown) return format;
  }
  return irsignal::detectFormat(text);
}

// Whether the line after the first line with something on it (blank lines
// and the Pronto list's comments passed over) opens with a Pronto word: a
// code without a name, which a list would name by the line above.
bool secondLineOpensWithACode(std::string_view text) {
  std::string_view first = firstLine(text);
  size_t start = static_cast<size_t>(first.data() - text.data()) + first.size();
  while (start < text.size()) {
    size_t feed = text.find('\n', start);
    std::string_view line =
        text.substr(start, feed == std::string_view::npos ? std::string_view::npos : feed - start);
    size_t word = line.find_first_not_of(" \t\r\n");
    if (word != std::string_view::npos && line[word] != '#' && line.substr(word, 2) != "//") {
      size_t end = line.find_first_of(" \t\r", word);
      return irsignal::prontoWordValue(line.substr(word, end == std::string_view::npos
                                                              ? std::string_view::npos
                                                              : end - word)) >= 0;
    }
    if (feed == std::string_view::npos) break;
    start = feed + 1;
  }
  return false;
}

bool codeReads(const std::string& code) {
  irsignal::ProntoCode header;
  irsignal::ProntoError error = irsignal::readPronto(code.data(), code.size(), &header, nullptr, 0);
  return error == irsignal::ProntoError::kNone || error == irsignal::ProntoError::kNotLearned;
}

// Every code named in the list, every code read, and no line left over.
bool prontoListFits(const irsignal::ProntoList& list) {
  if (list.entries.empty() || !list.notes.empty()) return false;
  for (const irsignal::ProntoListEntry& entry : list.entries) {
    if (!entry.named || !codeReads(entry.code)) return false;
  }
  return true;
}

bool anyCodeReads(const irsignal::ProntoList& list) {
  for (const irsignal::ProntoListEntry& entry : list.entries) {
    if (codeReads(entry.code)) return true;
  }
  return false;
}

bool hasCode(const StoredRemotes& model) {
  for (const StoredRemote& remote : model.remotes) {
    for (const StoredCommand& command : remote.commands) {
      if (!command.codes.empty()) return true;
    }
  }
  return false;
}

KindFinding known(FileKind kind) {
  KindFinding finding;
  finding.verdict = KindFinding::kKnown;
  finding.kind = kind;
  return finding;
}

KindFinding decide(std::string_view text, irsignal::ProntoList* listOut,
                   const irsignal::ReadProgress& progress) {
  if (allBlank(text)) {
    KindFinding empty;
    empty.verdict = KindFinding::kEmpty;
    return empty;
  }
  HeaderShape shape = headerShape(text);
  irsignal::SourceFormat format = detectStart(text);
  // A header with its two numbers, and a next line that is no code without
  // a name: no Pronto list reads so (the header would be a line left
  // over), and no Flipper file or lircd.conf begins so. Such a file is a
  // remote file without a look at the rest, however large.
  if (shape == HeaderShape::kNameAndNumbers && format != irsignal::SourceFormat::kFlipperIr &&
      format != irsignal::SourceFormat::kLircConf && !secondLineOpensWithACode(text)) {
    return known(FileKind::kRemotes);
  }
  std::vector<FileKind> fits;
  if (format == irsignal::SourceFormat::kFlipperIr) fits.push_back(FileKind::kFlipper);
  if (format == irsignal::SourceFormat::kLircConf) fits.push_back(FileKind::kLirc);
  if (shape != HeaderShape::kNone) {
    FileScan scan = scanRemoteFile(text);
    if (scan.problems.empty() && !scan.remotes.empty()) fits.push_back(FileKind::kRemotes);
  }
  // A remote file's first header is a line that the Pronto list's reader
  // leaves over, unless the line after it opens with a code (a command
  // named like a Pronto word, which the list takes for a nameless code):
  // only then can a remote file fit as a Pronto list too.
  bool remotes = !fits.empty() && fits.back() == FileKind::kRemotes &&
                 !secondLineOpensWithACode(text);
  irsignal::ProntoList list;
  bool listRead = false;
  if (!remotes && format != irsignal::SourceFormat::kFlipperIr &&
      format != irsignal::SourceFormat::kLircConf) {
    list = irsignal::readProntoList(text, progress);
    listRead = true;
    if (prontoListFits(list)) fits.push_back(FileKind::kPronto);
  }
  auto handOver = [&] {
    if (listOut != nullptr) *listOut = std::move(list);
  };
  if (fits.size() == 1) {
    if (fits.front() == FileKind::kPronto) handOver();
    return known(fits.front());
  }
  KindFinding finding;
  if (fits.size() > 1) {
    finding.verdict = KindFinding::kTwoFit;
    finding.fits = fits;
    return finding;
  }
  // None fits strictly: the loose readings.
  bool remoteLoose = shape != HeaderShape::kNone && hasCode(readStoredRemotes(text));
  bool prontoLoose = listRead && anyCodeReads(list);
  if (remoteLoose && prontoLoose && shape != HeaderShape::kNameAndNumbers) {
    finding.verdict = KindFinding::kTwoFit;
    finding.fits = {FileKind::kRemotes, FileKind::kPronto};
    return finding;
  }
  if (remoteLoose) return known(FileKind::kRemotes);
  if (prontoLoose) {
    handOver();
    return known(FileKind::kPronto);
  }
  finding.verdict = KindFinding::kNoneFits;
  return finding;
}

}  // namespace

std::string asCrLf(std::string_view bytes) {
  std::string text;
  text.reserve(bytes.size() + bytes.size() / 16);
  for (char c : bytes) {
    text += c;
    if (c == '\r') text += '\n';
  }
  return text;
}

KindFinding findFileKind(std::string_view bytes, const FileKind* choose, irsignal::ProntoList* list,
                         const irsignal::ReadProgress& progress) {
  bool crOnly = bytes.find('\r') != std::string_view::npos &&
                bytes.find('\n') == std::string_view::npos;
  KindFinding finding;
  if (choose != nullptr && !allBlank(bytes)) {
    finding = known(*choose);
    finding.chosen = true;
  } else {
    finding = crOnly ? decide(asCrLf(bytes), list, progress) : decide(bytes, list, progress);
  }
  finding.crOnly = crOnly;
  return finding;
}

const char* kindWord(FileKind kind) {
  switch (kind) {
    case FileKind::kRemotes:
      return "remotes";
    case FileKind::kFlipper:
      return "flipper";
    case FileKind::kLirc:
      return "lirc";
    case FileKind::kPronto:
      return "pronto";
  }
  return "";
}

bool kindFromWord(const std::string& word, FileKind* kind) {
  for (FileKind k : {FileKind::kRemotes, FileKind::kFlipper, FileKind::kLirc, FileKind::kPronto}) {
    if (word == kindWord(k)) {
      *kind = k;
      return true;
    }
  }
  return false;
}

const char* kindName(FileKind kind) {
  switch (kind) {
    case FileKind::kRemotes:
      return "a remote file";
    case FileKind::kFlipper:
      return "a Flipper .ir file";
    case FileKind::kLirc:
      return "a lircd.conf file";
    case FileKind::kPronto:
      return "a Pronto list";
  }
  return "";
}

std::string kindUnclear(const KindFinding& finding, const std::string& chooser) {
  if (finding.verdict != KindFinding::kTwoFit) {
    return "not a remote file, a lircd.conf, a Flipper .ir file or a Pronto list that can be read";
  }
  std::string kinds;
  std::string choices;
  for (size_t i = 0; i < finding.fits.size(); ++i) {
    kinds += std::string(i == 0 ? "" : " or as ") + kindName(finding.fits[i]);
    choices += std::string(i == 0 ? "" : " or ") + chooser + " " + kindWord(finding.fits[i]);
  }
  return "it could be read as " + kinds +
         (chooser.empty() ? "" : ": give " + choices + " to say which");
}

std::string notARemoteFile(const std::string& file, const KindFinding& finding) {
  // Text of no kind at all is a remote file to the plug-in, which reads
  // every line as one of a remote file's (check shows what of it does not
  // come back).
  if (finding.verdict == KindFinding::kEmpty || finding.verdict == KindFinding::kNoneFits) {
    return "";
  }
  if (finding.verdict == KindFinding::kTwoFit) return file + ": " + kindUnclear(finding);
  if (finding.kind == FileKind::kRemotes) {
    if (!finding.crOnly) return "";
    return file + " is a remote file whose lines end with CR alone (as some old editors save "
                  "them), which the plug-in reads as one long line: save it with CR LF line "
                  "ends first (irhost import " + file + " --into NEW.remotes writes such a copy)";
  }
  return file + " is " + kindName(finding.kind) + ", not a remote file: irhost import " + file +
         " --into FILE.remotes brings its codes into one, and irhost decode " + file +
         " says what they send";
}

bool readsAsRemoteFile(const std::string& path, const FileKind* choose, std::string* why,
                       bool* unreadable) {
  *unreadable = false;
  std::string start;
  if (!readUserFileStart(path, kKindDecidingBytes, &start, why)) {
    *unreadable = true;
    return false;
  }
  *why = notARemoteFile(path, findFileKind(start, choose));
  return why->empty();
}
