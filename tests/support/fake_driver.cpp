// The fake driver's calls: while a FakeDriver lives, the platform table's
// module calls answer for "tarvexdrv" with a fake module whose entry points
// are the functions here, one for each entry point of the interface's list.
#include "support/fake_driver.h"

#include <cstring>

namespace {
// The fake module's handle: any distinct non-null address.
char fakeModule;
}  // namespace

struct FakeDriverCalls {
  static void* loadModule(const char* bareName) {
    FakeDriver* fake = FakeDriver::current();
    if (strcmp(bareName, "tarvexdrv") != 0) return fake->loadModule_.previous()(bareName);
    if (!fake->installed) return nullptr;
    ++fake->loads;
    return &fakeModule;
  }
  static void* findEntry(void* module, const char* name);
  static void freeModule(void* module) {
    FakeDriver* fake = FakeDriver::current();
    if (module != &fakeModule) return fake->freeModule_.previous()(module);
    ++fake->unloads;
  }
  static uint32_t lastError() { return FakeDriver::current()->driverLastError_; }

  static int32_t TARVEX_DRV_CALL TARVEXGetDrvInfo(uint32_t* version) {
    *version = FakeDriver::current()->interfaceVersion;
    return 1;
  }
  static int32_t TARVEX_DRV_CALL TARVEXGetDrvVersion(uint32_t* version) {
    *version = FakeDriver::current()->driverVersion;
    return 1;
  }
  static TarvexHandle TARVEX_DRV_CALL TARVEXOpenEx(const char* name, uintptr_t, uintptr_t,
                                                   uintptr_t) {
    FakeDriver* fake = FakeDriver::current();
    fake->opened.emplace_back(name);
    if (fake->refuseOpen) {
      fake->driverLastError_ = fake->openError;
      return kTarvexBadHandle;
    }
    return FakeDriver::handleOf(fake->opened.size() - 1);
  }
  static int32_t TARVEX_DRV_CALL TARVEXClose(TarvexHandle device) {
    FakeDriver::current()->closed.push_back(device);
    return 1;
  }
  static int32_t TARVEX_DRV_CALL TARVEXLearnIR(TarvexHandle, uint32_t, char* buffer,
                                               TarvexLearnProgress, uintptr_t, volatile int32_t*,
                                               uintptr_t, uintptr_t, uintptr_t) {
    const std::string& code = FakeDriver::current()->learnedCode;
    if (code.empty() || code.size() >= 2048) return 0;
    memcpy(buffer, code.c_str(), code.size() + 1);
    return 1;
  }
  static int32_t TARVEX_DRV_CALL TARVEXTransmitIR(TarvexHandle device, const char* code, uint32_t,
                                                  int32_t repeats, uintptr_t, uintptr_t, uintptr_t,
                                                  uintptr_t) {
    FakeDriver::current()->transmitted.push_back({device, code, repeats});
    return 1;
  }
  // The entry points the plug-in looks up but never calls.
  static TarvexHandle TARVEX_DRV_CALL TARVEXOpen(const char*) { return kTarvexBadHandle; }
  static int32_t TARVEX_DRV_CALL TARVEXGetTARVEXInfo(TarvexHandle, void*) { return 0; }
  static int32_t TARVEX_DRV_CALL TARVEXGetTARVEXConfig(TarvexHandle, void*) { return 0; }
  static int32_t TARVEX_DRV_CALL TARVEXSetTARVEXConfig(TarvexHandle, const void*) { return 0; }
  static int32_t TARVEX_DRV_CALL TARVEXSetReceiveCallback(TarvexHandle, void*, uintptr_t) {
    return 0;
  }
};

void* FakeDriverCalls::findEntry(void* module, const char* name) {
  if (module != &fakeModule) return FakeDriver::current()->findEntry_.previous()(module, name);
  struct Entry {
    const char* name;
    void* address;
  };
  // One row per entry point of the interface's list; a fake function of
  // another type than the list's does not compile.
  const Entry entries[] = {
#define FAKE_DRIVER_ENTRY(name, required, type) \
  {#name, reinterpret_cast<void*>(static_cast<type>(&FakeDriverCalls::name))},
      TARVEX_DRIVER_ENTRY_POINTS(FAKE_DRIVER_ENTRY)
#undef FAKE_DRIVER_ENTRY
  };
  for (const Entry& e : entries) {
    if (strcmp(e.name, name) == 0) return e.address;
  }
  return nullptr;
}

FakeDriver::FakeDriver()
    : loadModule_(FakeDriverCalls::loadModule),
      findEntry_(FakeDriverCalls::findEntry),
      freeModule_(FakeDriverCalls::freeModule),
      lastError_(FakeDriverCalls::lastError) {}
