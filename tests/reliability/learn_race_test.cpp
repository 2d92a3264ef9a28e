// A thousand learns whose driver returns at random points around the abort:
// the abort word, the learn result and the learn buffer change hands between
// the two threads without a race (run under ThreadSanitizer), and each learn
// gives either null or the whole learned code. Neither side sleeps: the
// plug-in's waits return at once and the driver's polls pass on a virtual
// clock, so both threads run flat out against each other.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <random>
#include <string>

#include "common/heap.h"
#include "platform/scoped_os_call.h"
#include "support/os_fake.h"
#include "support/sim_driver.h"
#include "support/virtual_clock.h"
#include "tarvex_irorvel.h"

namespace {

const char kCode[] = "0000 006D 0000 0002 0010 0020 0030 0040";
const char kQueue[] = "learn_race_queue.txt";

// Waits that do not sleep at all: the time limit runs out within
// microseconds, while the driver polls the abort word every 10 virtual ms.
OsWaitResult pollingWait(OsThread* thread, uint32_t) {
  return osDefaultTable().waitThread(thread, 0);
}

}  // namespace

TEST(LearnRace, AThousandLearnsAroundTheAbortAreRaceFree) {
  OsFake os;
  SimDriver sim;
  ASSERT_TRUE(sim.loaded());
  VirtualClock clock(sim, VirtualClock::kDriverSleeps);
  {
    std::ofstream out(kQueue, std::ios::binary | std::ios::trunc);
    for (int i = 0; i < 1000; ++i) out << kCode << "\n";
  }
  sim.set("LEARN_QUEUE", kQueue);
  ASSERT_TRUE(OpenDevice());
  ScopedOsCall<&OsTable::waitThread> polling(pollingWait);

  std::mt19937 random(20261214);
  std::printf("learn race: random start value 20261214\n");
  int learned = 0;
  for (int i = 0; i < 1000; ++i) {
    sim.set("LEARN_DELAY_MS", std::to_string(random() % 3 == 0 ? 0 : random() % 20).c_str());
    sim.set("LEARN_IGNORE_ABORT_MS", std::to_string(random() % 15).c_str());
    CommandRecord* command = RecordCommand("Power");
    if (command != nullptr) {
      ++learned;
      ASSERT_STREQ(command->codes->text, kCode) << "learn " << i;
      RemoteRecord* holder = CreateRemote(dupString("holder"), 0, 0, command);
      FreeRemotes(&holder);
    }
  }
  std::printf("learn race: %d of 1000 learns gave a command, the rest ran into the abort\n",
              learned);
  CloseDevice();
  std::remove(kQueue);
  EXPECT_EQ(os.liveBlocks(), 0u);
}
