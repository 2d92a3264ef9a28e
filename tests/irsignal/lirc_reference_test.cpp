// The LIRC renderer and writer against LIRC itself: irsimsend (Debian's lirc)
// writes what it would send for a key to simsend.out. Every key of Debian's
// lirc-compat-remotes, of their export and of random remotes must come out
// as irsimsend sends it, within a carrier period per duration, and what is
// skipped must be what it sends no pulse for. Skipped without LIRC.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "irsignal/irsimsend.h"
#include "irsignal/lirc.h"
#include "irsignal/lirc_writer.h"
#include "irsignal/pronto.h"
#include "irsignal/protocols.h"
#include "irsignal/signal_print.h"
#include "support/test_files.h"

namespace irsignal {
namespace {

namespace fs = std::filesystem;

struct Tally {
  int remotes = 0;
  int remotesSkipped = 0;
  int keys = 0;
  int keysMatching = 0;
  int keysSkipped = 0;
  std::map<std::string, int> skipReasons;  // reason -> remotes
};

// The frames irsimsend is asked for: the first, min_repeat repeats and
// enough more for every turn the renderer holds (toggle_mask flips every
// other frame, a key of three codes sends them in turn).
int framesFor(const LircRemote& remote) { return 7 + static_cast<int>(remote.minRepeat); }

// Whether `signal` is what `frames` says: the once part, then the repeat
// part again and again, as far as the frames go.
bool holdsFrames(const Signal& signal, const Durations& frames) {
  Durations sent = signal.once;
  while (!signal.repeat.empty() && sent.size() < frames.size()) {
    sent.insert(sent.end(), signal.repeat.begin(), signal.repeat.end());
  }
  if (sent.size() > frames.size()) sent.resize(frames.size());
  return sent == frames;
}

// Renders every key of every remote in `text` and compares with irsimsend;
// failures name `source`, the remote and the key.
void compareFile(const std::string& source, const std::string& text, Irsimsend* lirc,
                 Tally* tally) {
  LircFile file = parseLirc(text);
  for (const LircRemote& remote : file.remotes) {
    SCOPED_TRACE(source + ": remote " + remote.name + " (line " + std::to_string(remote.line) +
                 ")");
    if (remote.endLine == 0) continue;  // not a whole remote: LIRC cannot read it either
    ++tally->remotes;
    std::string conf = linesOf(text, remote.line, remote.endLine);
    std::string reason = lircRemoteUnrenderable(remote);
    if (!reason.empty()) {
      ++tally->remotesSkipped;
      ++tally->skipReasons[reason];
      std::vector<std::string> names;
      for (const LircCode& code : remote.codes) names.push_back(code.name);
      Durations sent = lirc->send(conf, names, 1);
      EXPECT_TRUE(sent.empty()) << "skipped (" << reason << "), but irsimsend sends"
                                << show(sent, 0, 12);
      continue;
    }
    int frames = framesFor(remote);
    uint32_t tolerance = carrierPeriodUs(remote.frequency);
    std::vector<const LircCode*> rendered;
    for (const LircCode& code : remote.codes) {
      Signal signal;
      std::string why;
      if (renderLircCode(remote, code, &signal, &why)) {
        // The once and repeat parts hold the frames LIRC sends, in turn.
        Durations sent;
        EXPECT_TRUE(renderLircFrames(remote, code, frames, &sent, &why)) << why;
        EXPECT_TRUE(holdsFrames(signal, sent)) << "key " << code.name;
        rendered.push_back(&code);
        continue;
      }
      ++tally->keysSkipped;
      Durations sent = lirc->send(conf, {code.name}, frames);
      EXPECT_TRUE(sent.empty()) << "key " << code.name << " skipped (" << why
                                << "), but irsimsend sends" << show(sent, 0, 12);
    }
    tally->keys += static_cast<int>(rendered.size());
    if (rendered.empty()) continue;
    // First all the keys in one run: LIRC flips the toggle bits from one
    // press to the next, starting with the first.
    std::vector<std::string> names;
    Durations all;
    bool allRender = true;
    for (const LircCode* code : rendered) {
      Durations sent;
      std::string why;
      allRender =
          allRender && renderLircFrames(remote, *code, frames, &sent, &why, names.size() % 2 == 0);
      names.push_back(code->name);
      all.insert(all.end(), sent.begin(), sent.end());
    }
    if (allRender && firstDifference(all, lirc->send(conf, names, frames), tolerance) < 0) {
      tally->keysMatching += static_cast<int>(rendered.size());
      continue;
    }
    // Something differs: each key on its own, as a first press.
    for (const LircCode* code : rendered) {
      Durations ours;
      std::string why;
      renderLircFrames(remote, *code, frames, &ours, &why);
      Durations theirs = lirc->send(conf, {code->name}, frames);
      long at = firstDifference(ours, theirs, tolerance);
      if (at < 0) {
        ++tally->keysMatching;
        continue;
      }
      size_t from = at < 4 ? 0 : static_cast<size_t>(at) - 4;
      ADD_FAILURE() << "key " << code->name << " (line " << code->line << ") differs at duration "
                    << at << " of " << theirs.size() << ":\n  ours:" << show(ours, from, 12)
                    << "\n  LIRC:" << show(theirs, from, 12);
    }
  }
}

void printTally(const char* what, const Tally& tally) {
  std::printf(
      "%s: %d remotes, %d not rendered; %d keys rendered, %d match irsimsend (%.1f %%), "
      "%d keys skipped\n",
      what, tally.remotes, tally.remotesSkipped, tally.keys, tally.keysMatching,
      tally.keys == 0 ? 0.0 : 100.0 * tally.keysMatching / tally.keys, tally.keysSkipped);
  for (const auto& [reason, count] : tally.skipReasons) {
    std::printf("  %d remote%s not rendered: %s\n", count, count == 1 ? "" : "s", reason.c_str());
  }
}

TEST(LircReference, EveryCompatRemoteRendersAsIrsimsendSendsIt) {
  if (!haveIrsimsend()) GTEST_SKIP() << "irsimsend (Debian's lirc) is not installed";
  fs::path folder = lircRemotesFolder();
  if (!fs::is_directory(folder)) {
    GTEST_SKIP() << folder << " is missing: lirc-compat-remotes is not installed";
  }
  std::vector<fs::path> files = lircCompatFiles(/*everyDefinition=*/true);
  ASSERT_FALSE(files.empty()) << "no remote definitions in " << folder;
  Irsimsend lirc;
  Tally tally;
  for (const fs::path& path : files) {
    compareFile(fs::relative(path, folder).string(), readFile(path.string()), &lirc, &tally);
  }
  std::printf("%zu files in %s\n", files.size(), folder.string().c_str());
  printTally("lirc-compat-remotes", tally);
  EXPECT_GT(tally.keys, 0);
}

// True when `once` is `repeat` sent one or more times: what a raw_codes
// remote holds with min_repeat.
bool isRepeatedRepeat(const Durations& once, const Durations& repeat) {
  if (repeat.empty() || once.empty() || once.size() % repeat.size() != 0) return false;
  for (size_t i = 0; i < once.size(); ++i) {
    if (once[i] != repeat[i % repeat.size()]) return false;
  }
  return true;
}

// Whether every duration of `back` lies within a carrier period of `sent`'s.
bool withinAPeriod(const Signal& back, const Signal& sent) {
  uint32_t period = carrierPeriodUs(sent.carrierHz);
  return back.carrierHz == sent.carrierHz && firstDifference(back.once, sent.once, period) < 0 &&
         firstDifference(back.repeat, sent.repeat, period) < 0;
}

// Every key of lirc-compat-remotes, written again as a lircd.conf (described
// by bits where LIRC gives it back so, and all as raw codes): irsimsend sends
// the written file as the renderer renders it, and reading it back gives the
// keys: within a carrier period where described by bits; as raw codes hold
// them otherwise (the signals themselves, but a repeat that a raw code
// cannot hold, which LIRC sends as the whole code again).
TEST(LircReference, ExportedCompatRemotesAreSentAsTheyWereRead) {
  if (!haveIrsimsend()) GTEST_SKIP() << "irsimsend (Debian's lirc) is not installed";
  fs::path folder = lircRemotesFolder();
  if (!fs::is_directory(folder)) {
    GTEST_SKIP() << folder << " is missing: lirc-compat-remotes is not installed";
  }
  Irsimsend lirc;
  for (bool rawOnly : {false, true}) {
    Tally tally;
    int keys = 0;
    int keysBack = 0;
    int described = 0;
    std::vector<std::string> lengthened;
    for (const fs::path& path : lircCompatFiles(/*everyDefinition=*/true)) {
      LircSignals read = readLirc(readFile(path.string()));
      for (const LircRemoteSignals& remote : read.remotes) {
        if (remote.keys.empty()) continue;
        LircExportRemote exported{remote.name, {}};
        for (const LircKey& key : remote.keys) exported.keys.push_back({key.name, key.signal});
        std::vector<LircNote> notes;
        std::string text = writeLirc({exported}, &notes, rawOnly);
        std::string source = "export of " + path.string() + " " + remote.name;
        compareFile(source, text, &lirc, &tally);
        keys += static_cast<int>(remote.keys.size());
        // Where raw keys share neither a final space nor a length in all,
        // the gap is the longest final space, and the others come back
        // longer.
        bool gapLengthened = false;
        for (const LircNote& note : notes) gapLengthened |= note.text.rfind("gap ", 0) == 0;
        if (gapLengthened) {
          lengthened.push_back(remote.name);
          continue;
        }
        std::map<std::string, Signal> back;
        for (const LircRemoteSignals& written : readLirc(text).remotes) {
          for (const LircKey& key : written.keys) back[key.name] = key.signal;
        }
        for (const LircKey& key : remote.keys) {
          Signal raw = key.signal;
          if (!isRepeatedRepeat(raw.once, raw.repeat)) raw.repeat = raw.once;
          bool asDescribed = !rawOnly && withinAPeriod(back[key.name], key.signal);
          described += asDescribed && back[key.name] != raw ? 1 : 0;
          bool same = back[key.name] == raw || asDescribed;
          keysBack += same ? 1 : 0;
          EXPECT_TRUE(same) << source << " key " << key.name;
        }
      }
    }
    printTally(rawOnly ? "lirc-compat-remotes written as raw codes"
                       : "lirc-compat-remotes written for LIRC",
               tally);
    std::printf(
        "read back: %d of %d keys as written (%d with a repeat that only a description "
        "by bits holds); the gap made longer for some keys of:",
        keysBack, keys, described);
    for (const std::string& name : lengthened) std::printf(" %s", name.c_str());
    std::printf("\n");
    EXPECT_GT(keys, 0);
  }
}

// Remotes of every protocol the writer describes by bits, a few random
// messages each, as a remote file holds them (rounded to carrier periods):
// irsimsend sends the written file as the renderer renders it, and the
// renderer gives every key back within a carrier period (the writer checks
// that before it keeps a description).
TEST(LircReference, EncodedExportsOfEveryProtocolAreSentAsTheirCodesSay) {
  if (!haveIrsimsend()) GTEST_SKIP() << "irsimsend (Debian's lirc) is not installed";
  std::mt19937 random(77);
  Irsimsend lirc;
  Tally tally;
  int described = 0;
  for (int p = 1; p < kProtocolCount; ++p) {
    Protocol protocol = static_cast<Protocol>(p);
    const ProtocolInfo& info = protocolInfo(protocol);
    LircExportRemote remote{info.name, {}};
    for (int i = 0; i < 4; ++i) {
      Message message{protocol, {}};
      const Params& max = info.maxima;
      const Params& min = info.minima;
      // Each parameter the protocol has within its range (of up to 32 bits).
      for (int slot = 0; slot < kParamSlots; ++slot) {
        if ((info.params & (1u << slot)) == 0 || slot == 3) continue;  // no toggle
        message.params.slot(slot) =
            min.slot(slot) +
            static_cast<uint32_t>(random() % (uint64_t{max.slot(slot)} - min.slot(slot) + 1));
      }
      if (protocol == Protocol::kNec1F16 || protocol == Protocol::kNec2F16) {
        message.params.f |= 0x100;  // not the complement form
      }
      Signal rendered, key;
      std::string text;
      if (!encode(message, &rendered) || !signalToPronto(rendered, &text) ||
          !prontoToSignal(text, &key)) {
        continue;
      }
      remote.keys.push_back({"K" + std::to_string(i), key});
    }
    std::string text = writeLirc({remote});
    described += text.find("begin codes") != std::string::npos ? 1 : 0;
    SCOPED_TRACE(text);
    compareFile(std::string("export of ") + info.name, text, &lirc, &tally);
  }
  printTally("every protocol written for LIRC", tally);
  std::printf("%d protocols written as remotes described by bits\n", described);
  EXPECT_EQ(tally.keysMatching, tally.keys);
  EXPECT_GT(described, 20);
}

// The features a made-up remote can have; each is also forced on in remotes
// of its own, so that every flag and field is held to LIRC.
const char* const kFeatures[] = {
    "RAW_CODES",    "SPACE_ENC",   "RC5",      "SHIFT_ENC",   "RC6",         "RCMM",
    "XMP",          "SPACE_FIRST", "REVERSE",  "NO_HEAD_REP", "NO_FOOT_REP", "REPEAT_HEADER",
    "CONST_LENGTH", "min_repeat",  "repeat",   "repeat_gap",  "toggle_bit",  "toggle_bit_mask",
    "toggle_mask",  "repeat_mask", "rc6_mask", "gap2",        "codes",       "pre_data",
    "post_data",
};

// A remote made up at random over every flag and field the renderer knows,
// zeros in the timing included, written as a lircd.conf that LIRC accepts;
// with the feature `forced` (one of kFeatures, or "") certainly in it.
std::string randomRemote(std::mt19937* random, int number, const std::string& forced) {
  auto chance = [&](const char* feature, int percent) {
    return forced == feature || static_cast<int>((*random)() % 100) < percent;
  };
  auto between = [&](uint32_t low, uint32_t high) { return low + (*random)() % (high - low + 1); };
  auto duration = [&](int zeroPercent) {
    return static_cast<int>((*random)() % 100) < zeroPercent ? 0 : between(100, 3000);
  };
  auto pair = [&](const char* name, int zeroPercent) {
    return "  " + std::string(name) + " " + std::to_string(duration(zeroPercent)) + " " +
           std::to_string(duration(zeroPercent)) + "\n";
  };
  auto mask = [&](uint32_t bits) {
    uint64_t value = (uint64_t{(*random)()} << 32 | (*random)());
    return bits >= 64 ? value : value & ((uint64_t{1} << bits) - 1);
  };
  std::string conf = "begin remote\n  name Random" + std::to_string(number) + "\n";
  std::vector<std::string> flags;
  bool raw = chance("RAW_CODES", 15);
  if (raw) flags.push_back("RAW_CODES");
  if (chance("CONST_LENGTH", 30)) flags.push_back("CONST_LENGTH");
  if (chance("min_repeat", 20)) conf += "  min_repeat " + std::to_string(between(1, 3)) + "\n";
  if (chance("", 30)) conf += "  frequency " + std::to_string(between(30000, 56000)) + "\n";
  conf += "  gap " + std::to_string(between(20000, 150000));
  conf += chance("gap2", 10) ? " " + std::to_string(between(20000, 150000)) + "\n" : "\n";
  if (chance("repeat", 40)) conf += pair("repeat", 10);
  if (chance("repeat_gap", 30))
    conf += "  repeat_gap " + std::to_string(between(10000, 120000)) + "\n";
  if (chance("REPEAT_HEADER", 25)) flags.push_back("REPEAT_HEADER");
  if (raw || chance("", 60)) conf += pair("header", 15);
  if (chance("", 30)) conf += "  plead " + std::to_string(duration(0)) + "\n";
  if (chance("", 40)) conf += "  ptrail " + std::to_string(duration(0)) + "\n";
  std::string protocol;
  uint32_t bits = between(1, 32), preBits = 0, postBits = 0;
  if (!raw) {
    const char* protocols[] = {"",    "SPACE_ENC", "RC5", "SHIFT_ENC",
                               "RC6", "RCMM",      "XMP", "SPACE_FIRST"};
    protocol = protocols[(*random)() % 8];
    for (const char* p : protocols) protocol = forced == p && *p != 0 ? p : protocol;
    if (!protocol.empty()) flags.push_back(protocol);
    for (const char* flag : {"REVERSE", "NO_HEAD_REP", "NO_FOOT_REP"}) {
      if (chance(flag, 25)) flags.push_back(flag);
    }
    preBits = chance("pre_data", 50) ? between(1, 16) : 0;
    postBits = chance("post_data", 30) ? between(1, 8) : 0;
    // Whole symbols mostly, now and then a part that LIRC leaves unsent.
    uint32_t symbol = protocol == "RCMM" ? 2 : protocol == "XMP" ? 4 : 1;
    if (symbol > 1 && chance("", 85)) {
      bits = (bits + symbol - 1) / symbol * symbol;
      preBits = preBits / symbol * symbol;
      postBits = postBits / symbol * symbol;
    }
    conf += "  bits " + std::to_string(bits) + "\n";
    if (preBits > 0) {
      conf += "  pre_data_bits " + std::to_string(preBits) + "\n  pre_data " +
              std::to_string(mask(preBits)) + "\n";
    }
    if (postBits > 0) {
      conf += "  post_data_bits " + std::to_string(postBits) + "\n  post_data " +
              std::to_string(mask(postBits)) + "\n";
    }
    conf += pair("one", 10) + pair("zero", 10);
    if (protocol == "RCMM") conf += pair("two", 10) + pair("three", 10);
    if (chance("", 25)) conf += pair("pre", 15);
    if (chance("", 25)) conf += pair("post", 15);
    if (chance("", 25)) conf += pair("foot", 15);
    uint32_t total = preBits + bits + postBits;
    if (chance("toggle_bit_mask", 15)) {
      conf += "  toggle_bit_mask " + std::to_string(mask(total)) + "\n";
    } else if (chance("", 20)) {
      conf += "  toggle_bit_mask " + std::to_string(uint64_t{1} << ((*random)() % total)) + "\n";
    } else if (chance("toggle_bit", 15)) {
      conf += "  toggle_bit " + std::to_string(between(1, total)) + "\n";
    }
    if (chance("toggle_mask", 15)) conf += "  toggle_mask " + std::to_string(mask(total)) + "\n";
    if (chance("repeat_mask", 15)) conf += "  repeat_mask " + std::to_string(mask(bits)) + "\n";
    if (chance("rc6_mask", protocol == "RC6" ? 60 : 5)) {
      conf += "  rc6_mask " + std::to_string(uint64_t{1} << ((*random)() % total)) + "\n";
    }
  }
  if (!flags.empty()) {
    conf += "  flags ";
    for (size_t i = 0; i < flags.size(); ++i) conf += (i > 0 ? "|" : "") + flags[i];
    conf += "\n";
  }
  conf += raw ? "  begin raw_codes\n" : "  begin codes\n";
  bool severalCodes = chance("codes", 15);
  for (int key = 0; key < 6; ++key) {
    if (raw) {
      conf += "    name K" + std::to_string(key) + "\n     ";
      uint32_t count = 2 * between(0, 20) + 1;
      for (uint32_t i = 0; i < count; ++i) conf += " " + std::to_string(between(100, 3000));
      conf += "\n";
    } else {
      // Now and then a code wider than its bits, of which LIRC sends the
      // low bits (LIRC crashes on a further code of a key that is); and
      // keys of up to three codes, sent in turn.
      conf += "    K" + std::to_string(key);
      uint32_t codes = severalCodes ? between(1, 3) : 1;
      for (uint32_t i = 0; i < codes; ++i) {
        uint64_t code = mask(i == 0 && chance("", 10) ? bits + 8 : bits);
        conf += " " + std::to_string(code);
      }
      conf += "\n";
    }
  }
  conf += raw ? "  end raw_codes\nend remote\n" : "  end codes\nend remote\n";
  return conf;
}

TEST(LircReference, RandomRemotesRenderAsIrsimsendSendsThem) {
  if (!haveIrsimsend()) GTEST_SKIP() << "irsimsend (Debian's lirc) is not installed";
  std::mt19937 random(1213);
  Irsimsend lirc;
  Tally tally;
  int number = 0;
  for (int i = 0; i < 150; ++i) {
    std::string conf = randomRemote(&random, number++, "");
    SCOPED_TRACE(conf);
    compareFile("random remote " + std::to_string(i), conf, &lirc, &tally);
  }
  printTally("random remotes", tally);
  for (const char* feature : kFeatures) {
    Tally forced;
    for (int i = 0; i < 12; ++i) {
      std::string conf = randomRemote(&random, number++, feature);
      SCOPED_TRACE(conf);
      compareFile(std::string("random remote with ") + feature, conf, &lirc, &forced);
    }
    EXPECT_GT(forced.keysMatching, 0) << feature;
    tally.keys += forced.keys;
    tally.keysMatching += forced.keysMatching;
  }
  std::printf("with every feature forced in turn: %d keys rendered, %d match irsimsend\n",
              tally.keys, tally.keysMatching);
  EXPECT_EQ(tally.keysMatching, tally.keys);
}

}  // namespace
}  // namespace irsignal
