// A save killed at any of its file operations: the save runs in a child
// process that kills itself (SIGKILL) just before operation k, or half way
// through a write. The file afterwards is wholly the old or wholly the new
// one, and a temporary file the killed save left behind never blocks the
// next save. POSIX only: it needs fork.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/scoped_os_call.h"
#include "records/dev_table.h"
#include "remotefile/remote_file.h"
#include "support/os_fake.h"
#include "support/records_util.h"
#include "support/test_files.h"
#include "tarvex_irorvel.h"

#if !defined(_WIN32)
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// The file calls of a save, counted: at call `killAt` the process kills
// itself before the call, or, with `killMidWrite`, after writing half of
// that write's bytes. Each passes on to the platform's real call.
std::vector<std::string> opsLog;
size_t killAt = 0;
bool killMidWrite = false;

bool reached(const char* name) {
  opsLog.emplace_back(name);
  if (opsLog.size() != killAt) return false;
  if (!killMidWrite) raise(SIGKILL);
  return true;
}

const OsTable& real = osDefaultTable();

void* countedOpenUpdate(const char* path) {
  reached("open-update");
  return real.fileOpenUpdate(path);
}
bool countedReserve(void* file, uint64_t size) {
  reached("reserve");
  return real.fileReserve(file, size);
}
bool countedSetEnd(void* file, uint64_t size) {
  reached("set-end");
  return real.fileSetEnd(file, size);
}
void* countedCreateNew(const char* path, const char* model, OsOpenError* error) {
  reached("create-new");
  return real.fileCreateNew(path, model, error);
}
OsOpenError countedCanWrite(const char* path) {
  reached("can-write");
  return real.fileCanWrite(path);
}
bool countedWrite(void* file, const void* data, size_t size) {
  if (reached("write")) {
    real.fileWrite(file, data, size / 2);
    raise(SIGKILL);
  }
  return real.fileWrite(file, data, size);
}
bool countedFlush(void* file) {
  reached("flush");
  return real.fileFlush(file);
}
bool countedClose(void* file) {
  reached("close");
  return real.fileClose(file);
}
bool countedReplace(const char* source, const char* target) {
  reached("replace");
  return real.fileReplace(source, target);
}
bool countedRemove(const char* path) {
  reached("remove");
  return real.fileRemove(path);
}
bool countedFolderSync(const char* path) {
  reached("folder-sync");
  return real.folderSync(path);
}
size_t countedResolve(const char* path, char* out, size_t size) {
  reached("resolve");
  return real.resolvePath(path, out, size);
}

// While alive, a save's file calls are counted into a fresh log.
struct CountedFileCalls {
  CountedFileCalls() { opsLog.clear(); }
  ScopedOsCall<&OsTable::fileOpenUpdate> openUpdate{countedOpenUpdate};
  ScopedOsCall<&OsTable::fileReserve> reserve{countedReserve};
  ScopedOsCall<&OsTable::fileSetEnd> setEnd{countedSetEnd};
  ScopedOsCall<&OsTable::fileCreateNew> createNew{countedCreateNew};
  ScopedOsCall<&OsTable::fileCanWrite> canWrite{countedCanWrite};
  ScopedOsCall<&OsTable::fileWrite> write{countedWrite};
  ScopedOsCall<&OsTable::fileFlush> flush{countedFlush};
  ScopedOsCall<&OsTable::fileClose> close{countedClose};
  ScopedOsCall<&OsTable::fileReplace> replace{countedReplace};
  ScopedOsCall<&OsTable::fileRemove> remove{countedRemove};
  ScopedOsCall<&OsTable::folderSync> folderSync{countedFolderSync};
  ScopedOsCall<&OsTable::resolvePath> resolvePath{countedResolve};
};

uint32_t parentId = 0;
uint32_t parentProcessId() { return parentId; }

class SaveKill : public ::testing::Test {
 protected:
  void TearDown() override {
    FreeRemotes(&list);
    curRepeatCount = 0;
  }

