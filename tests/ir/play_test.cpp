// PlayCommand against the simulated transceiver loaded as a real module.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdio>
#include <string>
#include <vector>

#include "records/dev_table.h"
#include "remotefile/remote_file.h"
#include "support/os_fake.h"
#include "support/records_util.h"
#include "support/sim_driver.h"
#include "tarvex_irorvel.h"
#include "transceiver/device_slots.h"

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

namespace {

// The three texts differ, so a failure line in the trace or the simulator's last code shows which
// of them was sent.
const char kCodeA[] = "0000 006D 0000 0002 0010 0020 0030 0040";
const char kCodeB[] = "0000 0070 0001 0000 0020 0020";
const char kCodeC[] = "0000 0073 0000 0001 0040 0C6A";

// Builds the line PlayCommand traces first: the remote's address in lower-case hex, with no prefix
// and no newline. The address differs from run to run, so the expected text has to come from the
// pointer.
std::string remoteLine(const RemoteRecord* remote) {
  char text[64];
  snprintf(text, sizeof text, "Remote = %" PRIxPTR, reinterpret_cast<uintptr_t>(remote));
  return text;
}

// Opens slot 0 of a simulator that offers two devices and leaves slot 1 closed until a test opens
// it. The remote has one command with three codes and one with none. The trace is cleared last in
// SetUp, so a test's indexes into it count from its own first line.
class Play : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(sim_.loaded());
    sim_.set("DEVICES", "Tarvex,Tarvex-2");
    ASSERT_TRUE(OpenDevice());
    // This count is a global that outlives a test, and a value left over would override the repeat
    // counts the next test passes. Zero lets the host's count through.
    curRepeatCount = 0;
    tv_ = newRemote("TV", {newCommand("Power", {kCodeA, kCodeB, kCodeC}), newCommand("Mute", {})});
    os_.clearTrace();
  }
  void TearDown() override {
    FreeRemotes(&tv_);
    CloseDevice();
    curRepeatCount = 0;
  }

  // Members are built in this order and destroyed in reverse, so the fake is in place for as long
  // as the simulator exists.
  OsFake os_;
  SimDriver sim_;
  RemoteRecord* tv_ = nullptr;
};

}  // namespace

TEST_F(Play, SendsEveryCodeInOrderWithItsTrace) {
  PlayCommand(tv_, "Power", 5);
  // The device number is looked up twice, once for the header line and again, after the command is
  // found, to choose the slot. The repeat line then comes once per code.
  EXPECT_THAT(os_.trace,
              ElementsAre(remoteLine(tv_), "GetDevNo(TV)=0\n",
                          "PlayCommand: [TV:Power], tx_repeats = 5, dev_or = 0\n",
                          "GetDevNo(TV)=0\n", "Tx_Repeats = 5\n", "Tx_Repeats = 5\n",
                          "Tx_Repeats = 5\n", "PlayCommand: DONE\n"));
  EXPECT_EQ(sim_.query<uint32_t>("tarvexSimTransmitCount"), 3u);
  EXPECT_EQ(sim_.text("tarvexSimLastCode"), kCodeC);
  EXPECT_EQ(sim_.query<intptr_t>("tarvexSimLastHandle"), hDrvHandle[0]);
}

