// The device slots and the driver binding against the simulated driver,
// loaded as a real module. The platform table's module calls are wrapped to
// count loads and unloads and to put a variant of the driver (or no file at
// all) behind the driver's bare name.
#include "transceiver/device_slots.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string.h>

#include <string>
#include <utility>
#include <vector>

#include "platform/scoped_os_call.h"
#include "support/os_fake.h"
#include "tarvex_irorvel.h"
#include "transceiver/driver_binding.h"
#include "support/sim_driver.h"

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::Pair;

namespace {

// The tests compare these texts whole with the traced lines, so the line ending counts: the first
// four have none, while the three for a refused open end in a newline.
const char kTextDriverMissing[] =
    "Error: Unable to find Tarvex Driver. Please make sure driver is Installed!";
const char kTextNoDriverInfo[] = "Error: Unable to retrieve Tarvex Driver Version!";
// This text and the next begin alike and differ in their advice. The whole-text match is what
// tells a refused interface version from a driver version that is too old.
const char kTextWrongInterface[] =
    "Error: Tarvex Driver Version (tarvexdrv.dll) is incompatible with this plugin. Please make "
    "sure you are using the latest version of plugin and driver!";
const char kTextDriverTooOld[] =
    "Error: Tarvex Driver Version (tarvexdrv.dll) is incompatible with this plugin. Please make "
    "sure you are using version 2.6.4 or later of the Tarvex API driver!";
const char kTextNotConnected[] =
    "Error: Unable to connect to Tarvex device!  Please ensure device is connected to the "
    "computer!\n";
const char kTextNoCommunication[] =
    "Error: Unable to communicate with Tarvex device!  Please check connections and try again.  "
    "If you still have problems, try unplugging and reconnecting your Tarvex.  If problem "
    "persists, contact Technical Support!\n";
const char kTextFirmwareMismatch[] =
    "Error: Your Tarvex's firmware is not compatible with the Tarvex driver installed on this "
    "machine. Please verify you are running the latest API DLL and that you're using the latest "
    "version of Tarvex firmware!  If problem persists, contact Technical Support!\n";

// One name for each of the eight slots. With this list set as DEVICES, a slot other than 0 does
// not fail merely because its device is absent.
const char* const kAllDevices =
    "Tarvex,Tarvex-2,Tarvex-3,Tarvex-4,Tarvex-5,Tarvex-6,Tarvex-7,Tarvex-8";

// The module seam: which file the driver's bare name loads, and what the
// plug-in loaded and unloaded.
std::string driverFile;
// Successful loads since the last useDriverFile. A load that finds no file is not counted, so
// comparing this with unloads also works when the driver is missing.
int loads = 0;
int unloads = 0;
std::vector<std::string> lastTraceAtUnload;  // the trace line written last before each unload

// Stands in for the platform table's loadModule while a test runs. Just the driver's bare name is
// redirected; another name passes through unchanged. With driverFile set to tarvexdrv_no_openex, a
// load of kDriverModuleName gets that variant. The real work goes to the default table, because
// the replaced entry is this function and would call itself.
void* loadDriver(const char* bareName) {
  const char* file = strcmp(bareName, kDriverModuleName) == 0 ? driverFile.c_str() : bareName;
  void* module = osDefaultTable().loadModule(file);
  if (module != nullptr) ++loads;
  return module;
}

// Notes the newest trace line before the module is freed, which lets a test tell during which
// slot's close the driver was unloaded. An empty string is noted when there is no current OsFake
// or nothing has been traced yet.
void freeDriver(void* module) {
  ++unloads;
  OsFake* os = OsFake::current();
  lastTraceAtUnload.push_back(os != nullptr && !os->trace.empty() ? os->trace.back() : "");
  osDefaultTable().freeModule(module);
}

// The trace CloseDevice must leave: one line for each slot from 0 up, whether or not that slot was
// open.
std::vector<std::string> closeTraces() {
  std::vector<std::string> lines;
  for (int slot = 0; slot < kDeviceSlotCount; ++slot) {
    lines.push_back("CloseDevice: " + std::to_string(slot) + "\n");
  }
  return lines;
}

// Runs each test with the module calls redirected. The slots and the driver binding are globals
// that outlive the fixture, so TearDown closes them while the fake, the simulator and both seams
// are still in place.
class DeviceSlots : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(sim.loaded()) << "the simulated driver is built beside this test";
    useDriverFile(kDriverModuleName);
  }

  // CloseDevice comes first because a test may end with slots open or refused. After it no
  // reference may remain, and each counted load must have its unload.
  void TearDown() override {
    CloseDevice();
    EXPECT_FALSE(driverLoaded());
    EXPECT_EQ(loads, unloads) << "every load is undone";
  }

  // Picks the module behind the bare name and restarts the counts. Call it while the driver is not
  // loaded; otherwise the later unload would be counted without its load, and the balance checked
  // in TearDown would fail.
  void useDriverFile(const std::string& file) {
    driverFile = file;
    loads = 0;
    unloads = 0;
    lastTraceAtUnload.clear();
  }

  // Members are destroyed in reverse order, so the two seams are undone before the simulator and
  // the fake go away.
  OsFake os;
  SimDriver sim;
  ScopedOsCall<&OsTable::loadModule> loadDriver_{loadDriver};
  ScopedOsCall<&OsTable::freeModule> freeDriver_{freeDriver};
};

