// The round trip through each export format.
#include "export_round_trip.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "transfer/import_sources.h"
#include "irsignal/flipper.h"
#include "irsignal/pronto.h"
#include "irsignal/protocols.h"
#include "transfer/name_rules.h"

using irsignal::Signal;

Signal signalOf(const std::string& code) {
  Signal signal;
  std::string why;
  EXPECT_TRUE(irsignal::prontoToSignal(code, &signal, &why)) << code << ": " << why;
  return signal;
}

namespace {

// Writing a parsed signal out again gives one spelling, so codes can be compared as text.
std::string canonical(const Signal& signal) {
  std::string text;
  EXPECT_TRUE(irsignal::signalToPronto(signal, &text));
  return text;
}

// The name the export gives each code: the command's, then the next free
// form for further codes (as exportCodes names them).
std::map<std::string, std::string> exportedCodes(const StoredRemote& remote) {
  std::vector<std::string> names;
  for (const StoredCommand& command : remote.commands) names.push_back(command.name);
  // All command names are handed over before any is taken, so a further code cannot claim the name
  // of a later command: with Scene and Scene_2 in the remote, Scene's second code becomes Scene_3.
  UniqueNames unique(names);
  std::map<std::string, std::string> codes;
  for (const StoredCommand& command : remote.commands) {
    for (const std::string& code : command.codes) {
      Signal signal;
      if (!irsignal::prontoToSignal(code, &signal)) continue;
      codes[unique.take(command.name)] = canonical(signal);
    }
  }
  return codes;
}

// The once part within a carrier period (a code described by bits comes
// back as LIRC renders its description, within a period of the code), or
// where the gap may grow, a space that ends a frame longer.
void expectLircCode(const Signal& sent, const Signal& back, bool gapMayGrow) {
  // Compared as Pronto carrier words, since the word is coarser than the Hz value and two close
  // frequencies can share one.
  EXPECT_EQ(irsignal::prontoCarrierWord(back.carrierHz),
            irsignal::prontoCarrierWord(sent.carrierHz));
  const irsignal::Durations& once = sent.once.empty() ? sent.repeat : sent.once;
  // One carrier period in microseconds, rounded up: at 38029 Hz this is 1038028 / 38029 = 27. The
  // carrier must not be zero.
  uint32_t period = (1000000 + sent.carrierHz - 1) / sent.carrierHz;
  // Has to end the function on a mismatch, as the loop indexes both lists by the length of one.
  ASSERT_EQ(back.once.size(), once.size());
  for (size_t i = 0; i < once.size(); ++i) {
    // Even entries are marks, odd ones spaces. With gapMayGrow a space may come back longer, but
    // not shorter by more than a period. The period is added rather than subtracted because
    // unsigned arithmetic would wrap below zero.
    bool longer = gapMayGrow && i % 2 == 1;
    EXPECT_GE(back.once[i] + period, once[i]) << i;
    if (!longer) {
      EXPECT_LE(back.once[i], once[i] + period) << i;
    }
  }
}

}  // namespace

std::map<std::string, std::string> renamedByExport(const ExportResult& exported) {
  std::map<std::string, std::string> renamed;
  const std::string kWritten = ": written as ";
  for (const std::string& note : exported.notes) {
    // For a note "Den Vol+: written as VOL", at is 8, the colon, and the search back from it finds
    // the space at 3, so Vol+ is stored under VOL. Notes that say "is written as" have no colon
    // right before the words and are passed over.
    size_t at = note.find(kWritten);
    size_t key = note.rfind(' ', at);
    if (at == std::string::npos || key == std::string::npos) continue;
    renamed[note.substr(at + kWritten.size())] = note.substr(key + 1, at - key - 1);
  }
  return renamed;
}

size_t expectRoundTrip(const StoredRemotes& file, ExportFormat format) {
  const char* extension = format == ExportFormat::kLirc      ? ".conf"
                          : format == ExportFormat::kFlipper ? ".ir"
                                                             : ".txt";
  size_t compared = 0;
  for (const StoredRemote& remote : file.remotes) {
    SCOPED_TRACE("remote " + remote.name + ", format " + extension);
    // The export is asked for by name, so a later remote of the same name would be held against
    // the first one's codes.
    if (file.find(remote.name) != &remote - &file.remotes[0]) continue;  // only the first of a name
    ExportResult exported = exportCodes(file, "file", remote.name, format);
    if (!exported.error.empty()) {
      ADD_FAILURE() << exported.error;
      continue;
    }
    std::map<std::string, std::string> sent = exportedCodes(remote);
    if (sent.empty()) continue;

    std::map<std::string, std::string> written = renamedByExport(exported);
    SourceReader reader;
    reader.add(remote.name + extension, exported.text);
    ImportedSources back = reader.finish();
    for (const ImportNote& note : back.notes) ADD_FAILURE() << describeImportNote(note);
    std::map<std::string, std::string> received;
    for (const ImportedRemote& r : back.remotes) {
      if (format != ExportFormat::kLirc) {
        EXPECT_EQ(r.name, fitRemoteName(remote.name));
      }
      for (const ImportedCommand& command : r.commands) {
        auto renamed = written.find(command.name);
        received[renamed == written.end() ? command.name : renamed->second] = command.code;
      }
    }
    // The loop below finds codes that are missing; the count also finds ones too many.
    EXPECT_EQ(received.size(), sent.size());

    std::map<std::string, bool> parsed;
    if (format == ExportFormat::kFlipper) {
      irsignal::FlipperFile written;
      irsignal::FlipperProblem error;
      EXPECT_TRUE(irsignal::readFlipper(exported.text, &written, &error)) << error.text;
      for (const irsignal::FlipperSignal& signal : written.signals) {
        parsed[signal.name] = signal.parsed;
      }
    }
    bool gapMayGrow = false;
    for (const std::string& note : exported.notes) {
      gapMayGrow = gapMayGrow || note.find(": gap ") != std::string::npos;
    }

    for (const auto& [name, code] : sent) {
      SCOPED_TRACE("command " + name + " " + code);
      if (received.count(name) == 0) {
        ADD_FAILURE() << "not imported back";
        continue;
      }
      const std::string& got = received[name];
      ++compared;
      if (format == ExportFormat::kPronto) {
        EXPECT_EQ(got, code);
      } else if (format == ExportFormat::kFlipper && parsed[name]) {
        // A parsed signal stores protocol, address and command instead of durations, so the
        // decoded message is what can be compared.
        EXPECT_EQ(irsignal::decode(signalOf(got)).message,
                  irsignal::decode(signalOf(code)).message);
      } else if (format == ExportFormat::kFlipper) {
        // A raw signal has one list of durations and no repeat part, so once [a, b] with repeat
        // [c, d] is expected back as once [a, b, c, d].
        Signal joined = signalOf(code);
        joined.once.insert(joined.once.end(), joined.repeat.begin(), joined.repeat.end());
        joined.repeat.clear();
        EXPECT_EQ(got, canonical(joined));
      } else {
        expectLircCode(signalOf(code), signalOf(got), gapMayGrow);
      }
    }
  }
  return compared;
}
