// Import and export against real data, never part of the project: every key
// of Debian's lirc-compat-remotes imports as LIRC's irsimsend sends it,
// every signal of the shared corpus's Flipper files imports, and the real
// codes of the corpus come back from every export format (and, exported as
// a lircd.conf, are sent by irsimsend as the codes say). Each test skips,
// saying so, where its data or irsimsend is absent.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "transfer/export_codes.h"
#include "export_round_trip.h"
#include "transfer/import_sources.h"
#include "irsignal/flipper.h"
#include "irsignal/irsimsend.h"
#include "irsignal/lirc.h"
#include "irsignal/pronto.h"
#include "transfer/name_rules.h"
#include "files/stored_remotes.h"
#include "support/test_files.h"

namespace {

namespace fs = std::filesystem;
using irsignal::Durations;
using irsignal::Signal;

// The durations of `durations` from `at` on, for failure messages.
std::string around(const Durations& durations, long at) {
  size_t from = at < 4 ? 0 : static_cast<size_t>(at) - 4;
  return irsignal::show(durations, from, 12);
}

struct LircTally {
  size_t rendered = 0;
  size_t imported = 0;
  size_t matching = 0;
};

// Imports the lircd.conf `text` and holds every key that the LIRC reader
// renders to what irsimsend sends for it: imported, and its once part
// within a carrier period of each duration.
void expectImportAsIrsimsendSends(const std::string& name, const std::string& text,
                                  irsignal::Irsimsend* lirc, LircTally* tally) {
  SCOPED_TRACE(name);
  // Among the definitions lie files of another kind (lircmd.conf), which
  // LIRC does not read as remotes either.
  if (irsignal::detectFormat(text) != irsignal::SourceFormat::kLircConf) return;
  SourceReader reader;
  reader.add(name, text);
  ImportedSources sources = reader.finish();
  EXPECT_TRUE(sources.errors.empty());
  // No code is lost on the way to Pronto text.
  for (const ImportNote& note : sources.notes) {
    EXPECT_EQ(note.text.find("is skipped"), std::string::npos) << describeImportNote(note);
    EXPECT_EQ(note.text.find("cut to"), std::string::npos) << describeImportNote(note);
  }
  for (const irsignal::LircRemote& remote : irsignal::parseLirc(text).remotes) {
    if (remote.endLine == 0 || !irsignal::lircRemoteUnrenderable(remote).empty()) continue;
    // Keys of several toggle bits are imported as written, not as LIRC
    // mangles them (the LIRC reader's tests hold that).
    if (irsignal::lircHasManyToggleBits(remote)) continue;
    SCOPED_TRACE("remote " + remote.name);
    const ImportedRemote* ours = nullptr;
    for (const ImportedRemote& r : sources.remotes) ours = r.line == remote.line ? &r : ours;
    std::map<int, const ImportedCommand*> byLine;
    if (ours != nullptr) {
      for (const ImportedCommand& command : ours->commands) byLine[command.line] = &command;
    }
    // LIRC sets the toggle bits for every other press of one run, and an
    // import renders a first press: in a run, each key is sent twice, its
    // second press as the LIRC renderer gives it.
    bool toggles = remote.toggleBitMask != 0;
    std::vector<std::string> keys;
    Durations all;
    for (const irsignal::LircCode& code : remote.codes) {
      Signal signal;
      std::string why;
      if (!irsignal::renderLircCode(remote, code, &signal, &why)) continue;
      ++tally->rendered;
      if (byLine.count(code.line) == 0) {
        ADD_FAILURE() << "key " << code.name << " (line " << code.line << ") not imported";
        continue;
      }
      ++tally->imported;
      keys.push_back(code.name);
      Durations once = signalOf(byLine[code.line]->code).once;
      all.insert(all.end(), once.begin(), once.end());
      if (toggles) {
        keys.push_back(code.name);
        irsignal::renderLircCode(remote, code, &signal, &why, nullptr, false);
        all.insert(all.end(), signal.once.begin(), signal.once.end());
      }
    }
    if (keys.empty()) continue;
    std::string conf = irsignal::linesOf(text, remote.line, remote.endLine);
    int frames = 1 + static_cast<int>(remote.minRepeat);
    uint32_t tolerance = irsignal::carrierPeriodUs(remote.frequency);
    Durations theirs = lirc->send(conf, keys, frames);
    long at = irsignal::firstDifference(all, theirs, tolerance);
    size_t count = toggles ? keys.size() / 2 : keys.size();
    if (at < 0) {
      tally->matching += count;
    } else {
      ADD_FAILURE() << count << " keys differ from duration " << at
                    << " on:\n  ours:" << around(all, at) << "\n  LIRC:" << around(theirs, at);
    }
  }
}

TEST(TransferRealData, EveryCompatRemoteKeyImportsAsIrsimsendSendsIt) {
  if (!irsignal::haveIrsimsend()) GTEST_SKIP() << "irsimsend (Debian's lirc) is not installed";
  fs::path folder = irsignal::lircRemotesFolder();
  if (!fs::is_directory(folder)) {
    GTEST_SKIP() << folder << " is missing: lirc-compat-remotes is not installed";
  }
  std::vector<fs::path> files = irsignal::lircCompatFiles(/*everyDefinition=*/true);
  irsignal::Irsimsend lirc;
  LircTally tally;
  for (const fs::path& path : files) {
    expectImportAsIrsimsendSends(fs::relative(path, folder).string(), readFile(path.string()),
                                 &lirc, &tally);
  }
  std::printf(
      "lirc-compat-remotes: %zu files, %zu keys rendered, %zu imported, %zu match "
      "irsimsend within a carrier period\n",
      files.size(), tally.rendered, tally.imported, tally.matching);
  EXPECT_GT(tally.rendered, 0u);
  EXPECT_EQ(tally.matching, tally.rendered);
}

TEST(TransferRealData, TheExampleLircdConfImportsAsIrsimsendSendsIt) {
  if (!irsignal::haveIrsimsend()) GTEST_SKIP() << "irsimsend (Debian's lirc) is not installed";
  const char* source = std::getenv("TARVEX_SOURCE_DIR");
  if (source == nullptr) GTEST_SKIP() << "TARVEX_SOURCE_DIR is not set: no examples";
  std::string text = readFile(std::string(source) + "/examples/fan-and-lamp.lircd.conf");
  irsignal::Irsimsend lirc;
  LircTally tally;
  expectImportAsIrsimsendSends("fan-and-lamp.lircd.conf", text, &lirc, &tally);
  EXPECT_EQ(tally.rendered, 8u);
  EXPECT_EQ(tally.matching, tally.rendered);
}

TEST(TransferRealData, EveryFlipperSignalOfTheCorpusImports) {
  auto files = loadFlipperFiles();
  if (files.empty()) GTEST_SKIP() << "../shared/ir-corpus/flipper is not there";
  size_t signals = 0;
  for (const auto& [name, text] : files) {
    SCOPED_TRACE(name);
    irsignal::FlipperFile read;
    irsignal::FlipperProblem error;
    ASSERT_TRUE(irsignal::readFlipper(text, &read, &error)) << error.text;
    EXPECT_TRUE(read.problems.empty());
    SourceReader reader;
    SourceCount count = reader.add(name, text);
    ImportedSources sources = reader.finish();
    ASSERT_EQ(sources.remotes.size(), 1u);
    EXPECT_EQ(count.skipped, 0u);
    const std::vector<ImportedCommand>& commands = sources.remotes[0].commands;
    ASSERT_EQ(commands.size(), read.signals.size());
    // The code holds the signal's durations, each within a carrier period.
    for (size_t i = 0; i < commands.size(); ++i) {
      const Signal& signal = read.signals[i].signal;
      Signal back = signalOf(commands[i].code);
      SCOPED_TRACE("signal " + read.signals[i].name + " " + commands[i].code);
      uint32_t tolerance = irsignal::carrierPeriodUs(signal.carrierHz);
      // The carrier as near as a Pronto word comes to it.
      EXPECT_EQ(irsignal::prontoCarrierWord(back.carrierHz),
                irsignal::prontoCarrierWord(signal.carrierHz));
      EXPECT_EQ(irsignal::firstDifference(back.once, signal.once, tolerance), -1);
      EXPECT_EQ(irsignal::firstDifference(back.repeat, signal.repeat, tolerance), -1);
    }
    signals += commands.size();
  }
  std::printf("%zu Flipper files, %zu signals imported\n", files.size(), signals);
}

// The corpus's real codes as one remote, each button under its fitted name.
StoredRemotes corpusFile(const std::vector<::CorpusCode>& codes) {
  StoredRemotes file;
  StoredRemote& remote = file.remotes.emplace_back();
  remote.name = "Corpus";
  UniqueNames names;
  for (const ::CorpusCode& code : codes) {
    remote.commands.push_back({names.take(fitCommandName(code.button)), {code.pronto}, 0, {}});
  }
  return file;
}

TEST(TransferRealData, TheCorpusComesBackFromEveryExportFormat) {
  auto codes = loadCorpusCodes();
  if (codes.empty()) GTEST_SKIP() << "../shared/ir-corpus/codes.tsv is not there";
  StoredRemotes file = corpusFile(codes);
  for (ExportFormat format : {ExportFormat::kLirc, ExportFormat::kFlipper, ExportFormat::kPronto}) {
    EXPECT_EQ(expectRoundTrip(file, format), codes.size());
  }
}

// Whether `sent` is what the codes say: every duration within a carrier
// period, but for the last space of a key, which the gap its remote's keys
// share may make longer (`lastOfKey` marks those).
long firstMismatch(const Durations& sent, const Durations& expected,
                   const std::vector<bool>& lastOfKey, uint32_t tolerance) {
  if (sent.size() != expected.size())
    return static_cast<long>(std::min(sent.size(), expected.size()));
  for (size_t i = 0; i < sent.size(); ++i) {
    uint32_t low = expected[i] > tolerance ? expected[i] - tolerance : 0;
    bool longer = lastOfKey[i] && sent[i] > expected[i];
    if (sent[i] < low || (sent[i] > expected[i] + tolerance && !longer))
      return static_cast<long>(i);
  }
  return -1;
}

TEST(TransferRealData, TheCorpusExportedAsALircdConfIsSentByIrsimsendAsItsCodesSay) {
  if (!irsignal::haveIrsimsend()) GTEST_SKIP() << "irsimsend (Debian's lirc) is not installed";
  auto codes = loadCorpusCodes();
  if (codes.empty()) GTEST_SKIP() << "../shared/ir-corpus/codes.tsv is not there";
  StoredRemotes file = corpusFile(codes);
  ExportResult exported = exportCodes(file, "corpus", "", ExportFormat::kLirc);
  ASSERT_EQ(exported.error, "");
  std::map<std::string, Signal> byName;
  for (const StoredCommand& command : file.remotes[0].commands) {
    byName[command.name] = signalOf(command.codes[0]);
  }
  std::map<std::string, Signal> original = byName;  // by the name written
  for (const auto& [written, name] : renamedByExport(exported)) original[written] = byName[name];
  irsignal::Irsimsend lirc;
  size_t keys = 0, matching = 0;
  for (const irsignal::LircRemote& remote : irsignal::parseLirc(exported.text).remotes) {
    SCOPED_TRACE("remote " + remote.name);
    std::string conf = irsignal::linesOf(exported.text, remote.line, remote.endLine);
    int frames = 1 + static_cast<int>(remote.minRepeat);
    uint32_t tolerance = irsignal::carrierPeriodUs(remote.frequency);
    auto expectedOf = [&](const std::vector<std::string>& names, std::vector<bool>* lastOfKey) {
      Durations expected;
      for (const std::string& name : names) {
        EXPECT_EQ(original.count(name), 1u) << name;
        const Signal& signal = original[name];
        const Durations& once = signal.once.empty() ? signal.repeat : signal.once;
        expected.insert(expected.end(), once.begin(), once.end());
        lastOfKey->resize(expected.size(), false);
        lastOfKey->back() = true;
      }
      return expected;
    };
    std::vector<std::string> names;
    for (const irsignal::LircCode& code : remote.codes) names.push_back(code.name);
    keys += names.size();
    // All keys in one run; where that differs, each half again, down to
    // single keys (irsimsend's key list refuses some names it sends by -k).
    std::function<void(const std::vector<std::string>&)> compare =
        [&](const std::vector<std::string>& some) {
          std::vector<bool> lastOfKey;
          Durations expected = expectedOf(some, &lastOfKey);
          Durations sent = lirc.send(conf, some, frames);
          long at = firstMismatch(sent, expected, lastOfKey, tolerance);
          if (at < 0) {
            matching += some.size();
          } else if (some.size() == 1) {
            ADD_FAILURE() << "key " << some[0] << " differs at duration " << at
                          << ":\n  code:" << around(expected, at)
                          << "\n  LIRC:" << around(sent, at);
          } else {
            size_t half = some.size() / 2;
            compare({some.begin(), some.begin() + static_cast<long>(half)});
            compare({some.begin() + static_cast<long>(half), some.end()});
          }
        };
    compare(names);
  }
  std::printf("corpus as lircd.conf: %zu keys, %zu sent by irsimsend as the codes say\n", keys,
              matching);
  EXPECT_EQ(keys, codes.size());
  EXPECT_EQ(matching, keys);
}

}  // namespace