TEST_F(DeviceSlots, OpenDeviceOpensTarvexIntoSlotZeroOnceAndCloseDeviceUndoesIt) {
  EXPECT_TRUE(OpenDevice());
  EXPECT_THAT(os.trace, ElementsAre("OpenDevice: 0\n"));
  EXPECT_EQ(sim.text("tarvexSimLastDeviceName"), "Tarvex");
  EXPECT_EQ(sim.calls("TARVEXGetDrvInfo"), 2u);
  EXPECT_EQ(sim.calls("TARVEXGetDrvVersion"), 1u);
  EXPECT_EQ(sim.calls("TARVEXOpenEx"), 1u);
  // The total over all entry points: two info calls, one version call and one open make 4, so a
  // call to any other entry point would show here.
  EXPECT_EQ(sim.calls(), 4u);
  EXPECT_EQ(interfaceVersion, 0x100u);
  EXPECT_EQ(driverVersion, 2670u);
  TarvexHandle handle = hDrvHandle[0];
  EXPECT_TRUE(slotOpen(0));
  EXPECT_EQ(loads, 1);
  EXPECT_EQ(driverApi.refCount, 1u);

  // The second open still traces its line, but the call total stays at 4 and the handle and the
  // reference count do not change.
  os.clearTrace();
  EXPECT_TRUE(OpenDevice()) << "already open";
  EXPECT_THAT(os.trace, ElementsAre("OpenDevice: 0\n"));
  EXPECT_EQ(sim.calls(), 4u) << "no driver call";
  EXPECT_EQ(driverApi.refCount, 1u) << "no new reference";
  EXPECT_EQ(hDrvHandle[0], handle);

  os.clearTrace();
  CloseDevice();
  EXPECT_EQ(os.trace, closeTraces());
  EXPECT_EQ(sim.calls("TARVEXClose"), 1u);
  EXPECT_EQ(sim.query<intptr_t>("tarvexSimLastClosed"), handle);
  EXPECT_EQ(sim.query<uint32_t>("tarvexSimOpenCount"), 0u);
  EXPECT_EQ(hDrvHandle[0], 0);
  EXPECT_FALSE(driverLoaded());
  // The newest line at the unload is slot 0's, although the loop goes on to slot 7. So the driver
  // goes with the last reference, before slot 1 is traced.
  EXPECT_THAT(lastTraceAtUnload, ElementsAre("CloseDevice: 0\n"));

  EXPECT_TRUE(OpenDevice()) << "the driver loads afresh";
  EXPECT_EQ(loads, 2);
  EXPECT_TRUE(slotOpen(0));
}

