// A misbehaving driver costs nothing: every fault the simulated driver can
// produce, one after another in one process, each followed by an ordinary
// open, play and learn that work. After each case the plug-in has unloaded
// the driver as often as it loaded it, and only a too old driver showed a
// message box.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "common/heap.h"
#include "ir/learn.h"
#include "platform/scoped_os_call.h"
#include "support/os_fake.h"
#include "support/records_util.h"
#include "support/sim_driver.h"
#include "support/virtual_clock.h"
#include "tarvex_irorvel.h"
#include "transceiver/device_slots.h"
#include "transceiver/driver_binding.h"

namespace {

const char kCode[] = "0000 006D 0000 0002 0010 0020 0030 0040";
const char kQueue[] = "driver_faults_queue.txt";

// The module seam: counts the plug-in's loads and unloads, and can hide the
// driver or one of its entry points.
int loads = 0;
int unloads = 0;
bool hideDriver = false;
const char* hiddenEntry = nullptr;

void* loadDriver(const char* bareName) {
  if (hideDriver) return nullptr;
  void* module = osDefaultTable().loadModule(bareName);
  if (module != nullptr) ++loads;
  return module;
}

void freeDriver(void* module) {
  ++unloads;
  osDefaultTable().freeModule(module);
}

void* findDriverEntry(void* module, const char* name) {
  if (hiddenEntry != nullptr && strcmp(name, hiddenEntry) == 0) return nullptr;
  return osDefaultTable().findEntry(module, name);
}

// Waits that hardly sleep, so that a learn that runs into the time limit
// takes milliseconds rather than ten seconds.
OsWaitResult quickWait(OsThread* thread, uint32_t) { return osDefaultTable().waitThread(thread, 1); }

struct FaultCase {
  const char* name;
  std::vector<std::pair<const char*, const char*>> settings;  // simulator keys
  std::function<void()> arrange;                              // seam changes
  // What the plug-in is asked to do under the fault.
  enum Action { kOpenSlot0, kOpenSlot1, kPlay, kLearn } action;
  bool succeeds;       // the open succeeds, the play sends, the learn gives a command
  bool showsMessage;   // a message box appears
};

void queueCode() {
  std::ofstream out(kQueue, std::ios::binary | std::ios::app);
  out << kCode << "\n";
}

}  // namespace

class DriverFaults : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(sim_.loaded());
    std::remove(kQueue);
  }
  void TearDown() override { std::remove(kQueue); }

  void defaults() {
    sim_.query<void>("tarvexSimDefaults");
    sim_.set("LOG", "off");
    sim_.set("DEVICES", "Tarvex,Tarvex-2");
    sim_.set("LEARN_QUEUE", kQueue);
    sim_.set("LEARN_DELAY_MS", "0");
    hideDriver = false;
    hiddenEntry = nullptr;
    quickWait_.reset();
  }

  // An ordinary open, play and learn, all of which must work.
  void expectNormalUse(RemoteRecord* remote) {
    ASSERT_TRUE(OpenDevice());
    uint32_t sent = sim_.query<uint32_t>("tarvexSimTransmitCount");
    PlayCommand(remote, "Power", 4);
    EXPECT_EQ(sim_.query<uint32_t>("tarvexSimTransmitCount"), sent + 1);
    queueCode();
    CommandRecord* learned = RecordCommand("Learned");
    ASSERT_NE(learned, nullptr);
    EXPECT_STREQ(learned->codes->text, kCode);
    RemoteRecord* holder = CreateRemote(dupString("holder"), 0, 0, learned);
    FreeRemotes(&holder);
    CloseDevice();
  }

  OsFake os_;
  SimDriver sim_;
  ScopedOsCall<&OsTable::loadModule> loadDriver_{loadDriver};
  ScopedOsCall<&OsTable::freeModule> freeDriver_{freeDriver};
  ScopedOsCall<&OsTable::findEntry> findDriverEntry_{findDriverEntry};
  // Set by a case, reset by defaults().
  std::optional<ScopedOsCall<&OsTable::waitThread>> quickWait_;
};

