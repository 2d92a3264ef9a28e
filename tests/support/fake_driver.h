// An in-process stand-in for the driver module "tarvexdrv". While a
// FakeDriver lives, loading "tarvexdrv" through the platform table gives a
// fake module whose entry points are the functions of this fake; a test sets
// what they answer (versions, a refused open with its last-error code, a
// learned code) and reads what they were asked. Other module names load as
// before. Construct it after an OsFake and let it end before that.
#ifndef TARVEX_TESTS_SUPPORT_FAKE_DRIVER_H_
#define TARVEX_TESTS_SUPPORT_FAKE_DRIVER_H_

#include <string>
#include <vector>

#include "platform/scoped_os_call.h"
#include "support/active_fake.h"
#include "tarvexdrv.h"

class FakeDriver : public ActiveFake<FakeDriver> {
 public:
  FakeDriver();

  // What the driver answers.
  bool installed = true;  // false: the module does not load
  uint32_t interfaceVersion = kTarvexInterfaceVersion;
  uint32_t driverVersion = 2670;                  // new enough for every slot
  bool refuseOpen = false;                        // TARVEXOpenEx returns -1 ...
  uint32_t openError = kTarvexErrorNotConnected;  // ... with this last-error code
  std::string learnedCode = "0000 006D 0000 0002 0010 0020 0010 0400";  // "" fails a learn

  // What the driver was asked.
  int loads = 0;
  int unloads = 0;
  std::vector<std::string> opened;  // device names given to TARVEXOpenEx, in order
  std::vector<TarvexHandle> closed;
  struct Transmit {
    TarvexHandle device;
    std::string code;
    int32_t repeats;
  };
  std::vector<Transmit> transmitted;

  // The handle TARVEXOpenEx gives for the nth open (0 = the first).
  static TarvexHandle handleOf(size_t n) { return static_cast<TarvexHandle>(0x100 + n); }

 private:
  friend struct FakeDriverCalls;
  ScopedOsCall<&OsTable::loadModule> loadModule_;
  ScopedOsCall<&OsTable::findEntry> findEntry_;
  ScopedOsCall<&OsTable::freeModule> freeModule_;
  ScopedOsCall<&OsTable::lastError> lastError_;
  uint32_t driverLastError_ = 0;
};

#endif  // TARVEX_TESTS_SUPPORT_FAKE_DRIVER_H_