TEST_F(DeviceSlots, CloseDeviceWithNothingOpenTracesEverySlotAndCallsNoDriver) {
  CloseDevice();
  EXPECT_EQ(os.trace, closeTraces());
  EXPECT_EQ(sim.calls(), 0u);
  EXPECT_EQ(loads, 0);
}

TEST_F(DeviceSlots, EverySlotOpensItsOwnDeviceOnOneLoadOfTheDriver) {
  sim.set("DEVICES", kAllDevices);
  const char* const names[] = {"Tarvex",   "Tarvex-2", "Tarvex-3", "Tarvex-4",
                               "Tarvex-5", "Tarvex-6", "Tarvex-7", "Tarvex-8"};
  for (int slot = 0; slot < kDeviceSlotCount; ++slot) {
    SCOPED_TRACE(slot);
    EXPECT_TRUE(openHelper(slot));
    EXPECT_EQ(sim.text("tarvexSimLastDeviceName"), names[slot]);
    EXPECT_TRUE(slotOpen(slot));
    // Each open slot holds one reference: after slot 3 the count is 4, while the module has been
    // loaded once.
    EXPECT_EQ(driverApi.refCount, static_cast<uint32_t>(slot + 1));
  }
  EXPECT_EQ(loads, 1);
  EXPECT_EQ(sim.query<uint32_t>("tarvexSimOpenCount"), 8u);

  CloseDevice();
  EXPECT_EQ(sim.calls("TARVEXClose"), 8u);
  EXPECT_EQ(sim.query<uint32_t>("tarvexSimOpenCount"), 0u);
  // A single entry means a single unload, and it falls in slot 7's close, when the count goes from
  // 1 to 0.
  EXPECT_THAT(lastTraceAtUnload, ElementsAre("CloseDevice: 7\n"));
}

// Follows the reference count through 1, 2, 1 and 2 again, then down to 0 in CloseDevice.
TEST_F(DeviceSlots, DriverStaysLoadedUntilTheLastOpenSlotCloses) {
  sim.set("DEVICES", kAllDevices);
  ASSERT_TRUE(openHelper(0));
  ASSERT_TRUE(openHelper(5));
  EXPECT_EQ(driverApi.refCount, 2u);

  closeHelper(0);
  EXPECT_TRUE(driverLoaded());
  EXPECT_EQ(unloads, 0);
  EXPECT_EQ(driverApi.refCount, 1u);

  ASSERT_TRUE(openHelper(0));
  EXPECT_EQ(loads, 1) << "a reference more, not a load more";
  EXPECT_EQ(driverApi.refCount, 2u);

  os.clearTrace();
  CloseDevice();
  EXPECT_EQ(os.trace, closeTraces());
  // Slot 0 was closed twice, once by closeHelper and once by CloseDevice, and slot 5 once, which
  // makes 3.
  EXPECT_EQ(sim.calls("TARVEXClose"), 3u);
  EXPECT_THAT(lastTraceAtUnload, ElementsAre("CloseDevice: 5\n"))
      << "unloaded by slot 5's close, not before and not after";
}

