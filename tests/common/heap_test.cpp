/*
 * Checks that a string copy lives in a heap block of its own, and that a failed allocation gives
 * null, with a quit request from dupString but none from heapAllocQuiet.
 */
#include "common/heap.h"

#include <gtest/gtest.h>

#include <cstring>

#include "support/os_fake.h"

TEST(Heap, DupStringCopiesIntoANewBlock) {
  OsFake os;
  const char text[] = "Power";
  char* copy = dupString(text);
  ASSERT_NE(copy, nullptr);
  EXPECT_NE(copy, text);
  EXPECT_STREQ(copy, "Power");
  EXPECT_EQ(os.liveBlocks(), 1u);
  heapFree(copy);
  EXPECT_EQ(os.liveBlocks(), 0u);
}

TEST(Heap, FailedAllocationPostsOneQuitRequestWithoutTrace) {
  OsFake os;
  // The argument picks which coming allocation fails: 1 is the very next one, here the block for
  // dupString's copy.
  os.failAllocation(1);
  EXPECT_EQ(dupString("Power"), nullptr);
  EXPECT_EQ(os.quitRequests, 1);
  EXPECT_EQ(os.lastQuitCode, 0);
  EXPECT_TRUE(os.trace.empty());
  // The failure was for one call only.
  char* copy = dupString("Power");
  EXPECT_NE(copy, nullptr);
  heapFree(copy);
}

TEST(Heap, QuietAllocationFailsWithoutQuitRequest) {
  OsFake os;
  os.failAllocation(1);
  EXPECT_EQ(heapAllocQuiet(16), nullptr);
  EXPECT_EQ(os.quitRequests, 0);
}
