#include "support/os_fake.h"

#include <cassert>

namespace {
OsFake* active = nullptr;
}

struct OsFakeCalls {
  static void debugOutput(const char* text) { active->trace.emplace_back(text); }
  static void messageBox(const char* text, const char* caption) {
    active->messageBoxes.emplace_back(caption, text);
  }
  static void quitRequest(int code) {
    ++active->quitRequests;
    active->lastQuitCode = code;
  }
  static void writeStdout(const char* text) { active->standardOutput += text; }
  static void* heapAlloc(size_t size) {
    OsFake* f = active;
    ++f->allocationCalls;
    if (f->failAt_ > 0) {
      bool fail =
          f->failPersistent_ ? f->allocationCalls >= f->failAt_ : f->allocationCalls == f->failAt_;
      if (fail) {
        ++f->failedAllocations;
        return nullptr;
      }
    }
    void* block = f->saved_.heapAlloc(size);
    if (block != nullptr) f->live_.insert(block);
    return block;
  }
  static void heapFree(void* block) {
    active->live_.erase(block);
    active->saved_.heapFree(block);
  }
};

OsFake::OsFake() : saved_(osTable) {
  assert(active == nullptr && "one OsFake at a time");
  active = this;
  osTable.debugOutput = OsFakeCalls::debugOutput;
  osTable.messageBox = OsFakeCalls::messageBox;
  osTable.quitRequest = OsFakeCalls::quitRequest;
  osTable.writeStdout = OsFakeCalls::writeStdout;
  osTable.heapAlloc = OsFakeCalls::heapAlloc;
  osTable.heapFree = OsFakeCalls::heapFree;
}

OsFake::~OsFake() {
  osTable = saved_;
  active = nullptr;
}

OsFake* OsFake::current() { return active; }

std::string OsFake::traceText() const {
  std::string all;
  for (const std::string& line : trace) all += line;
  return all;
}

void OsFake::failAllocation(long nth, bool persistent) {
  failAt_ = nth == 0 ? 0 : allocationCalls + nth;
  failPersistent_ = persistent;
}