TEST_F(DeviceSlots, DriverVersionThresholdIs2640ForSlotZeroAnd2670ForTheOthers) {
  // Each threshold is tried from both sides: 2639 and 2640 for slot 0, 2669 and 2670 for slots 1
  // and 7. The last row is the largest 32-bit value; read as signed it would be -1 and fall below
  // 2670.
  sim.set("DEVICES", kAllDevices);
  struct Case {
    const char* version;
    int slot;
    bool opens;
  } const cases[] = {
      {"2639", 0, false}, {"2640", 0, true},  {"2669", 0, true},  {"2670", 0, true},
      {"2639", 1, false}, {"2640", 1, false}, {"2669", 1, false}, {"2670", 1, true},
      {"2669", 7, false}, {"2670", 7, true},  {"4294967295", 1, true},  // compared unsigned
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.version) + " slot " + std::to_string(c.slot));
    sim.set("DRIVER_VERSION", c.version);
    os.clearTrace();
    os.messageBoxes.clear();
    // The simulator's counters run on through the loop, so a refused case is compared with the
    // count before it and not with zero.
    uint32_t opensBefore = sim.calls("TARVEXOpenEx");

    EXPECT_EQ(openHelper(c.slot), c.opens);
    if (c.opens) {
      EXPECT_THAT(os.trace, ElementsAre("OpenDevice: " + std::to_string(c.slot) + "\n"));
      EXPECT_THAT(os.messageBoxes, IsEmpty());
      EXPECT_TRUE(slotOpen(c.slot));
    } else {
      EXPECT_THAT(os.trace,
                  ElementsAre("OpenDevice: " + std::to_string(c.slot) + "\n", kTextDriverTooOld));
      // A driver that is too old is reported twice, in the trace and in a message box; the other
      // open failures tested here are only traced.
      EXPECT_THAT(os.messageBoxes, ElementsAre(Pair("Error", kTextDriverTooOld)));
      EXPECT_EQ(sim.calls("TARVEXOpenEx"), opensBefore) << "no open after a failed check";
      EXPECT_EQ(hDrvHandle[c.slot], 0);
      EXPECT_FALSE(driverLoaded());
    }
    CloseDevice();
  }
}

TEST_F(DeviceSlots, DriverWithoutOpenExFailsTheVersionCheckWithoutAsking) {
  useDriverFile("tarvexdrv_no_openex");
  // The variant is a module of its own with its own call counters, so the checks below ask this
  // object and not the fixture's sim.
  SimDriver variant("tarvexdrv_no_openex");
  ASSERT_TRUE(variant.loaded());

  EXPECT_FALSE(OpenDevice());
  EXPECT_THAT(os.trace, ElementsAre("OpenDevice: 0\n", kTextDriverTooOld));
  EXPECT_THAT(os.messageBoxes, ElementsAre(Pair("Error", kTextDriverTooOld)));
  EXPECT_EQ(variant.calls("TARVEXGetDrvInfo"), 2u);
  // The interface check passes after two info calls, but without TARVEXOpenEx the version is never
  // asked for. driverVersion then reads 0, below either threshold, and the too-old text follows.
  EXPECT_EQ(variant.calls("TARVEXGetDrvVersion"), 0u);
  EXPECT_EQ(driverVersion, 0u);
  EXPECT_EQ(loads, 1);
  EXPECT_FALSE(driverLoaded());
}

