// LoadRemotes: the reading rules on hand-written files, the trace of a load,
// missing and unreadable files, the transceiver of the last block, and a
// failed allocation at every point of a load.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdio>
#include <string>
#include <vector>

#include "records/dev_table.h"
#include "remotefile/remote_file.h"
#include "support/canonical_dump.h"
#include "support/fake_driver.h"
#include "support/file_faults.h"
#include "support/os_fake.h"
#include "support/records_util.h"
#include "support/test_files.h"
#include "tarvex_irorvel.h"
#include "transceiver/device_slots.h"

using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// Builds the last trace line of a load that got as far as reading; the address is in lower-case
// hex without "0x", so it has to be made from the actual pointer.
std::string headTrace(const RemoteRecord* head) {
  char line[64];
  snprintf(line, sizeof line, "Head = %" PRIxPTR, reinterpret_cast<uintptr_t>(head));
  return line;
}

// Gives each test a fake platform, a fake driver and an empty folder. The settings and the open
// transceiver are module state that outlives a load, so they are reset around each test.
class LoadRemotesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    curDeviceNumber = 0;
    curRepeatCount = 0;
  }
  void TearDown() override {
    // Runs while the fake driver still exists, since the members are destroyed after TearDown.
    CloseDevice();
    curDeviceNumber = 0;
    curRepeatCount = 0;
  }

  // Loads `bytes` from a file of their own; returns the dump of the list
  // (released again) and leaves the settings as the load set them.
  std::string load(const std::string& bytes, bool* gotList = nullptr) {
    std::string path = folder.file("remotes.txt");
    writeFile(path, bytes);
    RemoteRecord* head = LoadRemotes(path.c_str());
    // Noted before the release, because FreeRemotes gets the address of `head` and may change it.
    if (gotList != nullptr) *gotList = head != nullptr;
    std::string dump = dumpList(head);
    FreeRemotes(&head);
    return dump;
  }

  // Declared first and so destroyed last: the fake platform is in place for the whole life of the
  // driver and the folder.
  OsFake os;
  FakeDriver driver;
  TempFolder folder;
};

// One file with the list and settings expected after loading it; `name` goes into the failure
// message.
struct FileCase {
  const char* name;
  std::string bytes;
  std::string dump;  // as dumpList writes it
  uint32_t deviceNumber;
  uint32_t repeatCount;
};

