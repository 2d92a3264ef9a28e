// The plug-in's driver calls as a Windows driver receives them. The
// recording driver declares its entry points from their argument lists
// alone (a handle, the callback data and the arguments passed as 0 are
// pointer-sized) and records every argument at that width. Each call is
// made over a stack filled with a non-zero pattern first, so an argument
// written at less than its width shows the pattern in its upper half.
// And every driver module built here exports the interface's list.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <stdio.h>
#include <string.h>

#include <string>
#include <vector>

#include "common/heap.h"
#include "ir/learn.h"
#include "platform/scoped_os_call.h"
#include "support/os_fake.h"
#include "support/recording_driver.h"
#include "support/records_util.h"
#include "tarvex_irorvel.h"
#include "transceiver/device_slots.h"
#include "transceiver/driver_binding.h"

using ::testing::_;
using ::testing::ElementsAre;
using ::testing::Ne;

namespace {

constexpr unsigned char kStackPattern = 0xA5;
constexpr size_t kPatternBytes = 16 * 1024;
const char kCode[] = "0000 006D 0000 0001 0010 0020";

// Fills the stack below the caller with the pattern and returns, so that
// the frame of the caller's next call lies over it.
__attribute__((noinline)) void fillStackBelow() {
  unsigned char area[kPatternBytes];
  memset(area, kStackPattern, sizeof area);
  asm volatile("" : : "r"(area) : "memory");  // the stores must happen
}

std::string hex(uint64_t value) {
  char text[24];
  snprintf(text, sizeof text, "0x%llx", static_cast<unsigned long long>(value));
  return text;
}

std::string hex(const volatile void* pointer) { return hex(reinterpret_cast<uintptr_t>(pointer)); }

// A recorded call's arguments in hexadecimal, so that a stale upper half
// reads as such in a failure.
std::vector<std::string> hexArguments(const RecordedCall& call) {
  std::vector<std::string> words;
  for (uint32_t i = 0; i < call.argumentCount; ++i) words.push_back(hex(call.arguments[i]));
  return words;
}

// The learn worker runs on a fresh stack: the start seam runs the pattern
// fill on the worker's thread before the plug-in's body.
void (*workerBody)(void*) = nullptr;
void* workerArg = nullptr;

void bodyOverPattern(void*) {
  fillStackBelow();
  workerBody(workerArg);
}

bool startOverPattern(OsThread* thread) {
  workerBody = thread->body;
  workerArg = thread->arg;
  thread->body = bodyOverPattern;
  return osDefaultTable().startThread(thread);
}

// The driver's bare name loads the recording driver.
void* loadRecorder(const char* bareName) {
  bool driver = strcmp(bareName, kDriverModuleName) == 0;
  return osDefaultTable().loadModule(driver ? kRecorderModuleName : bareName);
}

class DriverInterface : public ::testing::Test {
 protected:
  void SetUp() override {
    module_ = osDefaultTable().loadModule(kRecorderModuleName);
    ASSERT_NE(module_, nullptr);
    recordedCall_ =
        reinterpret_cast<RecordedCallFn>(osDefaultTable().findEntry(module_, "recordedCall"));
    auto forget = reinterpret_cast<ForgetRecordedCallsFn>(
        osDefaultTable().findEntry(module_, "forgetRecordedCalls"));
    ASSERT_TRUE(recordedCall_ != nullptr && forget != nullptr);
    forget();
  }
  void TearDown() override {
    CloseDevice();
    if (module_ != nullptr) osDefaultTable().freeModule(module_);
  }

  const RecordedCall& recorded(const char* entryPoint) { return *recordedCall_(entryPoint); }

  // Opens slot 0 over the pattern.
  void openOverPattern() {
    fillStackBelow();
    ASSERT_TRUE(OpenDevice());
    ASSERT_EQ(static_cast<uintptr_t>(hDrvHandle[0]), kRecorderDevice);
  }

  OsFake os_;
  ScopedOsCall<&OsTable::loadModule> loadRecorder_{loadRecorder};
  ScopedOsCall<&OsTable::startThread> startOverPattern_{startOverPattern};
  void* module_ = nullptr;
  RecordedCallFn recordedCall_ = nullptr;
};

}  // namespace

TEST_F(DriverInterface, OpenExGetsTheNameAndThreeFullWidthZeros) {
  openOverPattern();
  const RecordedCall& open = recorded("TARVEXOpenEx");
  EXPECT_EQ(open.calls, 1u);
  EXPECT_STREQ(open.text, "Tarvex");
  EXPECT_THAT(hexArguments(open), ElementsAre(_, "0x0", "0x0", "0x0"));
}

TEST_F(DriverInterface, TransmitIRGetsTheHandleAndFourFullWidthZeros) {
  openOverPattern();
  RemoteRecord* remote = newRemote("TV", {newCommand("Power", {kCode})});
  const char* codeText = remote->commands->codes->text;

  fillStackBelow();
  PlayCommand(remote, "Power", 2);

  const RecordedCall& transmit = recorded("TARVEXTransmitIR");
  EXPECT_EQ(transmit.calls, 1u);
  EXPECT_STREQ(transmit.text, kCode);
  EXPECT_THAT(hexArguments(transmit), ElementsAre(hex(kRecorderDevice), hex(codeText), "0x10",
                                                  "0x4", "0x0", "0x0", "0x0", "0x0"));
  FreeRemotes(&remote);
}

TEST_F(DriverInterface, LearnIRGetsFullWidthCallbackDataAndThreeFullWidthZeros) {
  openOverPattern();
  CommandRecord* command = RecordCommand("Power");

  ASSERT_NE(command, nullptr);
  EXPECT_STREQ(command->codes->text, kCode);
  const RecordedCall& learn = recorded("TARVEXLearnIR");
  EXPECT_EQ(learn.calls, 1u);
  EXPECT_THAT(hexArguments(learn),
              ElementsAre(hex(kRecorderDevice), "0x10", hex(learnBuffer), Ne(std::string("0x0")),
                          "0x5a5a5a5a", hex(&learnContext.abortWord), "0x0", "0x0", "0x0"));
  RemoteRecord* holder = CreateRemote(dupString("holder"), 0, 0, command);
  FreeRemotes(&holder);
}

// Each driver module built here exports every entry point of the
// interface's list under its plain name, but for the one a variant leaves
// out: the simulator, its two variants, and the recording driver, which is
// declared without the interface's header.
TEST(DriverModules, ExportTheInterfacesEntryPointsByName) {
  const char* const listed[] = {
#define LISTED_NAME(name, required, type) #name,
      TARVEX_DRIVER_ENTRY_POINTS(LISTED_NAME)
#undef LISTED_NAME
  };
  struct Module {
    const char* bareName;
    const char* leftOut;
  } const modules[] = {
      {"tarvexdrv", nullptr},
      {"tarvexdrv_no_openex", "TARVEXOpenEx"},
      {"tarvexdrv_no_learn", "TARVEXLearnIR"},
      {kRecorderModuleName, nullptr},
  };
  for (const Module& m : modules) {
    SCOPED_TRACE(m.bareName);
    void* module = osDefaultTable().loadModule(m.bareName);
    ASSERT_NE(module, nullptr);
    std::vector<std::string> missing;
    for (const char* name : listed) {
      if (osDefaultTable().findEntry(module, name) == nullptr) missing.push_back(name);
    }
    osDefaultTable().freeModule(module);
    if (m.leftOut == nullptr) {
      EXPECT_THAT(missing, ::testing::IsEmpty());
    } else {
      EXPECT_THAT(missing, ElementsAre(m.leftOut));
    }
  }
}
