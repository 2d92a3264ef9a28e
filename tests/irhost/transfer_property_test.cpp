// The round trip as a property: for random remotes of messages of every
// protocol of the table, import(export(x, F)) gives x back in each format
// F, within one carrier period, as docs/moving-codes.md says each format
// keeps it:
//   lircd.conf   every code, once and repeat part, and so its message
//                (described by bits, or a raw code whose repeat is its
//                once part); a code LIRC's bits cannot describe whose
//                repeat part differs goes raw with a note, and comes back
//                as its once part over and over, as LIRC sends it; raw
//                codes of one remote share its gap, the longest of their
//                final spaces (noted);
//   Flipper      the same message where the Flipper names it (a parsed
//                block), else the durations with the repeat part after the
//                once part, on a carrier the Flipper loads (10 to 56 kHz);
//   Pronto list  the same code.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "export_round_trip.h"
#include "irsignal/flipper.h"
#include "irsignal/pronto.h"
#include "irsignal/protocols.h"
#include "irsignal/signal_print.h"
#include "transfer/export_codes.h"
#include "transfer/import_sources.h"

namespace {

using irsignal::Durations;
using irsignal::Message;
using irsignal::Protocol;
using irsignal::Signal;

// A random message of `protocol`, within its ranges.
Message randomMessage(Protocol protocol, std::mt19937* random) {
  const irsignal::ProtocolInfo& info = irsignal::protocolInfo(protocol);
  const irsignal::Params& max = info.maxima;
  const irsignal::Params& min = info.minima;
  auto pick = [&](uint16_t bit, uint32_t minimum, uint32_t maximum) {
    return (info.params & bit) != 0
               ? minimum + static_cast<uint32_t>((*random)() % (uint64_t{maximum} - minimum + 1))
               : 0;
  };
  Message message{protocol, {}};
  message.params.d = pick(irsignal::kParamD, min.d, max.d);
  message.params.s = pick(irsignal::kParamS, min.s, max.s);
  message.params.f = pick(irsignal::kParamF, min.f, max.f);
  message.params.t = pick(irsignal::kParamT, min.t, max.t);
  message.params.e = pick(irsignal::kParamE, min.e, max.e);
  message.params.m = pick(irsignal::kParamM, min.m, max.m);
  message.params.n = pick(irsignal::kParamN, min.n, max.n);
  for (int i = 0; i < 3; ++i) {
    message.params.more[i] =
        pick(static_cast<uint16_t>(irsignal::kParamMore0 << i), min.more[i], max.more[i]);
  }
  // The -f16 forms name only functions whose high byte is not the
  // complement of the low one.
  if ((protocol == Protocol::kNec1F16 || protocol == Protocol::kNec2F16) &&
      (message.params.f >> 8) == (~message.params.f & 0xFF)) {
    message.params.f ^= 0x100;
  }
  // Nor does Tivo name those whose U completes NEC1's complement of F.
  if (protocol == Protocol::kTivo && message.params.more[0] == (~message.params.f & 0xF)) {
    message.params.more[0] ^= 1;
  }
  return message;
}

// The protocols a remote file can hold: all but those sent without a
// carrier, which a Pronto learned code cannot carry.
const std::vector<Protocol> kInFiles = [] {
  std::vector<Protocol> protocols;
  for (int p = 1; p < irsignal::kProtocolCount; ++p) {
    Protocol protocol = static_cast<Protocol>(p);
    if (irsignal::protocolInfo(protocol).carrierHz != 0) protocols.push_back(protocol);
  }
  return protocols;
}();

// A remote of `keys` random messages, each its protocol's code as a remote
// file holds it; every protocol of the table now and then.
StoredRemotes randomRemote(int number, int keys, std::mt19937* random) {
  StoredRemotes file;
  StoredRemote& remote = file.remotes.emplace_back();
  remote.name = "R" + std::to_string(number);
  for (int k = 0; k < keys; ++k) {
    Protocol protocol = kInFiles[(*random)() % kInFiles.size()];
    Signal signal;
    std::string code;
    Message message = randomMessage(protocol, random);
    EXPECT_TRUE(irsignal::encode(message, &signal));
    EXPECT_TRUE(irsignal::signalToPronto(signal, &code))
        << irsignal::protocolInfo(protocol).name << " D=" << message.params.d
        << " S=" << message.params.s << " F=" << message.params.f << " T=" << message.params.t
        << " E=" << message.params.e;
    StoredCommand& command = remote.commands.emplace_back();
    command.name = "K" + std::to_string(k);
    command.codes = {code};
  }
  return file;
}

// Whether every duration of `back` lies within `period` of `sent`'s.
bool near(const Durations& back, const Durations& sent, uint32_t period) {
  if (back.size() != sent.size()) return false;
  for (size_t i = 0; i < back.size(); ++i) {
    if ((back[i] > sent[i] ? back[i] - sent[i] : sent[i] - back[i]) > period) return false;
  }
  return true;
}

// What the export said of a remote's raw codes.
struct RawNotes {
  bool repeatNotWritten = false;  // a code's repeat part was not written
  bool noRepeatPart = false;      // a code without one repeats its once part
  bool longestGap = false;        // the codes share the longest final space
};

// `durations` with its final space made `gap` where that is longer.
Durations withGapAtLeast(Durations durations, uint32_t gap) {
  if (!durations.empty()) durations.back() = std::max(durations.back(), gap);
  return durations;
}

// What `format` keeps of `sent`, and whether `back` is that.
bool keeps(ExportFormat format, const std::string& sentCode, const std::string& backCode,
           const RawNotes& notes) {
  if (format == ExportFormat::kPronto) return backCode == sentCode;
  Signal sent = signalOf(sentCode);
  Signal back = signalOf(backCode);
  if (format == ExportFormat::kLirc && notes.longestGap && !back.once.empty()) {
    // The remote's gap in place of the code's own final space.
    sent.once = withGapAtLeast(sent.once, back.once.back());
    sent.repeat = withGapAtLeast(sent.repeat, back.once.back());
  }
  uint32_t period = (1000000 + sent.carrierHz - 1) / sent.carrierHz;
  if (format != ExportFormat::kFlipper && back.carrierHz != sent.carrierHz) return false;
  // What a held key sends: LIRC sends the once part again where the repeat
  // part is not written or there is none, and reads a repeat part that is
  // one turn twice over (F12's frame, Canon's two equal bits, Dyson's two
  // frames once the remote's gap closes both) as one turn: the same on the
  // air.
  bool onceAgain = notes.repeatNotWritten || (notes.noRepeatPart && sent.repeat.empty());
  const Durations& held = onceAgain || sent.repeat.empty() ? sent.once : sent.repeat;
  Durations turns;
  for (size_t i = 0; !back.repeat.empty() && i < held.size() / back.repeat.size(); ++i) {
    turns.insert(turns.end(), back.repeat.begin(), back.repeat.end());
  }
  if (format == ExportFormat::kLirc && (onceAgain || !sent.repeat.empty()) &&
      near(back.once, sent.once, period) && near(turns, held, period)) {
    return true;
  }
  if (format == ExportFormat::kFlipper) {
    irsignal::Decoded decoded = irsignal::decode(sent);
    irsignal::FlipperParsed parsed;
    if (decoded.onceIsFrame && decoded.repeatIsRepeatFrame &&
        irsignal::messageToFlipper(decoded.message, &parsed)) {
      // Written by the name of another row's frames (Tivo's as NECext),
      // the gaps are that row's, within the message's tolerances.
      irsignal::Message read;
      bool ownName = irsignal::flipperToMessage(parsed, &read, nullptr) &&
                     read.protocol == decoded.message.protocol;
      return back.carrierHz == sent.carrierHz &&
             irsignal::decode(back).message == decoded.message &&
             (!ownName ||
              (near(back.once, sent.once, period) && near(back.repeat, sent.repeat, period)));
    }
    // A raw signal on a carrier the Flipper loads, as near as a Pronto
    // carrier word comes to it (56 kHz reads back as 56015 Hz).
    uint64_t loaded =
        std::clamp(sent.carrierHz, irsignal::kFlipperMinRawHz, irsignal::kFlipperMaxRawHz);
    if (back.carrierHz * 200ull < loaded * 199 || back.carrierHz * 200ull > loaded * 201) {
      return false;
    }
    period = std::max<uint32_t>(period, static_cast<uint32_t>((1000000 + loaded - 1) / loaded));
    Durations flat = sent.once;
    flat.insert(flat.end(), sent.repeat.begin(), sent.repeat.end());
    return back.repeat.empty() && near(back.once, flat, period);
  }
  return near(back.once, sent.once, period) && near(back.repeat, sent.repeat, period) &&
         irsignal::decode(back).message == irsignal::decode(sent).message;
}

TEST(TransferProperty, ImportOfAnExportGivesEveryRandomRemoteBackAsItsFormatKeepsIt) {
  std::mt19937 random(19);
  const struct {
    ExportFormat format;
    const char* file;
  } formats[] = {{ExportFormat::kLirc, "r.lircd.conf"},
                 {ExportFormat::kFlipper, "r.ir"},
                 {ExportFormat::kPronto, "r.txt"}};
  std::map<std::string, int> kept;  // per format
  std::map<std::string, int> protocolsSeen;
  int codes = 0;
  for (int i = 0; i < 400; ++i) {
    StoredRemotes file = randomRemote(i, 1 + static_cast<int>(random() % 12), &random);
    const StoredRemote& remote = file.remotes[0];
    for (const StoredCommand& command : remote.commands) {
      irsignal::Decoded decoded;
      irsignal::decodePronto(command.codes[0], &decoded);
      ++protocolsSeen[irsignal::protocolInfo(decoded.message.protocol).name];
    }
    codes += static_cast<int>(remote.commands.size());
    for (const auto& f : formats) {
      SCOPED_TRACE(std::string(f.file) + " of remote " + remote.name);
      ExportResult exported = exportCodes(file, "r.remotes", remote.name, f.format);
      ASSERT_EQ(exported.error, "");
      EXPECT_EQ(exported.leftOut, 0u);
      SourceReader reader;
      reader.add(f.file, exported.text);
      ImportedSources back = reader.finish();
      ASSERT_TRUE(back.errors.empty());
      std::map<std::string, std::string> byName;
      for (const ImportedRemote& r : back.remotes) {
        for (const ImportedCommand& command : r.commands) byName[command.name] = command.code;
      }
      for (const StoredCommand& command : remote.commands) {
        SCOPED_TRACE(command.name + " " + command.codes[0]);
        ASSERT_EQ(byName.count(command.name), 1u);
        // The notes name at most three keys each: one of the remote's is
        // taken for any of its keys.
        RawNotes notes;
        for (const std::string& note : exported.notes) {
          if (note.rfind(remote.name + " ", 0) != 0 && note.rfind(remote.name + ":", 0) != 0) {
            continue;
          }
          notes.repeatNotWritten |= note.find("repeat part is not written") != std::string::npos;
          notes.noRepeatPart |= note.find("no repeat part") != std::string::npos;
          notes.longestGap |= note.find("the longest of their final spaces") != std::string::npos;
        }
        bool same = keeps(f.format, command.codes[0], byName[command.name], notes);
        EXPECT_TRUE(same) << "came back as " << byName[command.name];
        kept[f.file] += same ? 1 : 0;
      }
    }
  }
  // Every protocol of the table was among them, but those whose codes, a
  // frame to a part, other rows name (Thomson7 all of Thomson's bits,
  // Proton Audiovox's frame, RC-MM the Nokia forms').
  for (Protocol p : kInFiles) {
    if (p == Protocol::kThomson || p == Protocol::kAudiovox || p == Protocol::kNokia ||
        p == Protocol::kNokia12 || p == Protocol::kNokia32) {
      continue;
    }
    const char* name = irsignal::protocolInfo(p).name;
    EXPECT_EQ(protocolsSeen.count(name), 1u) << name;
  }
  std::printf("%d random codes of %zu protocols:", codes, protocolsSeen.size());
  for (const auto& [file, count] : kept) std::printf(" %s %d kept;", file.c_str(), count);
  std::printf("\n");
}

}  // namespace