// The cases show three ranges of the file's count. At 0 the host's count is used but raised to at
// least 4, so 2 gives 4 and 9 stays 9. The counts 1, 6 and 63 replace the host's. From 64 on the
// file's count is ignored and the host's goes out with no floor, so even -3 is sent as it is.
TEST_F(Play, RepeatCountFollowsTheFileCountOrTheHostsWithAFloor) {
  struct Case {
    uint32_t fileCount;
    int32_t hostCount;
    int32_t sent;
  } cases[] = {
      {0, 2, 4},  {0, 9, 9},  {0, 0, 4},     {0, -7, 4},  {6, 1, 6},
      {6, 20, 6}, {1, 9, 1},  {63, 2, 63},   {64, 1, 1},  {64, -3, -3},
      {100, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("file " + std::to_string(c.fileCount) + " host " + std::to_string(c.hostCount));
    curRepeatCount = c.fileCount;
    os_.clearTrace();
    PlayCommand(tv_, "Power", c.hostCount);
    std::string expected = "Tx_Repeats = " + std::to_string(c.sent) + "\n";
    // Entries 0 to 3 are the remote line, the first lookup, the header and the second lookup;
    // entry 4 is the first code's repeat line.
    EXPECT_EQ(os_.trace.at(4), expected);
    EXPECT_EQ(sim_.query<int32_t>("tarvexSimLastRepeats"), c.sent);
  }
}

TEST_F(Play, AFailedSendIsReportedWithItsCodeAndTheRestGoOn) {
  sim_.set("TRANSMIT_FAIL", "2");
  PlayCommand(tv_, "Power", 4);
  EXPECT_THAT(os_.trace,
              ElementsAre(remoteLine(tv_), "GetDevNo(TV)=0\n",
                          "PlayCommand: [TV:Power], tx_repeats = 4, dev_or = 0\n",
                          "GetDevNo(TV)=0\n", "Tx_Repeats = 4\n", "Tx_Repeats = 4\n",
                          ">>PlayCommand -- TransmitIR Failed:\n", kCodeB, "Tx_Repeats = 4\n",
                          "PlayCommand: DONE\n"));
  // The simulator counts only sends that succeeded: three were tried and the second was refused.
  EXPECT_EQ(sim_.query<uint32_t>("tarvexSimTransmitCount"), 2u);
}

TEST_F(Play, MissingCommandLooksTheDeviceUpOnceAndSendsNothing) {
  PlayCommand(tv_, "power", 4);  // names match case-sensitively
  EXPECT_THAT(os_.trace, ElementsAre(remoteLine(tv_), "GetDevNo(TV)=0\n",
                                     "PlayCommand: [TV:power], tx_repeats = 4, dev_or = 0\n",
                                     ">>PlayCommand -- Command Not Found!\n"));
  EXPECT_EQ(sim_.calls("TARVEXTransmitIR"), 0u);
}

TEST_F(Play, CommandWithoutCodesAndNullRemote) {
  // This command exists but has no codes, so the play runs through to its closing line instead of
  // reporting a missing command.
  PlayCommand(tv_, "Mute", 4);
  EXPECT_EQ(os_.trace.back(), "PlayCommand: DONE\n");
  PlayCommand(nullptr, "Mute", 4);
  EXPECT_EQ(os_.trace.back(), "NULL remote ptr!\n");
  EXPECT_EQ(sim_.calls("TARVEXTransmitIR"), 0u);
}

// Device number 2 names slot 1. Closed: "Null hDrvHandle!" and the sends go
// to handle 0 (which the driver refuses). Refused (-1): no such line, and the
// sends go to -1.
TEST_F(Play, ClosedAndRefusedSlotsAreUsedAsTheyAre) {
  SetDevNo(tv_, 2);
  sim_.set("TRANSMIT_FAIL", nullptr);
  os_.clearTrace();
  PlayCommand(tv_, "Power", 4);
  EXPECT_THAT(std::vector<std::string>(os_.trace.begin() + 3, os_.trace.begin() + 7),
              ElementsAre("GetDevNo(TV)=2\n", "Null hDrvHandle!\n", "Tx_Repeats = 4\n",
                          ">>PlayCommand -- TransmitIR Failed:\n"));
  EXPECT_EQ(sim_.query<intptr_t>("tarvexSimLastHandle"), 0);

  // With one device offered, opening slot 1 fails and openHelper leaves kTarvexBadHandle in the
  // slot. That value is not 0, so PlayCommand does not treat the slot as closed.
  sim_.set("DEVICES", "Tarvex");
  EXPECT_FALSE(openHelper(1));
  ASSERT_EQ(hDrvHandle[1], kTarvexBadHandle);
  os_.clearTrace();
  PlayCommand(tv_, "Power", 4);
  EXPECT_EQ(os_.trace.at(4), "Tx_Repeats = 4\n") << "no Null hDrvHandle line for a refused slot";
  EXPECT_EQ(sim_.query<intptr_t>("tarvexSimLastHandle"), kTarvexBadHandle);
  EXPECT_EQ(sim_.query<uint32_t>("tarvexSimTransmitCount"), 0u);
}

TEST_F(Play, DeviceNumberPicksItsSlot) {
  ASSERT_TRUE(openHelper(1));
  SetDevNo(tv_, 2);
  PlayCommand(tv_, "Power", 4);
  EXPECT_EQ(sim_.query<intptr_t>("tarvexSimLastHandle"), hDrvHandle[1]);
  EXPECT_EQ(sim_.query<uint32_t>("tarvexSimTransmitCount"), 3u);
  // Numbers count from 1, so 1 names slot 0, the same slot that a remote with number 0 plays on.
  SetDevNo(tv_, 1);
  PlayCommand(tv_, "Power", 4);
  EXPECT_EQ(sim_.query<intptr_t>("tarvexSimLastHandle"), hDrvHandle[0]);
}

// A number outside 0 to 8 selects no slot: it plays like a closed slot and
// never reads outside the eight.
TEST_F(Play, DeviceNumberOutsideTheSlotsReadsAsClosed) {
  // 9 is the first number past the last slot. The last value is the lowest int32_t, written as a
  // difference because its digits alone do not fit an int; subtracting 1 from it to get a slot
  // index would overflow.
  for (int32_t number : {9, 100, -1, -2147483647 - 1}) {
    SCOPED_TRACE(number);
    SetDevNo(tv_, number);
    os_.clearTrace();
    PlayCommand(tv_, "Power", 4);
    EXPECT_EQ(os_.trace.at(4), "Null hDrvHandle!\n");
    EXPECT_EQ(sim_.query<intptr_t>("tarvexSimLastHandle"), 0);
  }
}

TEST_F(Play, ManyRemotesEachKeepTheirOwnTransceiver) {
  ASSERT_TRUE(openHelper(1));
  RemoteRecord* list = nullptr;
  std::vector<RemoteRecord*> remotes;
  for (int i = 0; i < 12; ++i) {
    RemoteRecord* r = newRemote("R" + std::to_string(i), {newCommand("Power", {kCodeA})});
    // Even remotes get number 1 and slot 0, odd ones number 2 and slot 1, so the expected handle
    // changes with every play and one kept from the play before would show.
    SetDevNo(r, i % 2 + 1);
    AddRemote(r, &list);
    remotes.push_back(r);
  }
  for (int i = 0; i < 12; ++i) {
    PlayCommand(remotes[i], "Power", 4);
    EXPECT_EQ(sim_.query<intptr_t>("tarvexSimLastHandle"), hDrvHandle[i % 2]) << i;
  }
  FreeRemotes(&list);
}

TEST(PlayWithoutDriver, EveryCodeIsReportedAsAFailedSend) {
  OsFake os;
  // Closes any slot an earlier test left open. Once the last reference is gone the module is
  // unloaded and its entry points are null, so each send must be reported as failed without a call
  // into the driver.
  CloseDevice();
  RemoteRecord* tv = newRemote("TV", {newCommand("Power", {kCodeA, kCodeB})});
  // CloseDevice traces one line for each of the eight slots; they must go, or the offset of 3
  // below would not skip exactly the remote line, the first lookup and the header.
  os.clearTrace();
  PlayCommand(tv, "Power", 4);
  EXPECT_THAT(std::vector<std::string>(os.trace.begin() + 3, os.trace.end()),
              ElementsAre("GetDevNo(TV)=0\n", "Null hDrvHandle!\n", "Tx_Repeats = 4\n",
                          ">>PlayCommand -- TransmitIR Failed:\n", kCodeA, "Tx_Repeats = 4\n",
                          ">>PlayCommand -- TransmitIR Failed:\n", kCodeB, "PlayCommand: DONE\n"));
  FreeRemotes(&tv);
}
