// What naming and converting codes costs the tools: decoding every real code
// of the shared corpus (from signals, and from Pronto text, as `irhost list`
// and `decode` will), and converting Pronto text to signals and back. The
// target is 200 000 decoded codes per second; items/s is codes per second.
// Without the corpus the codes are rendered from every protocol instead.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench_files.h"
#include "irsignal/pronto.h"
#include "irsignal/protocols.h"

namespace {

// The Pronto texts of codes.tsv (its fourth column), or rendered ones.
const std::vector<std::string>& corpusTexts() {
  // A function-local static is built once, by the first caller. The benchmarks fetch it before
  // their timed loops, so building the list is never part of a measurement.
  static const std::vector<std::string> texts = [] {
    std::vector<std::string> out;
    for (bench::CorpusCode& code : bench::corpusCodes()) out.push_back(std::move(code.pronto));
    if (out.empty()) {
      // Counting from 1 leaves out the protocol with value 0. Each other protocol adds at most 100
      // texts, fewer where a function number cannot be encoded or written as Pronto.
      for (int p = 1; p < irsignal::kProtocolCount; ++p) {
        for (uint32_t f = 0; f < 100; ++f) {
          irsignal::Signal signal;
          std::string text;
          irsignal::Message message{static_cast<irsignal::Protocol>(p), {}};
          message.params.f = f;
          if (irsignal::encode(message, &signal) && irsignal::signalToPronto(signal, &text)) {
            out.push_back(text);
          }
        }
      }
    }
    return out;
  }();
  return texts;
}

// Built from corpusTexts(), leaving out texts that do not convert. It can therefore be shorter
// than that list, which is why the signal benchmarks count items by its own size.
const std::vector<irsignal::Signal>& corpusSignals() {
  static const std::vector<irsignal::Signal> signals = [] {
    std::vector<irsignal::Signal> out;
    for (const std::string& text : corpusTexts()) {
      irsignal::Signal signal;
      if (irsignal::prontoToSignal(text, &signal)) out.push_back(std::move(signal));
    }
    return out;
  }();
  return signals;
}

void BM_DecodeSignals(benchmark::State& state) {
  const auto& signals = corpusSignals();
  int named = 0;
  for (auto _ : state) {
    // Starting from zero in each pass keeps the counter at the named codes of one pass, however
    // many iterations run.
    named = 0;
    for (const auto& signal : signals) {
      // The comparison adds 1 for a code given a protocol and 0 for one left kUnknown.
      named += irsignal::decode(signal).message.protocol != irsignal::Protocol::kUnknown;
    }
    benchmark::DoNotOptimize(named);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(signals.size()));
  state.counters["named"] = named;
}

void BM_DecodeProntoText(benchmark::State& state) {
  const auto& texts = corpusTexts();
  for (auto _ : state) {
    for (const auto& text : texts) {
      // A fresh result for each text keeps one decode from reusing another's, so its construction
      // and destruction are timed too. The return value is not checked: a text that fails still
      // counts as an item.
      irsignal::Decoded decoded;
      benchmark::DoNotOptimize(irsignal::decodePronto(text, &decoded));
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(texts.size()));
}

void BM_ProntoToSignal(benchmark::State& state) {
  const auto& texts = corpusTexts();
  int64_t bytes = 0;
  // Summed before the timed loop, since the total is the same for each pass.
  for (const auto& text : texts) bytes += static_cast<int64_t>(text.size());
  for (auto _ : state) {
    for (const auto& text : texts) {
      irsignal::Signal signal;
      benchmark::DoNotOptimize(irsignal::prontoToSignal(text, &signal));
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(texts.size()));
  state.SetBytesProcessed(state.iterations() * bytes);
}

void BM_SignalToPronto(benchmark::State& state) {
  const auto& signals = corpusSignals();
  for (auto _ : state) {
    for (const auto& signal : signals) {
      std::string text;
      benchmark::DoNotOptimize(irsignal::signalToPronto(signal, &text));
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(signals.size()));
}

void BM_CheckProntoWithoutHeap(benchmark::State& state) {
  const auto& texts = corpusTexts();
  for (auto _ : state) {
    for (const auto& text : texts) {
      irsignal::ProntoCode code;
      // Passing nullptr and 0 gives the call no output array, and the loop builds no string or
      // signal of its own.
      benchmark::DoNotOptimize(irsignal::readPronto(text.data(), text.size(), &code, nullptr, 0));
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(texts.size()));
}

// The time shown is for one pass over the whole list, not for one code; items/s gives the rate per
// code.
BENCHMARK(BM_DecodeSignals)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeProntoText)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ProntoToSignal)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SignalToPronto)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CheckProntoWithoutHeap)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
