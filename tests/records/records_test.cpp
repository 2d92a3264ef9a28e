/*
 * Follows remote and command records from creation through linking and lookup to release, checking
 * pointers, trace lines and live blocks. A created record takes over the name and the child list
 * it is given, without copying them; if creation fails, they stay with the caller. The Add calls
 * append at the tail through a pointer to the head, and FreeRemotes releases remotes with all they
 * hold, while freeCommands serves commands that no remote owns.
 */
#include "records/records.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "common/heap.h"
#include "records/dev_table.h"
#include "support/os_fake.h"
#include "support/records_util.h"

using ::testing::ElementsAre;

TEST(Records, AppendingRemotesKeepsCallOrderAndTracesFirstAndNotFirst) {
  OsFake os;
  RemoteRecord* head = nullptr;
  RemoteRecord* tv = newRemote("TV");
  RemoteRecord* amp = newRemote("Amp");
  RemoteRecord* dvd = newRemote("DVD");
  os.clearTrace();

  AddRemote(tv, &head);
  AddRemote(amp, &head);
  AddRemote(dvd, &head);

  // Each call writes three lines; the middle one depends on whether the head was still null.
  EXPECT_THAT(os.trace, ElementsAre("AddRemote:\n", ">>AddRemote -- First\n",
                                    ">>AddRemote -- Return\n", "AddRemote:\n",
                                    ">>AddRemote -- !First\n", ">>AddRemote -- Return\n",
                                    "AddRemote:\n", ">>AddRemote -- !First\n",
                                    ">>AddRemote -- Return\n"));
  EXPECT_THAT(remoteNames(head), ElementsAre("TV", "Amp", "DVD"));
  FreeRemotes(&head);
}

TEST(Records, AppendingCommandsKeepsOrderAndReturnsTheCommand) {
  OsFake os;
  CommandRecord* head = nullptr;
  CommandRecord* power = newCommand("Power", {"0000 0001"});
  CommandRecord* mute = newCommand("Mute", {});
  os.clearTrace();

  EXPECT_EQ(AddCommand(power, &head), power);
  EXPECT_EQ(AddCommand(mute, &head), mute);

  EXPECT_THAT(os.trace, ElementsAre("AddCommand:\n", "AddCommand:\n"));
  EXPECT_EQ(head, power);
  EXPECT_EQ(power->next, mute);
  EXPECT_EQ(mute->next, nullptr);
  RemoteRecord* list = nullptr;
  // Giving the commands to a remote lets FreeRemotes release them too. The name must be a heap
  // copy because the remote owns it.
  AddRemote(CreateRemote(dupString("TV"), 0, 0, head), &list);
  FreeRemotes(&list);
  EXPECT_EQ(os.liveBlocks(), 0u);
}

TEST(Records, CreateRemoteFillsFieldsAndRegistersTheName) {
  OsFake os;
  CommandRecord* commands = newCommand("Power", {"0000"});
  // The largest 32-bit unsigned value shows that the number is kept whole, and 7 beside it that
  // the two are not swapped.
  RemoteRecord* remote = CreateRemote(dupString("Receiver"), 7, 4294967295u, commands);
  ASSERT_NE(remote, nullptr);
  EXPECT_STREQ(remote->name, "Receiver");
  EXPECT_EQ(remote->number1, 7u);
  EXPECT_EQ(remote->number2, 4294967295u);
  EXPECT_EQ(remote->commands, commands);
  EXPECT_EQ(remote->next, nullptr);
  // The second line comes from entering the name in the device table with number 0.
  EXPECT_THAT(os.trace, ElementsAre("CreateRemote:\n", "SetDevNo(Receiver,0)\n"));
  EXPECT_EQ(devNoCount(), 1u);
  FreeRemotes(&remote);
}

TEST(Records, FindCommandMatchesWholeNamesCaseSensitivelyAndTakesTheFirst) {
  OsFake os;
  CommandRecord* head = nullptr;
  CommandRecord* first = AddCommand(newCommand("Power", {"A"}), &head);
  AddCommand(newCommand("Pow", {"B"}), &head);
  AddCommand(newCommand("Power", {"C"}), &head);

  EXPECT_EQ(findCommand(head, "Power"), first);
  EXPECT_EQ(findCommand(head, "power"), nullptr);
  EXPECT_EQ(findCommand(head, "Po"), nullptr);
  // "Pow" stands behind "Power" in the list, so a prefix comparison would stop too early and give
  // "A".
  EXPECT_STREQ(findCommand(head, "Pow")->codes->text, "B");
  EXPECT_EQ(findCommand(nullptr, "Power"), nullptr);
  freeCommands(head);
  EXPECT_EQ(os.liveBlocks(), 0u);
}

TEST(Records, FreeRemotesReleasesEveryBlockAndTableEntry) {
  OsFake os;
  RemoteRecord* head = nullptr;
  AddRemote(newRemote("TV", {newCommand("Power", {"0000 1", "0000 2"}), newCommand("Mute", {})}),
            &head);
  AddRemote(newRemote("Amp", {newCommand("Vol+", {"0000 3"})}), &head);
  SetDevNo(head, 3);
  os.clearTrace();

  FreeRemotes(&head);

  EXPECT_EQ(head, nullptr);
  // Two remotes are released under one trace line; taking their names out of the table adds none.
  EXPECT_THAT(os.trace, ElementsAre("FreeRemotes:\n"));
  EXPECT_EQ(os.liveBlocks(), 0u);
  EXPECT_EQ(devNoCount(), 0u);
}

TEST(Records, FreeRemotesOnAnEmptyListOnlyTraces) {
  OsFake os;
  RemoteRecord* head = nullptr;
  FreeRemotes(&head);
  EXPECT_EQ(head, nullptr);
  EXPECT_THAT(os.trace, ElementsAre("FreeRemotes:\n"));
}

TEST(Records, FailedAllocationGivesNullAndLeavesTheBlocksWithTheCaller) {
  OsFake os;
  char* name = dupString("TV");
  // Armed after the name is copied, so the first allocation to fail is the one inside
  // CreateRemote.
  os.failAllocation(1);
  EXPECT_EQ(CreateRemote(name, 0, 0, nullptr), nullptr);
  EXPECT_EQ(os.quitRequests, 1);
  // No SetDevNo line follows: without a record the name is not entered in the table.
  EXPECT_THAT(os.trace, ElementsAre("CreateRemote:\n"));
  EXPECT_EQ(devNoCount(), 0u);

  os.failAllocation(1);
  // The same name can be passed again because the failed CreateRemote did not release it.
  EXPECT_EQ(CreateCommand(name, nullptr), nullptr);
  EXPECT_EQ(os.quitRequests, 2);

  // A host that appends what came back links nothing.
  RemoteRecord* remotes = nullptr;
  CommandRecord* commands = nullptr;
  // Appending null leaves the head as it was, so a host can nest the Create call inside the Add
  // call without a check.
  AddRemote(nullptr, &remotes);
  EXPECT_EQ(AddCommand(nullptr, &commands), nullptr);
  EXPECT_EQ(remotes, nullptr);
  EXPECT_EQ(commands, nullptr);
  heapFree(name);
  EXPECT_EQ(os.liveBlocks(), 0u);
}