TEST_F(DriverFaults, EveryFaultIsSurvivedAndFollowedByNormalUse) {
  // The driver's delays and an abort it ignores pass on a virtual clock.
  VirtualClock clock(sim_, VirtualClock::kDriverSleeps);
  using S = std::vector<std::pair<const char*, const char*>>;
  auto none = [] {};
  std::vector<FaultCase> cases = {
      {"driver missing", {}, [] { hideDriver = true; }, FaultCase::kOpenSlot0, false, false},
      {"first GetDrvInfo fails", S{{"FAIL_DRVINFO", "1"}}, none, FaultCase::kOpenSlot0, false,
       false},
      {"second GetDrvInfo fails", S{{"FAIL_DRVINFO", "2"}}, none, FaultCase::kOpenSlot0, false,
       false},
      {"interface 0x101", S{{"INTERFACE_VERSION", "0x101"}}, none, FaultCase::kOpenSlot0, false,
       false},
      {"version 2639 slot 0", S{{"DRIVER_VERSION", "2639"}}, none, FaultCase::kOpenSlot0, false,
       true},
      {"version 2640 slot 0", S{{"DRIVER_VERSION", "2640"}}, none, FaultCase::kOpenSlot0, true,
       false},
      {"version 2640 slot 1", S{{"DRIVER_VERSION", "2640"}}, none, FaultCase::kOpenSlot1, false,
       true},
      {"version 2669 slot 1", S{{"DRIVER_VERSION", "2669"}}, none, FaultCase::kOpenSlot1, false,
       true},
      {"version 2670 slot 1", S{{"DRIVER_VERSION", "2670"}}, none, FaultCase::kOpenSlot1, true,
       false},
      {"open refused 0x20000001", S{{"OPEN_ERROR", "20000001"}}, none, FaultCase::kOpenSlot0, false,
       false},
      {"open refused 0x20000002", S{{"OPEN_ERROR", "20000002"}}, none, FaultCase::kOpenSlot0, false,
       false},
      {"open refused 0x20000003", S{{"OPEN_ERROR", "20000003"}}, none, FaultCase::kOpenSlot0, false,
       false},
      {"open refused 0x20000004", S{{"OPEN_ERROR", "20000004"}}, none, FaultCase::kOpenSlot0, false,
       false},
      {"open refused unknown", S{{"OPEN_ERROR", "7"}}, none, FaultCase::kOpenSlot0, false, false},
      {"open gives 0", S{{"OPEN_RESULT_ZERO", "1"}}, none, FaultCase::kOpenSlot0, true, false},
      {"transmit fails", S{{"TRANSMIT_FAIL", "1"}}, none, FaultCase::kPlay, false, false},
      {"learn fails at once", S{{"LEARN_FAIL", "1"}}, none, FaultCase::kLearn, false, false},
      {"learn returns only on abort",
       {},
       [this] { quickWait_.emplace(quickWait); },
       FaultCase::kLearn,
       false,
       false},
      {"learn returns after the abort", S{{"LEARN_IGNORE_ABORT_MS", "1500"}},
       [this] { quickWait_.emplace(quickWait); }, FaultCase::kLearn, false, false},
      {"learn leaves no NUL", S{{"LEARN_NO_NUL", "1"}}, none, FaultCase::kLearn, true, false},
  };
  // Each entry point of the interface's list missing in turn: a required
  // one keeps the module from loading; without the one optional entry point,
  // TARVEXOpenEx, the module loads and the version check fails with the
  // message.
  struct ListedEntry {
    const char* name;
    bool required;
  };
  const ListedEntry listed[] = {
#define LISTED_ENTRY(name, required, type) {#name, (required) != 0},
      TARVEX_DRIVER_ENTRY_POINTS(LISTED_ENTRY)
#undef LISTED_ENTRY
  };
  for (const ListedEntry& entry : listed) {
    const char* name = entry.name;
    cases.push_back(
        {name, {}, [name] { hiddenEntry = name; }, FaultCase::kOpenSlot0, false, !entry.required});
  }

  RemoteRecord* remote = newRemote("TV", {newCommand("Power", {kCode})});
  for (const FaultCase& c : cases) {
    SCOPED_TRACE(c.name);
    defaults();
    loads = unloads = 0;
    os_.messageBoxes.clear();
    for (const auto& setting : c.settings) sim_.set(setting.first, setting.second);
    c.arrange();

    switch (c.action) {
      case FaultCase::kOpenSlot0:
        EXPECT_EQ(OpenDevice(), c.succeeds);
        break;
      case FaultCase::kOpenSlot1:
        EXPECT_EQ(openHelper(1), c.succeeds);
        if (!c.succeeds) {
          EXPECT_EQ(hDrvHandle[1], 0) << "a failed check leaves the slot as it was";
        }
        break;
      case FaultCase::kPlay: {
        ASSERT_TRUE(OpenDevice());
        os_.clearTrace();
        PlayCommand(remote, "Power", 4);
        bool failed = std::find(os_.trace.begin(), os_.trace.end(),
                                ">>PlayCommand -- TransmitIR Failed:\n") != os_.trace.end();
        EXPECT_EQ(!failed, c.succeeds);
        break;
      }
      case FaultCase::kLearn: {
        ASSERT_TRUE(OpenDevice());
        if (c.succeeds) queueCode();
        CommandRecord* learned = RecordCommand("Learned");
        EXPECT_EQ(learned != nullptr, c.succeeds);
        if (learned != nullptr) {
          EXPECT_LT(strlen(learned->codes->text), kLearnBufferSize);
          RemoteRecord* holder = CreateRemote(dupString("holder"), 0, 0, learned);
          FreeRemotes(&holder);
        }
        break;
      }
    }
    EXPECT_EQ(os_.messageBoxes.size(), c.showsMessage ? 1u : 0u);
    CloseDevice();
    EXPECT_FALSE(driverLoaded());
    EXPECT_EQ(loads, unloads) << "every load is undone";
    for (int slot = 0; slot < kDeviceSlotCount; ++slot) EXPECT_EQ(hDrvHandle[slot], 0);

    defaults();
    std::remove(kQueue);
    expectNormalUse(remote);
    EXPECT_EQ(loads, unloads);
  }
  FreeRemotes(&remote);
  EXPECT_EQ(os_.liveBlocks(), 0u);
}
