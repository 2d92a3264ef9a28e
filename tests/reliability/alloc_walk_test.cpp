// Allocation failure walks: every allocating operation of the module is run
// with its 1st, 2nd, ... allocation failing, once and from then on, until it
// meets no failure. Each run must post one quit request per failure (none
// for a trace line's buffer), write no trace line the good run did not,
// hand back null or a whole list, and leave no block and no table name
// behind. A census then shows that the walks reached every allocation site
// in the sources.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "common/heap.h"
#include "common/trace.h"
#include "platform/scoped_os_call.h"
#include "records/dev_table.h"
#include "records/records.h"
#include "remotefile/remote_file.h"
#include "remotefile/text_io.h"
#include "support/canonical_dump.h"
#include "support/fake_driver.h"
#include "support/os_fake.h"
#include "support/records_util.h"
#include "support/sim_driver.h"
#include "support/test_files.h"
#include "tarvex_irorvel.h"
#include "transceiver/device_slots.h"

namespace fs = std::filesystem;
using ::testing::ElementsAre;

namespace {

// ---------------------------------------------------------------------------
// Allocation sites: what the walks reached, and what the sources hold.

using Site = std::pair<std::string, int>;  // file as compiled ('/' separators), line

std::set<Site> sitesReached;
std::vector<Site> runSites;              // the site of each allocation call of the current run
std::map<std::string, long> walkPoints;  // failure points tried, by operation

std::string slashed(std::string path) {
  std::replace(path.begin(), path.end(), '\\', '/');
  return path;
}

bool endsWith(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// The path of a file found under `root` (as iterated from it), relative to
// `root`, with '/' separators.
std::string relativeTo(const std::string& root, const fs::path& file) {
  std::string path = slashed(file.generic_string());
  std::string prefix = slashed(fs::path(root).generic_string());
  if (!prefix.empty() && prefix.back() != '/') prefix += '/';
  return path.compare(0, prefix.size(), prefix) == 0 ? path.substr(prefix.size()) : path;
}

void observeSite(const char* site, int siteLine) {
  Site s{slashed(site), siteLine};
  sitesReached.insert(s);
  runSites.push_back(s);
}

// The one caller of heapAllocQuiet is the trace's long-line buffer (the
// census checks that no other site is quiet).
bool quietSite(const Site& site) { return endsWith(site.first, "/src/common/trace.cpp"); }

// ---------------------------------------------------------------------------
// Traces.

// Pointers in trace lines differ from run to run: "Head = <hex>" other than
// 0 becomes "#1", "#2", ... in order of first appearance.
std::vector<std::string> canonicalTrace(const std::vector<std::string>& trace) {
  const std::string prefix = "Head = ";
  std::map<std::string, int> ordinals;
  std::vector<std::string> out;
  for (const std::string& line : trace) {
    std::string canonical = line;
    if (line.compare(0, prefix.size(), prefix) == 0 && line != prefix + "0") {
      auto it =
          ordinals.emplace(line.substr(prefix.size()), static_cast<int>(ordinals.size()) + 1).first;
      canonical = prefix + "#" + std::to_string(it->second);
    }
    out.push_back(canonical);
  }
  return out;
}

// A line cut to a trace buffer: the first 255 or 511 characters of `whole`.
bool isCutCopy(const std::string& line, const std::string& whole) {
  return (line.size() == kTraceLineSize - 1 || line.size() == kTracePathLineSize - 1) &&
         whole.size() > line.size() && whole.compare(0, line.size(), line) == 0;
}

// Whether every line of `got` is, in order, a line of `reference` followed by
// `errorTail` (what a failure may add at the end), or a cut copy of one; at
// most `cutsAllowed` lines may be cut.
::testing::AssertionResult traceWithin(const std::vector<std::string>& got,
                                       std::vector<std::string> reference,
                                       const std::vector<std::string>& errorTail,
                                       long cutsAllowed) {
  reference.insert(reference.end(), errorTail.begin(), errorTail.end());
  size_t r = 0;
  long cuts = 0;
  for (size_t g = 0; g < got.size(); ++g) {
    while (r < reference.size() && got[g] != reference[r] &&
           !(cuts < cutsAllowed && isCutCopy(got[g], reference[r]))) {
      ++r;
    }
    if (r == reference.size()) {
      return ::testing::AssertionFailure()
             << "trace line " << g << " is not in the good run's trace: \"" << got[g] << "\"";
    }
    if (got[g] != reference[r]) ++cuts;
    ++r;
  }
  return ::testing::AssertionSuccess();
}

// ---------------------------------------------------------------------------
// Lists.

// The list's remotes, commands and codes as text, without device numbers: a
// failed table entry leaves a remote without one. A record that is not whole
// (no name or text, a code's size not its text's length + 1) shows in it.
std::string wholeList(const RemoteRecord* head) { return dumpList(head, kWithoutDeviceNumbers); }

// The hand-written remote files, relative to the source tree: every .txt
// file under tests/data.
std::vector<std::string> handWrittenFiles() {
  std::vector<std::string> files;
  std::string root = sourceFile("");
  if (root.empty()) return files;
  std::error_code error;
  fs::path base = fs::path(root) / "tests/data";
  for (const auto& entry : fs::recursive_directory_iterator(base, error)) {
    std::string relative = relativeTo(root, entry.path());
    if (entry.is_regular_file() && endsWith(relative, ".txt")) files.push_back(relative);
  }
  std::sort(files.begin(), files.end());
  return files;
}

// ---------------------------------------------------------------------------
// The walk.

// One allocating operation: `prepare` makes its inputs before any failure is
// armed, `run` is the operation itself, and `finish` checks what came back
// (given whether an allocation that posts the quit request failed) and
// releases it, with failures disarmed.
struct Operation {
  std::string name;  // the export walked
  std::function<void()> prepare = [] {};
  std::function<void()> run;
  std::function<void(bool failedLoudly)> finish = [](bool) {};
  // Trace lines a failure may add after the good run's lines.
  std::vector<std::string> errorTail;
};

class AllocationFailure : public ::testing::Test {
 protected:
  void SetUp() override {
    heapSiteObserver = observeSite;
    curDeviceNumber = 0;
    curRepeatCount = 0;
  }
  void TearDown() override {
    heapSiteObserver = nullptr;
    CloseDevice();
    curDeviceNumber = 0;
    curRepeatCount = 0;
    EXPECT_EQ(os.liveBlocks(), 0u);
    EXPECT_EQ(devNoCount(), 0u);
  }

  // Runs `op` once without failures, then with allocation n = 1, 2, ...
  // failing once, then from n on, until a run meets no failure. Returns the
  // number of allocations of the good run.
  long walk(const std::string& what, const Operation& op) {
    SCOPED_TRACE(what);
    walkPoints[op.name] += 0;  // listed even when it allocates nothing
    size_t blocks = os.liveBlocks();
    size_t names = devNoCount();

    op.prepare();
    os.clearTrace();
    runSites.clear();
    long before = os.allocationCalls;
    op.run();
    long calls = os.allocationCalls - before;
    std::vector<std::string> reference = canonicalTrace(os.trace);
    op.finish(false);
    EXPECT_EQ(os.liveBlocks(), blocks) << "good run";
    EXPECT_EQ(devNoCount(), names) << "good run";

    for (bool persistent : {false, true}) {
      for (long n = 1;; ++n) {
        SCOPED_TRACE((persistent ? "from allocation " : "allocation ") + std::to_string(n));
        op.prepare();
        os.clearTrace();
        runSites.clear();
        long failedBefore = os.failedAllocations;
        int quitsBefore = os.quitRequests;
        os.failAllocation(n, persistent);
        op.run();
        os.failAllocation(0);
        long failed = os.failedAllocations - failedBefore;
        long quiet = 0;
        for (size_t i = static_cast<size_t>(n - 1); failed > 0 && i < runSites.size(); ++i) {
          if (quietSite(runSites[i])) ++quiet;
          if (!persistent) break;
        }
        EXPECT_EQ(os.quitRequests - quitsBefore, failed - quiet)
            << "one quit request per failure, none for a trace line's buffer";
        EXPECT_TRUE(traceWithin(canonicalTrace(os.trace), reference, op.errorTail, quiet));
        op.finish(failed > quiet);
        EXPECT_EQ(os.liveBlocks(), blocks) << "a leak";
        EXPECT_EQ(devNoCount(), names) << "a table name left behind";
        if (failed == 0) break;
        ++walkPoints[op.name];
      }
    }
    return calls;
  }

  OsFake os;
};

// ---------------------------------------------------------------------------
// Records.

// CreateRemote as a host calls it, AddRemote(CreateRemote(...), &head): into
// an empty table, into a full first table block of 8 names (the table grows),
// and with a name whose trace line needs a longer buffer.
TEST_F(AllocationFailure, CreateRemote) {
  for (int table : {0, 8}) {
    for (const std::string& given : {std::string("TV"), std::string(300, 'N')}) {
      RemoteRecord* existing = nullptr;
      for (int i = 0; i < table; ++i) {
        RemoteRecord* r = newRemote("Other" + std::to_string(i));
        AddRemote(r, &existing);
        SetDevNo(r, i + 1);
      }

      char* name = nullptr;
      CommandRecord* commands = nullptr;
      RemoteRecord* head = nullptr;
      RemoteRecord* remote = nullptr;
      Operation op;
      op.name = "CreateRemote";
      op.prepare = [&] {
        name = dupString(given.c_str());
        commands = newCommand("Power", {"0000 006D"});
        head = nullptr;
      };
      op.run = [&] {
        remote = CreateRemote(name, 1, 2, commands);
        AddRemote(remote, &head);
      };
      op.finish = [&](bool failedLoudly) {
        if (remote == nullptr) {
          EXPECT_TRUE(failedLoudly);
          EXPECT_EQ(head, nullptr);
          heapFree(name);  // still the caller's
          freeCommands(commands);
        } else {
          EXPECT_EQ(head, remote);
          EXPECT_EQ(remote->name, name);
          EXPECT_EQ(remote->commands, commands);
          EXPECT_EQ(wholeList(head), given + " 1 2\n Power=[0000 006D]\n");
          FreeRemotes(&head);
        }
        // The names already in the table keep their numbers.
        for (RemoteRecord* r = existing; r != nullptr; r = r->next) {
          EXPECT_EQ(GetDevNo(r), std::stoi(r->name + 5) + 1);
        }
      };
      // The record, the table's index and entries (new or grown), the name's copy.
      EXPECT_GE(walk(std::to_string(table) + " names in the table, a name of " +
                         std::to_string(given.size()) + " characters",
                     op),
                4);
      FreeRemotes(&existing);
    }
  }
}

// AddCommand(CreateCommand(name, codes), &head) into a list of two commands;
// and AddCommand alone, which allocates nothing.
TEST_F(AllocationFailure, CreateCommandAndAddCommand) {
  CommandRecord* head = nullptr;
  AddCommand(newCommand("A", {"1"}), &head);
  AddCommand(newCommand("B", {}), &head);

  char* name = nullptr;
  CodeRecord* codes = nullptr;
  CommandRecord* added = nullptr;
  Operation create;
  create.name = "CreateCommand";
  create.prepare = [&] {
    name = dupString("Power");
    codes = newCodeRecord("0000 006D", 9);
  };
  create.run = [&] { added = AddCommand(CreateCommand(name, codes), &head); };
  auto detachLast = [&] {
    CommandRecord** link = &head;
    while ((*link)->next != nullptr) link = &(*link)->next;
    CommandRecord* last = *link;
    *link = nullptr;
    return last;
  };
  create.finish = [&](bool) {
    if (added == nullptr) {
      EXPECT_THAT(commandNames(head), ElementsAre("A", "B"));
      heapFree(name);
      freeCodes(codes);
    } else {
      EXPECT_THAT(commandNames(head), ElementsAre("A", "B", "Power"));
      EXPECT_EQ(added->codes, codes);
      freeCommands(detachLast());
    }
  };
  EXPECT_EQ(walk("CreateCommand", create), 1);

  CommandRecord* command = nullptr;
  Operation add;
  add.name = "AddCommand";
  add.prepare = [&] { command = newCommand("Mute", {}); };
  add.run = [&] { AddCommand(command, &head); };
  add.finish = [&](bool) {
    EXPECT_THAT(commandNames(head), ElementsAre("A", "B", "Mute"));
    freeCommands(detachLast());
  };
  EXPECT_EQ(walk("AddCommand", add), 0);
  freeCommands(head);
}

// ---------------------------------------------------------------------------
// The remote file.

class AllocationFailureLoad : public AllocationFailure {
 protected:
  // Walks LoadRemotes over `bytes` in a file of their own.
  void walkLoad(const std::string& what, const std::string& bytes) {
    std::string path = folder.file("remotes.txt");
    writeFile(path, bytes);
    RemoteRecord* head = nullptr;
    std::string goodList;
    bool good = true;
    Operation op;
    op.name = "LoadRemotes";
    op.prepare = [&] {
      CloseDevice();
      curDeviceNumber = 0;
      curRepeatCount = 0;
    };
    op.run = [&] { head = LoadRemotes(path.c_str()); };
    op.finish = [&](bool failedLoudly) {
      if (good) {
        goodList = wholeList(head);
        good = false;
      } else if (head != nullptr) {
        // Only a failed table entry lets a load go on: the list is whole.
        EXPECT_EQ(wholeList(head), goodList);
      } else if (!goodList.empty()) {
        EXPECT_TRUE(failedLoudly);
      }
      FreeRemotes(&head);
    };
    op.errorTail = {"FreeRemotes:\n", "Head = 0"};
    long calls = walk(what, op);
    EXPECT_EQ(readFile(path), bytes) << "a load never changes its file";
    loads += calls;
  }

  FakeDriver driver;
  TempFolder folder;
  long loads = 0;
};

TEST_F(AllocationFailureLoad, LoadRemotesOverEveryHandWrittenFile) {
  std::vector<std::string> files = handWrittenFiles();
  if (files.empty()) GTEST_SKIP() << "TARVEX_SOURCE_DIR is not set";
  for (const std::string& file : files) walkLoad(file, readFile(sourceFile(file)));
  // A line longer than the reader's first buffer (64 KB) makes it grow.
  walkLoad("a line of 70000 characters",
           "A 1 2\r\nDeviceNumber 2\r\nP " + std::string(70000, 'x') + "\r\n 0 0 y\r\nQ\r\n\r\n");
  std::printf("allocation walks: LoadRemotes over %zu hand-written files and 1 made here\n",
              files.size());
}

class AllocationFailureSave : public AllocationFailure {
 protected:
  // Walks SaveRemotes of `list` over an old file at `path`.
  void walkSave(const std::string& what, RemoteRecord* list, const std::string& path) {
    const std::string old = "Old 1 2\r\nP x\r\n\r\n";
    writeFile(path, old);
    ASSERT_EQ(SaveRemotes(list, path.c_str()), 0);
    const std::string saved = readFile(path);
    std::vector<std::string> names = folder.names();
    int32_t result = 0;
    Operation op;
    op.name = "SaveRemotes";
    op.prepare = [&] { writeFile(path, old); };
    op.run = [&] { result = SaveRemotes(list, path.c_str()); };
    op.finish = [&](bool failedLoudly) {
      EXPECT_EQ(result, failedLoudly ? -1 : 0);
      EXPECT_EQ(readFile(path), result == 0 ? saved : old);
      EXPECT_EQ(folder.names(), names) << "no temporary file is left";
    };
    walk(what, op);
  }

  TempFolder folder;
};

// A stand-in for the platform's path resolver that first reports a longer
// path than it then gives (a link that changed between the two calls), so
// that the save takes the target's copy from a block of its own.
size_t resolveLongerFirst(const char* path, char* out, size_t size) {
  size_t length = osDefaultTable().resolvePath(path, out, size);
  return length != 0 && size < 1024 ? 1024 : length;
}

TEST_F(AllocationFailureSave, SaveRemotesOfAnEmptyAOneRemoteAndAManyRemoteList) {
  RemoteRecord* one = newRemote("One", {newCommand("P", {"y", "z"})});
  SetDevNo(one, 2);
  curRepeatCount = 5;
  RemoteRecord* many = nullptr;
  for (int r = 0; r < 3; ++r) {
    RemoteRecord* remote = newRemote("R" + std::to_string(r));
    for (int c = 0; c < 40; ++c)
      AddCommand(newCommand("C" + std::to_string(c), {std::string(300, 'a'), "x"}),
                 &remote->commands);
    AddRemote(remote, &many);
    SetDevNo(remote, r % 9);
  }
  // A file larger than the writer's large block, which it takes on the way.
  RemoteRecord* large = newRemote("Large");
  for (size_t c = 0; c < LineWriter::kLargeBlockSize / 1000 + 100; ++c)
    AddCommand(newCommand("C" + std::to_string(c), {std::string(1000, 'b')}), &large->commands);
  std::string path = folder.file("remotes.txt");
  walkSave("empty list", nullptr, path);
  walkSave("one remote", one, path);
  walkSave("three remotes of 40 commands", many, path);
  walkSave("one remote larger than the large block", large, path);

  // A target path too long for the resolver's first buffer.
  {
    ScopedOsCall<&OsTable::resolvePath> longerFirst(resolveLongerFirst);
    walkSave("a resolver that needs a longer buffer", one, path);
  }
#if !defined(_WIN32)
  // A path of more than 512 characters also makes the trace line longer than
  // its buffer (Wine's file calls take no path that long).
  std::string dots;
  while (dots.size() < 600) dots += "./";
  walkSave("a path of 600 characters", one, folder.path() + "/" + dots + "remotes.txt");
#endif
  FreeRemotes(&one);
  FreeRemotes(&many);
  FreeRemotes(&large);
}

// ---------------------------------------------------------------------------
// Learning, with the simulated driver.

TEST_F(AllocationFailure, RecordCommandWithASuccessfulLearn) {
  const char kCode[] = "0000 006D 0000 0002 0010 0020 0030 0040";
  SimDriver sim;
  ASSERT_TRUE(sim.loaded());
  const std::string queue = "alloc_walk_learn_queue.txt";
  std::remove(queue.c_str());
  sim.set("LEARN_QUEUE", queue.c_str());
  sim.set("LEARN_DELAY_MS", "0");
  ASSERT_TRUE(OpenDevice());

  CommandRecord* learned = nullptr;
  Operation op;
  op.name = "RecordCommand";
  op.prepare = [&] {
    std::ofstream out(queue, std::ios::binary | std::ios::app);
    out << kCode << "\n";
  };
  op.run = [&] { learned = RecordCommand("Power"); };
  op.finish = [&](bool failedLoudly) {
    EXPECT_EQ(learned == nullptr, failedLoudly);
    if (learned == nullptr) return;
    EXPECT_STREQ(learned->name, "Power");
    ASSERT_NE(learned->codes, nullptr);
    EXPECT_STREQ(learned->codes->text, kCode);
    EXPECT_EQ(learned->codes->size, sizeof kCode);
    EXPECT_EQ(learned->codes->next, nullptr);
    freeCommands(learned);
  };
  EXPECT_EQ(walk("RecordCommand", op), 4);  // name, code record, code text, command
  CloseDevice();
  std::remove(queue.c_str());
}

// ---------------------------------------------------------------------------
// The trace line that cannot have its longer buffer.

TEST_F(AllocationFailure, TraceLineWhoseLongerBufferFailsIsCutWithoutQuitRequest) {
  RemoteRecord* remote = newRemote(std::string(300, 'N'));
  os.clearTrace();
  os.failAllocation(1);
  SetDevNo(remote, 3);  // the name is in the table: the line's buffer is the only block
  os.failAllocation(0);
  EXPECT_EQ(os.failedAllocations, 1);
  EXPECT_EQ(os.quitRequests, 0);
  EXPECT_THAT(os.trace, ElementsAre("SetDevNo(" + std::string(kTraceLineSize - 1 - 9, 'N')));
  EXPECT_EQ(GetDevNo(remote), 3);
  FreeRemotes(&remote);
}

// ---------------------------------------------------------------------------
// The census: a suite of its own, registered after the walks, so it runs
// after them.

struct SourceSite {
  std::string file;  // relative to the source tree
  int line;
  std::string call;
};

// Every call of the allocating functions in src/ outside the platform layer
// that takes its source place from the compiler (lines that pass `site` on,
// and the declarations, name it).
std::vector<SourceSite> allocationSitesInSources(const std::string& root) {
  static const char* const kCalls[] = {"heapAllocQuiet", "heapAlloc", "dupStringN", "dupString",
                                       "newCodeRecord"};
  std::vector<SourceSite> sites;
  std::error_code error;
  for (const auto& entry : fs::recursive_directory_iterator(fs::path(root) / "src", error)) {
    std::string relative = relativeTo(root, entry.path());
    if (!entry.is_regular_file() || relative.compare(0, 13, "src/platform/") == 0) continue;
    if (!endsWith(relative, ".cpp") && !endsWith(relative, ".h")) continue;
    std::ifstream in(entry.path(), std::ios::binary);
    std::string text;
    for (int number = 1; std::getline(in, text); ++number) {
      text = text.substr(0, text.find("//"));
      std::string lower = text;
      for (char& c : lower) c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
      if (lower.find("site") != std::string::npos) continue;
      for (size_t at = 0; at < text.size(); ++at) {
        for (const char* call : kCalls) {
          size_t n = strlen(call);
          bool named =
              text.compare(at, n, call) == 0 && at + n < text.size() && text[at + n] == '(' &&
              (at == 0 || !(isalnum(static_cast<unsigned char>(text[at - 1])) ||
                            text[at - 1] == '_' || text[at - 1] == '.' || text[at - 1] == '>'));
          if (named) {
            sites.push_back({relative, number, call});
            at += n;
            break;
          }
        }
      }
    }
  }
  return sites;
}

TEST(AllocationCensus, EveryAllocationSiteInTheSourcesWasReachedByTheWalks) {
  const ::testing::UnitTest* all = ::testing::UnitTest::GetInstance();
  int walkSuites = 0;
  for (int i = 0; i < all->total_test_suite_count(); ++i) {
    const ::testing::TestSuite* s = all->GetTestSuite(i);
    if (std::string(s->name()).compare(0, 17, "AllocationFailure") != 0) continue;
    ++walkSuites;
    if (s->test_to_run_count() != s->total_test_count()) {
      GTEST_SKIP() << "the census needs every allocation walk to have run";
    }
  }
  ASSERT_EQ(walkSuites, 3);
  std::string root = sourceFile("");
  if (root.empty()) GTEST_SKIP() << "TARVEX_SOURCE_DIR is not set";

  std::vector<SourceSite> sites = allocationSitesInSources(root);
  ASSERT_GT(sites.size(), 10u) << "the sources were not found under " << root;
  size_t reached = 0;
  for (const SourceSite& site : sites) {
    bool hit = false;
    for (const Site& s : sitesReached) {
      hit = hit || (s.second == site.line && endsWith(s.first, "/" + site.file));
    }
    if (hit) {
      ++reached;
    } else {
      ADD_FAILURE() << "allocation site never reached by a walk: " << site.file << ":" << site.line
                    << " (" << site.call << ")";
    }
    if (site.call == "heapAllocQuiet") {
      EXPECT_TRUE(quietSite({"/" + site.file, site.line}))
          << "a quiet allocation outside the trace: " << site.file << ":" << site.line;
    }
  }
  long points = 0;
  std::string byOperation;
  for (const auto& entry : walkPoints) {
    points += entry.second;
    byOperation += " " + entry.first + " " + std::to_string(entry.second);
  }
  std::printf(
      "allocation census: %zu of %zu allocation sites in src/ reached; %ld failure "
      "points tried:%s\n",
      reached, sites.size(), points, byOperation.c_str());
}

}  // namespace
