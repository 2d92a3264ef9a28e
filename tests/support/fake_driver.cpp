#include "support/fake_driver.h"

#include <cassert>
#include <cstring>

namespace {
FakeDriver* active = nullptr;
// The fake module's handle: any distinct non-null address.
char fakeModule;
}  // namespace

struct FakeDriverCalls {
  static void* loadModule(const char* bareName) {
    if (strcmp(bareName, "tarvexdrv") != 0) return active->saved_.loadModule(bareName);
    if (!active->installed) return nullptr;
    ++active->loads;
    return &fakeModule;
  }
  static void* findEntry(void* module, const char* name);
  static void freeModule(void* module) {
    if (module != &fakeModule) return active->saved_.freeModule(module);
    ++active->unloads;
  }
  static uint32_t lastError() { return active->lastError_; }

  static int32_t TARVEX_DRV_CALL getDrvInfo(uint32_t* version) {
    *version = active->interfaceVersion;
    return 1;
  }
  static int32_t TARVEX_DRV_CALL getDrvVersion(uint32_t* version) {
    *version = active->driverVersion;
    return 1;
  }
  static TarvexHandle TARVEX_DRV_CALL openEx(const char* name, uintptr_t, uintptr_t, uintptr_t) {
    active->opened.emplace_back(name);
    if (active->refuseOpen) {
      active->lastError_ = active->openError;
      return kTarvexBadHandle;
    }
    return FakeDriver::handleOf(active->opened.size() - 1);
  }
  static int32_t TARVEX_DRV_CALL close(TarvexHandle device) {
    active->closed.push_back(device);
    return 1;
  }
  static int32_t TARVEX_DRV_CALL learnIR(TarvexHandle, uint32_t, char* buffer, TarvexLearnProgress,
                                         uintptr_t, volatile int32_t*, uintptr_t, uintptr_t,
                                         uintptr_t) {
    const std::string& code = active->learnedCode;
    if (code.empty() || code.size() >= 2048) return 0;
    memcpy(buffer, code.c_str(), code.size() + 1);
    return 1;
  }
  static int32_t TARVEX_DRV_CALL transmitIR(TarvexHandle device, const char* code, uint32_t,
                                            int32_t repeats, uintptr_t, uintptr_t, uintptr_t,
                                            uintptr_t) {
    active->transmitted.push_back({device, code, repeats});
    return 1;
  }
  // The entry points the plug-in looks up but never calls.
  static TarvexHandle TARVEX_DRV_CALL open(const char*) { return kTarvexBadHandle; }
  static int32_t TARVEX_DRV_CALL getInfo(TarvexHandle, void*) { return 0; }
  static int32_t TARVEX_DRV_CALL getConfig(TarvexHandle, void*) { return 0; }
  static int32_t TARVEX_DRV_CALL setConfig(TarvexHandle, const void*) { return 0; }
  static int32_t TARVEX_DRV_CALL setReceiveCallback(TarvexHandle, void*, uintptr_t) { return 0; }
};

void* FakeDriverCalls::findEntry(void* module, const char* name) {
  if (module != &fakeModule) return active->saved_.findEntry(module, name);
  struct Entry {
    const char* name;
    void* address;
  };
  const Entry entries[] = {
      {"TARVEXOpen", reinterpret_cast<void*>(&open)},
      {"TARVEXClose", reinterpret_cast<void*>(&close)},
      {"TARVEXGetDrvInfo", reinterpret_cast<void*>(&getDrvInfo)},
      {"TARVEXGetTARVEXInfo", reinterpret_cast<void*>(&getInfo)},
      {"TARVEXGetTARVEXConfig", reinterpret_cast<void*>(&getConfig)},
      {"TARVEXSetTARVEXConfig", reinterpret_cast<void*>(&setConfig)},
      {"TARVEXSetReceiveCallback", reinterpret_cast<void*>(&setReceiveCallback)},
      {"TARVEXTransmitIR", reinterpret_cast<void*>(&transmitIR)},
      {"TARVEXLearnIR", reinterpret_cast<void*>(&learnIR)},
      {"TARVEXGetDrvVersion", reinterpret_cast<void*>(&getDrvVersion)},
      {"TARVEXOpenEx", reinterpret_cast<void*>(&openEx)},
  };
  for (const Entry& e : entries) {
    if (strcmp(e.name, name) == 0) return e.address;
  }
  return nullptr;
}

FakeDriver::FakeDriver() : saved_(osTable) {
  assert(active == nullptr && "one FakeDriver at a time");
  active = this;
  osTable.loadModule = FakeDriverCalls::loadModule;
  osTable.findEntry = FakeDriverCalls::findEntry;
  osTable.freeModule = FakeDriverCalls::freeModule;
  osTable.lastError = FakeDriverCalls::lastError;
}

FakeDriver::~FakeDriver() {
  osTable.loadModule = saved_.loadModule;
  osTable.findEntry = saved_.findEntry;
  osTable.freeModule = saved_.freeModule;
  osTable.lastError = saved_.lastError;
  active = nullptr;
}

FakeDriver* FakeDriver::current() { return active; }