// Each row is loaded on its own. In a continuation line two tokens and one separator are passed
// over and the rest is the code, so " 7 c  third" gives " third" with one blank kept. The row with
// the NUL byte states its length of 19, because a plain literal would end at the NUL.
TEST_F(LoadRemotesTest, ReadsEveryRuleOfTheFormat) {
  const std::string longCode(5000, 'C');
  // Two characters for "P " and 2045 for the code; substr(2) in the expected dump takes the code
  // back out.
  const std::string line2047 = "P " + std::string(2045, 'x');  // 2047 before the line end
  const FileCase cases[] = {
      {"a block with CR LF line ends",
       "TV 1 2\r\nDeviceNumber 3\r\nRepeatCount 5\r\nPower 0000 0001\r\nMute 00 02\r\n\r\n",
       "TV 1 2 dev 3\n Power=[0000 0001]\n Mute=[00 02]\n", 3, 5},
      {"bare LF line ends", "TV 1 2\nDeviceNumber 3\nPower 0000 0001\n\n",
       "TV 1 2 dev 3\n Power=[0000 0001]\n", 3, 0},
      {"two blocks: settings are reset at each header",
       "A 0 0\r\nDeviceNumber 2\r\nRepeatCount 5\r\nP x\r\n\r\nB 0 0\r\nRepeatCount 7\r\nQ "
       "y\r\n\r\n",
       "A 0 0 dev 2\n P=[x]\nB 0 0 dev 0\n Q=[y]\n", 0, 7},
      {"the last block sets the repeat count", "A 0 0\nRepeatCount 5\n\nB 0 0\nP x\n\n",
       "A 0 0 dev 0\nB 0 0 dev 0\n P=[x]\n", 0, 0},
      {"a header as the last line ends at the end of the file", "A 1 1\nP x\n\nB 2 2\r\n",
       "A 1 1 dev 0\n P=[x]\nB 2 2 dev 0\n", 0, 0},
      {"a last line without a line end is not read", "A 0 0\r\nP x\r\nQ y", "A 0 0 dev 0\n P=[x]\n",
       0, 0},
      {"a header without a line end is not read", "A 0 0", "", 0, 0},
      {"0x1A ends the file", "A 0 0\r\nP x\r\n\x1AQ y\r\n\r\nB 0 0\r\n\r\n",
       "A 0 0 dev 0\n P=[x]\n", 0, 0},
      {"keyword lines in any letter case, without separator",
       "A 0 0\ndevicenumber 2\nDEVICENUMBER 4\nrepeatCOUNT\t9\nP x\n\nB 0 0\nDeviceNumber3\n"
       "RepeatCount12\n\n",
       "A 0 0 dev 4\n P=[x]\nB 0 0 dev 3\n", 3, 12},
      {"a keyword line without a number keeps the value",
       "A 0 0\nDeviceNumber 4\nDeviceNumber x\nRepeatCount 6\nRepeatCount\n\n", "A 0 0 dev 4\n", 4,
       6},
      {"command names beginning with a keyword are keyword lines",
       "A 0 0\nDeviceNumber 2\nDeviceNumberUp 1111\nRepeatCountUp 2222\nP x\n\n",
       "A 0 0 dev 2\n P=[x]\n", 2, 0},
      {"header numbers: wrap-around, sign, trailing text, extra tokens",
       "A 4294967296 -1\n\nB +7 12abc more tokens\n\n", "A 0 4294967295 dev 0\nB 7 12 dev 0\n", 0,
       0},
      {"missing or non-numeric header numbers read as 0", "A\n\nB x y\n\nC 5\n\n",
       "A 0 0 dev 0\nB 0 0 dev 0\nC 5 0 dev 0\n", 0, 0},
      {"tokens split at tabs too", "A\t1\t2\nPower\tAB CD\n\n", "A 1 2 dev 0\n Power=[AB CD]\n", 0,
       0},
      {"the first code keeps its spaces and ends at a CR", "A 0 0\nP   x y \nQ ab\rcd\nR \r\rz\n\n",
       "A 0 0 dev 0\n P=[  x y ]\n Q=[ab]\n R=[z]\n", 0, 0},
      {"continuation lines add codes to the command",
       "A 0 0\nP x\n 0 0 second code\n 7 c  third\n 12 abc fourth\nQ y\n\n",
       "A 0 0 dev 0\n P=[x][second code][ third][fourth]\n Q=[y]\n", 0, 0},
      {"a tab does not begin a continuation line", "A 0 0\nP x\n\tQ y\n\n",
       "A 0 0 dev 0\n P=[x]\n Q=[y]\n", 0, 0},
      {"a continuation line without a code text is skipped", "A 0 0\nP x\n 0\n 0 0\n 0 0 y\n\n",
       "A 0 0 dev 0\n P=[x][y]\n", 0, 0},
      {"a file ending with a continuation line", "A 0 0\nP x\n 0 0 y\n", "A 0 0 dev 0\n P=[x][y]\n",
       0, 0},
      {"a last continuation line without a line end is not read", "A 0 0\nP x\n 0 0 y",
       "A 0 0 dev 0\n P=[x]\n", 0, 0},
      {"commands without codes", "A 0 0\nMute\nStop \nPower x\nEject\n 0 0 y\n\n",
       "A 0 0 dev 0\n Mute=\n Stop=\n Power=[x]\n Eject=[y]\n", 0, 0},
      {"a line of one character does not end a block", "A 0 0\nP x\nQ\nR y\n\n",
       "A 0 0 dev 0\n P=[x]\n Q=\n R=[y]\n", 0, 0},
      {"blank lines before and between blocks are skipped",
       "\r\n  \r\nA 0 0\nP x\n\n\n \t\n\nB 0 0\nQ y\n\n\n",
       "A 0 0 dev 0\n P=[x]\nB 0 0 dev 0\n Q=[y]\n", 0, 0},
      {"a line of blanks inside a block is skipped", "A 0 0\n\t \nP x\n   \n\t\nQ y\n\n",
       "A 0 0 dev 0\n P=[x]\n Q=[y]\n", 0, 0},
      {"long lines are read whole", "A 0 0\nP " + longCode + "\n 0 0 " + longCode + "\nQ y\n\n",
       "A 0 0 dev 0\n P=[" + longCode + "][" + longCode + "]\n Q=[y]\n", 0, 0},
      {"a line of 2047 characters keeps the block going", "A 0 0\n" + line2047 + "\nQ y\n\n",
       "A 0 0 dev 0\n P=[" + line2047.substr(2) + "]\n Q=[y]\n", 0, 0},
      {"a NUL byte ends a line's text", std::string("A 0 0\nP ab\0cd\nQ y\n\n", 19),
       "A 0 0 dev 0\n P=[ab]\n Q=[y]\n", 0, 0},
      {"an empty file", "", "", 0, 0},
  };
  for (const FileCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A file without a header leaves the settings alone, so values from the row before would show
    // up in rows such as the empty file.
    curDeviceNumber = 0;
    curRepeatCount = 0;
    EXPECT_EQ(load(c.bytes), c.dump);
    EXPECT_EQ(curDeviceNumber, c.deviceNumber);
    EXPECT_EQ(curRepeatCount, c.repeatCount);
    // Closes the transceiver this row may have opened, so that the next row starts without an open
    // slot.
    CloseDevice();
  }
  // Checked after the last row: the lists released by load() must have left neither device table
  // entries nor memory behind.
  EXPECT_EQ(devNoCount(), 0u);
  EXPECT_EQ(os.liveBlocks(), 0u);
}

