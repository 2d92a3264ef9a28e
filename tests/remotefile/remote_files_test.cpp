// The hand-written remote files of tests/data/remote_files, one per reading
// rule: each is loaded and saved again, and what the module then holds and
// writes (the list, the device table, the settings, the saved bytes) must
// equal the expected dump beside the file. With TARVEX_WRITE_DUMPS set the
// dumps are written instead, for a new file or a changed rule (review them).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "remotefile/remote_file.h"
#include "support/canonical_dump.h"
#include "support/fake_driver.h"
#include "support/os_fake.h"
#include "support/test_files.h"
#include "tarvex_irorvel.h"

namespace fs = std::filesystem;

namespace {

// The files, without their folder and ending, sorted.
// Loads `bytes` from a file, saves the list to another, and dumps both.
// The driver opens every transceiver; the module starts with no settings.
std::string loadAndSave(const std::string& bytes) {
  OsFake os;
  FakeDriver driver;
  TempFolder folder;
  curDeviceNumber = 0;
  curRepeatCount = 0;
  std::string loaded = folder.file("remotes.txt");
  std::string saved = folder.file("saved.txt");
  writeFile(loaded, bytes);
  RemoteRecord* head = LoadRemotes(loaded.c_str());
  std::string dump = std::string("load ") + (head != nullptr ? "a list" : "null") + "\n" +
                     dumpList(head) + dumpTable() + dumpSettings();
  for (const std::string& name : driver.opened) dump += "opened " + name + "\n";
  int32_t result = SaveRemotes(head, saved.c_str());
  dump += "save " + std::to_string(result) + "\n" + dumpBytes(readFile(saved));
  FreeRemotes(&head);
  CloseDevice();
  curDeviceNumber = 0;
  curRepeatCount = 0;
  EXPECT_EQ(os.liveBlocks(), 0u);
  return dump;
}

TEST(RemoteFiles, EachHandWrittenFileLoadsAndSavesAsItsDumpSays) {
  std::string folder = sourceFile("tests/data/remote_files");
  if (folder.empty()) GTEST_SKIP() << "TARVEX_SOURCE_DIR is not set";
  std::vector<std::string> files = handWrittenRemoteFiles();
  ASSERT_GE(files.size(), 30u) << "no hand-written files in " << folder;
  bool writeDumps = std::getenv("TARVEX_WRITE_DUMPS") != nullptr;
  for (const std::string& file : files) {
    SCOPED_TRACE(file);
    std::string dump = loadAndSave(readFile(file));
    std::string expectedPath = fs::path(file).replace_extension(".dump").string();
    if (writeDumps) {
      writeFile(expectedPath, dump);
      continue;
    }
    bool there = false;
    std::string expected = readFile(expectedPath, &there);
    ASSERT_TRUE(there) << "no " << expectedPath << " (run with TARVEX_WRITE_DUMPS=1 to make it)";
    EXPECT_EQ(dump, expected);
  }
}

}  // namespace
