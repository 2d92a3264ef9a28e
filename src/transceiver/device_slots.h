// The eight device slots: one open transceiver each, opened with the
// driver's version checks and closed again, holding one reference to the
// driver module per open slot.
#ifndef TARVEX_TRANSCEIVER_DEVICE_SLOTS_H_
#define TARVEX_TRANSCEIVER_DEVICE_SLOTS_H_

#include <stdint.h>

#include "tarvexdrv.h"

constexpr int kDeviceSlotCount = 8;

// Lowest driver versions: slot 0 needs 2.6.4, slots 1 to 7 need 2.6.7.
constexpr uint32_t kMinDriverVersionFirstSlot = 2640;
constexpr uint32_t kMinDriverVersionOtherSlots = 2670;

// Each slot holds 0 (closed), kTarvexBadHandle (the driver refused the last
// open of the slot) or the handle of an open transceiver.
extern TarvexHandle hDrvHandle[kDeviceSlotCount];

// What the last version check read.
extern uint32_t interfaceVersion;
extern uint32_t driverVersion;

// True when the slot holds an open transceiver (neither 0 nor refused).
bool slotOpen(int32_t slot);

// Opens the transceiver of `slot` (0 to 7): "Tarvex" for slot 0, "Tarvex-2"
// to "Tarvex-8" for slots 1 to 7. True at once, with no driver call, for a
// slot that holds a driver reference: an open slot, or one the driver opened
// with handle 0. False for a slot out of range and for every failure, each
// of which is written to the trace (a too old driver is also shown in a
// message box).
bool openHelper(int32_t slot);

// Closes the slot's transceiver and gives its driver reference back. The
// slot reads 0 afterwards, whatever it held.
void closeHelper(int32_t slot);

#endif  // TARVEX_TRANSCEIVER_DEVICE_SLOTS_H_
