// Reading import sources with the IR-signal library's readers and turning
// every key or signal into a Pronto learned code, named by the rule of
// name_rules.h.
#include "transfer/import_sources.h"

#include <algorithm>
#include <cctype>
#include <numeric>
#include <unordered_map>
#include <utility>

#include "console.h"
#include "irsignal/flipper.h"
#include "irsignal/lirc.h"
#include "irsignal/pronto.h"
#include "irsignal/pronto_list.h"
#include "irsignal/pronto_predefined.h"
#include "transfer/name_rules.h"
#include "remotefile/format.h"
#include "files/file_kind.h"
#include "files/stored_remotes.h"

using irsignal::Signal;
using irsignal::SourceFormat;

namespace {

std::string quoted(std::string_view name) { return "\"" + std::string(name) + "\""; }

// A note for a name that the rule changed; "" when it did not.
std::string renameNote(const char* what, std::string_view given, const std::string& fit) {
  if (given == fit) return "";
  if (fit == kUnnamed) return std::string("a ") + what + " without a name is imported as " + fit;
  bool keyword = fit[0] == '_' && settingOf(fit.data() + 1, fit.size() - 1) != kNoSetting;
  std::string why = keyword ? ": the remote file would read a line beginning with that name as a "
                              "setting"
                            : ": a name in the remote file is one word without blanks";
  return std::string(what) + " " + quoted(given) + " is imported as " + fit + why;
}

// Adds the command of one rendered key or signal; false (with a note) when
// its signal has no code.
bool addCommand(ImportedRemote* remote, const std::string& file, int line, std::string_view name,
                const Signal& signal, std::vector<ImportNote>* notes) {
  std::string code, why, change;
  if (!codeOfSignal(signal, &code, &why, &change)) {
    notes->push_back({file, line, quoted(name) + " is skipped: " + why});
    return false;
  }
  if (!change.empty()) notes->push_back({file, line, quoted(name) + ": " + change});
  remote->commands.push_back({std::string(name), std::move(code), file, line, {}});
  return true;
}

// A source's code as the remote file keeps it: a learned code as it is, a
// code of one of Pronto's predefined formats (5000 RC5, 900A NEC...) as the
// learned code it stands for (*predefined set). False, with why in `why`,
// for a text that is no code a transceiver can be given. `change` as
// codeOfSignal sets it.
bool learnedCodeOf(const std::string& text, std::string* code, std::string* why,
                   bool* predefined, std::string* change) {
  *predefined = false;
  change->clear();
  irsignal::ProntoCode header;
  irsignal::ProntoError error =
      irsignal::readPronto(text.data(), text.size(), &header, nullptr, 0);
  if (error == irsignal::ProntoError::kNone) {
    *code = text;
    return true;
  }
  if (error != irsignal::ProntoError::kNotLearned) {
    *why = irsignal::prontoErrorText(error);
    return false;
  }
  Signal signal;
  if (!irsignal::predefinedProntoToSignal(text, &signal, why)) return false;
  *predefined = true;
  return codeOfSignal(signal, code, why, change);
}

// The note for the codes of Pronto's predefined formats that a source gave.
std::string predefinedNote(size_t codes) {
  return counted(codes, "code", "codes") +
         " of Pronto's predefined formats (5000 RC5, 5001 RC5x, 6000 RC6, 900A NEC) imported as "
         "the learned codes they stand for";
}

// The notes of one source in line order (notes of one line as they came).
void sortByLine(std::vector<ImportNote>* notes) {
  std::stable_sort(notes->begin(), notes->end(),
                   [](const ImportNote& a, const ImportNote& b) { return a.line < b.line; });
}

}  // namespace

std::string describeImportNote(const ImportNote& note) {
  std::string text = note.file;
  if (note.line > 0) text += ":" + std::to_string(note.line);
  return text + ": " + note.text;
}

size_t ImportedSources::codes() const {
  size_t n = 0;
  for (const SourceCount& source : sources) n += source.codes;
  return n;
}

