// Writing signals as raw_codes remotes of a lircd.conf: keys sorted into
// remotes by what a remote holds once for all of them (carrier, duty cycle,
// min_repeat), names made fit for LIRC, the durations six to a line.
#include "irsignal/lirc_writer.h"

#include <algorithm>
#include <cstdio>
#include <string_view>
#include <unordered_set>

#include "irsignal/lirc_layouts.h"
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

// A key that can be written: its name in the file and what it sends.
struct PendingKey {
  const LircExportKey* key;
  std::string name;
};

// What LIRC is to send for a signal whatever the remote's kind: a press
// sends something, so an empty once part is the repeat part; and a key held
// sends again, so an empty repeat part is the once part.
Signal whatLircSends(const Signal& signal) {
  Signal sent = signal;
  if (sent.once.empty()) sent.once = sent.repeat;
  if (sent.repeat.empty()) sent.repeat = sent.once;
  return sent;
}

// Keys of one LIRC description by bits, and the fields of their remote.
struct EncodedGroup {
  LircRemote remote;       // fields; pre_data split off once the group is whole
  uint32_t totalBits = 0;  // of a key: pre_data and its code
  std::string family;
  const char* protocol = "";
  std::vector<PendingKey> keys;
  std::vector<uint64_t> codes;  // every key's bits, all of them
};

// Whether `back`, what LIRC sends for a key written, is `signal` within a
// carrier period per duration.
bool sameWithinAPeriod(const Signal& back, const Signal& signal) {
  uint32_t tolerance =
      signal.carrierHz == 0 ? 0 : (1000000 + signal.carrierHz - 1) / signal.carrierHz;
  auto same = [tolerance](const Durations& a, const Durations& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
      if ((a[i] > b[i] ? a[i] - b[i] : b[i] - a[i]) > tolerance) return false;
    }
    return true;
  };
  return back.carrierHz == signal.carrierHz && same(back.once, signal.once) &&
         same(back.repeat, signal.repeat);
}

class Writer {
 public:
  Writer(std::vector<LircNote>* notes, bool rawOnly) : notes_(notes), rawOnly_(rawOnly) {}

  void writeRemote(const LircExportRemote& remote) {
    std::vector<PendingKey> keys;
    std::unordered_set<std::string> keyNames;
    for (const LircExportKey& key : remote.keys) {
      if (!writable(remote.name, key)) continue;
      std::string fit = fitName(key.name);
      PendingKey pending{&key, uniqueName(fit, &keyNames)};
      if (key.name.empty()) {
        note(LircNote::kWarning, remote.name, "",
             "a key without a name written as " + pending.name);
      } else if (pending.name != key.name) {
        note(LircNote::kWarning, remote.name, key.name, "written as " + pending.name);
      }
      keys.push_back(std::move(pending));
    }
    // Encoded remotes where LIRC gives every key back; the rest as raw codes.
    std::vector<EncodedGroup> encoded;
    std::vector<PendingKey> raw;
    if (rawOnly_) {
      raw = std::move(keys);
    } else {
      encoded = encodedGroups(keys, &raw);
    }
    std::vector<Group> groups;
    for (const PendingKey& pending : raw) {
      WrittenKey written;
      size_t minRepeat = 0;
      rawCode(remote.name, *pending.key, &written, &minRepeat);
      written.name = pending.name;
      const Signal& signal = pending.key->signal;
      Group* group = nullptr;
      for (Group& candidate : groups) {
        if (candidate.carrierHz == signal.carrierHz && candidate.dutyCycle == signal.dutyCycle &&
            candidate.minRepeat == minRepeat) {
          group = &candidate;
        }
      }
      if (group == nullptr) {
        groups.push_back(Group{signal.carrierHz, signal.dutyCycle, minRepeat, {}});
        group = &groups.back();
      }
      group->keys.push_back(std::move(written));
    }
    if (encoded.empty() && groups.empty()) {
      note(LircNote::kSkipped, remote.name, "", "no key to write: the remote is left out");
      return;
    }
    std::string base = fitName(remote.name);
    size_t written = 0;
    auto nameNext = [&](const std::string& which) {
      std::string name =
          uniqueName(written == 0 ? base : base + "_" + std::to_string(written + 1), &remoteNames_);
      if (written > 0) {
        note(LircNote::kWarning, remote.name, "", which + " written as remote " + name);
      } else if (name != remote.name) {
        note(LircNote::kWarning, remote.name, "", "written as remote " + name);
      }
      ++written;
      return name;
    };
    for (const EncodedGroup& group : encoded) {
      for (const PendingKey& pending : group.keys) {
        const Signal& signal = pending.key->signal;
        if (signal.once.empty()) {
          note(LircNote::kWarning, remote.name, pending.key->name,
               "no once part: its repeat part is written, which LIRC sends for a press too");
        } else if (signal.repeat.empty()) {
          note(LircNote::kWarning, remote.name, pending.key->name,
               "no repeat part: LIRC sends the once part again while the key is held");
        }
      }
      std::string name = nameNext(std::string(group.protocol) + " keys at " +
                                  std::to_string(group.remote.frequency) + " Hz");
      text_ += encodedText(name, group);
    }
    for (const Group& group : groups) {
      std::string which = "keys at " + std::to_string(group.carrierHz) + " Hz";
      if (group.dutyCycle != 0) which += ", duty cycle " + std::to_string(group.dutyCycle) + " %";
      if (group.minRepeat != 0) which += ", min_repeat " + std::to_string(group.minRepeat);
      writeGroup(remote.name, nameNext(which), group);
    }
  }

