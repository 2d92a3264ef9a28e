// Reading users' files: the read-back of a save compared a piece at a
// time, which must agree with a whole read compared at once.
#include "user_files.h"

#include <gtest/gtest.h>

#include <string>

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

}  // namespace
