// SaveRemotes: the written form byte for byte, and saves that fail at every
// step (the old file stays as it was, no temporary file is left), that meet
// a folder or a file we may not write, a full disk, or a symbolic link.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/heap.h"
#include "platform/scoped_os_call.h"
#include "records/dev_table.h"
#include "remotefile/remote_file.h"
#include "remotefile/text_io.h"
#include "support/file_faults.h"
#include "support/os_fake.h"
#include "support/records_util.h"
#include "support/test_files.h"
#include "tarvex_irorvel.h"

#if !defined(_WIN32)
#include <grp.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

namespace {

class SaveRemotesTest : public ::testing::Test {
 protected:
  void SetUp() override { curRepeatCount = 0; }
  void TearDown() override {
    FreeRemotes(&list);
    curRepeatCount = 0;
  }

  // Appends a remote with `device` in the table.
  RemoteRecord* add(RemoteRecord* remote, int32_t device = 0) {
    AddRemote(remote, &list);
    SetDevNo(remote, device);
    return remote;
  }

  // A list of `remotes` remotes of `commands` commands each, with codes of
  // `codeLength` characters; about remotes * commands * codeLength bytes.
  void addMany(int remotes, int commands, size_t codeLength) {
    for (int r = 0; r < remotes; ++r) {
      RemoteRecord* remote = add(newRemote("R" + std::to_string(r)), r % 9);
      CommandRecord* tail = nullptr;
      for (int c = 0; c < commands; ++c) {
        std::string code(codeLength, static_cast<char>('a' + (r + c) % 26));
        tail = AddCommand(newCommand("C" + std::to_string(c), {code, "x"}), &remote->commands);
      }
      (void)tail;
    }
  }

  OsFake os;
  TempFolder folder;
  RemoteRecord* list = nullptr;
};

TEST_F(SaveRemotesTest, WritesTheFormThatTheReaderReads) {
  add(newRemote("Receiver", {newCommand("Power", {"0000 006D 0022"}),
                             newCommand("Multi", {"A1", "B 2", " C"}), newCommand("Mute", {})}),
      3);
  add(newRemote("Amp", {newCommand("Vol+", {"X"})}, 4294967295u, 7));
  curRepeatCount = 5;
  std::string path = folder.file("remotes.txt");
  os.clearTrace();

  EXPECT_EQ(SaveRemotes(list, path.c_str()), 0);

  std::string golden = sourceFile("tests/data/two_remotes.txt");
  ASSERT_FALSE(golden.empty()) << "TARVEX_SOURCE_DIR is not set";
  EXPECT_EQ(readFile(path), readFile(golden));
  EXPECT_THAT(os.trace, ElementsAre("SaveRemotes: " + path + "\n", "GetDevNo(Receiver)=3\n",
                                    "GetDevNo(Amp)=0\n"));
  EXPECT_THAT(folder.names(), ElementsAre("remotes.txt"));
}

TEST_F(SaveRemotesTest, WritesDeviceNumbersOneToEightAndRepeatCountsOneToSixtyThree) {
  struct Case {
    int32_t device;
    uint32_t repeats;
    const char* written;
  };
  const Case cases[] = {
      {0, 0, "A 0 0\r\n\r\n"},
      {1, 1, "A 0 0\r\nDeviceNumber 1\r\nRepeatCount 1\r\n\r\n"},
      {8, 63, "A 0 0\r\nDeviceNumber 8\r\nRepeatCount 63\r\n\r\n"},
      {9, 64, "A 0 0\r\n\r\n"},
      {-1, 100, "A 0 0\r\n\r\n"},
  };
  add(newRemote("A"));
  std::string path = folder.file("remotes.txt");
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.device) + " " + std::to_string(c.repeats));
    SetDevNo(list, c.device);
    curRepeatCount = c.repeats;
    EXPECT_EQ(SaveRemotes(list, path.c_str()), 0);
    EXPECT_EQ(readFile(path), c.written);
  }
}

TEST_F(SaveRemotesTest, EmptyListLeavesAnEmptyFile) {
  std::string path = folder.file("remotes.txt");
  writeFile(path, "old\r\n");
  EXPECT_EQ(SaveRemotes(nullptr, path.c_str()), 0);
  EXPECT_EQ(readFile(path), "");
}

TEST_F(SaveRemotesTest, NullPathFails) {
  EXPECT_EQ(SaveRemotes(list, nullptr), -1);
  EXPECT_THAT(os.trace, ElementsAre("SaveRemotes: (null)\n"));
}