size_t ImportedSources::skipped() const {
  size_t n = 0;
  for (const SourceCount& source : sources) n += source.skipped;
  return n;
}

std::string sourceStem(std::string_view file) {
  size_t slash = file.find_last_of("/\\");
  if (slash != std::string_view::npos) file.remove_prefix(slash + 1);
  size_t dot = file.rfind('.');
  if (dot != std::string_view::npos && dot > 0) file = file.substr(0, dot);
  return std::string(file);
}

bool codeOfSignal(const Signal& signal, std::string* code, std::string* why, std::string* change) {
  if (change != nullptr) change->clear();
  if (!irsignal::signalToPronto(signal, code, why)) return false;
  if (change == nullptr) return true;
  // A duration the carrier's longest word cannot hold was cut to it: say
  // so for the longest.
  uint32_t word = irsignal::prontoCarrierWord(signal.carrierHz);
  uint32_t longest = irsignal::prontoMicros(0xFFFF, word);
  uint32_t cut = 0;
  for (const irsignal::Durations* part : {&signal.once, &signal.repeat}) {
    for (uint32_t d : *part) {
      if (d > longest && irsignal::prontoPeriods(d, word) == 0xFFFF) cut = std::max(cut, d);
    }
  }
  if (cut > 0) {
    *change = "a duration of " + std::to_string(cut) +
              " us is longer than a Pronto code holds at " + std::to_string(signal.carrierHz) +
              " Hz: cut to " + std::to_string(longest) + " us";
  }
  return true;
}

SourceReader::SourceReader(std::string remote, const FileKind* as)
    : remote_(std::move(remote)), as_(as != nullptr ? *as : FileKind::kRemotes), chosen_(as != nullptr) {}

void SourceReader::note(const std::string& file, int line, std::string text) {
  result_.notes.push_back({file, line, std::move(text)});
  noteSource_.push_back(source_);
}

SourceCount SourceReader::add(const std::string& file, std::string_view bytes,
                              const irsignal::ReadProgress& progress) {
  SourceCount count;
  count.file = file;
  irsignal::ProntoList list;
  KindFinding kind = findFileKind(bytes, chosen_ ? &as_ : nullptr, &list, progress);
  // Lines that end with CR alone are read as lines all the same.
  std::string crLf;
  if (kind.crOnly) {
    crLf = asCrLf(bytes);
    bytes = crLf;
  }
  size_t firstRemote = result_.remotes.size();
  if (kind.verdict != KindFinding::kKnown) {
    result_.errors.push_back(
        {file, 0,
         kind.verdict == KindFinding::kEmpty ? "it holds nothing to import" : kindUnclear(kind)});
    count.failed = true;
  } else {
    switch (kind.kind) {
      case FileKind::kRemotes:
        count.remoteFile = true;
        addRemoteFile(file, bytes, &count);
        break;
      case FileKind::kLirc:
        count.format = SourceFormat::kLircConf;
        addLirc(file, bytes, &count, progress);
        break;
      case FileKind::kFlipper:
        count.format = SourceFormat::kFlipperIr;
        addFlipper(file, bytes, &count, progress);
        break;
      case FileKind::kPronto:
        count.format = SourceFormat::kProntoList;
        addProntoList(file, bytes, &list, &count, progress);
        break;
    }
  }
  // Remotes that gave no code are no remotes of the import.
  auto& remotes = result_.remotes;
  remotes.erase(std::remove_if(remotes.begin() + static_cast<long>(firstRemote), remotes.end(),
                               [](const ImportedRemote& r) { return r.commands.empty(); }),
                remotes.end());
  count.remotes = remotes.size() - firstRemote;
  for (size_t i = firstRemote; i < remotes.size(); ++i) count.codes += remotes[i].commands.size();
  result_.sources.push_back(count);
  ++source_;
  return count;
}

