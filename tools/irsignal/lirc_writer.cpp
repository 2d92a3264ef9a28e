// Writing signals as raw_codes remotes of a lircd.conf: keys sorted into
// remotes by what a remote holds once for all of them (carrier, duty cycle,
// min_repeat), names made fit for LIRC, the durations six to a line.
#include "irsignal/lirc_writer.h"

#include <algorithm>
#include <cstdio>
#include <string_view>
#include <unordered_set>

#include "irsignal/text.h"

namespace irsignal {
namespace {

constexpr size_t kDurationsPerLine = 6;

std::string fitName(std::string_view name) {
  if (name.empty()) return "unnamed";
  std::string fit;
  if (name[0] == '#') fit += '_';
  for (char c : name) {
    unsigned char byte = static_cast<unsigned char>(c);
    fit += byte <= 0x20 || byte == 0x7F ? '_' : c;
  }
  return fit;
}

// `base`, or `base` with "_2", "_3", ... added: the first whose lower-case
// form is not yet in `used`, which then holds that form.
std::string uniqueName(const std::string& base, std::unordered_set<std::string>* used) {
  // LIRC finds keys and remotes by name in any letter case: "UP" is taken
  // once "Up" is.
  if (used->insert(lowerCopy(base)).second) return base;
  for (size_t n = 2;; ++n) {
    std::string candidate = base + "_" + std::to_string(n);
    if (used->insert(lowerCopy(candidate)).second) return candidate;
  }
}

// How many times `repeat` (not empty) makes up `once` end to end; 0 when
// it does not.
size_t timesIn(const Durations& once, const Durations& repeat) {
  if (once.empty() || once.size() % repeat.size() != 0) return 0;
  for (size_t i = 0; i < once.size(); ++i) {
    if (once[i] != repeat[i % repeat.size()]) return 0;
  }
  return once.size() / repeat.size();
}

// Empty when `durations` can be a raw code: mark and space pairs, none 0.
std::string unfitDurations(const Durations& durations) {
  if (durations.size() % 2 != 0) return "its durations are not in mark and space pairs";
  for (uint32_t duration : durations) {
    if (duration == 0) return "a duration of 0, which LIRC refuses";
    if (duration > kLircMaxDuration) return "a duration over 2147483647 us, which LIRC cannot hold";
  }
  return std::string();
}

struct WrittenKey {
  std::string name;
  Durations code;  // from a pulse to a pulse
  uint32_t finalSpace = 0;
};

// Keys that share what a remote holds once for all of them.
struct Group {
  uint32_t carrierHz = 0;
  uint32_t dutyCycle = 0;
  size_t minRepeat = 0;
  std::vector<WrittenKey> keys;
};

class Writer {
 public:
  explicit Writer(std::vector<LircNote>* notes) : notes_(notes) {}

  void writeRemote(const LircExportRemote& remote) {
    std::vector<Group> groups;
    std::unordered_set<std::string> keyNames;
    for (const LircExportKey& key : remote.keys) {
      WrittenKey written;
      size_t minRepeat = 0;
      if (!rawCode(remote.name, key, &written, &minRepeat)) continue;
      std::string fit = fitName(key.name);
      written.name = uniqueName(fit, &keyNames);
      if (key.name.empty()) {
        note(LircNote::kWarning, remote.name, "",
             "a key without a name written as " + written.name);
      } else if (written.name != key.name) {
        note(LircNote::kWarning, remote.name, key.name, "written as " + written.name);
      }
      Group* group = nullptr;
      for (Group& candidate : groups) {
        if (candidate.carrierHz == key.signal.carrierHz &&
            candidate.dutyCycle == key.signal.dutyCycle && candidate.minRepeat == minRepeat) {
          group = &candidate;
        }
      }
      if (group == nullptr) {
        groups.push_back(Group{key.signal.carrierHz, key.signal.dutyCycle, minRepeat, {}});
        group = &groups.back();
      }
      group->keys.push_back(std::move(written));
    }
    if (groups.empty()) {
      note(LircNote::kSkipped, remote.name, "", "no key to write: the remote is left out");
      return;
    }
    std::string base = fitName(remote.name);
    for (size_t i = 0; i < groups.size(); ++i) {
      const Group& group = groups[i];
      std::string name =
          uniqueName(i == 0 ? base : base + "_" + std::to_string(i + 1), &remoteNames_);
      if (i > 0) {
        std::string which = "keys at " + std::to_string(group.carrierHz) + " Hz";
        if (group.dutyCycle != 0) which += ", duty cycle " + std::to_string(group.dutyCycle) + " %";
        if (group.minRepeat != 0) which += ", min_repeat " + std::to_string(group.minRepeat);
        note(LircNote::kWarning, remote.name, "", which + " written as remote " + name);
      } else if (name != remote.name) {
        note(LircNote::kWarning, remote.name, "", "written as remote " + name);
      }
      writeGroup(remote.name, name, group);
    }
  }

  std::string text() { return std::move(text_); }

