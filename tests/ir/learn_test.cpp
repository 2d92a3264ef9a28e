// RecordCommand against the simulated transceiver: the worker thread, the
// ten-second limit and the abort word, and the command it builds. Tests of
// time run on a virtual clock; one learn runs on the real one.
#include "ir/learn.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <fstream>
#include <mutex>
#include <string>
#include <vector>

#include "common/heap.h"
#include "platform/scoped_os_call.h"
#include "support/os_fake.h"
#include "support/records_util.h"
#include "support/sim_driver.h"
#include "support/virtual_clock.h"
#include "tarvex_irorvel.h"
#include "transceiver/device_slots.h"

using ::testing::ElementsAre;

namespace {

const char kCode[] = "0000 006D 0000 0002 0010 0020 0030 0040";
const char kOtherCode[] = "0000 0070 0001 0000 0020 0020";

double secondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Releases a command the way the module offers: as part of a remote.
void releaseCommand(CommandRecord* command) {
  if (command == nullptr) return;
  RemoteRecord* holder = CreateRemote(dupString("holder"), 0, 0, command);
  FreeRemotes(&holder);
}

class Learn : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(sim_.loaded());
    // One queue per case, named by suite and case: cases may run side by
    // side, and two suites here have a case of the same name.
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    queue_ = std::string("learn_queue_") + test->test_suite_name() + "_" + test->name() + ".txt";
    std::remove(queue_.c_str());
    sim_.set("LEARN_QUEUE", queue_.c_str());
    sim_.set("LEARN_DELAY_MS", "0");
    sim_.set("DEVICES", "Tarvex,Tarvex-2");
    ASSERT_TRUE(OpenDevice());
    os_.clearTrace();
  }
  void TearDown() override {
    CloseDevice();
    std::remove(queue_.c_str());
  }
  void queue(const std::vector<std::string>& codes) {
    std::ofstream out(queue_, std::ios::binary | std::ios::app);
    for (const std::string& code : codes) out << code << "\n";
  }

  OsFake os_;
  SimDriver sim_;
  std::string queue_;
};

}  // namespace

TEST_F(Learn, ACodeThatArrivesBecomesAOneCodeCommand) {
  queue({kCode});
  CommandRecord* command = RecordCommand("Power");
  ASSERT_NE(command, nullptr);
  EXPECT_STREQ(command->name, "Power");
  EXPECT_EQ(command->next, nullptr);
  ASSERT_NE(command->codes, nullptr);
  EXPECT_STREQ(command->codes->text, kCode);
  EXPECT_EQ(command->codes->size, sizeof kCode);
  EXPECT_EQ(command->codes->next, nullptr);
  EXPECT_THAT(os_.trace, ElementsAre("RecordCommand:\n", ">>RecordCommand: Command Received\n"));
  EXPECT_EQ(os_.standardOutput, "\nCalling LearnIR...");
  EXPECT_EQ(sim_.query<intptr_t>("tarvexSimLastLearnHandle"), hDrvHandle[0]);
  EXPECT_EQ(sim_.query<uintptr_t>("tarvexSimLearnCallbackData"), 0x5A5A5A5Au);
  releaseCommand(command);
  EXPECT_EQ(os_.liveBlocks(), 0u);
}

TEST_F(Learn, TwoLearnsInARowEachKeepTheirOwnCopy) {
  queue({kCode, kOtherCode});
  CommandRecord* first = RecordCommand("One");
  CommandRecord* second = RecordCommand("Two");
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_STREQ(first->codes->text, kCode);
  EXPECT_STREQ(second->codes->text, kOtherCode);
  EXPECT_NE(first->codes->text, learnBuffer);
  releaseCommand(first);
  releaseCommand(second);
}

TEST_F(Learn, AFailedLearnGivesNullAtOnceWhateverTheBufferHolds) {
  queue({kCode});
  releaseCommand(RecordCommand("Power"));  // leaves kCode in the buffer
  sim_.set("LEARN_FAIL", "1");
  auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(RecordCommand("Again"), nullptr);
  EXPECT_LT(secondsSince(start), 2.0);
}

// The driver may leave the buffer without a NUL: at most 2047 characters are
// taken.
TEST_F(Learn, TheLearnedCodeIsCopiedWithABound) {
  sim_.set("LEARN_NO_NUL", "1");
  queue({kCode});
  CommandRecord* command = RecordCommand("Power");
  ASSERT_NE(command, nullptr);
  EXPECT_EQ(strlen(command->codes->text), kLearnBufferSize - 1);
  EXPECT_EQ(command->codes->size, kLearnBufferSize);
  EXPECT_EQ(std::string(command->codes->text).rfind(kCode, 0), 0u);
  releaseCommand(command);
}

