// Export: the file's commands turned into signals, then written by the
// IR-signal library's writers, with every change said once per remote.
#include "transfer/export_codes.h"

#include <map>
#include <utility>

#include "console.h"
#include "irsignal/flipper.h"
#include "irsignal/lirc_writer.h"
#include "irsignal/pronto.h"
#include "irsignal/pronto_list.h"
#include "transfer/name_rules.h"

using irsignal::Signal;

namespace {

// A code of the file, ready to be written.
struct ExportKey {
  std::string name;
  Signal signal;
  // Filled only when keysOf() is asked for text; otherwise empty.
  std::string code;  // the code in the Pronto spelling the library writes
};

// The keys of one remote: every code of every command, further codes named
// as commands of their own, with their Pronto text where `withText` (a
// signal read from Pronto text gives its text back in one spelling). What
// cannot be a key is a note.
std::vector<ExportKey> keysOf(const StoredRemote& remote, bool withText, ExportResult* result) {
  std::vector<std::string> names;
  for (const StoredCommand& command : remote.commands) names.push_back(command.name);
  // The names of all commands go in before the first take(), including those of commands that turn
  // out to have no usable code.
  UniqueNames unique(names);
  std::vector<ExportKey> keys;
  for (const StoredCommand& command : remote.commands) {
    std::string prefix = remote.name + " " + command.name + ": ";
    if (command.codes.empty()) {
      result->notes.push_back(prefix + "no code: left out");
      // A command without codes counts as one left out, just as a single unusable code does.
      ++result->leftOut;
      continue;
    }
    for (size_t i = 0; i < command.codes.size(); ++i) {
      ExportKey key;
      std::string why;
      // The conversion back to text runs only for withText and only after the code was read, so
      // `why` comes from the step that failed. Either failure drops this one code and the loop
      // goes on with the command's next.
      if (!irsignal::prontoToSignal(command.codes[i], &key.signal, &why) ||
          (withText && !irsignal::signalToPronto(key.signal, &key.code, &why))) {
        result->notes.push_back(
            prefix +
            (command.codes.size() > 1 ? "code " + std::to_string(i + 1) + " " : "the code ") +
            "is not a Pronto learned code (" + why + "): left out");
        ++result->leftOut;
        continue;
      }
      // A name is taken only once the code is known to be usable, so a dropped code uses up none.
      // The notes still count by place in the file: if code 2 of 3 is dropped, the last is called
      // "code 3 of 3" though it is only the second to take a name.
      key.name = unique.take(command.name);
      if (key.name != command.name) {
        result->notes.push_back(
            prefix +
            (command.codes.size() > 1
                 ? "code " + std::to_string(i + 1) + " of " + std::to_string(command.codes.size())
                 : std::string("the code")) +
            " is written as " + key.name);
      }
      keys.push_back(std::move(key));
    }
  }
  return keys;
}

// The LIRC writer's notes, one line per remote and text with the keys it
// concerns, since a note such as "no repeat part" may hold for every key.
void addLircNotes(const std::vector<irsignal::LircNote>& notes, ExportResult* result) {
  // The map sorts its groups, so this list remembers the order in which they first appeared, and
  // the notes come out in that order.
  std::vector<std::pair<std::string, std::string>> order;  // (remote, text)
  std::map<std::pair<std::string, std::string>, std::vector<std::string>> keys;
  for (const irsignal::LircNote& note : notes) {
    auto group = std::make_pair(note.remote, note.text);
    auto found = keys.find(group);
    if (found == keys.end()) {
      order.push_back(group);
      found = keys.emplace(group, std::vector<std::string>()).first;
    }
    // A note without a key concerns the remote as a whole; its group may stay without keys, and
    // the line then names the remote alone.
    if (!note.key.empty()) found->second.push_back(note.key);
  }
  for (const auto& group : order) {
    const std::vector<std::string>& names = keys[group];
    std::string line = group.first;
    if (names.size() == 1) line += " " + names[0];
    // At most three keys are named. Five keys A to E give "(5 keys: A, B, C, ...)", while exactly
    // three are listed without the dots.
    if (names.size() > 1) {
      line += " (" + counted(names.size(), "key", "keys") + ": " + names[0];
      for (size_t i = 1; i < names.size() && i < 3; ++i) line += ", " + names[i];
      line += names.size() > 3 ? ", ...)" : ")";
    }
    result->notes.push_back(line + ": " + group.second);
  }
}

}  // namespace

// The names must match exactly, in lower case; for any other, *format is left as it was.
bool exportFormatFromName(std::string_view name, ExportFormat* format) {
  if (name == "lirc")
    *format = ExportFormat::kLirc;
  else if (name == "flipper")
    *format = ExportFormat::kFlipper;
  else if (name == "pronto")
    *format = ExportFormat::kPronto;
  else
    return false;
  return true;
}