void SourceReader::addRemoteFile(const std::string& file, std::string_view bytes,
                                 SourceCount* count) {
  StoredRemotes model = readStoredRemotes(bytes);
  std::vector<uint32_t> devices = model.deviceNumbers();
  size_t predefined = 0;
  int firstPredefined = 0;
  for (size_t r = 0; r < model.remotes.size(); ++r) {
    StoredRemote& stored = model.remotes[r];
    ImportedRemote& remote = result_.remotes.emplace_back();
    remote.name = fitRemoteName(stored.name);
    remote.file = file;
    remote.line = stored.line;
    remote.device = isWrittenDeviceNumber(static_cast<int32_t>(devices[r])) ? devices[r] : 0;
    for (StoredCommand& command : stored.commands) {
      if (command.codes.empty()) {
        note(file, command.line, quoted(command.name) + " is skipped: it has no code");
        ++count->skipped;
        continue;
      }
      // Each code as a Pronto list's would be taken, or the command is not.
      std::string why;
      size_t bad = 0;
      size_t converted = 0;
      for (size_t k = 0; k < command.codes.size() && bad == 0; ++k) {
        std::string code, change;
        bool wasPredefined = false;
        if (!learnedCodeOf(command.codes[k], &code, &why, &wasPredefined, &change)) {
          bad = k + 1;
          break;
        }
        if (!change.empty()) note(file, command.codeLines[k], quoted(command.name) + ": " + change);
        converted += wasPredefined ? 1 : 0;
        command.codes[k] = std::move(code);
      }
      if (bad > 0) {
        note(file, command.codeLines[bad - 1],
             quoted(command.name) + " is skipped: " +
                 (command.codes.size() > 1 ? "code " + std::to_string(bad) + ": " : "") + why);
        ++count->skipped;
        continue;
      }
      if (converted > 0 && predefined == 0) firstPredefined = command.line;
      predefined += converted;
      ImportedCommand& imported = remote.commands.emplace_back();
      imported.name = std::move(command.name);
      imported.code = std::move(command.codes[0]);
      imported.moreCodes.assign(std::make_move_iterator(command.codes.begin() + 1),
                                std::make_move_iterator(command.codes.end()));
      imported.file = file;
      imported.line = command.line;
    }
  }
  if (predefined > 0) note(file, firstPredefined, predefinedNote(predefined));
}

void SourceReader::addLirc(const std::string& file, std::string_view bytes, SourceCount* count,
                           const irsignal::ReadProgress& progress) {
  using irsignal::LircNote;
  // The reader's notes (every key or remote it skipped among them) and
  // ours, in line order. Each remote comes as its block ends; its keys
  // become codes then and are not kept.
  std::vector<LircNote> notes;
  std::vector<ImportNote> local;
  irsignal::readLirc(
      bytes,
      [&](irsignal::LircRemoteSignals& remote) {
        if (remote.skipped) {
          count->skipped += remote.keysWritten;
          return;
        }
        count->skipped += remote.keysWritten - remote.keys.size();
        ImportedRemote& imported = result_.remotes.emplace_back();
        const std::string& given = remote.name;  // a remote without one is not rendered
        imported.name = fitRemoteName(given);
        imported.file = file;
        imported.line = remote.line;
        if (!remote_.empty()) {
          if (imported.name != remote_) {
            local.push_back(
                {file, remote.line, "remote " + imported.name + " goes into " + remote_});
          }
        } else {
          std::string renamed = renameNote("remote", given, imported.name);
          if (!renamed.empty()) {
            local.push_back({file, remote.line, renamed});
            ++result_.renamed;
          }
        }
        imported.commands.reserve(remote.keys.size());
        for (irsignal::LircKey& key : remote.keys) {
          std::vector<ImportNote> converted;
          if (!addCommand(&imported, file, key.line, key.name, key.signal, &converted)) {
            ++count->skipped;
          }
          for (ImportNote& n : converted)
            local.push_back({file, n.line, "remote " + remote.name + ": " + n.text});
        }
      },
      &notes, progress);
  for (const LircNote& n : notes) local.push_back({file, n.line, irsignal::noteText(n)});
  sortByLine(&local);
  for (ImportNote& n : local) note(file, n.line, std::move(n.text));
}