  // Kills a save of `list` at every file operation in turn.
  void killEverywhere(const std::string& what) {
    SCOPED_TRACE(what);
    const std::string old = "Old 1 2\r\nDeviceNumber 3\r\nP x\r\n\r\n";
    std::string path = folder.file("remotes.txt");
    writeFile(path, old);
    killAt = 0;
    {
      CountedFileCalls counted;
      EXPECT_EQ(SaveRemotes(list, path.c_str()), 0);
    }
    std::vector<std::string> ops = opsLog;
    const std::string saved = readFile(path);
    EXPECT_NE(saved, old);

    for (size_t k = 1; k <= ops.size(); ++k) {
      for (bool midWrite : {false, true}) {
        if (midWrite && ops[k - 1] != "write") continue;
        SCOPED_TRACE("killed " + std::string(midWrite ? "half way through" : "before") +
                     " operation " + std::to_string(k) + " (" + ops[k - 1] + ")");
        ++points;
        writeFile(path, old);
        parentId = osProcessId();
        pid_t child = fork();
        if (child == 0) {
          // Named like this process's own temporary files, so that a stale
          // one takes the name the next save here tries first.
          ScopedOsCall<&OsTable::processId> asParent(parentProcessId);
          CountedFileCalls counted;
          killAt = k;
          killMidWrite = midWrite;
          SaveRemotes(list, path.c_str());
          _exit(0);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "status " << status;

        std::string after = readFile(path);
        EXPECT_TRUE(after == old || after == saved)
            << "a torn file of " << after.size() << " bytes";
        (after == old ? keptOld : gotNew)++;
        std::vector<std::string> stale;
        for (const std::string& name : folder.names()) {
          if (name != "remotes.txt") stale.push_back(name);
        }
        EXPECT_LE(stale.size(), 1u);
        staleLeft += stale.empty() ? 0 : 1;

        // The next save goes ahead past the stale file (whose name it tries
        // first) and leaves none of its own.
        killAt = 0;
        {
          CountedFileCalls counted;
          EXPECT_EQ(SaveRemotes(list, path.c_str()), 0);
        }
        EXPECT_EQ(std::count(opsLog.begin(), opsLog.end(), "create-new"), stale.empty() ? 1 : 2);
        EXPECT_EQ(readFile(path), saved);
        std::vector<std::string> expected = stale;
        expected.push_back("remotes.txt");
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(folder.names(), expected);
        for (const std::string& name : stale) std::remove(folder.file(name).c_str());
      }
    }
  }

  OsFake os;
  TempFolder folder;
  RemoteRecord* list = nullptr;
  int points = 0;
  int keptOld = 0;
  int staleLeft = 0;
  int gotNew = 0;
};

TEST_F(SaveKill, FileIsWhollyOldOrNewAfterAKillAtAnyOperation) {
  killEverywhere("empty list");

  RemoteRecord* one = newRemote("One", {newCommand("P", {"y", "z"})});
  AddRemote(one, &list);
  SetDevNo(one, 2);
  killEverywhere("one remote");

  for (int r = 0; r < 3; ++r) {
    RemoteRecord* remote = newRemote("R" + std::to_string(r));
    for (int c = 0; c < 40; ++c)
      AddCommand(newCommand("C" + std::to_string(c), {std::string(300, 'a' + c % 26), "x"}),
                 &remote->commands);
    AddRemote(remote, &list);
    SetDevNo(remote, r % 9);
  }
  killEverywhere("four remotes, three of 40 commands");

  std::printf(
      "save kills: %d kill points tried; the file was the old one after %d, the new "
      "one after %d; %d left a temporary file that the next save went past\n",
      points, keptOld, gotNew, staleLeft);
  EXPECT_GT(keptOld, 0);
  EXPECT_GT(gotNew, 0);
  EXPECT_GT(staleLeft, 0);
}

}  // namespace

#endif  // !_WIN32
