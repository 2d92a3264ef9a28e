// On Windows the trace goes to the real debugger output channel. A debug
// viewer in a thread of this process reads it the way any debug viewer
// does: through the DBWIN_BUFFER shared memory and the DBWIN_BUFFER_READY
// and DBWIN_DATA_READY events.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "common/trace.h"
#include "support/debug_viewer_win.h"
#include "transceiver/device_slots.h"

namespace {

TEST(DebugChannel, TraceLinesReachADebugViewer) {
  DebugViewer viewer;
  ASSERT_TRUE(viewer.ready()) << "the DBWIN objects could not be made";

  std::string text = "debug channel check " + std::to_string(GetCurrentProcessId()) + "\n";
  debugTrace(text.c_str());
  EXPECT_TRUE(viewer.waitFor(text, 5000));

  // A formatted line of the plug-in itself: a slot out of range only traces.
  EXPECT_FALSE(openHelper(9));
  EXPECT_TRUE(viewer.waitFor("OpenDevice: 9\n", 5000));
}

}  // namespace
