// On Windows irhost takes its plug-in's trace in its own process: a debug
// viewer of the session sees none of it while a channel exists (so no text
// waits for a viewer's answer, and irhost processes never compete for the
// session's one debug output), and all of it again once the last channel
// is gone, as it would from any host.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "os/host_os.h"
#include "plugin/plugin_api.h"
#include "support/debug_viewer_win.h"

namespace {

TEST(TraceChannel, KeepsThePluginsTraceFromDebugViewersWhileAChannelExists) {
  DebugViewer viewer;
  ASSERT_TRUE(viewer.ready()) << "the DBWIN objects could not be made";
  auto first = std::make_unique<host::TraceChannel>();
  auto second = std::make_unique<host::TraceChannel>();
  PluginApi api;
  std::string error;
  void* module = loadPlugin(host::defaultPluginPath(), &api, &error);
  ASSERT_NE(module, nullptr) << error;

  std::string read;
  api.InitDevice();
  ASSERT_TRUE(first->start([&](const char* data, size_t size) { read.append(data, size); },
                           &error))
      << error;
  api.InitDevice();
  first->stop();
  first.reset();
  api.InitDevice();  // the second channel still takes it
  second.reset();
  api.InitDevice();

  EXPECT_EQ(read, "InitDevice:\n");
  // Texts reach a viewer in the order written: once the last one is there,
  // none before it is still on its way.
  EXPECT_TRUE(viewer.waitFor("InitDevice:\n", 5000));
  EXPECT_EQ(viewer.count("InitDevice:\n"), 1u);
  host::closeModule(module);
}

}  // namespace