  std::string text() { return std::move(text_); }

 private:
  void note(LircNote::Kind kind, const std::string& remote, const std::string& key,
            std::string text) {
    if (notes_ != nullptr) notes_->push_back(LircNote{kind, 0, remote, key, std::move(text)});
  }

  // Whether the key can be written at all; a note when not.
  bool writable(const std::string& remote, const LircExportKey& key) {
    const Signal& signal = key.signal;
    std::string unfit = unfitDurations(signal.once);
    if (unfit.empty()) unfit = unfitDurations(signal.repeat);
    if (unfit.empty() && signal.once.empty() && signal.repeat.empty()) unfit = "no durations";
    if (unfit.empty()) return true;
    note(LircNote::kSkipped, remote, key.name, "not written: " + unfit);
    return false;
  }

  // The keys that LIRC sends as they are from a remote described by bits,
  // in groups of one description; `raw` gets the others.
  std::vector<EncodedGroup> encodedGroups(const std::vector<PendingKey>& keys,
                                          std::vector<PendingKey>* raw) {
    std::vector<EncodedGroup> groups;
    std::vector<LircRemote> nominal;  // each group's other timing, its first key's
    for (const PendingKey& pending : keys) {
      LircEncoding encoding;
      if (!lircEncodingOf(whatLircSends(pending.key->signal), LircTiming::kMeasured, &encoding)) {
        raw->push_back(pending);
        continue;
      }
      // Bits inside the frame's own pre_data make a remote of their own.
      if (encoding.remote.preDataBits != 0) {
        encoding.family +=
            " pre " +
            std::to_string(encoding.code >> (encoding.remote.bits - encoding.remote.preDataBits));
      }
      encoding.family += " " + std::to_string(encoding.remote.frequency);
      EncodedGroup* group = nullptr;
      for (EncodedGroup& candidate : groups) {
        if (candidate.family == encoding.family) group = &candidate;
      }
      if (group == nullptr) {
        groups.push_back(EncodedGroup{
            encoding.remote, encoding.remote.bits, encoding.family, encoding.protocol, {}, {}});
        group = &groups.back();
        LircEncoding other;
        lircEncodingOf(whatLircSends(pending.key->signal), LircTiming::kNominal, &other);
        nominal.push_back(other.remote);
      }
      group->keys.push_back(pending);
      group->codes.push_back(encoding.code);
    }
    // A group keeps the keys that LIRC sends as they are, by the timing of
    // its first key or by the protocol's, whichever keeps more; the others
    // go raw.
    std::vector<EncodedGroup> kept;
    for (size_t g = 0; g < groups.size(); ++g) {
      EncodedGroup best;
      std::vector<PendingKey> bestRejected = groups[g].keys;
      for (const LircRemote& timing : {groups[g].remote, nominal[g]}) {
        EncodedGroup group = groups[g];
        group.remote = timing;
        std::vector<PendingKey> rejected;
        keepWhatLircSends(&group, &rejected);
        if (group.keys.size() > best.keys.size()) {
          best = std::move(group);
          bestRejected = std::move(rejected);
        }
      }
      raw->insert(raw->end(), bestRejected.begin(), bestRejected.end());
      if (!best.keys.empty()) kept.push_back(std::move(best));
    }
    // Raw keys in the order given.
    std::sort(raw->begin(), raw->end(),
              [](const PendingKey& a, const PendingKey& b) { return a.key < b.key; });
    return kept;
  }

  // Leaves in `group` the keys that LIRC, reading the group's text, sends
  // back within a carrier period of every duration; the others go to
  // `rejected`.
  static void keepWhatLircSends(EncodedGroup* group, std::vector<PendingKey>* rejected) {
    for (int attempt = 0; attempt < 2 && !group->keys.empty(); ++attempt) {
      splitPreData(group);
      LircFile back = parseLirc(encodedText("Check", *group));
      EncodedGroup good = *group;
      good.keys.clear();
      good.codes.clear();
      bool read = back.remotes.size() == 1 && back.remotes[0].codes.size() == group->keys.size();
      for (size_t i = 0; i < group->keys.size(); ++i) {
        Signal sent;
        std::string why;
        if (read && renderLircCode(back.remotes[0], back.remotes[0].codes[i], &sent, &why) &&
            sameWithinAPeriod(sent, whatLircSends(group->keys[i].key->signal))) {
          good.keys.push_back(group->keys[i]);
          good.codes.push_back(group->codes[i]);
        } else {
          rejected->push_back(group->keys[i]);
        }
      }
      bool whole = good.keys.size() == group->keys.size();
      *group = std::move(good);
      if (whole) break;  // else once more: pre_data may change with fewer keys
    }
  }