 private:
  void note(LircNote::Kind kind, const std::string& remote, const std::string& key,
            std::string text) {
    if (notes_ != nullptr) notes_->push_back(LircNote{kind, 0, remote, key, std::move(text)});
  }

  // Picks what of the key's signal becomes its raw code, and its
  // min_repeat. Returns false, with a note, when the key cannot be written.
  bool rawCode(const std::string& remote, const LircExportKey& key, WrittenKey* written,
               size_t* minRepeat) {
    const Signal& signal = key.signal;
    std::string unfit = unfitDurations(signal.once);
    if (unfit.empty()) unfit = unfitDurations(signal.repeat);
    if (unfit.empty() && signal.once.empty() && signal.repeat.empty()) unfit = "no durations";
    if (!unfit.empty()) {
      note(LircNote::kSkipped, remote, key.name, "not written: " + unfit);
      return false;
    }
    const Durations* sequence = &signal.once;
    size_t times = signal.repeat.empty() ? 0 : timesIn(signal.once, signal.repeat);
    if (times >= 1 && times - 1 <= kLircMaxMinRepeat) {
      sequence = &signal.repeat;
      *minRepeat = times - 1;
    } else if (signal.once.empty()) {
      sequence = &signal.repeat;
      note(LircNote::kWarning, remote, key.name,
           "no once part: its repeat part is written, which LIRC sends for a press too");
    } else if (!signal.repeat.empty()) {
      note(LircNote::kWarning, remote, key.name,
           "its repeat part is not written: LIRC sends the once part again for each repeat");
    } else {
      note(LircNote::kWarning, remote, key.name,
           "no repeat part: LIRC sends the once part again while the key is held");
    }
    written->code.assign(sequence->begin(), sequence->end() - 1);
    written->finalSpace = sequence->back();
    return true;
  }

  void line(const std::string& text) { text_.append(text).append("\n"); }

  // The remote's gap: the keys' final space when they share it; else, when
  // code and final space add up to the same for all, that total as a
  // constant length; else the longest final space (with a note).
  uint32_t chooseGap(const std::string& givenName, const std::string& name, const Group& group,
                     bool* constLength) {
    uint32_t gap = 0;
    bool sameTotal = true;
    uint64_t total = 0;
    for (const WrittenKey& key : group.keys) {
      gap = std::max(gap, key.finalSpace);
      uint64_t keyTotal = key.finalSpace;
      for (uint32_t duration : key.code) keyTotal += duration;
      if (total != 0 && keyTotal != total) sameTotal = false;
      total = keyTotal;
    }
    size_t shorter = 0;
    for (const WrittenKey& key : group.keys) shorter += key.finalSpace < gap ? 1 : 0;
    *constLength = false;
    if (shorter == 0) return gap;
    if (sameTotal && total <= kLircMaxDuration) {
      *constLength = true;
      return static_cast<uint32_t>(total);
    }
    note(LircNote::kWarning, givenName, "",
         "gap " + std::to_string(gap) + " us after every code of remote " + name +
             ", the longest of their final spaces: " + std::to_string(shorter) +
             (shorter == 1 ? " code had a shorter one" : " codes had a shorter one"));
    return gap;
  }

  void writeGroup(const std::string& givenName, const std::string& name, const Group& group) {
    bool constLength = false;
    uint32_t gap = chooseGap(givenName, name, group, &constLength);
    if (!text_.empty()) line("");
    line("begin remote");
    line("  name  " + name);
    line(constLength ? "  flags RAW_CODES|CONST_LENGTH" : "  flags RAW_CODES");
    line("  eps            30");
    line("  aeps          100");
    line("  frequency     " + std::to_string(group.carrierHz));
    if (group.dutyCycle != 0) line("  duty_cycle    " + std::to_string(group.dutyCycle));
    if (group.minRepeat != 0) line("  min_repeat    " + std::to_string(group.minRepeat));
    line("  gap           " + std::to_string(gap));
    line("");
    line("  begin raw_codes");
    for (const WrittenKey& key : group.keys) {
      line("    name " + key.name);
      std::string row;
      for (size_t i = 0; i < key.code.size(); ++i) {
        char value[16];
        std::snprintf(value, sizeof value, " %7u", static_cast<unsigned>(key.code[i]));
        row += value;
        if ((i + 1) % kDurationsPerLine == 0 || i + 1 == key.code.size()) {
          line("    " + row);
          row.clear();
        }
      }
    }
    line("  end raw_codes");
    line("end remote");
  }

  std::vector<LircNote>* notes_;
  std::unordered_set<std::string> remoteNames_;
  std::string text_;
};

}  // namespace

std::string writeLirc(const std::vector<LircExportRemote>& remotes, std::vector<LircNote>* notes) {
  Writer writer(notes);
  for (const LircExportRemote& remote : remotes) writer.writeRemote(remote);
  std::string body = writer.text();
  if (body.empty()) return body;
  return "# Raw codes with their carrier, for LIRC: written by the Tarvex IR tools.\n\n" + body;
}

}  // namespace irsignal