TEST_F(SaveRemotesTest, WritesFlushesClosesThenReplacesAndSyncsTheFolder) {
  addMany(3, 40, 300);  // about 36 KB: three writes of the buffer
  std::string path = folder.file("remotes.txt");
  writeFile(path, "old\r\n");
  FileFaults files;

  EXPECT_EQ(SaveRemotes(list, path.c_str()), 0);

  EXPECT_THAT(files.ops, ElementsAre("resolve", "can-write", "create-new", "write", "write",
                                     "write", "flush", "close", "replace", "folder-sync"));
  EXPECT_THAT(folder.names(), ElementsAre("remotes.txt"));
}

// The sizes of the write calls of a save.
std::vector<size_t> writeSizes;
bool loggedWrite(void* file, const void* data, size_t size) {
  writeSizes.push_back(size);
  return osDefaultTable().fileWrite(file, data, size);
}

// A large file goes out in small writes until it has reached the size of the
// large block, then in large blocks, each write as full as the pieces allow;
// the bytes come out the same across the switch.
TEST_F(SaveRemotesTest, LargeFileGoesOutInLargeBlocksOnceItHasGrown) {
  RemoteRecord* remote = add(newRemote("Big"));
  std::string expected = "Big 0 0\r\n";
  const int commands = static_cast<int>(LineWriter::kLargeBlockSize * 5 / 2 / 1000);
  for (int c = 0; c < commands; ++c) {
    std::string name = "C" + std::to_string(c);
    std::string code(997 + c % 7, static_cast<char>('a' + c % 26));
    AddCommand(newCommand(name, {code, "x"}), &remote->commands);
    expected += name + " " + code + "\r\n 0 0 x\r\n";
  }
  expected += "\r\n";
  std::string path = folder.file("remotes.txt");
  writeSizes.clear();
  ScopedOsCall<&OsTable::fileWrite> logged(loggedWrite);

  EXPECT_EQ(SaveRemotes(list, path.c_str()), 0);

  EXPECT_EQ(readFile(path), expected);
  // A buffer goes out when the next piece (at most 1003 bytes here) does not
  // fit in it: every write but the last is its buffer less under 1 KB.
  const size_t small = LineWriter::kSmallBufferSize;
  const size_t large = LineWriter::kLargeBlockSize;
  ASSERT_GT(writeSizes.size(), 2u);
  size_t total = 0;
  size_t i = 0;
  for (; i < writeSizes.size() && total < large; total += writeSizes[i++]) {
    SCOPED_TRACE("small write " + std::to_string(i));
    EXPECT_GT(writeSizes[i], small - 1024);
    EXPECT_LE(writeSizes[i], small);
  }
  EXPECT_LT(i + 1, writeSizes.size()) << "no large block";
  for (; i + 1 < writeSizes.size(); ++i) {
    SCOPED_TRACE("large write " + std::to_string(i));
    EXPECT_GT(writeSizes[i], large - 1024);
    EXPECT_LE(writeSizes[i], large);
  }
  EXPECT_EQ(os.quitRequests, 0);
}

// Fails each file call of a good save in turn, for an empty, a one-remote
// and a many-remote list.
TEST_F(SaveRemotesTest, FailureAtAnyStepLeavesTheOldFileAndNoTemporaryFile) {
  const std::string old = "Old 1 2\r\nP x\r\n\r\n";
  std::string path = folder.file("remotes.txt");
  for (int size : {0, 1, 3, 4}) {
    FreeRemotes(&list);
    if (size == 1) add(newRemote("One", {newCommand("P", {"y"})}), 2);
    if (size == 3) addMany(3, 40, 300);
    // About a third more than the writer's large block: small writes, then large ones.
    if (size == 4) addMany(4, static_cast<int>(LineWriter::kLargeBlockSize / 3000), 1000);
    writeFile(path, old);
    std::vector<std::string> ops;
    {
      FileFaults files;
      ASSERT_EQ(SaveRemotes(list, path.c_str()), 0);
      ops = files.ops;
    }
    for (size_t k = 1; k <= ops.size(); ++k) {
      SCOPED_TRACE(std::to_string(size) + " remotes, failing call " + std::to_string(k) + " (" +
                   ops[k - 1] + ")");
      writeFile(path, old);
      FileFaults files;
      files.failAt = k;
      int32_t result = SaveRemotes(list, path.c_str());
      if (ops[k - 1] == "folder-sync") {
        EXPECT_EQ(result, 0);  // the new file is already in place
        continue;
      }
      EXPECT_EQ(result, -1);
      EXPECT_EQ(readFile(path), old);
      EXPECT_THAT(folder.names(), ElementsAre("remotes.txt"));
    }
  }
  EXPECT_EQ(os.quitRequests, 0);
}

