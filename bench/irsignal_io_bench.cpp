// How fast the IR-signal library brings codes in: all of Debian's
// lirc-compat-remotes read from disk, parsed and rendered (as one import of
// them would), a large lircd.conf of every kind of remote, and a large
// Pronto list; counters give keys or codes per second. Built by the native
// preset: build/native/bin/irsignal_io_bench.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "bench_files.h"
#include "irsignal/lirc.h"
#include "irsignal/pronto_list.h"

namespace {

namespace fs = std::filesystem;

using bench::lircCompatFiles;
using bench::readFile;

// Reads, parses and renders every file of lirc-compat-remotes.
void BM_LircCompatRemotesFromDisk(benchmark::State& state) {
  // The folder is searched before the timed loop, so only reading, parsing and freeing the results
  // are measured.
  std::vector<fs::path> files = lircCompatFiles();
  if (files.empty()) {
    // SkipWithError only marks the run as failed and does not leave the function, so the return is
    // needed to keep the counters below from being set.
    state.SkipWithError("lirc-compat-remotes is not installed (/usr/share/lirc/remotes)");
    return;
  }
  size_t keys = 0;
  size_t bytes = 0;
  for (auto _ : state) {
    // Both totals restart in each pass and end up describing one pass; the rates below multiply
    // them by the number of iterations.
    keys = 0;
    bytes = 0;
    for (const fs::path& path : files) {
      // Later passes usually find the file in the system's page cache, so the result says little
      // about a cold disk.
      std::string text = readFile(path);
      bytes += text.size();
      irsignal::LircSignals signals = irsignal::readLirc(text);
      for (const auto& remote : signals.remotes) keys += remote.keys.size();
      benchmark::DoNotOptimize(signals);
    }
  }
  state.counters["files"] = static_cast<double>(files.size());
  state.counters["keys"] = static_cast<double>(keys);
  // This flag multiplies the value by the iterations and divides by the time: 500 keys in 10
  // iterations over 2 seconds give 2500 keys/s.
  state.counters["keys/s"] =
      benchmark::Counter(static_cast<double>(keys), benchmark::Counter::kIsIterationInvariantRate);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}
BENCHMARK(BM_LircCompatRemotesFromDisk)->Unit(benchmark::kMillisecond);

// One remote of each kind the renderer handles, `keys` keys each, with the
// fields and spacing of files written by irrecord.
std::string syntheticLirc(int remotes, int keys) {
  // The fixed seed yields the same text in every run, which keeps results comparable.
  std::mt19937 random(5);
  std::string text;
  char line[128];
  // The kind is r % 4, so 400 remotes give 100 of each.
  for (int r = 0; r < remotes; ++r) {
    text += "#\n# a remote of kind " + std::to_string(r % 4) + "\n#\n\nbegin remote\n";
    text += "  name  Remote" + std::to_string(r) + "\n";
    bool raw = r % 4 == 3;
    // Space-encoded: the 16 bits of pre-data and the 16 of the key make 32 bits per code.
    if (r % 4 == 0) {
      text +=
          "  bits           16\n  flags SPACE_ENC|CONST_LENGTH\n  eps            30\n"
          "  aeps          100\n\n  header       9000  4500\n  one           563  1687\n"
          "  zero          563   562\n  ptrail        563\n  repeat       9000  2250\n"
          "  pre_data_bits   16\n  pre_data       0x20DF\n  gap          108000\n"
          "  toggle_bit_mask 0x0\n\n";
    } else if (r % 4 == 1) {
      // Both halves of a bit last 889 here, so a one and a zero differ by their order and not by
      // their length.
      text +=
          "  bits           13\n  flags RC5|CONST_LENGTH\n  one           889   889\n"
          "  zero          889   889\n  plead         889\n  gap          113792\n"
          "  min_repeat      1\n  toggle_bit_mask 0x800\n\n";
    } else if (r % 4 == 2) {
      // The key fills bits 0 to 15 and the pre-data the 21 above them. The toggle mask 0x8000 is
      // thus the key's top bit, while rc6_mask, bit 32, falls in the pre-data.
      text +=
          "  bits           16\n  flags RC6|CONST_LENGTH\n  header       2667   889\n"
          "  one           444   444\n  zero          444   444\n  pre_data_bits   21\n"
          "  pre_data       0x37FF0\n  gap          105000\n  toggle_bit_mask 0x8000\n"
          "  rc6_mask    0x100000000\n\n";
    } else {
      text +=
          "  flags RAW_CODES\n  eps            30\n  aeps          100\n  gap          40000\n\n";
    }
    text += raw ? "      begin raw_codes\n" : "      begin codes\n";
    for (int k = 0; k < keys; ++k) {
      if (raw) {
        text += "          name KEY_" + std::to_string(k) + "\n";
        text += "             9024    4512";
        for (int bit = 0; bit < 32; ++bit) {
          // Breaking before bits 2, 5, 8 and so on puts six durations on each row, the first row
          // counting the header pair. With the closing 564 a key has 2 + 64 + 1 = 67 durations, an
          // odd number, so it starts and ends with a pulse.
          std::snprintf(line, sizeof line, "%s%8d%8d", bit % 3 == 2 ? "\n             " : "", 564,
                        random() % 2 ? 1692 : 564);
          text += line;
        }
        text += "\n             564\n";
      } else {
        // Values below 0x1000 need 12 bits and so fit the narrowest kind, which has 13. Two keys
        // may draw the same code, but their names differ. The cast matters because the generator's
        // result type can be wider than %X expects.
        std::snprintf(line, sizeof line, "          KEY_%-20d 0x%04X\n", k,
                      static_cast<unsigned>(random() % 0x1000));
        text += line;
      }
    }
    text += raw ? "      end raw_codes\n\nend remote\n\n" : "      end codes\n\nend remote\n\n";
  }
  return text;
}

// Parses and renders a file of 400 remotes of 50 keys each, in memory.
void BM_LircParseRender(benchmark::State& state) {
  // Static because the library may call this function several times while it settles on an
  // iteration count; the text is then made only once.
  static const std::string text = syntheticLirc(400, 50);
  size_t keys = 0;
  for (auto _ : state) {
    irsignal::LircSignals signals = irsignal::readLirc(text);
    keys = 0;
    for (const auto& remote : signals.remotes) keys += remote.keys.size();
    benchmark::DoNotOptimize(signals);
  }
  state.counters["keys/s"] =
      benchmark::Counter(static_cast<double>(keys), benchmark::Counter::kIsIterationInvariantRate);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_LircParseRender)->Unit(benchmark::kMillisecond);

// A list of 20 000 named codes of 34 pairs, one in four wrapped over lines.
std::string syntheticProntoList(int codes) {
  std::mt19937 random(9);
  std::string text = "# codes for a test\n\n";
  char word[16];
  for (int i = 0; i < codes; ++i) {
    bool wrapped = i % 4 == 0;
    text += "Button " + std::to_string(i) + (wrapped ? "\n" : " ");
    // The header announces 0x22 = 34 pairs sent once and 2 repeating, 36 in all. The pair 0157
    // 00AC is the first and the loop adds the other 35, so its bound and these counts must change
    // together.
    text += "0000 006D 0022 0002 0157 00AC";
    for (int pair = 0; pair < 35; ++pair) {
      std::snprintf(word, sizeof word, " 0015 %04X", random() % 2 ? 0x40u : 0x15u);
      // In a wrapped code a newline replaces the leading space before pairs 7, 15, 23 and 31; word
      // + 1 skips that space.
      text += wrapped && pair % 8 == 7 ? "\n" + std::string(word + 1) : std::string(word);
    }
    text += "\n";
  }
  return text;
}

void BM_ProntoListParse(benchmark::State& state) {
  static const std::string text = syntheticProntoList(20000);
  size_t codes = 0;
  for (auto _ : state) {
    irsignal::ProntoList list = irsignal::readProntoList(text);
    codes = list.entries.size();
    benchmark::DoNotOptimize(list);
  }
  // This is the number of entries the parser returned, not the number written, so a drop below
  // 20000 shows that some were not taken as codes.
  state.counters["codes"] = static_cast<double>(codes);
  state.counters["codes/s"] =
      benchmark::Counter(static_cast<double>(codes), benchmark::Counter::kIsIterationInvariantRate);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ProntoListParse)->Unit(benchmark::kMillisecond);

}  // namespace

// Defines main, which runs the benchmarks that the BENCHMARK lines registered during static
// initialization.
BENCHMARK_MAIN();
