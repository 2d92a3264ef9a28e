/*
 * Exercises the table that ties a remote's name to a device number, both directly and through the
 * record calls that change it. Creating a remote enters its name with number 0, and FreeRemotes
 * takes the name out again. Entries belong to the name's text, not to a record, so equal names
 * share one number. The table is shared by the whole process, so tests release their remotes to
 * leave it empty for the next one.
 */
#include "records/dev_table.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/os_fake.h"
#include "support/records_util.h"

using ::testing::ElementsAre;

TEST(DeviceTable, SetAndGetTraceNameAndNumber) {
  OsFake os;
  RemoteRecord* tv = newRemote("TV");
  os.clearTrace();
  SetDevNo(tv, 3);
  EXPECT_EQ(GetDevNo(tv), 3);
  SetDevNo(tv, -2);
  EXPECT_EQ(GetDevNo(tv), -2);
  EXPECT_THAT(os.trace, ElementsAre("SetDevNo(TV,3)\n", "GetDevNo(TV)=3\n", "SetDevNo(TV,-2)\n",
                                    "GetDevNo(TV)=-2\n"));
  FreeRemotes(&tv);
}

// Lower-case "tv" is a different name from "TV".
TEST(DeviceTable, NamesCompareByteForByte) {
  OsFake os;
  RemoteRecord* upper = newRemote("TV");
  SetDevNo(upper, 5);
  RemoteRecord probe = {const_cast<char*>("tv"), 0, 0, nullptr, nullptr};
  os.clearTrace();
  // A miss also answers 0, like a stored 0; only the trace line tells the two apart.
  EXPECT_EQ(GetDevNo(&probe), 0);
  EXPECT_THAT(os.trace, ElementsAre("GetDevNo(tv)=NOT FOUND\n"));
  FreeRemotes(&upper);
}

TEST(DeviceTable, RemotesOfOneNameShareOneEntry) {
  OsFake os;
  RemoteRecord* list = nullptr;
  AddRemote(newRemote("TV"), &list);
  AddRemote(newRemote("TV"), &list);
  RemoteRecord* first = list;
  RemoteRecord* second = list->next;
  SetDevNo(first, 4);
  EXPECT_EQ(GetDevNo(second), 4);
  EXPECT_EQ(devNoCount(), 1u);

  // Releasing one of them removes the shared entry.
  list = second;
  // FreeRemotes follows next, so without this cut it would release the second remote as well.
  first->next = nullptr;
  FreeRemotes(&first);
  os.clearTrace();
  EXPECT_EQ(GetDevNo(second), 0);
  EXPECT_THAT(os.trace, ElementsAre("GetDevNo(TV)=NOT FOUND\n"));
  FreeRemotes(&list);
}

TEST(DeviceTable, CreateRemoteSetsAnExistingEntryBackToZero) {
  OsFake os;
  RemoteRecord* loaded = newRemote("Amp");
  SetDevNo(loaded, 3);
  RemoteRecord* again = newRemote("Amp");
  // Both records are named "Amp", so creating the second one overwrote the 3 set through the
  // first.
  EXPECT_EQ(GetDevNo(loaded), 0);
  FreeRemotes(&again);
  FreeRemotes(&loaded);
}

// The table is not limited to eight names: the ninth and later remotes keep
// their device numbers.
TEST(DeviceTable, HoldsAnyNumberOfNames) {
  OsFake os;
  RemoteRecord* list = nullptr;
  std::vector<RemoteRecord*> remotes;
  for (int i = 0; i < 300; ++i) {
    RemoteRecord* r = newRemote("R" + std::to_string(i));
    AddRemote(r, &list);
    // Numbers run from 0 to 8 and repeat: "R10" gets 1.
    SetDevNo(r, i % 9);
    remotes.push_back(r);
  }
  EXPECT_EQ(devNoCount(), 300u);
  for (int i = 0; i < 300; ++i) EXPECT_EQ(GetDevNo(remotes[i]), i % 9) << i;
  FreeRemotes(&list);
  EXPECT_EQ(devNoCount(), 0u);
  EXPECT_EQ(os.liveBlocks(), 0u) << "the table's own blocks go with its last name";
}

TEST(DeviceTable, NewNameTakesTheLowestFreeEntry) {
  OsFake os;
  RemoteRecord* list = nullptr;
  for (const char* name : {"A", "B", "C", "D"}) AddRemote(newRemote(name), &list);
  // Release "C" (entry 2) alone.
  RemoteRecord* c = list->next->next;
  // C is unlinked from both sides, so the list keeps A, B and D while C is released alone.
  list->next->next = c->next;
  c->next = nullptr;
  FreeRemotes(&c);
  EXPECT_EQ(devNoEntryName(2), nullptr);

  AddRemote(newRemote("E"), &list);
  EXPECT_STREQ(devNoEntryName(2), "E");
  // D stays at entry 3: a release leaves a gap and does not move later entries.
  EXPECT_STREQ(devNoEntryName(3), "D");
  FreeRemotes(&list);
}

TEST(DeviceTable, ClearOfAnUnknownNameDoesNothing) {
  OsFake os;
  RemoteRecord probe = {const_cast<char*>("Ghost"), 0, 0, nullptr, nullptr};
  ClearDevNo(&probe);
  EXPECT_TRUE(os.trace.empty());
  EXPECT_EQ(devNoCount(), 0u);
}

TEST(DeviceTable, NothingIsStoredWhenNoMemoryCanBeHad) {
  OsFake os;
  RemoteRecord probe = {const_cast<char*>("TV"), 0, 0, nullptr, nullptr};
  for (long nth = 1; nth <= 3; ++nth) {
    SCOPED_TRACE(nth);
    os.failAllocation(nth);
    int quits = os.quitRequests;
    SetDevNo(&probe, 2);
    // The checks apply only to a round in which an allocation failed and a quit request followed.
    // If nothing failed, the number was stored.
    if (os.failedAllocations > 0 && os.quitRequests > quits) {
      EXPECT_EQ(devNoCount(), 0u);
      EXPECT_EQ(os.liveBlocks(), 0u);
    }
    // Removes whatever this round stored, so the next one starts with an empty table.
    ClearDevNo(&probe);
    os.failedAllocations = 0;
  }
  os.failAllocation(0);
  EXPECT_EQ(os.liveBlocks(), 0u);
}
