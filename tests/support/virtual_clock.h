// Virtual time for learning against the simulated driver, so that no learn
// test waits for the real clock and none can fail on a busy machine. While a
// VirtualClock lives, the simulator's learn (its delay, its 10 ms polls, an
// abort it ignores for a while) runs on it instead of the system's clock, in
// one of two ways:
//  - kDriverSleeps: each sleep of the driver moves the clock on at once by
//    what it sleeps, so the driver runs flat out in real time; actions set
//    with at() run on the sleeping thread when their time comes.
//  - kPluginWaits: the clock moves only in the plug-in's timed wait, which
//    it takes over (osTable.waitThread) for its life. A wait moves the clock
//    from one wake-up of the sleeping driver to the next, letting the driver
//    run in between until it sleeps again or its thread ends, and at most by
//    the wait's limit. The plug-in's time limit and the driver's delays then
//    count on one clock, to the millisecond, as they would in real time.
// One clock at a time, and one sleeping driver thread. Construct it after
// the OsFake and the SimDriver and let it end before them.
#ifndef TARVEX_TESTS_SUPPORT_VIRTUAL_CLOCK_H_
#define TARVEX_TESTS_SUPPORT_VIRTUAL_CLOCK_H_

#include <stdint.h>

#include <functional>
#include <optional>

#include "platform/scoped_os_call.h"
#include "support/sim_driver.h"

class VirtualClock {
 public:
  enum Mode { kDriverSleeps, kPluginWaits };

  // Starts at 0 and hands itself to `sim`'s learn; kPluginWaits also takes
  // over the plug-in's timed wait.
  VirtualClock(const SimDriver& sim, Mode mode);
  // Gives the simulator the system's clock and the plug-in its wait back. A
  // driver thread still asleep on this clock is let go, its sleeps passing
  // at once from then on.
  ~VirtualClock();
  VirtualClock(const VirtualClock&) = delete;
  VirtualClock& operator=(const VirtualClock&) = delete;

  // Milliseconds since the start.
  uint64_t nowMs() const;

  // kDriverSleeps: runs `action` once, on the driver's thread, at the end of
  // the first sleep that brings the clock to `atMs` or past it.
  void at(uint64_t atMs, std::function<void()> action);

 private:
  const SimDriver& sim_;
  std::optional<ScopedOsCall<&OsTable::waitThread>> pluginWait_;  // kPluginWaits only
};

#endif  // TARVEX_TESTS_SUPPORT_VIRTUAL_CLOCK_H_