// Fixes the order of a load: the commands are built before their remote, which gets device number
// 0 first and its real number after it is appended. The continuation code BBB adds no trace line.
// The transceiver is opened last, and its slot counts from 0, so DeviceNumber 2 shows as
// "OpenDevice: 1".
TEST_F(LoadRemotesTest, TracesEveryStepOfALoad) {
  std::string path = folder.file("remotes.txt");
  writeFile(path, "TV 1 2\r\nDeviceNumber 2\r\nPower AAA\r\n 0 0 BBB\r\nMute\r\n\r\n");
  os.clearTrace();

  RemoteRecord* head = LoadRemotes(path.c_str());

  ASSERT_NE(head, nullptr);
  EXPECT_THAT(os.trace,
              ElementsAre("LoadRemotes: " + path + "\n", "AAA", "AddCommand:\n", "AddCommand:\n",
                          "CreateRemote:\n", "SetDevNo(TV,0)\n", "AddRemote:\n",
                          ">>AddRemote -- First\n", ">>AddRemote -- Return\n", "SetDevNo(TV,2)\n",
                          "OpenDevice: 1\n", headTrace(head)));
  EXPECT_THAT(driver.opened, ElementsAre("Tarvex-2"));
  FreeRemotes(&head);
}

// SetDevNo appears twice per block even when the number stays 0. Device number 0 asks for no
// transceiver, so there is no OpenDevice line and the driver is not called.
TEST_F(LoadRemotesTest, SecondRemoteIsAppendedAfterTheFirst) {
  std::string path = folder.file("remotes.txt");
  writeFile(path, "A 0 0\r\n\r\nB 0 0\r\n\r\n");
  os.clearTrace();
  RemoteRecord* head = LoadRemotes(path.c_str());
  EXPECT_THAT(os.trace, ElementsAre("LoadRemotes: " + path + "\n", "CreateRemote:\n",
                                    "SetDevNo(A,0)\n", "AddRemote:\n", ">>AddRemote -- First\n",
                                    ">>AddRemote -- Return\n", "SetDevNo(A,0)\n", "CreateRemote:\n",
                                    "SetDevNo(B,0)\n", "AddRemote:\n", ">>AddRemote -- !First\n",
                                    ">>AddRemote -- Return\n", "SetDevNo(B,0)\n", headTrace(head)));
  EXPECT_THAT(driver.opened, IsEmpty());
  FreeRemotes(&head);
}

TEST_F(LoadRemotesTest, MissingFileIsCreatedEmptyAndGivesNoList) {
  std::string path = folder.file("new.txt");
  RemoteRecord* head = LoadRemotes(path.c_str());
  EXPECT_EQ(head, nullptr);
  // "Head = 0" shows that the load ran to its end on the new empty file; a file that cannot be
  // opened or created stops after the first trace line.
  EXPECT_THAT(os.trace, ElementsAre("LoadRemotes: " + path + "\n", "Head = 0"));
  EXPECT_TRUE(fileExists(path));
  EXPECT_EQ(readFile(path), "");
}