  // Splits the bits the group's codes share at the front off as pre_data,
  // as irrecord does: in steps of 16, leaving at least 16 bits a key.
  static void splitPreData(EncodedGroup* group) {
    LircRemote& r = group->remote;
    uint32_t total = group->totalBits;
    uint32_t preBits = r.pre.isSet() ? r.preDataBits : 0;  // fixed where the frame has a pre pair
    if (preBits == 0 && total >= 32) {
      uint32_t common = total;
      for (uint64_t code : group->codes) {
        uint64_t differ = code ^ group->codes[0];
        while (common > 0 && (differ >> (total - common)) != 0) --common;
      }
      preBits = std::min(common / 16 * 16, (total - 16) / 16 * 16);
    }
    r.preDataBits = preBits;
    r.bits = total - preBits;
    r.preData = preBits == 0 ? 0 : group->codes[0] >> r.bits;
  }

  // The lircd.conf text of an encoded group, named `name`.
  static std::string encodedText(const std::string& name, const EncodedGroup& group) {
    const LircRemote& r = group.remote;
    std::string out;
    auto line = [&out](const std::string& text) { out.append(text).append("\n"); };
    auto pair = [&line](const char* field, const LircPair& p) {
      if (p.pulse != 0 || p.space != 0) {
        line("  " + std::string(field) + std::string(14 - std::string(field).size(), ' ') +
             std::to_string(p.pulse) + " " + std::to_string(p.space));
      }
    };
    auto value = [&line](const char* field, uint64_t v) {
      if (v != 0)
        line("  " + std::string(field) + std::string(14 - std::string(field).size(), ' ') +
             std::to_string(v));
    };
    auto hex = [](uint64_t v, uint32_t bits) {
      return hexText(v, static_cast<int>((bits + 3) / 4));
    };
    std::string flags = (r.flags & kLircShiftEnc) != 0 ? "RC5"
                        : (r.flags & kLircRc6) != 0    ? "RC6"
                                                       : "SPACE_ENC";
    if ((r.flags & kLircConstLength) != 0) flags += "|CONST_LENGTH";
    if ((r.flags & kLircNoHeadRep) != 0) flags += "|NO_HEAD_REP";
    if ((r.flags & kLircRepeatHeader) != 0) flags += "|REPEAT_HEADER";
    line("");
    line("begin remote");
    line("  name  " + name);
    line("  bits          " + std::to_string(r.bits));
    line("  flags " + flags);
    line("  eps            30");
    line("  aeps          100");
    line("");
    pair("header", r.header);
    pair("one", r.one);
    pair("zero", r.zero);
    value("plead", r.plead);
    value("ptrail", r.ptrail);
    pair("repeat", r.repeat);
    if (r.preDataBits != 0) {
      line("  pre_data_bits " + std::to_string(r.preDataBits));
      line("  pre_data      " + hex(r.preData, r.preDataBits));
    }
    pair("pre", r.pre);
    value("gap", r.gap);
    value("repeat_gap", r.repeatGap);
    if (r.toggleMask != 0) line("  toggle_mask   " + hex(r.toggleMask, 1));
    if (r.rc6Mask != 0) line("  rc6_mask      " + hex(r.rc6Mask, 1));
    line("  frequency     " + std::to_string(r.frequency));
    line("");
    line("  begin codes");
    for (size_t i = 0; i < group.keys.size(); ++i) {
      std::string keyName = group.keys[i].name;
      if (keyName.size() < 24) keyName.resize(24, ' ');
      uint64_t code =
          r.bits >= 64 ? group.codes[i] : group.codes[i] & ((uint64_t{1} << r.bits) - 1);
      line("    " + keyName + " " + hex(code, r.bits));
    }
    line("  end codes");
    line("end remote");
    return out;
  }

  // Picks what of the key's signal becomes its raw code, and its
  // min_repeat, with a note for what the raw code cannot hold.
  void rawCode(const std::string& remote, const LircExportKey& key, WrittenKey* written,
               size_t* minRepeat) {
    const Signal& signal = key.signal;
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
    line("");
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
  bool rawOnly_;
  std::unordered_set<std::string> remoteNames_;
  std::string text_;
};

}  // namespace

std::string writeLirc(const std::vector<LircExportRemote>& remotes, std::vector<LircNote>* notes,
                      bool rawOnly) {
  Writer writer(notes, rawOnly);
  for (const LircExportRemote& remote : remotes) writer.writeRemote(remote);
  std::string body = writer.text();
  if (body.empty()) return body;
  return "# Remotes for LIRC, written by the Tarvex IR tools.\n" + body;
}

}  // namespace irsignal