// Slot 0 closed while slot 1 keeps the driver loaded: the learn still goes
// to slot 0's handle, 0, which this driver refuses at once.
TEST_F(Learn, LearningAlwaysUsesSlotZerosHandle) {
  ASSERT_TRUE(openHelper(1));
  closeHelper(0);
  queue({kCode});
  EXPECT_EQ(RecordCommand("Power"), nullptr);
  EXPECT_EQ(sim_.query<intptr_t>("tarvexSimLastLearnHandle"), 0);
}

TEST_F(Learn, WithoutADriverNothingIsLearned) {
  CloseDevice();
  EXPECT_EQ(RecordCommand("Power"), nullptr);
  EXPECT_THAT(os_.trace.back(), "RecordCommand:\n");
  EXPECT_EQ(os_.standardOutput, "") << "no worker was started";
}

TEST_F(Learn, OutOfMemoryWhileBuildingTheCommandGivesNullAndLeaksNothing) {
  for (long nth = 1; nth <= 4; ++nth) {
    SCOPED_TRACE(nth);
    queue({kCode});
    os_.failAllocation(nth);
    int quits = os_.quitRequests;
    CommandRecord* command = RecordCommand("Power");
    os_.failAllocation(0);
    if (command == nullptr) {
      EXPECT_EQ(os_.quitRequests, quits + 1);
    } else {
      releaseCommand(command);
    }
    EXPECT_EQ(os_.liveBlocks(), 0u);
  }
}

// A code queued three seconds after the start: RecordCommand returns within
// one 100 ms wait of the driver handing it over. The plug-in's waits and
// the driver's delay count on one virtual clock.
TEST_F(Learn, ACodeAfterThreeSecondsIsReturnedWithinOneWait) {
  VirtualClock clock(sim_, VirtualClock::kPluginWaits);
  sim_.set("LEARN_DELAY_MS", "3000");
  queue({kCode});
  CommandRecord* command = RecordCommand("Power");
  uint64_t elapsed = clock.nowMs();
  ASSERT_NE(command, nullptr);
  EXPECT_GE(elapsed, 3000u);
  EXPECT_LT(elapsed, 3000u + kLearnWaitMs) << "returned " << elapsed << " ms after the start";
  EXPECT_STREQ(command->codes->text, kCode);
  releaseCommand(command);
}

// Nothing arrives: the abort word turns 1 once ten seconds of waits have
// timed out, and once the driver has returned, at its next poll, the result
// is null.
TEST_F(Learn, NothingArrivingRunsIntoTheTimeLimit) {
  VirtualClock clock(sim_, VirtualClock::kPluginWaits);
  EXPECT_EQ(RecordCommand("Power"), nullptr);
  uint64_t elapsed = clock.nowMs();
  EXPECT_GE(elapsed, static_cast<uint64_t>(kLearnBudgetMs));
  EXPECT_LT(elapsed, static_cast<uint64_t>(kLearnBudgetMs) + kLearnWaitMs);
  EXPECT_EQ(sim_.query<int32_t>("tarvexSimLearnAbortWord"), 1);
  EXPECT_THAT(os_.trace, ElementsAre("RecordCommand:\n"));
}

// The one learn on the real clock, the system's timed wait against the
// simulator's real delay: three seconds long, so it runs only in the full
// test run (CTest label "realclock").
class RealClockLearn : public Learn {};

TEST_F(RealClockLearn, ACodeAfterThreeSecondsIsReturnedWithinOneWait) {
  sim_.set("LEARN_DELAY_MS", "3000");
  queue({kCode});
  auto start = std::chrono::steady_clock::now();
  CommandRecord* command = RecordCommand("Power");
  double elapsed = secondsSince(start);
  ASSERT_NE(command, nullptr);
  // The simulator counts its delay in whole milliseconds of the monotonic
  // clock, so it may hand the code over up to a millisecond before three
  // seconds of this finer count.
  EXPECT_GE(elapsed, 3.0 - 0.001);
  EXPECT_LT(elapsed, 3.0 + 0.1 + 0.9) << "returned " << elapsed << " s after the start";
  std::printf("learn latency: code handed over at 3.000 s, RecordCommand returned at %.3f s\n",
              elapsed);
  releaseCommand(command);
}

