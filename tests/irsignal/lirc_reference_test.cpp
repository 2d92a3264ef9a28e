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
    int frames = 2 + static_cast<int>(remote.minRepeat);
    uint32_t tolerance = carrierPeriodUs(remote.frequency);
    std::vector<const LircCode*> rendered;
    for (const LircCode& code : remote.codes) {
      Signal signal;
      std::string why;
      if (renderLircCode(remote, code, &signal, &why)) {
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
    // First all the keys in one run: LIRC sets the toggle bits for every
    // other press, starting with the first.
    std::vector<std::string> names;
    Durations all;
    bool allRender = true;
    for (const LircCode* code : rendered) {
      Signal signal;
      std::string why;
      allRender =
          allRender && renderLircCode(remote, *code, &signal, &why, nullptr, names.size() % 2 == 0);
      names.push_back(code->name);
      all.insert(all.end(), signal.once.begin(), signal.once.end());
      all.insert(all.end(), signal.repeat.begin(), signal.repeat.end());
    }
    if (allRender && firstDifference(all, lirc->send(conf, names, frames), tolerance) < 0) {
      tally->keysMatching += static_cast<int>(rendered.size());
      continue;
    }
    // Something differs: each key on its own, as a first press.
    for (const LircCode* code : rendered) {
      Signal signal;
      std::string why;
      renderLircCode(remote, *code, &signal, &why);
      Durations ours = signal.once;
      ours.insert(ours.end(), signal.repeat.begin(), signal.repeat.end());
      Durations theirs = lirc->send(conf, {code->name}, frames);
      long at = firstDifference(ours, theirs, tolerance);
      if (at < 0) {
        ++tally->keysMatching;
        continue;
      }
      size_t from = at < 4 ? 0 : static_cast<size_t>(at) - 4;
      ADD_FAILURE() << "key " << code->name << " (line " << code->line << ") differs at duration "
                    << at << " of " << theirs.size() << " (" << signal.once.size()
                    << " once):\n  ours:" << show(ours, from, 12)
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
  std::vector<fs::path> files = lircCompatFiles();
  ASSERT_FALSE(files.empty()) << "no lircd.conf files in " << folder;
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

TEST(LircReference, ExportedCompatRemotesAreSentAsTheyWereRead) {
  if (!haveIrsimsend()) GTEST_SKIP() << "irsimsend (Debian's lirc) is not installed";
  fs::path folder = lircRemotesFolder();
  if (!fs::is_directory(folder)) {
    GTEST_SKIP() << folder << " is missing: lirc-compat-remotes is not installed";
  }
  Irsimsend lirc;
  Tally tally;
  int keys = 0;
  int keysBack = 0;
  std::vector<std::string> lengthened;
  for (const fs::path& path : lircCompatFiles()) {
    LircSignals read = readLirc(readFile(path.string()));
    for (const LircRemoteSignals& remote : read.remotes) {
      if (remote.keys.empty()) continue;
      LircExportRemote exported{remote.name, {}};
      for (const LircKey& key : remote.keys) exported.keys.push_back({key.name, key.signal});
      std::vector<LircNote> notes;
      std::string text = writeLirc({exported}, &notes);
      std::string source = "export of " + path.string() + " " + remote.name;
      compareFile(source, text, &lirc, &tally);
      keys += static_cast<int>(remote.keys.size());
      // Where the keys share neither a final space nor a length in all, the
      // gap is the longest final space, and the others come back longer.
      bool gapLengthened = false;
      for (const LircNote& note : notes) gapLengthened |= note.text.rfind("gap ", 0) == 0;
      if (gapLengthened) {
        lengthened.push_back(remote.name);
        continue;
      }
      // Read back, the codes are those LIRC sends for the file written: the
      // signals themselves, except for a repeat that a raw code cannot hold.
      std::map<std::string, Signal> back;
      for (const LircRemoteSignals& written : readLirc(text).remotes) {
        for (const LircKey& key : written.keys) back[key.name] = key.signal;
      }
      for (const LircKey& key : remote.keys) {
        Signal expected = key.signal;
        if (!isRepeatedRepeat(expected.once, expected.repeat)) expected.repeat = expected.once;
        keysBack += back[key.name] == expected ? 1 : 0;
        EXPECT_EQ(back[key.name], expected) << source << " key " << key.name;
      }
    }
  }
  printTally("lirc-compat-remotes written as raw codes", tally);
  std::printf("read back: %d of %d keys as written (repeats a raw code cannot hold aside);",
              keysBack, keys);
  std::printf(" the gap made longer for some keys of:");
  for (const std::string& name : lengthened) std::printf(" %s", name.c_str());
  std::printf("\n");
  EXPECT_GT(keys, 0);
}

// A remote made up at random over every flag and field the renderer knows,
// zeros in the timing included, written as a lircd.conf that LIRC accepts.
std::string randomRemote(std::mt19937* random, int number) {
  auto chance = [&](int percent) { return static_cast<int>((*random)() % 100) < percent; };
  auto between = [&](uint32_t low, uint32_t high) { return low + (*random)() % (high - low + 1); };
  auto duration = [&](int zeroPercent) { return chance(zeroPercent) ? 0 : between(100, 3000); };
  auto pair = [&](const char* name, int zeroPercent) {
    return "  " + std::string(name) + " " + std::to_string(duration(zeroPercent)) + " " +
           std::to_string(duration(zeroPercent)) + "\n";
  };
  std::string conf = "begin remote\n  name Random" + std::to_string(number) + "\n";
  std::vector<std::string> flags;
  bool raw = chance(15);
  if (raw) flags.push_back("RAW_CODES");
  if (chance(30)) flags.push_back("CONST_LENGTH");
  if (chance(20)) conf += "  min_repeat " + std::to_string(between(1, 3)) + "\n";
  if (chance(30)) conf += "  frequency " + std::to_string(between(30000, 56000)) + "\n";
  conf += "  gap " + std::to_string(between(20000, 150000)) + "\n";
  uint32_t bits = between(1, 32);
  if (!raw) {
    const char* protocols[] = {"", "SPACE_ENC", "RC5", "SHIFT_ENC", "RC6"};
    std::string protocol = protocols[(*random)() % 5];
    if (!protocol.empty()) flags.push_back(protocol);
    for (const char* flag : {"REVERSE", "NO_HEAD_REP", "NO_FOOT_REP", "REPEAT_HEADER"}) {
      if (chance(25)) flags.push_back(flag);
    }
    uint32_t preBits = chance(50) ? between(1, 16) : 0;
    uint32_t postBits = chance(30) ? between(1, 8) : 0;
    conf += "  bits " + std::to_string(bits) + "\n";
    if (preBits > 0) {
      conf += "  pre_data_bits " + std::to_string(preBits) + "\n  pre_data " +
              std::to_string((*random)() % (1u << preBits)) + "\n";
    }
    if (postBits > 0) {
      conf += "  post_data_bits " + std::to_string(postBits) + "\n  post_data " +
              std::to_string((*random)() % (1u << postBits)) + "\n";
    }
    conf += pair("one", 10) + pair("zero", 10);
    if (chance(60)) conf += pair("header", 15);
    if (chance(30)) conf += "  plead " + std::to_string(duration(0)) + "\n";
    if (chance(40)) conf += "  ptrail " + std::to_string(duration(0)) + "\n";
    if (chance(25)) conf += pair("pre", 15);
    if (chance(25)) conf += pair("post", 15);
    if (chance(25)) conf += pair("foot", 15);
    if (chance(40)) conf += pair("repeat", 10);
    if (chance(30)) conf += "  repeat_gap " + std::to_string(between(10000, 120000)) + "\n";
    uint32_t total = preBits + bits + postBits;
    if (chance(30)) {
      conf +=
          "  toggle_bit_mask " + std::to_string(1u << ((*random)() % std::min(total, 31u))) + "\n";
    } else if (chance(15)) {
      conf += "  toggle_bit " + std::to_string(between(1, total)) + "\n";
    }
    if (protocol == "RC6" && chance(60)) {
      conf += "  rc6_mask " + std::to_string(1u << ((*random)() % std::min(total, 31u))) + "\n";
    }
  }
  if (!flags.empty()) {
    conf += "  flags ";
    for (size_t i = 0; i < flags.size(); ++i) conf += (i > 0 ? "|" : "") + flags[i];
    conf += "\n";
  }
  conf += raw ? "  begin raw_codes\n" : "  begin codes\n";
  for (int key = 0; key < 6; ++key) {
    if (raw) {
      conf += "    name K" + std::to_string(key) + "\n     ";
      uint32_t count = 2 * between(0, 20) + 1;
      for (uint32_t i = 0; i < count; ++i) conf += " " + std::to_string(between(100, 3000));
      conf += "\n";
    } else {
      // Now and then a code wider than its bits, of which LIRC sends the low bits.
      uint64_t code = (uint64_t{(*random)()} << 32 | (*random)()) >> (chance(10) ? 24 : 64 - bits);
      conf += "    K" + std::to_string(key) + " " + std::to_string(code) + "\n";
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
  for (int i = 0; i < 200; ++i) {
    std::string conf = randomRemote(&random, i);
    SCOPED_TRACE(conf);
    compareFile("random remote " + std::to_string(i), conf, &lirc, &tally);
  }
  printTally("random remotes", tally);
  EXPECT_GT(tally.keysMatching, 500);
}

}  // namespace
}  // namespace irsignal
