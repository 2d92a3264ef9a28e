// irhost's trace channel with the real plug-in module: the trace of the
// calls made while it is started, from any thread, and nothing of the
// calls before or after.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <thread>

#include "os/host_os.h"
#include "plugin/plugin_api.h"
#include "plugin/trace_collector.h"
#include "support/test_files.h"

namespace {

TEST(TraceChannel, GivesTheTraceOfTheCallsWhileStartedAndNoneBeforeOrAfter) {
  host::TraceChannel channel;  // before the module, as a session makes it
  PluginApi api;
  std::string error;
  void* module = loadPlugin(host::defaultPluginPath(), &api, &error);
  ASSERT_NE(module, nullptr) << error;
  FILE* echo = std::tmpfile();
  ASSERT_NE(echo, nullptr);
  TraceCollector trace(echo);

  api.InitDevice();
  ASSERT_TRUE(channel.start([&](const char* data, size_t size) { trace.feed(data, size); },
                            &error))
      << error;
  api.InitDevice();
  std::thread([&] { api.FindBitRate(); }).join();
  uint64_t id = 0;
  channel.write(trace.newMark(&id));
  EXPECT_TRUE(trace.waitForMark(id, 5000));
  channel.stop();
  api.CanMacroTune();

  EXPECT_EQ(readStream(echo), "InitDevice:\nFindBitRate:\n");
  std::fclose(echo);
  host::closeModule(module);
}

}  // namespace