void SourceReader::addFlipper(const std::string& file, std::string_view bytes, SourceCount* count,
                              const irsignal::ReadProgress& progress) {
  irsignal::FlipperFile parsed;
  irsignal::FlipperProblem error;
  if (!irsignal::readFlipper(bytes, &parsed, &error, progress)) {
    result_.errors.push_back({file, error.line, error.text});
    count->failed = true;
    return;
  }
  std::vector<ImportNote> local;
  for (const irsignal::FlipperProblem& problem : parsed.problems) {
    if (!problem.name.empty()) ++count->skipped;
    local.push_back({file, problem.line,
                     problem.name.empty() ? problem.text
                                          : quoted(problem.name) + " is skipped: " + problem.text});
  }
  ImportedRemote& imported = result_.remotes.emplace_back();
  imported.name = fitRemoteName(sourceStem(file));
  imported.file = file;
  for (const irsignal::FlipperSignal& signal : parsed.signals) {
    if (!addCommand(&imported, file, signal.line, signal.name, signal.signal, &local)) {
      ++count->skipped;
    }
  }
  sortByLine(&local);
  for (ImportNote& n : local) note(file, n.line, std::move(n.text));
}

void SourceReader::addProntoList(const std::string& file, std::string_view bytes,
                                 irsignal::ProntoList* read, SourceCount* count,
                                 const irsignal::ReadProgress& progress) {
  // The list as the decision of its kind read it, or read now.
  irsignal::ProntoList list =
      read->entries.empty() ? irsignal::readProntoList(bytes, progress) : std::move(*read);
  std::vector<ImportNote> local;
  for (const irsignal::ProntoListNote& n : list.notes) local.push_back({file, n.line, n.text});
  ImportedRemote& imported = result_.remotes.emplace_back();
  imported.name = fitRemoteName(sourceStem(file));
  imported.file = file;
  size_t predefined = 0;  // codes of Pronto's predefined formats, imported in learned form
  int firstPredefined = 0;
  for (irsignal::ProntoListEntry& entry : list.entries) {
    // The list gives a code's words one space apart; the remote file keeps
    // them as the library writes codes, in upper case.
    for (char& c : entry.code) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    std::string code, why, change;
    bool wasPredefined = false;
    if (!learnedCodeOf(entry.code, &code, &why, &wasPredefined, &change)) {
      ++count->skipped;
      local.push_back({file, entry.line, quoted(entry.name) + " is skipped: " + why});
      continue;
    }
    if (!change.empty()) local.push_back({file, entry.line, quoted(entry.name) + ": " + change});
    if (wasPredefined && predefined++ == 0) firstPredefined = entry.line;
    imported.commands.push_back({std::move(entry.name), std::move(code), file, entry.line, {}});
  }
  if (predefined > 0) local.push_back({file, firstPredefined, predefinedNote(predefined)});
  sortByLine(&local);
  for (ImportNote& n : local) note(file, n.line, std::move(n.text));
}

