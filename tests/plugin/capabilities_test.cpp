/*
 * Calls the exports that give fixed answers or take no visible action, over a fake OS that
 * collects their trace lines. One test pins the answers and traces, the next swaps in a counting
 * module loader to show that no driver is loaded, and the last calls MacroTune through a type with
 * parameters.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/scoped_os_call.h"
#include "support/os_fake.h"
#include "tarvex_irorvel.h"

using ::testing::ElementsAre;

namespace {
int moduleLoads = 0;
void* countingLoad(const char*) {
  ++moduleLoads;
  return nullptr;
}
}  // namespace

TEST(Capabilities, FixedAnswersAndTheirTraces) {
  OsFake os;
  EXPECT_STREQ(DeviceName(), "Tarvex Transceiver");
  EXPECT_FALSE(NeedCarrierFrequency());
  EXPECT_FALSE(NeedBitrate());
  EXPECT_EQ(FindCarrierFrequency(), 0);
  EXPECT_EQ(FindBitRate(), 0);
  EXPECT_FALSE(CanMacroTune());
  MacroTune();
  InitDevice();
  // DeviceName, NeedCarrierFrequency, NeedBitrate and MacroTune were called too but leave no line.
  EXPECT_THAT(os.trace, ElementsAre("FindCarrierFrequency:\n", "FindBitRate:\n", "CanMacroTune:\n",
                                    "InitDevice:\n"));
}

TEST(Capabilities, NoneOfThemLoadsTheDriverAndTheNameNeverMoves) {
  OsFake os;
  ScopedOsCall<&OsTable::loadModule> counting(countingLoad);
  moduleLoads = 0;
  const char* name = DeviceName();
  NeedCarrierFrequency();
  NeedBitrate();
  FindCarrierFrequency();
  FindBitRate();
  CanMacroTune();
  MacroTune();
  InitDevice();
  CloseDevice();
  // This compares pointers, not text: a host may keep the name's address.
  EXPECT_EQ(DeviceName(), name);
  EXPECT_EQ(moduleLoads, 0);
}

// A host may pass arguments to MacroTune; the caller removes them again.
TEST(Capabilities, MacroTuneIgnoresArgumentsAHostPasses) {
  using MacroTuneWithArgs = void(TARVEX_CALL*)(int, const char*, void*);
  auto withArgs = reinterpret_cast<MacroTuneWithArgs>(&MacroTune);
  withArgs(42, "TV", nullptr);
  SUCCEED();
}