// In none of these cases may the loader create or change a file, since an existing remote file
// would be lost. The trace ends after its first line, without "Head = ".
TEST_F(LoadRemotesTest, FileThatCannotBeOpenedOrCreatedGivesNullAndStaysAsItWas) {
  std::string path = folder.file("remotes.txt");
  writeFile(path, "A 0 0\r\n\r\n");
  {
    SCOPED_TRACE("exists but cannot be opened for reading");
    FileFaults files;
    // Call 1 is the open for reading. It reports the default kOsOpenFailed, which the loader must
    // not treat as a missing file.
    files.failAt = 1;
    os.clearTrace();
    EXPECT_EQ(LoadRemotes(path.c_str()), nullptr);
    EXPECT_THAT(files.ops, ElementsAre("open-read"));  // nothing is created over it
    EXPECT_THAT(os.trace, ElementsAre("LoadRemotes: " + path + "\n"));
    // readFile goes around the platform table, so it works while the faults are still in place.
    EXPECT_EQ(readFile(path), "A 0 0\r\n\r\n");
  }
  {
    SCOPED_TRACE("a folder");
    os.clearTrace();
    EXPECT_EQ(LoadRemotes(folder.path().c_str()), nullptr);
    EXPECT_THAT(os.trace, ElementsAre("LoadRemotes: " + folder.path() + "\n"));
  }
  {
    SCOPED_TRACE("missing, in a folder that does not exist");
    // The file is missing, but creating it fails as well, because its parent folder does not
    // exist.
    std::string nowhere = folder.file("no-such-folder/remotes.txt");
    os.clearTrace();
    EXPECT_EQ(LoadRemotes(nowhere.c_str()), nullptr);
    EXPECT_THAT(os.trace, ElementsAre("LoadRemotes: " + nowhere + "\n"));
  }
  {
    SCOPED_TRACE("a null path");
    os.clearTrace();
    EXPECT_EQ(LoadRemotes(nullptr), nullptr);
    EXPECT_THAT(os.trace, ElementsAre("LoadRemotes: (null)\n"));
  }
  // Neither the folder nor the missing path has left a new entry here.
  EXPECT_THAT(folder.names(), ElementsAre("remotes.txt"));
}

TEST_F(LoadRemotesTest, ReadErrorEndsTheFileLikeItsEnd) {
  std::string path = folder.file("remotes.txt");
  writeFile(path, "A 0 0\r\nP x\r\n\r\n");
  FileFaults files;
  // Call 1 is the open. With nothing read there is no block and so no list, though the file holds
  // one.
  files.failAt = 2;  // the first read
  RemoteRecord* head = LoadRemotes(path.c_str());
  EXPECT_EQ(head, nullptr);
  // No second read follows the failed one, and the file is still closed.
  EXPECT_THAT(files.ops, ElementsAre("open-read", "read", "close"));
}

// The transceiver is opened after the whole list is built, so a refusal has to undo finished work:
// the list and its device table entry go, while the two settings stay as the file set them.
TEST_F(LoadRemotesTest, RefusedTransceiverReleasesTheListButKeepsTheSettings) {
  driver.refuseOpen = true;
  std::string path = folder.file("remotes.txt");
  writeFile(path, "A 0 0\r\nDeviceNumber 3\r\nRepeatCount 4\r\nP x\r\n\r\n");
  os.clearTrace();

  EXPECT_EQ(LoadRemotes(path.c_str()), nullptr);

  EXPECT_THAT(os.trace,
              ElementsAre("LoadRemotes: " + path + "\n", "x", "AddCommand:\n", "CreateRemote:\n",
                          "SetDevNo(A,0)\n", "AddRemote:\n", ">>AddRemote -- First\n",
                          ">>AddRemote -- Return\n", "SetDevNo(A,3)\n", "OpenDevice: 2\n",
                          ::testing::StartsWith("Error: Unable to connect"),
                          "openHelper FAILED! -- returning NULL\n", "FreeRemotes:\n", "Head = 0"));
  EXPECT_EQ(curDeviceNumber, 3u);
  EXPECT_EQ(curRepeatCount, 4u);
  EXPECT_EQ(devNoCount(), 0u);
  EXPECT_EQ(os.liveBlocks(), 0u);
}

// 9 is the first number above the range, and "-1" wraps around to 4294967295, the same value as
// the third text. The load fails before the driver is asked for a transceiver.
TEST_F(LoadRemotesTest, DeviceNumbersOutsideOneToEightFailTheLoad) {
  for (const char* number : {"9", "-1", "4294967295"}) {
    SCOPED_TRACE(number);
    // Starts as true, so the check below passes only if load() really stored false.
    bool gotList = true;
    load(std::string("A 0 0\nDeviceNumber ") + number + "\nP x\n\n", &gotList);
    EXPECT_FALSE(gotList);
    EXPECT_THAT(driver.opened, IsEmpty());
  }
  EXPECT_EQ(os.liveBlocks(), 0u);
}