TEST_F(SaveRemotesTest, TakenTemporaryNamesAreSkipped) {
  add(newRemote("A"));
  std::string path = folder.file("remotes.txt");
  FileFaults files;
  files.failError = kOsOpenExists;
  files.failAt = 3;  // resolve, can-write, then the first create-new finds its name taken
  EXPECT_EQ(SaveRemotes(list, path.c_str()), 0);
  EXPECT_THAT(files.ops, ElementsAre("resolve", "can-write", "create-new", "create-new", "write",
                                     "flush", "close", "replace", "folder-sync"));
  EXPECT_EQ(readFile(path), "A 0 0\r\n\r\n");
}

TEST_F(SaveRemotesTest, FolderThatAllowsNoNewFileIsWrittenInPlace) {
  add(newRemote("A"));
  std::string path = folder.file("remotes.txt");
  writeFile(path, "old\r\n");
  FileFaults files;
  files.failError = kOsOpenDenied;
  files.failAt = 3;  // the temporary file
  EXPECT_EQ(SaveRemotes(list, path.c_str()), 0);
  EXPECT_THAT(files.ops, ElementsAre("resolve", "can-write", "create-new", "open-update", "reserve",
                                     "write", "set-end", "flush", "close"));
  EXPECT_EQ(readFile(path), "A 0 0\r\n\r\n");
}

// In place, nothing of the old file may be lost to a full disk: the new
// size is taken first, and a save that cannot have it changes nothing.
TEST_F(SaveRemotesTest, InPlaceSaveThatCannotTakeItsSizeLeavesTheFileAsItWas) {
  add(newRemote("A", {newCommand("P", {std::string(4000, 'x')})}));
  std::string path = folder.file("remotes.txt");
  const std::string old = "Old 0 0\r\nQ y\r\n\r\n";
  writeFile(path, old);
  FileFaults files;
  files.failError = kOsOpenDenied;
  files.failAt = 3;  // the temporary file: the folder takes none
  ScopedOsCall<&OsTable::fileReserve> full(+[](void*, uint64_t) { return false; });
  EXPECT_EQ(SaveRemotes(list, path.c_str()), -1);
  EXPECT_EQ(readFile(path), old);
}

TEST_F(SaveRemotesTest, InPlaceSaveOfAShorterListCutsTheFileToIt) {
  add(newRemote("A"));
  std::string path = folder.file("remotes.txt");
  writeFile(path, "Old 0 0\r\nQ " + std::string(5000, 'y') + "\r\n\r\n");
  FileFaults files;
  files.failError = kOsOpenDenied;
  files.failAt = 3;
  EXPECT_EQ(SaveRemotes(list, path.c_str()), 0);
  EXPECT_EQ(readFile(path), "A 0 0\r\n\r\n");
}

TEST_F(SaveRemotesTest, TargetWeMayNotWriteStaysAsItIs) {
  add(newRemote("A"));
  std::string path = folder.file("remotes.txt");
  writeFile(path, "old\r\n");
  FileFaults files;
  files.failError = kOsOpenDenied;
  files.failAt = 2;  // can-write
  EXPECT_EQ(SaveRemotes(list, path.c_str()), -1);
  EXPECT_THAT(files.ops, ElementsAre("resolve", "can-write"));
  EXPECT_EQ(readFile(path), "old\r\n");
}

// Should a failed replace have taken the old file away (as ReplaceFileA may
// when it cannot move the new one in), the new one is kept.
bool replaceThatLosesTheTarget(const char*, const char* target) {
  osFileRemove(target);
  return false;
}

TEST_F(SaveRemotesTest, FailedReplaceThatLostTheOldFileKeepsTheNewOne) {
  add(newRemote("A"));
  std::string path = folder.file("remotes.txt");
  writeFile(path, "old\r\n");
  {
    ScopedOsCall<&OsTable::fileReplace> losing(replaceThatLosesTheTarget);
    EXPECT_EQ(SaveRemotes(list, path.c_str()), -1);
  }
  std::vector<std::string> names = folder.names();
  ASSERT_EQ(names.size(), 1u);
  EXPECT_EQ(readFile(folder.file(names[0])), "A 0 0\r\n\r\n");
}

#if !defined(_WIN32)