namespace {

// A stand-in for the timed wait that hardly sleeps: it gives the real wait
// one millisecond and notes how the abort word stood at each call.
std::vector<int32_t> abortWordAtWait;
OsWaitResult (*realWait)(OsThread*, uint32_t) = nullptr;

OsWaitResult quickWait(OsThread* thread, uint32_t) {
  abortWordAtWait.push_back(__atomic_load_n(&learnContext.abortWord, __ATOMIC_SEQ_CST));
  return realWait(thread, 1);
}

}  // namespace

// The abort word is set at the hundredth wait that timed out and stays set
// through every later one, until the worker ends; the driver here goes on
// for 200 ms after it sees the word.
TEST_F(Learn, AbortWordIsSetAtTheHundredthTimeOut) {
  sim_.set("LEARN_IGNORE_ABORT_MS", "200");
  abortWordAtWait.clear();
  {
    ScopedOsCall<&OsTable::waitThread> quick(quickWait);
    realWait = quick.previous();
    EXPECT_EQ(RecordCommand("Power"), nullptr);
  }

  ASSERT_GT(abortWordAtWait.size(), 101u);
  for (size_t i = 0; i < 100; ++i) EXPECT_EQ(abortWordAtWait[i], 0) << "wait " << i + 1;
  for (size_t i = 100; i < abortWordAtWait.size(); ++i) {
    EXPECT_EQ(abortWordAtWait[i], 1) << "wait " << i + 1;
  }
  EXPECT_EQ(sim_.query<int32_t>("tarvexSimLearnAbortWord"), 1);
}

namespace {

// The seam for a worker given up on: the first wait fails while the first
// worker is held at its start, before it reaches the driver, until the test
// lets it go; the test hears when that worker has ended. Static, as the
// worker may outlive a test that failed.
struct HeldWorker {
  std::mutex mutex;
  std::condition_variable changed;
  bool released = false;
  bool ended = false;
  void (*body)(void*) = nullptr;
  void* arg = nullptr;
  int starts = 0;
  int waits = 0;
};
HeldWorker heldWorker;

void heldBody(void*) {
  HeldWorker& w = heldWorker;
  {
    std::unique_lock<std::mutex> lock(w.mutex);
    w.changed.wait(lock, [&w] { return w.released; });
  }
  w.body(w.arg);
  std::lock_guard<std::mutex> lock(w.mutex);
  w.ended = true;
  w.changed.notify_all();
}

bool startHoldingTheFirst(OsThread* thread) {
  if (++heldWorker.starts == 1) {
    heldWorker.body = thread->body;
    heldWorker.arg = thread->arg;
    thread->body = heldBody;
  }
  return osDefaultTable().startThread(thread);
}

OsWaitResult failTheFirstWait(OsThread* thread, uint32_t milliseconds) {
  if (++heldWorker.waits == 1) return kOsWaitFailed;
  return osDefaultTable().waitThread(thread, milliseconds);
}

}  // namespace

// The wait for the first worker fails while that worker still runs: every
// learn is refused at once, starting nothing and leaving the abort word set,
// until the worker has ended; then learning works again.
TEST_F(Learn, NoLearnStartsOverAWorkerGivenUpOnUntilItHasEnded) {
  HeldWorker& worker = heldWorker;
  ScopedOsCall<&OsTable::startThread> holding(startHoldingTheFirst);
  ScopedOsCall<&OsTable::waitThread> failing(failTheFirstWait);

  EXPECT_EQ(RecordCommand("First"), nullptr);
  EXPECT_EQ(RecordCommand("Second"), nullptr);
  EXPECT_EQ(worker.starts, 1) << "no second worker";
  EXPECT_EQ(learnContext.abortWord, 1);
  EXPECT_THAT(os_.trace, ElementsAre("RecordCommand:\n", "RecordCommand:\n",
                                     ">>RecordCommand: Previous Learn Still Running\n"));

  {
    std::unique_lock<std::mutex> lock(worker.mutex);
    worker.released = true;
    worker.changed.notify_all();
    ASSERT_TRUE(worker.changed.wait_for(lock, std::chrono::seconds(30), [&worker] {
      return worker.ended;
    })) << "the first worker never ended";
  }
  EXPECT_EQ(sim_.calls("TARVEXLearnIR"), 1u);
  EXPECT_EQ(sim_.query<int32_t>("tarvexSimLearnAbortWord"), 1) << "asked to stop, and still so";

  queue({kCode});
  CommandRecord* command = RecordCommand("Third");
  ASSERT_NE(command, nullptr);
  EXPECT_STREQ(command->codes->text, kCode);
  EXPECT_EQ(worker.starts, 2);
  releaseCommand(command);
}