ImportedSources SourceReader::finish() {
  std::vector<ImportedRemote>& remotes = result_.remotes;
  std::unordered_map<std::string, size_t> sourceOf;
  for (size_t i = 0; i < result_.sources.size(); ++i) sourceOf.emplace(result_.sources[i].file, i);
  source_ = result_.sources.size();  // naming notes go after the notes of their line
  auto placedNote = [&](const std::string& file, int line, std::string text) {
    auto found = sourceOf.find(file);
    source_ = found == sourceOf.end() ? result_.sources.size() : found->second;
    note(file, line, std::move(text));
    ++result_.renamed;
  };

  // With --remote, every command goes into the one remote named so.
  if (!remote_.empty() && !remotes.empty()) {
    ImportedRemote merged;
    merged.name = remote_;
    merged.file = remotes.front().file;
    for (ImportedRemote& remote : remotes) {
      for (ImportedCommand& command : remote.commands)
        merged.commands.push_back(std::move(command));
    }
    remotes.assign(1, std::move(merged));
  }

  // Remote names: the first of a name keeps it (where no name comes twice,
  // every one, found without a copy of them).
  bool twice = false;
  {
    NameIndex seen(remotes.size());
    for (const ImportedRemote& remote : remotes) {
      bool added = false;
      seen.enter(remote.name, 0, &added);
      twice = twice || !added;
    }
  }
  std::vector<std::string> remoteNames;
  if (twice) {
    for (const ImportedRemote& remote : remotes) remoteNames.push_back(remote.name);
  }
  UniqueNames uniqueRemotes(remoteNames);
  for (ImportedRemote& remote : remotes) {
    if (!twice) break;
    std::string name = uniqueRemotes.take(remote.name);
    if (name != remote.name) {
      placedNote(remote.file, remote.line,
                 "remote " + remote.name + " is imported as " + name +
                     ": an earlier source remote has that name");
      remote.name = name;
    }
  }

  // Command names: fitted, then unique within their remote.
  for (ImportedRemote& remote : remotes) {
    std::vector<std::string> fitted;
    fitted.reserve(remote.commands.size());
    for (ImportedCommand& command : remote.commands) {
      std::string fit = fitCommandName(command.name);
      std::string renamed = renameNote("command", command.name, fit);
      if (!renamed.empty()) placedNote(command.file, command.line, renamed);
      fitted.push_back(fit);
    }
    if (fitted.size() == 1) {  // alone in its remote: unique as it is
      remote.commands[0].name = std::move(fitted[0]);
      continue;
    }
    UniqueNames unique(fitted);
    for (size_t i = 0; i < remote.commands.size(); ++i) {
      ImportedCommand& command = remote.commands[i];
      command.name = unique.take(fitted[i]);
      if (command.name != fitted[i]) {
        placedNote(command.file, command.line,
                   "a second command " + fitted[i] + " in remote " + remote.name +
                       " is imported as " + command.name);
      }
    }
  }

  // Notes by source, then line; a source's own notes before the naming
  // notes of the same line.
  std::vector<size_t> order(result_.notes.size());
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
    if (noteSource_[a] != noteSource_[b]) return noteSource_[a] < noteSource_[b];
    return result_.notes[a].line < result_.notes[b].line;
  });
  std::vector<ImportNote> sorted;
  sorted.reserve(order.size());
  for (size_t i : order) sorted.push_back(std::move(result_.notes[i]));
  result_.notes = std::move(sorted);
  noteSource_.clear();
  return std::move(result_);
}

std::string progressLine(const SourceCount& source) {
  if (source.failed) return source.file + ": not read";
  std::string line = source.file + ": " +
                     (source.remoteFile ? "remote file" : irsignal::formatName(source.format)) +
                     ", " + counted(source.remotes, "remote", "remotes") + ", " +
                     counted(source.codes, "code", "codes");
  if (source.skipped > 0) line += ", " + std::to_string(source.skipped) + " skipped";
  return line;
}

std::string totalLine(const ImportedSources& sources) {
  std::string line = counted(sources.sources.size(), "file", "files") + ": " +
                     counted(sources.remotes.size(), "remote", "remotes") + ", " +
                     counted(sources.codes(), "code", "codes");
  std::vector<std::string> also;
  if (sources.skipped() > 0) also.push_back(std::to_string(sources.skipped()) + " skipped");
  if (sources.renamed > 0) also.push_back(std::to_string(sources.renamed) + " renamed");
  for (size_t i = 0; i < also.size(); ++i) line += (i == 0 ? "; " : ", ") + also[i];
  return line;
}
