// Loading and unloading the driver module, all or nothing: a module that
// lacks any required entry point is unloaded again at once.
#include "transceiver/driver_binding.h"

#include "platform/platform.h"

DriverApi driverApi = {};

namespace {

// Fills every entry point of `driverApi` from `module`, in the list's order.
// False when a required entry point is missing; the ones found stay filled.
bool lookUpEntries(void* module) {
  DriverApi& d = driverApi;
#define TARVEX_LOOK_UP(name, required, type) \
  d.name = reinterpret_cast<type>(osFindEntry(module, #name));
  TARVEX_DRIVER_ENTRY_POINTS(TARVEX_LOOK_UP)
#undef TARVEX_LOOK_UP
#define TARVEX_PRESENT_IF_REQUIRED(name, required, type) &&(!(required) || d.name != nullptr)
  return true TARVEX_DRIVER_ENTRY_POINTS(TARVEX_PRESENT_IF_REQUIRED);
#undef TARVEX_PRESENT_IF_REQUIRED
}

}  // namespace

bool acquireDriver() {
  if (driverApi.module != nullptr) {
    ++driverApi.refCount;
    return true;
  }
  void* module = osLoadModule(kDriverModuleName);
  if (module == nullptr) return false;
  if (!lookUpEntries(module)) {
    osFreeModule(module);
    driverApi = DriverApi{};
    return false;
  }
  driverApi.module = module;
  driverApi.refCount = 1;
  return true;
}

void releaseDriver() {
  if (driverApi.module == nullptr) return;
  if (--driverApi.refCount != 0) return;
  osFreeModule(driverApi.module);
  driverApi = DriverApi{};  // entry points are looked up afresh on the next load
}
