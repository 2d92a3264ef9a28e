#include "trace_collector.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <thread>

namespace {

std::string readBack(FILE* f) {
  std::rewind(f);
  std::string text;
  char buffer[256];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) text.append(buffer, n);
  return text;
}

// The channel may cut its text anywhere, a mark included.
TEST(TraceCollector, SeparatesMarksFromTraceCutAnywhere) {
  TraceCollector probe(nullptr);
  uint64_t first = 0;
  uint64_t second = 0;
  std::string stream = "OpenDevice: 0\n" + probe.newMark(&first) + "Head = 0" +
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
    EXPECT_EQ(trace.take(), "OpenDevice: 0\nHead = 0PlayCommand: DONE\n");
    EXPECT_EQ(trace.take(), "");
    EXPECT_EQ(readBack(echo), "OpenDevice: 0\nHead = 0PlayCommand: DONE\n");
    std::fclose(echo);
  }
}

TEST(TraceCollector, TakeReturnsWhatCameBeforeTheMark) {
  TraceCollector trace(nullptr);
  uint64_t id = 0;
  std::string mark = trace.newMark(&id);
  EXPECT_FALSE(trace.waitForMark(id, 0));
  std::thread reader([&] {
    std::string piece = "FreeRemotes:\n" + mark;
    trace.feed(piece.data(), piece.size());
  });
  EXPECT_TRUE(trace.waitForMark(id, 5000));
  reader.join();
  EXPECT_EQ(trace.take(), "FreeRemotes:\n");
}

}  // namespace
