// Loads the built module the way a host does: by file, every export looked
// up by name.
#include <gtest/gtest.h>

#include <string>

#include "platform/platform.h"
#include "tarvex_irorvel.h"

namespace {

// The lookup test goes through this list by name, so an export missing here is not checked by its
// loop.
const char* const kExports[] = {
    "AddCommand",   "AddRemote",     "CanMacroTune",         "CloseDevice",    "CreateCommand",
    "CreateRemote", "DeviceName",    "FindBitRate",          "FindCarrierFrequency",
    "FreeRemotes",  "InitDevice",    "LoadRemotes",          "MacroTune",      "NeedBitrate",
    "NeedCarrierFrequency",          "OpenDevice",           "PlayCommand",    "RecordCommand",
    "SaveRemotes"};

class LoadedModule : public ::testing::Test {
 protected:
  void SetUp() override {
    module_ = osLoadModule("tarvex_irorvel");
    // A fatal failure in SetUp skips the test body, but TearDown still runs, which is why it
    // checks for null.
    ASSERT_NE(module_, nullptr) << "the module is built beside this test";
  }
  void TearDown() override {
    if (module_ != nullptr) osFreeModule(module_);
  }
  void* module_ = nullptr;
};

}  // namespace

TEST_F(LoadedModule, ResolvesAllNineteenExports) {
  for (const char* name : kExports) EXPECT_NE(osFindEntry(module_, name), nullptr) << name;
  // Equal addresses show that both names lead to the same function, so nineteen names do not mean
  // nineteen functions.
  EXPECT_EQ(osFindEntry(module_, "NeedBitrate"), osFindEntry(module_, "NeedCarrierFrequency"))
      << "one entry under two names";
  // Internal functions must stay out of the module's export table.
  EXPECT_EQ(osFindEntry(module_, "debugTrace"), nullptr);
  EXPECT_EQ(osFindEntry(module_, "openHelper"), nullptr);
}

TEST_F(LoadedModule, AnswersThroughItsExports) {
  // A looked-up entry is an untyped address, so the cast must repeat the export's return type,
  // parameters and calling convention exactly.
  auto deviceName = reinterpret_cast<const char*(TARVEX_CALL*)(void)>(
      osFindEntry(module_, "DeviceName"));
  auto canMacroTune =
      reinterpret_cast<bool(TARVEX_CALL*)(void)>(osFindEntry(module_, "CanMacroTune"));
  ASSERT_NE(deviceName, nullptr);
  EXPECT_STREQ(deviceName(), "Tarvex Transceiver");
  EXPECT_EQ(deviceName(), deviceName());
  EXPECT_FALSE(canMacroTune());
}
