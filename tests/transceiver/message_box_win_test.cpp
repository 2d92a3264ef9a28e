// On Windows a too old driver shows the real message box: a window captioned
// "Error" with the exact text and one OK button, and openHelper returns
// false only after the user has closed it. Here a second thread is the
// user. Needs a display; CTest runs it under xvfb-run.
#include <windows.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/scoped_os_call.h"
#include "support/os_fake.h"
#include "transceiver/device_slots.h"
#include "transceiver/driver_binding.h"
#include "support/sim_driver.h"

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::Pair;

namespace {

const char kTextDriverTooOld[] =
    "Error: Tarvex Driver Version (tarvexdrv.dll) is incompatible with this plugin. Please make "
    "sure you are using version 2.6.4 or later of the Tarvex API driver!";

using Controls = std::vector<std::pair<std::string, std::string>>;  // (class, text)

BOOL CALLBACK collectControl(HWND child, LPARAM arg) {
  char cls[64] = "";
  char text[1024] = "";
  GetClassNameA(child, cls, sizeof cls);
  GetWindowTextA(child, text, sizeof text);
  reinterpret_cast<Controls*>(arg)->emplace_back(cls, text);
  return TRUE;
}

TEST(VersionMessageBox, ShowsTheErrorAndOpenReturnsOnlyAfterItIsClosed) {
  SimDriver sim;
  ASSERT_TRUE(sim.loaded());
  sim.set("DRIVER_VERSION", "2639");
  OsFake os;  // the trace is captured; the message box stays the real one
  ScopedOsCall<&OsTable::messageBox> realBox(osDefaultTable().messageBox);

  std::atomic<bool> openReturned{false};
  std::atomic<bool> closing{false};
  bool found = false;
  bool returnedWhileShown = false;
  Controls controls;
  std::thread user([&] {
    HWND box = nullptr;
    for (int i = 0; i < 1200 && box == nullptr && !openReturned; ++i) {
      box = FindWindowA("#32770", "Error");
      if (box == nullptr) Sleep(25);
    }
    if (box == nullptr) return;
    found = true;
    EnumChildWindows(box, collectControl, reinterpret_cast<LPARAM>(&controls));
    Sleep(300);  // the open must still be waiting for the box
    returnedWhileShown = openReturned;
    closing = true;
    PostMessageA(box, WM_COMMAND, IDOK, 0);
  });
  bool opened = openHelper(0);
  openReturned = true;
  bool closedFirst = closing;
  user.join();

  ASSERT_TRUE(found) << "no window captioned \"Error\" appeared";
  EXPECT_FALSE(opened);
  EXPECT_TRUE(closedFirst) << "openHelper returned before the box was closed";
  EXPECT_FALSE(returnedWhileShown);
  EXPECT_THAT(controls, Contains(Pair("Static", kTextDriverTooOld)));
  int buttons = 0;
  for (const auto& control : controls) {
    if (control.first == "Button") {
      ++buttons;
      EXPECT_EQ(control.second, "OK");
    }
  }
  EXPECT_EQ(buttons, 1) << "a single OK button";
  EXPECT_THAT(os.trace, ElementsAre("OpenDevice: 0\n", kTextDriverTooOld));
  EXPECT_FALSE(driverLoaded());
}

}  // namespace