// Runs `body` in a child process as the ordinary user 65534 (when we are
// root) and returns what it returned, or -100 when the child did not end
// normally.
template <typename Body>
int runAsOrdinaryUser(Body body, rlim_t fileSizeLimit = RLIM_INFINITY) {
  pid_t child = fork();
  if (child == 0) {
    if (geteuid() == 0) {
      if (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0) _exit(101);
    }
    if (fileSizeLimit != RLIM_INFINITY) {
      signal(SIGXFSZ, SIG_IGN);
      struct rlimit limit = {fileSizeLimit, fileSizeLimit};
      if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(102);
    }
    _exit(body() & 0xFF);
  }
  int status = 0;
  waitpid(child, &status, 0);
  if (!WIFEXITED(status)) return -100;
  return static_cast<signed char>(WEXITSTATUS(status));
}

TEST_F(SaveRemotesTest, FolderWeMayNotWriteMeansTheFileIsWrittenInPlace) {
  add(newRemote("A", {newCommand("P", {"x"})}));
  std::string path = folder.file("remotes.txt");
  writeFile(path, "old\r\n");
  chmod(folder.path().c_str(), 0755);
  chmod(path.c_str(), 0666);
  if (geteuid() != 0) chmod(folder.path().c_str(), 0555);
  EXPECT_EQ(runAsOrdinaryUser([&] { return SaveRemotes(list, path.c_str()); }), 0);
  chmod(folder.path().c_str(), 0755);
  EXPECT_EQ(readFile(path), "A 0 0\r\nP x\r\n\r\n");
  EXPECT_THAT(folder.names(), ElementsAre("remotes.txt"));
}

TEST_F(SaveRemotesTest, FileWeMayNotWriteStaysAsItIsEvenInAWritableFolder) {
  add(newRemote("A"));
  std::string path = folder.file("remotes.txt");
  writeFile(path, "old\r\n");
  chmod(folder.path().c_str(), 0777);
  chmod(path.c_str(), 0444);
  EXPECT_EQ(runAsOrdinaryUser([&] { return SaveRemotes(list, path.c_str()); }), -1);
  EXPECT_EQ(readFile(path), "old\r\n");
  EXPECT_THAT(folder.names(), ElementsAre("remotes.txt"));
}

TEST_F(SaveRemotesTest, MissingFileInAFolderWeMayNotWriteFails) {
  add(newRemote("A"));
  std::string path = folder.file("remotes.txt");
  chmod(folder.path().c_str(), geteuid() == 0 ? 0755 : 0555);
  EXPECT_EQ(runAsOrdinaryUser([&] { return SaveRemotes(list, path.c_str()); }), -1);
  chmod(folder.path().c_str(), 0755);
  EXPECT_THAT(folder.names(), ElementsAre());
}

TEST_F(SaveRemotesTest, FullDiskFailsTheSaveAndKeepsTheOldFile) {
  addMany(3, 40, 300);  // about 36 KB
  std::string path = folder.file("remotes.txt");
  const std::string old = "Old 1 2\r\nP x\r\n\r\n";
  writeFile(path, old);
  chmod(folder.path().c_str(), 0777);
  chmod(path.c_str(), 0666);
  // Files may grow to 20 KB only: the write fails half way.
  EXPECT_EQ(runAsOrdinaryUser([&] { return SaveRemotes(list, path.c_str()); }, 20000), -1);
  EXPECT_EQ(readFile(path), old);
  EXPECT_THAT(folder.names(), ElementsAre("remotes.txt"));
}

TEST_F(SaveRemotesTest, SymbolicLinkKeepsPointingAtTheSavedFile) {
  add(newRemote("A"));
  TempFolder other;
  std::string target = other.file("real.txt");
  writeFile(target, "old\r\n");
  std::string absolute = folder.file("absolute-link");
  std::string relative = folder.file("relative-link");
  ASSERT_EQ(symlink(target.c_str(), absolute.c_str()), 0);
  ASSERT_EQ(symlink("absolute-link", relative.c_str()), 0);  // a link to the link

  EXPECT_EQ(SaveRemotes(list, relative.c_str()), 0);

  struct stat st;
  ASSERT_EQ(lstat(relative.c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  ASSERT_EQ(lstat(absolute.c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  EXPECT_EQ(readFile(target), "A 0 0\r\n\r\n");
  EXPECT_THAT(other.names(), ElementsAre("real.txt"));
}

TEST_F(SaveRemotesTest, ReplacedFileKeepsItsAccessRights) {
  add(newRemote("A"));
  std::string path = folder.file("remotes.txt");
  writeFile(path, "old\r\n");
  chmod(path.c_str(), 0600);
  EXPECT_EQ(SaveRemotes(list, path.c_str()), 0);
  struct stat st;
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0600u);
}

#endif  // !_WIN32

}  // namespace
