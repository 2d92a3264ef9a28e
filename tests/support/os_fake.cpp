// The platform fake: its calls record what the module asks of the system.
#include "support/os_fake.h"

struct OsFakeCalls {
  static void debugOutput(const char* text) { OsFake::current()->trace.emplace_back(text); }
  static void messageBox(const char* text, const char* caption) {
    OsFake::current()->messageBoxes.emplace_back(caption, text);
  }
  static void quitRequest(int code) {
    OsFake* f = OsFake::current();
    ++f->quitRequests;
    f->lastQuitCode = code;
  }
  static void writeStdout(const char* text) { OsFake::current()->standardOutput += text; }
  static void* heapAlloc(size_t size) {
    OsFake* f = OsFake::current();
    ++f->allocationCalls;
    // The counter already includes this call, so it compares directly with failAt_, and failed
    // calls use up numbers too.
    if (f->failAt_ > 0) {
      bool fail =
          f->failPersistent_ ? f->allocationCalls >= f->failAt_ : f->allocationCalls == f->failAt_;
      if (fail) {
        ++f->failedAllocations;
        return nullptr;
      }
    }
    void* block = f->heapAlloc_.previous()(size);
    // Null stays out of the set, so a failed allocation is not counted as a live block.
    if (block != nullptr) f->live_.insert(block);
    return block;
  }
  static void heapFree(void* block) {
    OsFake* f = OsFake::current();
    // A block from before the fake is not in the set; erasing it does nothing and it is still
    // released.
    f->live_.erase(block);
    f->heapFree_.previous()(block);
  }
};

OsFake::OsFake()
    : debugOutput_(OsFakeCalls::debugOutput),
      messageBox_(OsFakeCalls::messageBox),
      quitRequest_(OsFakeCalls::quitRequest),
      writeStdout_(OsFakeCalls::writeStdout),
      heapAlloc_(OsFakeCalls::heapAlloc),
      heapFree_(OsFakeCalls::heapFree) {}

std::string OsFake::traceText() const {
  std::string all;
  for (const std::string& line : trace) all += line;
  return all;
}

void OsFake::failAllocation(long nth, bool persistent) {
  // The relative number becomes an absolute one: after 10 calls, nth 2 gives 12, so call 11 passes
  // and call 12 fails. Call 13 passes again unless persistent is set.
  failAt_ = nth == 0 ? 0 : allocationCalls + nth;
  failPersistent_ = persistent;
}