// Every other failure of an open: its text in the trace, no message box,
// false, and no driver reference held.
TEST_F(DeviceSlots, EachOpenFailureIsTracedWithItsTextAndHoldsNothing) {
  struct Case {
    const char* what;
    const char* file;  // behind the driver's bare name
    // Simulator settings for the case. FAIL_DRVINFO gives the number of the info call that fails.
    // OPEN_ERROR is read as hexadecimal, with or without 0x, so 0000ABCD shows up in the text as
    // the eight lower-case digits 0000abcd.
    std::vector<std::pair<const char*, const char*>> settings;
    int slot;
    std::string text;
    // Tells how far the open got: 0 when it failed before TARVEXOpenEx was called,
    // kTarvexBadHandle when that call was made and refused.
    TarvexHandle slotAfter;
    // Expected calls within the one case. A missing module or entry point stops the open before
    // any call, giving 0 and 0; a refused open has made 2 info calls and 1 open.
    uint32_t drvInfoCalls, openCalls;
  } const cases[] = {
      {"no driver module", "tarvexdrv_absent", {}, 0, kTextDriverMissing, 0, 0, 0},
      {"required entry missing", "tarvexdrv_no_learn", {}, 0, kTextDriverMissing, 0, 0, 0},
      {"first info call fails", "tarvexdrv", {{"FAIL_DRVINFO", "1"}}, 0, kTextNoDriverInfo, 0,
       1, 0},
      {"second info call fails", "tarvexdrv", {{"FAIL_DRVINFO", "2"}}, 0, kTextWrongInterface, 0,
       2, 0},
      {"interface 0x101", "tarvexdrv", {{"INTERFACE_VERSION", "0x101"}}, 6, kTextWrongInterface,
       0, 2, 0},
      {"driver not installed", "tarvexdrv", {{"OPEN_ERROR", "20000003"}}, 0, kTextDriverMissing,
       kTarvexBadHandle, 2, 1},
      {"not connected", "tarvexdrv", {{"OPEN_ERROR", "20000001"}}, 3, kTextNotConnected,
       kTarvexBadHandle, 2, 1},
      {"device absent", "tarvexdrv", {{"DEVICES", "Tarvex"}}, 3, kTextNotConnected,
       kTarvexBadHandle, 2, 1},
      {"no communication", "tarvexdrv", {{"OPEN_ERROR", "20000002"}}, 0, kTextNoCommunication,
       kTarvexBadHandle, 2, 1},
      {"firmware mismatch", "tarvexdrv", {{"OPEN_ERROR", "0x20000004"}}, 7,
       kTextFirmwareMismatch, kTarvexBadHandle, 2, 1},
      {"unknown error", "tarvexdrv", {{"OPEN_ERROR", "0000ABCD"}}, 0,
       "Error: Unable to initialize Tarvex (unknown error) [0000abcd]!\n", kTarvexBadHandle, 2,
       1},
      {"unknown error, all bits", "tarvexdrv", {{"OPEN_ERROR", "FFFFFFFF"}}, 1,
       "Error: Unable to initialize Tarvex (unknown error) [ffffffff]!\n", kTarvexBadHandle, 2,
       1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    useDriverFile(c.file);
    SimDriver driver(c.file);
    ASSERT_EQ(driver.loaded(), strcmp(c.file, "tarvexdrv_absent") != 0);
    // All devices are set first so that a case's own settings can override them: "device absent"
    // cuts the list to Tarvex, and slot 3 then finds no device.
    if (driver.loaded()) driver.set("DEVICES", kAllDevices);
    for (const auto& setting : c.settings) driver.set(setting.first, setting.second);
    os.clearTrace();
    os.messageBoxes.clear();

    EXPECT_FALSE(openHelper(c.slot));
    EXPECT_THAT(os.trace, ElementsAre("OpenDevice: " + std::to_string(c.slot) + "\n", c.text));
    EXPECT_THAT(os.messageBoxes, IsEmpty());
    EXPECT_EQ(hDrvHandle[c.slot], c.slotAfter);
    EXPECT_FALSE(driverLoaded());
    // Both are 0 when no module was found. When the module loaded and a later step failed, the
    // reference must already have been given back, before CloseDevice runs.
    EXPECT_EQ(loads, unloads);
    if (driver.loaded()) {
      EXPECT_EQ(driver.calls("TARVEXGetDrvInfo"), c.drvInfoCalls);
      EXPECT_EQ(driver.calls("TARVEXOpenEx"), c.openCalls);
      EXPECT_EQ(driver.query<uint32_t>("tarvexSimOpenCount"), 0u);
    }
    // Clears the bad handle a refused open leaves behind, so the next case on the same slot starts
    // from 0.
    CloseDevice();
  }
}

// A bad handle in the slot must not count as open: a later open goes through every check again.
TEST_F(DeviceSlots, RefusedSlotIsRetriedInFull) {
  sim.set("DEVICES", kAllDevices);
  sim.set("OPEN_ERROR", "20000002");
  EXPECT_FALSE(openHelper(2));
  EXPECT_EQ(hDrvHandle[2], kTarvexBadHandle);

  // A failure before the open leaves the refusal in place.
  sim.set("OPEN_ERROR", nullptr);
  // One below the 2670 that slot 2 needs, so this attempt stops at the version check and never
  // reaches the open that would overwrite the handle.
  sim.set("DRIVER_VERSION", "2669");
  EXPECT_FALSE(openHelper(2));
  EXPECT_EQ(hDrvHandle[2], kTarvexBadHandle);

  sim.set("DRIVER_VERSION", nullptr);
  os.clearTrace();
  uint32_t info = sim.calls("TARVEXGetDrvInfo");
  uint32_t version = sim.calls("TARVEXGetDrvVersion");
  uint32_t open = sim.calls("TARVEXOpenEx");
  EXPECT_TRUE(openHelper(2));
  EXPECT_THAT(os.trace, ElementsAre("OpenDevice: 2\n"));
  // The retry makes the same calls as a first open: two info calls, one version call and one open.
  EXPECT_EQ(sim.calls("TARVEXGetDrvInfo"), info + 2);
  EXPECT_EQ(sim.calls("TARVEXGetDrvVersion"), version + 1);
  EXPECT_EQ(sim.calls("TARVEXOpenEx"), open + 1);
  EXPECT_TRUE(slotOpen(2));
  EXPECT_EQ(driverApi.refCount, 1u);
}

TEST_F(DeviceSlots, RefusedSlotClosesWithoutADriverCall) {
  sim.set("OPEN_ERROR", "20000001");
  ASSERT_FALSE(openHelper(4));
  ASSERT_EQ(hDrvHandle[4], kTarvexBadHandle);
  // Taken after the refused open, so that a driver call made by the close would raise the total.
  uint32_t calls = sim.calls();
  os.clearTrace();

  closeHelper(4);
  EXPECT_THAT(os.trace, ElementsAre("CloseDevice: 4\n"));
  EXPECT_EQ(sim.calls(), calls);
  EXPECT_EQ(hDrvHandle[4], 0);
  EXPECT_EQ(unloads, 1) << "the refused open gave its reference back at once";
}

// A driver that answers an open with handle 0 has opened the device: the
// slot keeps its reference and is closed like an open slot, but reads as
// closed wherever its handle is used.
TEST_F(DeviceSlots, OpenResultZeroSucceedsKeepsTheReferenceAndReadsAsClosed) {
  sim.set("OPEN_RESULT_ZERO", "1");
  EXPECT_TRUE(OpenDevice());
  // The handle alone cannot tell this slot from a closed one, as both read 0. The reference count
  // of 1 and the second open without a driver call show that it is held.
  EXPECT_EQ(hDrvHandle[0], 0);
  EXPECT_FALSE(slotOpen(0));
  EXPECT_TRUE(driverLoaded());
  EXPECT_EQ(driverApi.refCount, 1u);

  uint32_t calls = sim.calls();
  EXPECT_TRUE(OpenDevice()) << "held: not opened a second time";
  EXPECT_EQ(sim.calls(), calls);
  EXPECT_EQ(driverApi.refCount, 1u);

  CloseDevice();
  // The close must reach the driver even with handle 0; skipping it on a zero handle would leave
  // the simulator's device open.
  EXPECT_EQ(sim.calls("TARVEXClose"), 1u);
  EXPECT_EQ(sim.query<intptr_t>("tarvexSimLastClosed"), 0);
  EXPECT_EQ(sim.query<uint32_t>("tarvexSimOpenCount"), 0u);
  EXPECT_FALSE(driverLoaded());
  EXPECT_EQ(unloads, 1);
}

TEST_F(DeviceSlots, SlotsOutsideZeroToSevenAreRefusedWithoutTheDriver) {
  // The values next to the valid range on both sides, and one far outside it. Open and close each
  // still trace the number they were given, and no driver is loaded.
  for (int slot : {-1, 8, 1000}) {
    SCOPED_TRACE(slot);
    os.clearTrace();
    EXPECT_FALSE(openHelper(slot));
    closeHelper(slot);
    EXPECT_THAT(os.trace, ElementsAre("OpenDevice: " + std::to_string(slot) + "\n",
                                      "CloseDevice: " + std::to_string(slot) + "\n"));
  }
  EXPECT_EQ(loads, 0);
}

}  // namespace
