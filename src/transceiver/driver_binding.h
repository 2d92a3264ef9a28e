// The binding to the driver module: loaded on demand, its entry points
// looked up by name on every load, and kept loaded exactly as long as some
// device slot holds a reference to it.
#ifndef TARVEX_TRANSCEIVER_DRIVER_BINDING_H_
#define TARVEX_TRANSCEIVER_DRIVER_BINDING_H_

#include <stdint.h>

#include "tarvexdrv.h"

// The loaded driver: one member per entry point, named as the entry point
// (`driverApi.TARVEXTransmitIR`). Every entry point is null while `module`
// is null and is never used after the module has been unloaded. The plug-in
// calls six of them; the others are only looked up, and TARVEXOpenEx, the
// optional one, may be null while the module is loaded.
struct DriverApi {
  void* module;       // null while not loaded
  uint32_t refCount;  // one per open slot
#define TARVEX_DRIVER_API_MEMBER(name, required, type) type name;
  TARVEX_DRIVER_ENTRY_POINTS(TARVEX_DRIVER_API_MEMBER)
#undef TARVEX_DRIVER_API_MEMBER
};

extern DriverApi driverApi;

// The driver's module name, without prefix or extension.
constexpr const char* kDriverModuleName = "tarvexdrv";

// Takes a reference to the driver module, loading it and looking up its
// entry points when it is not loaded. False when the module cannot be loaded
// or lacks a required entry point; nothing is held then.
bool acquireDriver();

// Gives one reference back; the last one unloads the module. Does nothing
// while the module is not loaded.
void releaseDriver();

// True while the driver module is loaded.
inline bool driverLoaded() { return driverApi.module != nullptr; }

#endif  // TARVEX_TRANSCEIVER_DRIVER_BINDING_H_
