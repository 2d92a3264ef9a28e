// The collector: the tool's marks taken out of the trace wherever the
// channel cuts it, the rest shown and read as it comes.
#include "plugin/trace_collector.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <thread>

#include "support/test_files.h"

namespace {

TEST(TraceCollector, SeparatesMarksFromTraceCutAnywhere) {
  TraceCollector probe(nullptr);
  uint64_t first = 0;
  uint64_t second = 0;
  std::string stream = "OpenDevice: 0\n" + probe.newMark(&first) +
                       "Tx_Repeats = 4\n>>PlayCommand -- TransmitIR Failed:\n0000 006D" +
                       probe.newMark(&second) + "PlayCommand: DONE\n";
  for (size_t cut = 0; cut <= stream.size(); ++cut) {
    SCOPED_TRACE(cut);
    FILE* echo = std::tmpfile();
    ASSERT_NE(echo, nullptr);
    TraceCollector trace(echo);
    uint64_t id = 0;
    trace.newMark(&id);
    trace.newMark(&id);
    trace.feed(stream.data(), cut);
    trace.feed(stream.data() + cut, stream.size() - cut);
    EXPECT_TRUE(trace.waitForMark(second, 0));
    EXPECT_EQ(trace.takeFindings().sendFailures, 1);
    EXPECT_EQ(trace.takeFindings().sendFailures, 0);
    EXPECT_EQ(readStream(echo),
              "OpenDevice: 0\nTx_Repeats = 4\n>>PlayCommand -- TransmitIR Failed:\n0000 006D"
              "PlayCommand: DONE\n");
    std::fclose(echo);
  }
}

TEST(TraceCollector, WaitEndsWhenTheMarkComesFromAnotherThread) {
  TraceCollector trace(nullptr);
  uint64_t id = 0;
  std::string mark = trace.newMark(&id);
  EXPECT_FALSE(trace.waitForMark(id, 0));
  std::thread reader([&] {
    std::string piece = "OpenDevice: 0\nError: Unable to retrieve Tarvex Driver Version!" + mark;
    trace.feed(piece.data(), piece.size());
  });
  EXPECT_TRUE(trace.waitForMark(id, 5000));
  // The wait can end while `feed` is still running, so the join comes before the findings are
  // taken.
  reader.join();
  EXPECT_EQ(trace.takeFindings().openFailure, "Error: Unable to retrieve Tarvex Driver Version!");
}

// The tool's message after a shown text without a line end goes on a line
// of its own, once.
TEST(TraceCollector, TellsOnceWhenTheShownTraceStopsInsideALine) {
  FILE* echo = std::tmpfile();
  ASSERT_NE(echo, nullptr);
  TraceCollector trace(echo);
  std::string text = "LoadRemotes: a.remotes\nHead = 0";
  trace.feed(text.data(), text.size());
  EXPECT_TRUE(trace.endShownLine());
  EXPECT_FALSE(trace.endShownLine());
  std::fclose(echo);
}

}  // namespace
