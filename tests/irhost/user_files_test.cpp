// Reading users' files: the read-back of a save compared a piece at a
// time, which must agree with a whole read compared at once; a file that
// another program's save has moved aside for a moment; the look at how a
// save would go, which must never touch the file it looks at.
#include "files/user_files.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include "os/host_os.h"
#include "support/test_files.h"

namespace {

TEST(FileHolds, SaysWhetherTheFileIsExactlyTheText) {
  TempFolder folder;
  // Longer than one piece of the read, so that a difference in a later
  // piece, or past the end of either, is found.
  std::string large(200 * 1024, 'x');
  large[150 * 1024] = 'y';
  std::string changedLate = large;
  changedLate.back() = 'z';
  struct Case {
    const char* what;
    std::string file;
    std::string text;
    bool holds;
  };
  const Case cases[] = {
      {"the same short text", "Fan 0 0\r\n", "Fan 0 0\r\n", true},
      {"an empty file and no text", "", "", true},
      {"an empty file and a text", "", "Fan", false},
      {"a file and no text", "Fan", "", false},
      {"a file shorter than the text", "Fan 0", "Fan 0 0", false},
      {"a file longer than the text", "Fan 0 0", "Fan 0", false},
      {"one byte changed", "Fan 0 0", "Fan 0 1", false},
      {"the same large text", large, large, true},
      {"a large text changed in its last byte", large, changedLate, false},
      {"a large file one byte longer", large + "x", large, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string path = folder.file("file.remotes");
    writeFile(path, c.file);
    bool holds = !c.holds;
    std::string error;
    EXPECT_TRUE(fileHolds(path, c.text, &holds, &error)) << error;
    EXPECT_EQ(holds, c.holds);
  }
}

TEST(FileHolds, FailsWithTheReasonForAFileThatIsNotThere) {
  TempFolder folder;
  std::string path = folder.file("missing.remotes");
  bool holds = true;
  std::string error;
  EXPECT_FALSE(fileHolds(path, "", &holds, &error));
  EXPECT_FALSE(holds);
  EXPECT_EQ(error.rfind(path + ": ", 0), 0u) << error;
}

// Another program replacing the file in two steps: the old file moved
// aside, the new one moved in a moment later. A reader that has just seen
// the file waits for it; one that has not says at once that it is missing.
TEST(ReadUserFile, WaitsForAKnownFileThatASaveMovedAsideForAMoment) {
  TempFolder folder;
  std::string path = folder.file("lr.remotes");
  std::string aside = folder.file("lr.remotes.aside");
  writeFile(aside, "Fan 0 0\r\n");
  std::thread replace([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    std::rename(aside.c_str(), path.c_str());
  });
  std::string bytes;
  std::string error;
  bool read = readUserFile(path, &bytes, &error, true);
  replace.join();
  EXPECT_TRUE(read) << error;
  EXPECT_EQ(bytes, "Fan 0 0\r\n");

  std::string missing = folder.file("missing.remotes");
  EXPECT_FALSE(readUserFile(missing, &bytes, &error));
  EXPECT_EQ(error, missing + ": no such file");
}

// The look before a save changes nothing: the file keeps its bytes and
// its time, and the scratch file made beside it is gone again.
TEST(FindSaveRoute, LooksWithoutTouchingTheFileAndLeavesNothingBehind) {
  TempFolder folder;
  std::string path = folder.file("lr.remotes");
  writeFile(path, "Fan 0 0\r\n");
  host::PathState before;
  std::string reason;
  ASSERT_TRUE(host::pathState(path, &before, &reason)) << reason;
  std::string why;
  EXPECT_EQ(findSaveRoute(path, 1 << 20, &why), SaveRoute::kReplace) << why;
  EXPECT_EQ(findSaveRoute(folder.file("new.remotes"), 100, &why), SaveRoute::kReplace) << why;
  host::PathState after;
  ASSERT_TRUE(host::pathState(path, &after, &reason)) << reason;
  EXPECT_EQ(readFile(path), "Fan 0 0\r\n");
  EXPECT_EQ(after.modified, before.modified);
  EXPECT_EQ(folder.names(), std::vector<std::string>{"lr.remotes"});
}

// On Windows a program that has the file open without letting it be
// replaced is named as the cause, rather than a guess.
TEST(FindSaveRoute, NamesAFileThatAnotherProgramHoldsOpen) {
#ifndef _WIN32
  GTEST_SKIP() << "an open file keeps no one else from replacing it on POSIX";
#else
  TempFolder folder;
  std::string path = folder.file("lr.remotes");
  writeFile(path, "Fan 0 0\r\n");
  host::OutputFile holder;  // open for writing, sharing reads alone
  std::string reason;
  ASSERT_TRUE(holder.openExisting(path, &reason)) << reason;
  std::string why;
  EXPECT_EQ(findSaveRoute(path, 100, &why), SaveRoute::kFails);
  EXPECT_EQ(why.rfind("another program holds " + path + " open", 0), 0u) << why;
  holder.close(&reason);
  EXPECT_EQ(readFile(path), "Fan 0 0\r\n");
#endif
}

}  // namespace
