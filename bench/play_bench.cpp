// What playing a command costs the plug-in on top of the driver: PlayCommand
// of 1, 10 and 100 codes through the simulated transceiver (transmit log
// off), beside direct calls of the driver's transmit entry point for the
// same codes in the same run. The difference per code is the plug-in's
// overhead.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "common/heap.h"
#include "platform/platform.h"
#include "records/records.h"
#include "tarvex_irorvel.h"
#include "transceiver/device_slots.h"
#include "transceiver/driver_binding.h"

namespace {

// A realistic code: 34 burst pairs, as many remotes send.
std::string makeCode(int variant) {
  std::string code = "0000 006D 0022 0000 0155 00AA";
  char pair[16];
  for (int i = 0; i < 33; ++i) {
    std::snprintf(pair, sizeof pair, " 0015 %04X", (i + variant) % 2 ? 0x40 : 0x15);
    code += pair;
  }
  return code;
}

struct Setup {
  void* sim = nullptr;
  RemoteRecord* remote = nullptr;
  std::vector<std::string> codes;

  Setup() {
    sim = osDefaultTable().loadModule("tarvexdrv");
    if (sim == nullptr) return;
    reinterpret_cast<void (*)(void)>(osDefaultTable().findEntry(sim, "tarvexSimDefaults"))();
    reinterpret_cast<int (*)(const char*, const char*)>(osDefaultTable().findEntry(
        sim, "tarvexSimSet"))("LOG", "off");
    if (!OpenDevice()) return;
    for (int i = 0; i < 100; ++i) codes.push_back(makeCode(i));
    CommandRecord* commands = nullptr;
    for (int count : {1, 10, 100}) {
      CodeRecord* first = nullptr;
      CodeRecord* last = nullptr;
      for (int i = 0; i < count; ++i) {
        CodeRecord* code = newCodeRecord(codes[i].c_str(), codes[i].size());
        (last ? last->next : first) = code;
        last = code;
      }
      AddCommand(CreateCommand(dupString(std::to_string(count).c_str()), first), &commands);
    }
    remote = CreateRemote(dupString("Bench"), 0, 0, commands);
  }
  ~Setup() {
    FreeRemotes(&remote);
    CloseDevice();
    if (sim != nullptr) osDefaultTable().freeModule(sim);
  }
};

Setup& setup() {
  static Setup s;
  return s;
}

void BM_PlayCommand(benchmark::State& state) {
  Setup& s = setup();
  if (s.remote == nullptr) {
    state.SkipWithError("the simulated transceiver did not open");
    return;
  }
  std::string name = std::to_string(state.range(0));
  for (auto _ : state) PlayCommand(s.remote, name.c_str(), 4);
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_DriverTransmitDirect(benchmark::State& state) {
  Setup& s = setup();
  if (s.remote == nullptr) {
    state.SkipWithError("the simulated transceiver did not open");
    return;
  }
  int count = static_cast<int>(state.range(0));
  for (auto _ : state) {
    for (int i = 0; i < count; ++i) {
      benchmark::DoNotOptimize(driverApi.TARVEXTransmitIR(hDrvHandle[0], s.codes[i].c_str(),
                                                    kTarvexCodeFormatText, 4, 0, 0, 0, 0));
    }
  }
  state.SetItemsProcessed(state.iterations() * count);
}

}  // namespace

BENCHMARK(BM_PlayCommand)->Arg(1)->Arg(10)->Arg(100);
BENCHMARK(BM_DriverTransmitDirect)->Arg(1)->Arg(10)->Arg(100);

BENCHMARK_MAIN();