ExportResult exportCodes(const StoredRemotes& file, const std::string& fileName,
                         const std::string& remote, ExportFormat format, bool lircRawCodes) {
  ExportResult result;
  std::vector<const StoredRemote*> chosen;
  if (!remote.empty()) {
    long found = file.find(remote);
    if (found < 0) {
      result.refusal = ExportRefusal::kNoSuchRemote;
      result.error = fileName + " has no remote " + remote;
      return result;
    }
    // The chosen remotes are pointers into `file`, which must stay unchanged until the export is
    // done.
    chosen.push_back(&file.remotes[found]);
  } else {
    for (const StoredRemote& r : file.remotes) chosen.push_back(&r);
  }
  // Reached with nothing chosen only when no name was asked for, since an unknown name was refused
  // above.
  if (chosen.empty()) {
    result.refusal = ExportRefusal::kNoRemotes;
    result.error = fileName + " has no remotes";
    return result;
  }
  // Asking for a remote by name always leaves one chosen, so this refusal comes only without a
  // name. It lists the names in file order for the caller to pick from.
  if (format != ExportFormat::kLirc && chosen.size() > 1) {
    std::string names;
    for (const StoredRemote* r : chosen) names += (names.empty() ? "" : ", ") + r->name;
    result.refusal = ExportRefusal::kChooseARemote;
    result.error =
        std::string(format == ExportFormat::kFlipper ? "a Flipper .ir file" : "a Pronto list") +
        " holds one remote, and " + fileName + " has " + std::to_string(chosen.size()) + " (" +
        names + "): choose one";
    return result;
  }

  if (format == ExportFormat::kLirc) {
    std::vector<irsignal::LircExportRemote> remotes;
    for (const StoredRemote* r : chosen) {
      irsignal::LircExportRemote& out = remotes.emplace_back();
      out.name = r->name;
      // No Pronto text is needed here, as the LIRC writer works from the signals. Codes dropped by
      // keysOf() are already noted and counted in `result`.
      for (ExportKey& key : keysOf(*r, /*withText=*/false, &result)) {
        out.keys.push_back({std::move(key.name), std::move(key.signal)});
      }
    }
    std::vector<irsignal::LircNote> notes;
    result.text = irsignal::writeLirc(remotes, &notes, lircRawCodes);
    addLircNotes(notes, &result);
    // Every key handed to the writer is counted first, and the loop below takes off those it
    // skipped. With 14 keys and one skip note that names a key, codes ends at 13 and leftOut goes
    // up by one.
    for (const irsignal::LircExportRemote& r : remotes) {
      result.codes += r.keys.size();
      result.remotes += r.keys.empty() ? 0 : 1;
    }
    for (const irsignal::LircNote& note : notes) {
      // Only a skip that names a key changes the counts; other notes tell of a change to something
      // that was still written, or of the remote as a whole.
      if (note.kind == irsignal::LircNote::kSkipped && !note.key.empty()) {
        --result.codes;
        ++result.leftOut;
      }
    }
    return result;
  }

  // The checks above leave exactly one remote here. Only the Pronto list needs the text, so a code
  // that cannot be turned back into Pronto text is left out of that format alone.
  std::vector<ExportKey> keys =
      keysOf(*chosen[0], /*withText=*/format == ExportFormat::kPronto, &result);
  result.remotes = keys.empty() ? 0 : 1;
  if (format == ExportFormat::kFlipper) {
    std::vector<irsignal::FlipperSignal> signals;
    for (ExportKey& key : keys) {
      irsignal::FlipperSignal& signal = signals.emplace_back();
      signal.name = std::move(key.name);
      signal.signal = std::move(key.signal);
    }
    std::vector<irsignal::FlipperWriteNote> notes;
    result.text = irsignal::writeFlipper(signals, &notes);
    // As for LIRC, all signals are counted first and each note marked leftOut moves one from codes
    // to leftOut.
    result.codes = signals.size();
    for (const irsignal::FlipperWriteNote& note : notes) {
      result.notes.push_back(chosen[0]->name + " " + note.name + ": " + note.text +
                             (note.leftOut ? ": left out" : ""));
      if (note.leftOut) {
        --result.codes;
        ++result.leftOut;
      }
    }
    return result;
  }
  std::vector<irsignal::ProntoListEntry> entries;
  // The list is written from the text that keysOf() made from the signal, not from the file's own
  // spelling of the code.
  for (ExportKey& key : keys) entries.push_back({std::move(key.name), std::move(key.code), 0});
  result.text = irsignal::writeProntoList(entries);
  result.codes = entries.size();
  return result;
}

std::string exportSummary(const ExportResult& result, ExportFormat format) {
  const char* name = format == ExportFormat::kLirc      ? "lircd.conf"
                     : format == ExportFormat::kFlipper ? "Flipper .ir"
                                                        : "Pronto list";
  std::string line = "Exported " + counted(result.remotes, "remote", "remotes") + ", " +
                     counted(result.codes, "code", "codes") + " (" + name + ")";
  // The last part appears only when something was left out; its number adds up commands without
  // codes, codes that could not be read and those the writer refused.
  if (result.leftOut > 0) line += "; " + std::to_string(result.leftOut) + " left out";
  return line;
}
