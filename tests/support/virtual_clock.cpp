// The virtual clock's state lives in static storage, not in the object, so
// that a driver thread that outlives a failed test never touches freed
// memory: the object only switches it on and off.
#include "support/virtual_clock.h"

#include <cassert>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace {

enum class Running { kOff, kDriverSleeps, kPluginWaits };

struct ClockState {
  std::mutex mutex;
  std::condition_variable changed;
  Running running = Running::kOff;
  uint64_t now = 0;
  bool driverAsleep = false;  // kPluginWaits: a driver thread waits for wakeAt
  uint64_t wakeAt = 0;
  std::vector<std::pair<uint64_t, std::function<void()>>> actions;  // kDriverSleeps
  OsWaitResult (*realWait)(OsThread*, uint32_t) = nullptr;
};

ClockState clockState;

uint64_t clockNow() {
  std::lock_guard<std::mutex> lock(clockState.mutex);
  return clockState.now;
}

// The driver's sleep. Off, or driven by the driver, it moves the clock on
// by `ms` and runs the actions due; driven by the plug-in's waits, it
// blocks until a wait has moved the clock to its wake-up time.
void clockSleep(uint32_t ms) {
  ClockState& c = clockState;
  std::unique_lock<std::mutex> lock(c.mutex);
  if (c.running != Running::kPluginWaits) {
    c.now += ms;
    std::vector<std::function<void()>> due;
    for (size_t i = 0; i < c.actions.size();) {
      if (c.actions[i].first <= c.now) {
        due.push_back(std::move(c.actions[i].second));
        c.actions.erase(c.actions.begin() + static_cast<std::ptrdiff_t>(i));
      } else {
        ++i;
      }
    }
    lock.unlock();
    for (auto& action : due) action();
    std::this_thread::yield();  // lets the plug-in's thread run beside a driver that polls
    return;
  }
  c.wakeAt = c.now + ms;
  c.driverAsleep = true;
  c.changed.notify_all();
  c.changed.wait(lock, [&c] { return c.now >= c.wakeAt || c.running != Running::kPluginWaits; });
  c.driverAsleep = false;
}

// The plug-in's timed wait on the clock: moves it from one wake-up of the
// sleeping driver to the next, and at most by `milliseconds`. Between two
// moves the driver runs (in real time) until it is asleep again, past the
// clock, or its thread has ended: kOsWaitEnded then, with the clock where
// the driver returned. A failed real wait gives kOsWaitFailed.
OsWaitResult clockWait(OsThread* thread, uint32_t milliseconds) {
  ClockState& c = clockState;
  const uint64_t limit = clockNow() + milliseconds;
  for (;;) {
    for (;;) {
      {
        std::unique_lock<std::mutex> lock(c.mutex);
        if (c.changed.wait_for(lock, std::chrono::milliseconds(1),
                               [&c] { return c.driverAsleep && c.wakeAt > c.now; })) {
          break;
        }
      }
      OsWaitResult ended = c.realWait(thread, 0);
      if (ended != kOsWaitTimedOut) return ended;
    }
    std::lock_guard<std::mutex> lock(c.mutex);
    if (c.wakeAt > limit) {
      c.now = limit;
      return kOsWaitTimedOut;
    }
    c.now = c.wakeAt;
    c.changed.notify_all();
  }
}

}  // namespace

VirtualClock::VirtualClock(const SimDriver& sim, Mode mode) : sim_(sim) {
  {
    std::lock_guard<std::mutex> lock(clockState.mutex);
    assert(clockState.running == Running::kOff && "one VirtualClock at a time");
    clockState.running = mode == kPluginWaits ? Running::kPluginWaits : Running::kDriverSleeps;
    clockState.now = 0;
    clockState.driverAsleep = false;
    clockState.actions.clear();
    clockState.realWait = osTable.waitThread;
  }
  if (mode == kPluginWaits) pluginWait_.emplace(clockWait);
  sim_.entry<void (*)(uint64_t(*)(void), void (*)(uint32_t))>("tarvexSimUseClock")(clockNow,
                                                                                   clockSleep);
}

VirtualClock::~VirtualClock() {
  sim_.entry<void (*)(uint64_t(*)(void), void (*)(uint32_t))>("tarvexSimUseClock")(nullptr,
                                                                                   nullptr);
  pluginWait_.reset();
  std::lock_guard<std::mutex> lock(clockState.mutex);
  clockState.running = Running::kOff;
  clockState.actions.clear();
  clockState.changed.notify_all();
}

uint64_t VirtualClock::nowMs() const { return clockNow(); }

void VirtualClock::at(uint64_t atMs, std::function<void()> action) {
  std::lock_guard<std::mutex> lock(clockState.mutex);
  clockState.actions.emplace_back(atMs, std::move(action));
}
