/*
 * Checks the trace functions in two ways. Most cases put an OsFake in place first, so the texts
 * that debugTrace and traceFormat send out land in its list, and its block count shows whether
 * memory taken for a long line came back. The last case calls the default OS table directly and
 * catches the process's stderr in a temporary file, judging the TARVEX_TRACE switch by what
 * arrived there.
 */
#include "common/trace.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/platform.h"
#include "support/os_fake.h"
#include "support/test_files.h"

#if !defined(_WIN32)
#include <unistd.h>
#endif

using ::testing::ElementsAre;

TEST(Trace, PlainTextGoesOutUnchanged) {
  OsFake os;
  debugTrace("0000 006D 0000 0002");
  debugTrace("line\n");
  EXPECT_THAT(os.trace, ElementsAre("0000 006D 0000 0002", "line\n"));
}

TEST(Trace, FormattedLineFitsItsBuffer) {
  OsFake os;
  traceFormat(kTraceLineSize, "GetDevNo(%s)=%d\n", "TV", 3);
  EXPECT_THAT(os.trace, ElementsAre("GetDevNo(TV)=3\n"));
  EXPECT_EQ(os.liveBlocks(), 0u);
}

TEST(Trace, LinesLongerThanTheirBufferAreWrittenWhole) {
  for (size_t size : {kTraceLineSize, kTracePathLineSize}) {
    SCOPED_TRACE(size);
    // A fresh fake for each size keeps the trace list at one entry per pass.
    OsFake os;
    std::string name(5000, 'n');
    traceFormat(size, "SetDevNo(%s,%d)\n", name.c_str(), 7);
    ASSERT_EQ(os.trace.size(), 1u);
    EXPECT_EQ(os.trace[0], "SetDevNo(" + name + ",7)\n");
    EXPECT_EQ(os.liveBlocks(), 0u) << "the long line's block is released";
  }
}

TEST(Trace, LongLineIsCutNotQuitWhenNoMemoryCanBeHad) {
  OsFake os;
  os.failAllocation(1, true);
  std::string path(1000, 'p');
  traceFormat(kTracePathLineSize, "LoadRemotes: %s\n", path.c_str());
  ASSERT_EQ(os.trace.size(), 1u);
  // The cut line fills its buffer except for one place, which the terminating NUL takes.
  EXPECT_EQ(os.trace[0].size(), kTracePathLineSize - 1);
  EXPECT_EQ(os.trace[0].rfind("LoadRemotes: ppp", 0), 0u);
  EXPECT_EQ(os.quitRequests, 0);
}

#if !defined(_WIN32)
// A host switches the Linux trace on and off between calls with the
// environment; each text looks at the switch as it is then.
TEST(Trace, LinuxSwitchIsReadForEveryText) {
  FILE* sink = std::tmpfile();
  ASSERT_NE(sink, nullptr);
  std::fflush(stderr);
  int saved = dup(STDERR_FILENO);
  ASSERT_GE(saved, 0);
  dup2(fileno(sink), STDERR_FILENO);
  const OsTable& os = osDefaultTable();
  setenv("TARVEX_TRACE", "1", 1);
  os.debugOutput("on ");
  unsetenv("TARVEX_TRACE");
  os.debugOutput("off ");
  setenv("TARVEX_TRACE", "", 1);
  os.debugOutput("empty ");
  setenv("TARVEX_TRACE", "1", 1);
  os.debugOutput("on again");
  unsetenv("TARVEX_TRACE");
  // Buffered text must reach the sink before descriptor 2 is pointed back, or it would go to the
  // real stderr and miss the comparison.
  std::fflush(stderr);
  dup2(saved, STDERR_FILENO);
  close(saved);

  std::string text = readStream(sink);
  std::fclose(sink);
  EXPECT_EQ(text, "on on again");
}
#endif
