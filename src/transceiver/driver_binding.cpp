// Loading and unloading the driver module, all or nothing: a module that
// lacks any required entry point is unloaded again at once.
#include "transceiver/driver_binding.h"

#include "platform/platform.h"

DriverApi driverApi = {};

namespace {

template <typename Entry>
void lookUp(void* module, const char* name, Entry& entry) {
  entry = reinterpret_cast<Entry>(osFindEntry(module, name));
}

// Fills every entry point of `driverApi` from `module`. False when one of
// the ten required entry points is missing (TARVEXOpenEx is optional).
bool lookUpEntries(void* module) {
  DriverApi& d = driverApi;
  lookUp(module, "TARVEXOpen", d.open);
  lookUp(module, "TARVEXClose", d.close);
  lookUp(module, "TARVEXGetDrvInfo", d.getDrvInfo);
  lookUp(module, "TARVEXGetTARVEXInfo", d.getInfo);
  lookUp(module, "TARVEXGetTARVEXConfig", d.getConfig);
  lookUp(module, "TARVEXSetTARVEXConfig", d.setConfig);
  lookUp(module, "TARVEXSetReceiveCallback", d.setReceiveCallback);
  lookUp(module, "TARVEXTransmitIR", d.transmitIR);
  lookUp(module, "TARVEXLearnIR", d.learnIR);
  lookUp(module, "TARVEXGetDrvVersion", d.getDrvVersion);
  lookUp(module, "TARVEXOpenEx", d.openEx);
  return d.open && d.close && d.getDrvInfo && d.getInfo && d.getConfig && d.setConfig &&
         d.setReceiveCallback && d.transmitIR && d.learnIR && d.getDrvVersion;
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