// The settings are reset by a header, not by the start of a load, so a file of blank lines keeps
// device number 4 and asks for slot 3 once more.
TEST_F(LoadRemotesTest, FileWithoutBlocksKeepsThePreviousSettingsAndOpensThatSlotAgain) {
  // load() releases the list but leaves the transceiver open, which the second load relies on.
  load("A 0 0\nDeviceNumber 4\nRepeatCount 9\nP x\n\n");
  ASSERT_THAT(driver.opened, ElementsAre("Tarvex-4"));
  std::string path = folder.file("empty.txt");
  writeFile(path, "\r\n\r\n");
  os.clearTrace();

  EXPECT_EQ(LoadRemotes(path.c_str()), nullptr);

  EXPECT_EQ(curDeviceNumber, 4u);
  EXPECT_EQ(curRepeatCount, 9u);
  // The slot is still open: openHelper succeeds at once.
  EXPECT_THAT(os.trace, ElementsAre("LoadRemotes: " + path + "\n", "OpenDevice: 3\n", "Head = 0"));
  // Still the single entry from the first load: the driver was not asked again.
  EXPECT_THAT(driver.opened, ElementsAre("Tarvex-4"));
}

// There are more remotes than transceivers, so some share a number: R1 and R10 both have 1, R2 and
// R11 both have 2. Each must still get its own number back from the device table.
TEST_F(LoadRemotesTest, NineAndMoreRemotesKeepTheirDeviceNumbers) {
  std::string bytes;
  std::string dump;
  for (int i = 0; i < 12; ++i) {
    int device = i % 9;  // 0 to 8
    std::string name = "R" + std::to_string(i);
    bytes += name + " 0 0\r\n";
    // R0 and R9 get no DeviceNumber line and must read as 0, not as the number of the block
    // before.
    if (device != 0) bytes += "DeviceNumber " + std::to_string(device) + "\r\n";
    bytes += "P x\r\n\r\n";
    dump += name + " 0 0 dev " + std::to_string(device) + "\n P=[x]\n";
  }
  EXPECT_EQ(load(bytes), dump);
  // The number of the last block alone decides what is opened; the earlier ones open nothing.
  EXPECT_THAT(driver.opened, ElementsAre("Tarvex-2"));  // R11 has device number 2
}

// A failed allocation at any point ends the load: nothing is left behind,
// one quit request is posted per failure, and the table holds no name.
TEST_F(LoadRemotesTest, FailedAllocationAtAnyPointLeavesNothingBehind) {
  std::string path = folder.file("remotes.txt");
  // The content brings a very long code, a continuation code, a command without codes and a second
  // block into the range of allocations that are made to fail.
  writeFile(path, "A 1 2\r\nDeviceNumber 2\r\nP " + std::string(70000, 'x') +
                      "\r\n 0 0 y\r\nQ\r\n\r\nB 0 0\r\nR z\r\n\r\n");
  // First just allocation n fails and later ones work again; then allocation n and those after it
  // fail, which also tests cleaning up while memory stays short.
  for (bool persistent : {false, true}) {
    // Has no upper limit, because the number of allocations is not fixed here; the loop ends at
    // the first n that the load does not reach.
    for (long n = 1;; ++n) {
      SCOPED_TRACE((persistent ? "from allocation " : "allocation ") + std::to_string(n));
      long failedBefore = os.failedAllocations;
      int quitsBefore = os.quitRequests;
      os.failAllocation(n, persistent);
      RemoteRecord* head = LoadRemotes(path.c_str());
      // Switched off before the checks, so that the calls below do not run into the failure.
      os.failAllocation(0);
      long failed = os.failedAllocations - failedBefore;
      // Compares differences, since both counters run on through all rounds. A lasting failure can
      // count more than once in one load.
      EXPECT_EQ(os.quitRequests - quitsBefore, failed);
      if (head != nullptr) {
        // A failure the loader did not see (a table entry) leaves a whole list.
        EXPECT_EQ(remoteNames(head).size(), 2u);
      }
      FreeRemotes(&head);
      CloseDevice();
      EXPECT_EQ(os.liveBlocks(), 0u);
      EXPECT_EQ(devNoCount(), 0u);
      // No allocation failed, so n lies past the last one of this load and each earlier point has
      // been tried.
      if (failed == 0) break;
    }
  }
}

}  // namespace
