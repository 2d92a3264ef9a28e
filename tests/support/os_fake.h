// A stand-in for the platform layer in tests. While an OsFake lives, the
// module's trace lines, message boxes, quit requests and standard output are
// recorded here instead of reaching the system, heap blocks are counted, and
// any allocation can be made to fail. Everything else stays real unless a
// test swaps more calls with guards of its own (platform/scoped_os_call.h).
#ifndef TARVEX_TESTS_SUPPORT_OS_FAKE_H_
#define TARVEX_TESTS_SUPPORT_OS_FAKE_H_

#include <cstddef>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/scoped_os_call.h"
#include "support/active_fake.h"

class OsFake : public ActiveFake<OsFake> {
 public:
  OsFake();

  // Every text written to the debug channel, one entry per call.
  std::vector<std::string> trace;
  // The trace as one string, as a debug viewer would show it.
  std::string traceText() const;
  void clearTrace() { trace.clear(); }

  // Message boxes shown: (caption, text).
  std::vector<std::pair<std::string, std::string>> messageBoxes;
  // Quit requests posted, and the exit code of the last one.
  int quitRequests = 0;
  int lastQuitCode = -1;
  // What was written to standard output.
  std::string standardOutput;

  // Allocations: calls so far, blocks allocated while the fake lives and not
  // yet released.
  long allocationCalls = 0;
  size_t liveBlocks() const { return live_.size(); }
  // Makes the nth allocation call from now (1 = the next) fail; with
  // `persistent` every later one fails too. 0 switches failures off.
  void failAllocation(long nth, bool persistent = false);
  // Allocations made to fail so far.
  long failedAllocations = 0;

 private:
  friend struct OsFakeCalls;
  ScopedOsCall<&OsTable::debugOutput> debugOutput_;
  ScopedOsCall<&OsTable::messageBox> messageBox_;
  ScopedOsCall<&OsTable::quitRequest> quitRequest_;
  ScopedOsCall<&OsTable::writeStdout> writeStdout_;
  ScopedOsCall<&OsTable::heapAlloc> heapAlloc_;
  ScopedOsCall<&OsTable::heapFree> heapFree_;
  std::set<void*> live_;
  long failAt_ = 0;
  bool failPersistent_ = false;
};

#endif  // TARVEX_TESTS_SUPPORT_OS_FAKE_H_
