// Save then load gives back what was saved: random lists within the
// format's rules, and a file holding every real code of the corpus.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "records/dev_table.h"
#include "remotefile/remote_file.h"
#include "support/canonical_dump.h"
#include "support/fake_driver.h"
#include "support/os_fake.h"
#include "support/random_lists.h"
#include "support/test_files.h"
#include "tarvex_irorvel.h"

namespace {

// What a load gives back from a save of `remotes`, in the canonical dump:
// the same list, built directly, with the device numbers a save keeps.
std::string expectedDump(const std::vector<ListRemote>& remotes) {
  // The list is dumped before it is freed because dumpList walks its records and asks the device
  // table for each named remote's number.
  RemoteRecord* kept = buildList(keptByASave(remotes));
  std::string dump = dumpList(kept);
  FreeRemotes(&kept);
  return dump;
}

// TearDown puts the module's globals back, as they outlive a test. It runs before the members are
// destroyed, so CloseDevice still has the fakes in place.
class RoundTripTest : public ::testing::Test {
 protected:
  void TearDown() override {
    CloseDevice();
    curDeviceNumber = 0;
    curRepeatCount = 0;
  }
  OsFake os;
  FakeDriver driver;
  TempFolder folder;
};

TEST_F(RoundTripTest, RandomListsComeBackAsTheyWereSaved) {
  uint32_t start = 20250611;
  if (const char* given = std::getenv("TARVEX_RANDOM_START"))
    start = std::strtoul(given, nullptr, 10);
  std::cout << "random start value: " << start << " (set TARVEX_RANDOM_START to repeat another)\n";
  RandomLists maker(start);
  std::string path = folder.file("remotes.txt");

  for (int round = 0; round < 200; ++round) {
    SCOPED_TRACE("round " + std::to_string(round) + " of random start value " +
                 std::to_string(start));
    RandomList list = maker.next();
    const std::vector<ListRemote>& remotes = list.remotes;
    uint32_t repeats = list.repeatCount;
    // The expected list is built, dumped and freed inside this call, before the saved list is
    // built, so the two never exist side by side.
    std::string expected = expectedDump(remotes);
    RemoteRecord* saved = buildList(remotes);
    curRepeatCount = repeats;
    ASSERT_EQ(SaveRemotes(saved, path.c_str()), 0);
    FreeRemotes(&saved);
    // 12345 lies outside the 1 to 63 that a save writes, so a load that left the old count alone
    // would fail the check below.
    curRepeatCount = 12345;
    curDeviceNumber = 0;

    RemoteRecord* loaded = LoadRemotes(path.c_str());

    EXPECT_EQ(dumpList(loaded), expected);
    // An empty list saves as an empty file without a settings line, so neither setting is checked
    // then.
    if (!remotes.empty()) {
      // A count outside 1 to 63 is not written: 63 comes back as 63, while 64 comes back as 0.
      EXPECT_EQ(curRepeatCount, repeats >= 1 && repeats <= 63 ? repeats : 0u);
      // The current device after a load follows the last remote alone: devices 3, 5 expect 5, and
      // 3, 9 expect 0.
      int32_t last = remotes.back().device;
      EXPECT_EQ(curDeviceNumber, last >= 1 && last <= 8 ? static_cast<uint32_t>(last) : 0u);
    }
    FreeRemotes(&loaded);
    CloseDevice();
    // Asserted rather than expected: a name or block left over would carry into the next round and
    // blur its result.
    ASSERT_EQ(devNoCount(), 0u);
    ASSERT_EQ(os.liveBlocks(), 0u);
  }
}

TEST_F(RoundTripTest, EveryRealCodeComesBackFromOneFile) {
  std::vector<CorpusCode> corpus = loadCorpusCodes();
  if (corpus.empty())
    GTEST_SKIP() << "no IR corpus beside the source tree (../shared/ir-corpus): skipped";
  // The exact count makes a corpus that was only partly read fail here instead of passing with
  // fewer codes.
  ASSERT_EQ(corpus.size(), 3267u);

  // One remote per source file; every tenth command also carries the next
  // code as a second one.
  std::vector<ListRemote> remotes;
  size_t longCodes = 0;
  for (size_t i = 0; i < corpus.size(); ++i) {
    // The empty check comes first so that corpus[i - 1] is not read at i = 0. Only neighbours are
    // compared, so a source that turned up again later would start another remote.
    if (remotes.empty() || corpus[i].source != corpus[i - 1].source) {
      // The size is taken before the push, so Remote0 gets device 0, Remote8 gets 8 and Remote9
      // starts again at 0.
      remotes.push_back({"Remote" + std::to_string(remotes.size()),
                         0,
                         0,
                         static_cast<int32_t>(remotes.size() % 9),
                         {}});
    }
    ListCommand command{"Button" + std::to_string(i), {corpus[i].pronto}};
    // The borrowed code still gets its own button in the next step, so it is in the file twice.
    // The bound keeps the last code from reaching past the end.
    if (i % 10 == 0 && i + 1 < corpus.size()) command.codes.push_back(corpus[i + 1].pronto);
    remotes.back().commands.push_back(command);
    if (corpus[i].pronto.size() > 2046) ++longCodes;
  }
  // Makes sure the corpus really exercises codes above 2046 characters; without them the
  // comparison below would prove less.
  EXPECT_GT(longCodes, 250u);
  std::string expected = expectedDump(remotes);
  RemoteRecord* saved = buildList(remotes);
  std::string path = folder.file("corpus.txt");
  ASSERT_EQ(SaveRemotes(saved, path.c_str()), 0);
  FreeRemotes(&saved);

  RemoteRecord* loaded = LoadRemotes(path.c_str());

  EXPECT_EQ(dumpList(loaded), expected);
  FreeRemotes(&loaded);
}

}  // namespace
