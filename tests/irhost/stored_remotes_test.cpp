// The remote file's plain model: that it holds what LoadRemotes makes of a
// file (the hand-written files of every reading rule, loaded by the
// plug-in's own reader beside it), read from the file in pieces as from its
// bytes, and the parts the commands show from it.
#include "files/stored_remotes.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "records/dev_table.h"
#include "remotefile/remote_file.h"
#include "support/fake_driver.h"
#include "support/os_fake.h"
#include "support/test_files.h"
#include "tarvex_irorvel.h"

namespace {

// A list in one text: each remote with its numbers and device number, its
// commands with their codes; then the settings a load leaves.
std::string describeModel(const StoredRemotes& model) {
  std::string text;
  std::vector<uint32_t> devices = model.deviceNumbers();
  for (size_t i = 0; i < model.remotes.size(); ++i) {
    const StoredRemote& r = model.remotes[i];
    text += r.name + " " + std::to_string(r.number1) + " " + std::to_string(r.number2) + " dev " +
            std::to_string(static_cast<int32_t>(devices[i])) + "\n";
    for (const StoredCommand& c : r.commands) {
      text += " " + c.name + "=[";
      for (const std::string& code : c.codes) text += (&code == &c.codes[0] ? "" : "|") + code;
      text += "]\n";
    }
  }
  return text + "repeat " + std::to_string(model.repeatCount) + " opened " +
         std::to_string(model.openedDevice()) + "\n";
}

std::string describeLoad(RemoteRecord* head) {
  std::string text;
  for (RemoteRecord* r = head; r != nullptr; r = r->next) {
    text += std::string(r->name) + " " + std::to_string(r->number1) + " " +
            std::to_string(r->number2) + " dev " + std::to_string(GetDevNo(r)) + "\n";
    for (CommandRecord* c = r->commands; c != nullptr; c = c->next) {
      text += " " + std::string(c->name) + "=[";
      for (CodeRecord* code = c->codes; code != nullptr; code = code->next) {
        text += (code == c->codes ? "" : "|") + std::string(code->text);
      }
      text += "]\n";
    }
  }
  return text + "repeat " + std::to_string(curRepeatCount) + " opened " +
         std::to_string(curDeviceNumber) + "\n";
}

TEST(StoredRemotes, HoldWhatTheLoaderMakesOfEveryHandWrittenFile) {
  std::vector<std::string> files = handWrittenRemoteFiles();
  if (files.empty()) GTEST_SKIP() << "TARVEX_SOURCE_DIR is not set";
  ASSERT_GE(files.size(), 30u);
  for (const std::string& file : files) {
    SCOPED_TRACE(file);
    StoredRemotes model;
    std::string error;
    ASSERT_TRUE(readStoredRemotesFile(file, StoredDetail::kCommands, &model, &error)) << error;
    EXPECT_EQ(describeModel(readStoredRemotes(readFile(file))), describeModel(model));

    OsFake os;
    FakeDriver driver;  // opens every transceiver
    curDeviceNumber = 0;
    curRepeatCount = 0;
    RemoteRecord* head = LoadRemotes(file.c_str());
    // A load whose last block names no transceiver gives no list, but its
    // settings stand.
    std::string expected = describeModel(model);
    if (head == nullptr && !model.remotes.empty()) {
      EXPECT_GT(model.openedDevice(), 8u);
      expected = expected.substr(expected.rfind("repeat "));
    }
    EXPECT_EQ(expected, describeLoad(head));
    FreeRemotes(&head);
    CloseDevice();
    curDeviceNumber = 0;
    curRepeatCount = 0;
  }
}

TEST(StoredRemotes, KnowTheLineOfEachPartAndKeepOnlyWhatIsAskedFor) {
  const std::string file =
      "TV 1 2\r\n"
      "DeviceNumber 3\r\n"
      "Power 0000 006D\r\n"
      " 0 0 0000 0071\r\n"
      "Mute\r\n"
      "\r\n"
      "Radio 0 0\r\n"
      "RepeatCount 7\r\n"
      "Tune 0000 0068\r\n"
      "\r\n";
  StoredRemotes model = readStoredRemotes(file);
  ASSERT_EQ(model.remotes.size(), 2u);
  const StoredRemote& tv = model.remotes[0];
  EXPECT_EQ(tv.line, 1);
  EXPECT_EQ(tv.device, 3u);
  ASSERT_EQ(tv.commands.size(), 2u);
  EXPECT_EQ(tv.commands[0].line, 3);
  EXPECT_THAT(tv.commands[0].codes, ::testing::ElementsAre("0000 006D", "0000 0071"));
  EXPECT_EQ(tv.commands[1].line, 5);
  EXPECT_TRUE(tv.commands[1].codes.empty());
  EXPECT_EQ(model.remotes[1].line, 7);
  EXPECT_EQ(model.repeatCount, 7u);
  EXPECT_EQ(model.openedDevice(), 0u);

  StoredRemotes remotesOnly = readStoredRemotes(file, StoredDetail::kRemotes);
  ASSERT_EQ(remotesOnly.remotes.size(), 2u);
  EXPECT_TRUE(remotesOnly.remotes[0].commands.empty());
  EXPECT_EQ(remotesOnly.remotes[0].device, 3u);
  EXPECT_EQ(remotesOnly.repeatCount, 7u);
}

// The plug-in keeps device numbers by name: every remote of a name has the
// last such block's.
TEST(StoredRemotes, GiveEveryRemoteOfANameTheLastSuchBlocksDeviceNumber) {
  StoredRemotes model = readStoredRemotes(
      "A 0 0\nDeviceNumber 2\n\nB 0 0\nDeviceNumber 5\n\nA 0 0\nDeviceNumber 3\n\n");
  EXPECT_THAT(model.deviceNumbers(), ::testing::ElementsAre(3u, 5u, 3u));
  EXPECT_EQ(model.deviceOf("A"), 3u);
  EXPECT_EQ(model.openedDevice(), 3u);
}

// The index of names that keeps large files linear: more names than it
// was made for, each found with its number, a second of a name kept out.
TEST(NameIndex, FindsEveryNameItWasGivenWhenItGrowsPastItsSize) {
  std::vector<std::string> names;
  for (int i = 0; i < 1000; ++i) names.push_back("R" + std::to_string(i));
  NameIndex index(10);
  bool added = false;
  for (size_t i = 0; i < names.size(); ++i) {
    EXPECT_EQ(index.enter(names[i], static_cast<uint32_t>(i), &added), i);
    EXPECT_TRUE(added) << names[i];
  }
  EXPECT_EQ(index.enter(names[7], 99, &added), 7u);
  EXPECT_FALSE(added);
  for (size_t i = 0; i < names.size(); ++i) {
    const uint32_t* found = index.find(names[i]);
    ASSERT_NE(found, nullptr) << names[i];
    EXPECT_EQ(*found, i);
  }
  EXPECT_EQ(index.find("R1000"), nullptr);
  EXPECT_EQ(index.find(""), nullptr);
}

TEST(StoredRemotes, ReadAMissingFileAsAnError) {
  StoredRemotes model;
  std::string error;
  EXPECT_FALSE(
      readStoredRemotesFile("no-such-dir/none.remotes", StoredDetail::kRemotes, &model, &error));
  EXPECT_THAT(error, ::testing::HasSubstr("no-such-dir/none.remotes"));
}

TEST(StoredRemotes, RepeatCountSentFollowsTheFileOrTheHost) {
  struct {
    uint32_t file;
    int32_t requested;
    int32_t sent;
  } cases[] = {{0, 1, 4}, {0, 9, 9}, {1, 9, 1}, {63, 2, 63}, {64, 2, 2}, {64, 9, 9}};
  for (const auto& c : cases) {
    EXPECT_EQ(repeatsSent(c.file, c.requested), c.sent) << c.file << " " << c.requested;
  }
}

TEST(StoredRemotes, NameTheTransceiverOfEachDeviceNumber) {
  EXPECT_EQ(transceiverName(0), "Tarvex");
  EXPECT_EQ(transceiverName(1), "Tarvex");
  EXPECT_EQ(transceiverName(2), "Tarvex-2");
  EXPECT_EQ(transceiverName(8), "Tarvex-8");
  EXPECT_EQ(transceiverName(9), "");
  EXPECT_EQ(transceiverName(-1), "");
}

}  // namespace
