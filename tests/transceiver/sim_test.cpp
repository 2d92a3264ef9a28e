// The simulated transceiver driver on its own, called the way the plug-in
// calls it: code checks and the transmit log, the learn queue and its abort
// word, injected faults, and settings from a file and the environment.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <string.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "support/sim_driver.h"
#include "support/virtual_clock.h"
#include "tarvexdrv.h"

#if defined(_WIN32)
#include <windows.h>
#endif

using ::testing::ElementsAre;

namespace {

// Drives the simulator through its looked-up entry points and compares what the calls return with
// what it recorded. A test sets keys on its SimDriver, makes the call under test, then reads back
// a log line, a count, a buffer or the queue file; the keys come first because that call acts on
// them. Tests on the Sim fixture start with an open handle and a short transmit helper, while
// SimSettings takes a bare SimDriver because it resets it. Learn tests that wait schedule their
// changes on a VirtualClock before the call, which blocks until it has a code or an abort.
const char kShortCode[] = "0000 006D 0000 0002 0010 0020 0030 0040";
const char kOnceRepeatCode[] = "0000 0073 0001 0001 0156 00AB 0015 0E57";

// The process id keeps test processes that run side by side out of each other's files.
std::string tempPath(const std::string& name) {
  return (std::filesystem::temp_directory_path() /
          ("tarvexdrv-test-" + std::to_string(osProcessId()) + "-" + name))
      .string();
}

// Binary mode leaves CR and LF as they are. A file that cannot be opened reads as "", the same as
// an empty one.
std::string readWhole(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream all;
  all << in.rdbuf();
  return all.str();
}

// The temporary stream is destroyed at the end of the statement, so the text is flushed and closed
// before the driver looks for it.
void writeWhole(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

// A null value removes the variable on both platforms.
void setEnv(const char* name, const char* value) {
#if defined(_WIN32)
  SetEnvironmentVariableA(name, value);
#else
  if (value != nullptr) {
    setenv(name, value, 1);
  } else {
    unsetenv(name);
  }
#endif
}

std::atomic<int> progressCalls{0};

// Counts only calls that bring back the data word given to learnIR, so a count above zero also
// shows that the word was passed through.
void TARVEX_DRV_CALL progress(uint32_t data, uint32_t, uint32_t, uint32_t) {
  if (data == kTarvexLearnCallbackData) ++progressCalls;
}

// The simulator with "Tarvex" and "Tarvex-2" connected and open.
class Sim : public ::testing::Test {
 protected:
  // DEVICES has to be set before the open, which looks the name up among the connected ones. A
  // failed ASSERT here keeps the test body from running with a bad handle.
  void SetUp() override {
    ASSERT_TRUE(sim.loaded());
    sim.set("DEVICES", "Tarvex,Tarvex-2");
    device = openEx("Tarvex", 0, 0, 0);
    ASSERT_NE(device, kTarvexBadHandle);
  }

  // Handle 0 stands for the fixture's device, since a default argument cannot name a member. A
  // test therefore cannot pass a literal 0 handle through this helper.
  int32_t transmit(const char* code, int32_t repeats = 1, TarvexHandle handle = 0,
                   uint32_t format = kTarvexCodeFormatText) {
    return transmitIR(handle != 0 ? handle : device, code, format, repeats, 0, 0, 0, 0);
  }

  // Has to stay above the entry pointers: members are initialised in declaration order, and their
  // initialisers call sim.entry.
  SimDriver sim;
  TarvexOpenExFn openEx = sim.entry<TarvexOpenExFn>("TARVEXOpenEx");
  TarvexTransmitIRFn transmitIR = sim.entry<TarvexTransmitIRFn>("TARVEXTransmitIR");
  TarvexLearnIRFn learnIR = sim.entry<TarvexLearnIRFn>("TARVEXLearnIR");
  TarvexHandle device = 0;
};

TEST_F(Sim, GoodTransmitIsLoggedWithDeviceRepeatsCarrierAndDuration) {
  std::string log = tempPath("transmit.log");
  // The log is appended to, so a file left by an earlier run would break the whole-file comparison
  // below.
  std::filesystem::remove(log);
  sim.set("LOG", log.c_str());
  TarvexHandle second = openEx("Tarvex-2", 0, 0, 0);

  EXPECT_EQ(transmit(kShortCode, 3), 1);
  EXPECT_EQ(transmit(kOnceRepeatCode, 0, second), 1);
  // Word 006D is 109, and 109 × 0.241246 µs gives a period of 26.296 µs, or 38029 Hz. The bursts
  // add up to 16 + 32 + 48 + 64 = 160 periods, or 4.2 ms; the repeat count of 3 does not multiply
  // that. The second code counts its once and repeat parts one time each: 4205 periods of 27.743
  // µs make 116.7 ms.
  const std::string first =
      "tarvexdrv: sent to Tarvex repeats=3 carrier=38029 Hz duration=4.2 ms code=0000 006D 0000 "
      "0002 0010...";
  const std::string last =
      "tarvexdrv: sent to Tarvex-2 repeats=0 carrier=36045 Hz duration=116.7 ms code=0000 0073 "
      "0001 0001 0156...";
  EXPECT_EQ(readWhole(log), first + "\n" + last + "\n");
  EXPECT_EQ(sim.text("tarvexSimLastLine"), last);
  EXPECT_EQ(sim.query<uint32_t>("tarvexSimTransmitCount"), 2u);
  EXPECT_EQ(sim.query<intptr_t>("tarvexSimLastHandle"), second);
  EXPECT_EQ(sim.query<int32_t>("tarvexSimLastRepeats"), 0);
  // The recorded code is the full text, where the log line keeps only its first five groups.
  EXPECT_EQ(sim.text("tarvexSimLastCode"), kOnceRepeatCode);

  sim.set("LOG", "off");
  EXPECT_EQ(transmit(kShortCode), 1);
  EXPECT_EQ(readWhole(log), first + "\n" + last + "\n") << "nothing appended with the log off";
  std::filesystem::remove(log);
}

// Which texts are codes is the shared Pronto reader's table (tests/irsignal);
// here, that the simulator sends only what the reader accepts.
TEST_F(Sim, TransmitRefusesMalformedCodesUnknownHandlesAndOtherFormats) {
  // "A pair missing" announces one once pair and one repeat pair but carries a single pair. "Two
  // lines" breaks the line inside the code, which is refused although a line end after the code is
  // accepted below.
  struct Case {
    const char* what;
    const char* code;
  } const cases[] = {
      {"empty", ""},
      {"no pairs", "0000 006D 0000 0000"},
      {"a pair missing", "0000 006D 0001 0001 0010 0020"},
      {"two lines", "0000 006D 0000 0001\n0010 0020"},
      {"trailing text", "0000 006D 0000 0001 0010 0020 x"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(transmit(c.code), 0) << c.what;
  }
  EXPECT_EQ(transmit(nullptr), 0);
  EXPECT_EQ(transmit(kShortCode, 1, 0x7777), 0) << "no such handle";
  EXPECT_EQ(transmit(kShortCode, 1, 0, 0x11), 0) << "another format";
  // Refused calls leave the count alone.
  EXPECT_EQ(sim.query<uint32_t>("tarvexSimTransmitCount"), 0u);

  // Blanks around and between groups, lower case digits and a line end after
  // the code are all right.
  EXPECT_EQ(transmit("  0000  006d\t0000 0001 0010 0020 \r\n"), 1);
}

TEST_F(Sim, TransmitFailsOnTheChosenCalls) {
  // Call numbers start at 1, so calls 1 and 4 go through, and the count afterwards covers only
  // those two.
  sim.set("TRANSMIT_FAIL", "2,3");
  std::vector<int32_t> results;
  for (int i = 0; i < 4; ++i) results.push_back(transmit(kShortCode));
  EXPECT_THAT(results, ElementsAre(1, 0, 0, 1));
  EXPECT_EQ(sim.query<uint32_t>("tarvexSimTransmitCount"), 2u);

  sim.set("TRANSMIT_FAIL", "all");
  EXPECT_EQ(transmit(kShortCode), 0);
}

// Every real code of the corpus is accepted, and the carrier decoded from
// its carrier word is the one it was converted from, within the word's
// rounding.
TEST_F(Sim, AcceptsEveryCorpusCodeAndDecodesItsCarrier) {
  const char* source = getenv("TARVEX_SOURCE_DIR");
  if (source == nullptr) GTEST_SKIP() << "TARVEX_SOURCE_DIR is not set";
  std::ifstream corpus(std::string(source) + "/../shared/ir-corpus/codes.tsv", std::ios::binary);
  if (!corpus) GTEST_SKIP() << "no IR corpus beside the source folder";

  int rows = 0;
  std::string line;
  while (std::getline(corpus, line)) {
    std::vector<std::string> columns;
    std::istringstream split(line);
    for (std::string column; std::getline(split, column, '\t');) columns.push_back(column);
    // Column 2 is the original carrier in Hz and column 3 the code; the first two only label
    // failures. A blank line or a heading would fail the test, as each line has to be a full row.
    ASSERT_EQ(columns.size(), 4u) << line;
    ++rows;
    ASSERT_EQ(transmit(columns[3].c_str()), 1) << columns[0] << " " << columns[1];
    std::string logged = sim.text("tarvexSimLastLine");
    size_t at = logged.find("carrier=");
    ASSERT_NE(at, std::string::npos);
    // Skips the 8 characters of "carrier="; stod then stops at the blank before "Hz".
    double decoded = std::stod(logged.substr(at + 8));
    double original = std::stod(columns[2]);
    // Rounding to a whole carrier word moves the carrier by up to half a step: 0.5/109, about 0.46
    // %, at word 109. The 0.7 % allowed covers words from 72 up.
    EXPECT_NEAR(decoded, original, original * 0.007) << columns[0] << " " << columns[1];
  }
  // Without this, an empty or cut-off corpus would pass with few codes checked or none.
  EXPECT_GT(rows, 3000);
}

// The learn tests run the driver's delay and polls on a virtual clock.
TEST_F(Sim, LearnHandsOutQueuedCodesInOrderAfterTheDelay) {
  VirtualClock clock(sim, VirtualClock::kDriverSleeps);
  std::string queue = tempPath("queue.txt");
  // The blank first line, the blanks around the code and the mixed line ends must not reach the
  // buffer. The second entry is no Pronto code, which shows that a learn hands out queued text
  // unchecked.
  writeWhole(queue, "\r\n  0000 006D 0000 0001 0010 0020  \r\nsecond code\n");
  sim.set("LEARN_QUEUE", queue.c_str());
  sim.set("LEARN_DELAY_MS", "60");
  char buffer[2048];
  volatile int32_t abortWord = 0;
  progressCalls = 0;

  EXPECT_EQ(learnIR(device, kTarvexCodeFormatText, buffer, progress, kTarvexLearnCallbackData,
                    &abortWord, 0, 0, 0),
            1);
  EXPECT_GE(clock.nowMs(), 60u);
  EXPECT_STREQ(buffer, "0000 006D 0000 0001 0010 0020");
  // Taking a code removes its line from the file, and the blank line before it goes too.
  EXPECT_EQ(readWhole(queue), "second code\n");
  EXPECT_GT(progressCalls.load(), 0) << "called back while it waits";
  EXPECT_EQ(sim.query<uintptr_t>("tarvexSimLearnCallbackData"), kTarvexLearnCallbackData);

  EXPECT_EQ(learnIR(device, kTarvexCodeFormatText, buffer, progress, kTarvexLearnCallbackData,
                    &abortWord, 0, 0, 0),
            1);
  EXPECT_STREQ(buffer, "second code");
  EXPECT_EQ(readWhole(queue), "");
  std::filesystem::remove(queue);
}

// With nothing queued the learn waits: a code queued meanwhile is handed
// out, and an abort ends it at the next poll, or once the abort has been
// ignored for the chosen time. The queue and the abort word change 100 ms
// into the learn, from the driver's own thread between two polls.
TEST_F(Sim, LearnWaitsForACodeUntilTheAbortWordIsSet) {
  VirtualClock clock(sim, VirtualClock::kDriverSleeps);
  std::string queue = tempPath("late-queue.txt");
  // A missing queue file counts as nothing queued, so the learn starts out waiting.
  std::filesystem::remove(queue);
  sim.set("LEARN_QUEUE", queue.c_str());
  sim.set("LEARN_DELAY_MS", "0");
  char buffer[2048];
  volatile int32_t abortWord = 0;

  clock.at(clock.nowMs() + 100, [&] { writeWhole(queue, "late code\n"); });
  EXPECT_EQ(learnIR(device, kTarvexCodeFormatText, buffer, nullptr, 0, &abortWord, 0, 0, 0), 1);
  EXPECT_STREQ(buffer, "late code");

  // The abort comes 100 ms into the learn, so ignoring it for 300 ms makes the earliest end 400
  // ms.
  struct Case {
    const char* ignoreMs;
    uint64_t atLeastMs;
  } const cases[] = {{"0", 100}, {"300", 400}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ignoreMs);
    sim.set("LEARN_IGNORE_ABORT_MS", c.ignoreMs);
    // The word is still 1 from the case before; left so, the next learn would see an abort from
    // its start.
    abortWord = 0;
    uint64_t start = clock.nowMs();
    clock.at(start + 100, [&] { __atomic_store_n(&abortWord, 1, __ATOMIC_SEQ_CST); });
    EXPECT_EQ(learnIR(device, kTarvexCodeFormatText, buffer, nullptr, 0, &abortWord, 0, 0, 0), 0);
    uint64_t took = clock.nowMs() - start;
    EXPECT_GE(took, c.atLeastMs);
    // The 10 ms of slack bounds the gap between two polls in virtual time.
    EXPECT_LE(took, c.atLeastMs + 10) << "at the first poll after the abort, or after ignoring it";
    EXPECT_EQ(sim.query<int32_t>("tarvexSimLearnAbortWord"), 1);
  }
  std::filesystem::remove(queue);
}

TEST_F(Sim, LearnFaultsFailAtOnceOrLeaveNoNul) {
  std::string queue = tempPath("fault-queue.txt");
  std::string longCode(3000, 'A');
  // The order matters: each successful learn below takes one line, while the LEARN_FAIL call takes
  // none, so "short" is still first afterwards.
  writeWhole(queue, "short\n" + longCode + "\n" + longCode + "\n");
  sim.set("LEARN_QUEUE", queue.c_str());
  sim.set("LEARN_DELAY_MS", "0");
  char buffer[2048];
  volatile int32_t abortWord = 0;

  sim.set("LEARN_FAIL", "1");
  EXPECT_EQ(learnIR(device, kTarvexCodeFormatText, buffer, nullptr, 0, &abortWord, 0, 0, 0), 0);
  EXPECT_EQ(sim.query<uint32_t>("tarvexSimProgressCalls"), 0u);
  sim.set("LEARN_FAIL", "0");

  // No NUL: all 2048 bytes are text, blanks after the code.
  sim.set("LEARN_NO_NUL", "1");
  memset(buffer, 0, sizeof buffer);
  EXPECT_EQ(learnIR(device, kTarvexCodeFormatText, buffer, nullptr, 0, &abortWord, 0, 0, 0), 1);
  // Built with explicit lengths, because there is no NUL at which a plain C string read would
  // stop.
  EXPECT_EQ(std::string(buffer, 5), "short");
  EXPECT_EQ(std::string(buffer + 5, sizeof buffer - 5), std::string(sizeof buffer - 5, ' '));
  EXPECT_EQ(learnIR(device, kTarvexCodeFormatText, buffer, nullptr, 0, &abortWord, 0, 0, 0), 1);
  EXPECT_EQ(std::string(buffer, sizeof buffer), std::string(sizeof buffer, 'A'));
  sim.set("LEARN_NO_NUL", nullptr);

  // A code too long for the buffer is cut to fit with its NUL.
  EXPECT_EQ(learnIR(device, kTarvexCodeFormatText, buffer, nullptr, 0, &abortWord, 0, 0, 0), 1);
  EXPECT_EQ(std::string(buffer), std::string(sizeof buffer - 1, 'A'));

  // The queue is empty and the abort word is 0 by now, so a learn that accepted this handle would
  // wait instead of returning.
  EXPECT_EQ(learnIR(0x7777, kTarvexCodeFormatText, buffer, nullptr, 0, &abortWord, 0, 0, 0), 0)
      << "no such handle";
  std::filesystem::remove(queue);
}

TEST(SimSettings, FileThenEnvironmentThenScriptedKeys) {
  SimDriver sim;
  ASSERT_TRUE(sim.loaded());
  std::string file = tempPath("sim.conf");
  // Mixes line ends, blanks around "=" and after the comma, and a key with and without the
  // TARVEX_SIM_ prefix; all of these have to be read.
  writeWhole(file,
             "# connected transceivers\r\n"
             "DEVICES = Alpha, Beta\r\n"
             "\r\n"
             "DRIVER_VERSION=2640\n"
             "TARVEX_SIM_INTERFACE_VERSION=0x101\n");
  setEnv("TARVEX_SIM_CONFIG", file.c_str());
  setEnv("TARVEX_SIM_DRIVER_VERSION", "2669");
  // The reset reads the file and the environment, so both variables must be set before it. They
  // are cleared right after, before a check can fail, so that later resets do not see them.
  sim.query<void>("tarvexSimReset");
  setEnv("TARVEX_SIM_CONFIG", nullptr);
  setEnv("TARVEX_SIM_DRIVER_VERSION", nullptr);

  auto getDrvInfo = sim.entry<TarvexGetDrvInfoFn>("TARVEXGetDrvInfo");
  auto getDrvVersion = sim.entry<TarvexGetDrvVersionFn>("TARVEXGetDrvVersion");
  auto openEx = sim.entry<TarvexOpenExFn>("TARVEXOpenEx");
  uint32_t word = 0;
  EXPECT_EQ(getDrvInfo(&word), 1);
  EXPECT_EQ(word, 0x101u) << "from the file";
  EXPECT_EQ(getDrvVersion(&word), 1);
  EXPECT_EQ(word, 2669u) << "the environment wins over the file";
  EXPECT_NE(openEx("Beta", 0, 0, 0), kTarvexBadHandle);
  TarvexHandle refused = openEx("Tarvex", 0, 0, 0);
  // Read before any EXPECT, whose own work could change the thread's last error.
  uint32_t error = osLastError();
  EXPECT_EQ(refused, kTarvexBadHandle);
  EXPECT_EQ(error, 0x20000001u) << "not connected";

  // The keys a test sets win until the next reset.
  sim.set("DRIVER_VERSION", "0x0A50");
  EXPECT_EQ(getDrvVersion(&word), 1);
  EXPECT_EQ(word, 2640u);

  // Called directly to see the 0 returned for a refusal. 4294967296 is 2^32, one more than 32 bits
  // hold, and "1,0" contains a call number below 1.
  auto setKey = sim.entry<int (*)(const char*, const char*)>("tarvexSimSet");
  EXPECT_EQ(setKey("NO_SUCH_KEY", "1"), 0);
  EXPECT_EQ(setKey("DRIVER_VERSION", "26x0"), 0);
  EXPECT_EQ(setKey("DRIVER_VERSION", "4294967296"), 0);
  EXPECT_EQ(setKey("TRANSMIT_FAIL", "1,0"), 0);
  EXPECT_EQ(setKey("LEARN_FAIL", "maybe"), 0);
  EXPECT_EQ(getDrvVersion(&word), 1);
  EXPECT_EQ(word, 2640u) << "a refused value changes nothing";

  sim.query<void>("tarvexSimReset");
  EXPECT_EQ(getDrvVersion(&word), 1);
  EXPECT_EQ(word, 2670u) << "the default again, with the environment cleared";
  std::filesystem::remove(file);
}

TEST_F(Sim, RefusedOpenSetsTheThreadsLastError) {
  // OPEN_ERROR is read as hex without a 0x prefix; DEADBEEF checks that a code with its top bit
  // set comes through whole.
  for (const char* code : {"20000001", "20000002", "20000003", "20000004", "DEADBEEF"}) {
    SCOPED_TRACE(code);
    sim.set("OPEN_ERROR", code);
    TarvexHandle refused = openEx("Tarvex", 0, 0, 0);
    uint32_t error = osLastError();
    EXPECT_EQ(refused, kTarvexBadHandle);
    EXPECT_EQ(error, static_cast<uint32_t>(std::stoul(code, nullptr, 16)));
  }
}

}  // namespace
