// Opening and closing the device slots, with the driver's interface and
// version checks in front of every open.
#include "transceiver/device_slots.h"

#include <stdio.h>

#include "common/trace.h"
#include "platform/platform.h"
#include "tarvex_irorvel.h"
#include "transceiver/driver_binding.h"

TarvexHandle hDrvHandle[kDeviceSlotCount] = {};
uint32_t interfaceVersion = 0;
uint32_t driverVersion = 0;

namespace {

// Whether each slot holds a driver reference. That is every open slot, and
// also a slot whose open the driver answered with handle 0: the open counts
// as a success, so the slot keeps its reference (and is closed by
// closeHelper like any open slot), but it reads as closed wherever its
// handle is used.
bool slotHeld[kDeviceSlotCount] = {};

const char kTextDriverMissing[] =
    "Error: Unable to find Tarvex Driver. Please make sure driver is Installed!";
const char kTextNoDriverInfo[] = "Error: Unable to retrieve Tarvex Driver Version!";
const char kTextWrongInterface[] =
    "Error: Tarvex Driver Version (tarvexdrv.dll) is incompatible with this plugin. Please make "
    "sure you are using the latest version of plugin and driver!";
// One text serves both version thresholds, although slots 1 to 7 need 2.6.7.
const char kTextDriverTooOld[] =
    "Error: Tarvex Driver Version (tarvexdrv.dll) is incompatible with this plugin. Please make "
    "sure you are using version 2.6.4 or later of the Tarvex API driver!";
const char kTextNotConnected[] =
    "Error: Unable to connect to Tarvex device!  Please ensure device is connected to the "
    "computer!\n";
const char kTextNoCommunication[] =
    "Error: Unable to communicate with Tarvex device!  Please check connections and try again.  "
    "If you still have problems, try unplugging and reconnecting your Tarvex.  If problem "
    "persists, contact Technical Support!\n";
const char kTextFirmwareMismatch[] =
    "Error: Your Tarvex's firmware is not compatible with the Tarvex driver installed on this "
    "machine. Please verify you are running the latest API DLL and that you're using the latest "
    "version of Tarvex firmware!  If problem persists, contact Technical Support!\n";

// The text of an unclassified open failure, formatted with its code.
char unknownErrorText[256];

// Writes the text that goes with a refused open's last-error code.
void traceOpenRefused(uint32_t lastError) {
  switch (lastError) {
    case kTarvexErrorNotInstalled:
      debugTrace(kTextDriverMissing);
      break;
    case kTarvexErrorNotConnected:
      debugTrace(kTextNotConnected);
      break;
    case kTarvexErrorNoCommunication:
      debugTrace(kTextNoCommunication);
      break;
    case kTarvexErrorFirmwareMismatch:
      debugTrace(kTextFirmwareMismatch);
      break;
    default:
      snprintf(unknownErrorText, sizeof unknownErrorText,
               "Error: Unable to initialize Tarvex (unknown error) [%08lx]!\n",
               static_cast<unsigned long>(lastError));
      debugTrace(unknownErrorText);
      break;
  }
}

// The driver version check: the driver must have TARVEXOpenEx and be new
// enough for the slot.
bool driverVersionFits(int32_t slot) {
  driverVersion = 0;
  if (driverApi.TARVEXOpenEx == nullptr) return false;
  driverApi.TARVEXGetDrvVersion(&driverVersion);
  uint32_t least = slot == 0 ? kMinDriverVersionFirstSlot : kMinDriverVersionOtherSlots;
  return driverVersion >= least;
}

}  // namespace

bool slotOpen(int32_t slot) {
  if (slot < 0 || slot >= kDeviceSlotCount) return false;
  TarvexHandle h = hDrvHandle[slot];
  return h != 0 && h != kTarvexBadHandle;
}

bool openHelper(int32_t slot) {
  traceFormat(kTraceLineSize, "OpenDevice: %d\n", slot);
  if (slot < 0 || slot >= kDeviceSlotCount) return false;
  if (slotHeld[slot]) return true;

  if (!acquireDriver()) {
    debugTrace(kTextDriverMissing);
    return false;
  }
  if (!driverApi.TARVEXGetDrvInfo(&interfaceVersion)) {
    debugTrace(kTextNoDriverInfo);
    releaseDriver();
    return false;
  }
  if (!driverApi.TARVEXGetDrvInfo(&interfaceVersion) ||
      interfaceVersion != kTarvexInterfaceVersion) {
    debugTrace(kTextWrongInterface);
    releaseDriver();
    return false;
  }
  if (!driverVersionFits(slot)) {
    debugTrace(kTextDriverTooOld);
    osMessageBox(kTextDriverTooOld, "Error");
    releaseDriver();
    return false;
  }

  char name[256];
  if (slot == 0) {
    snprintf(name, sizeof name, "Tarvex");
  } else {
    snprintf(name, sizeof name, "Tarvex-%d", slot + 1);
  }
  TarvexHandle handle = driverApi.TARVEXOpenEx(name, 0, 0, 0);
  hDrvHandle[slot] = handle;
  if (handle != kTarvexBadHandle) {
    slotHeld[slot] = true;  // the reference now belongs to the slot
    return true;
  }
  uint32_t lastError = osLastError();
  releaseDriver();
  traceOpenRefused(lastError);
  return false;
}

void closeHelper(int32_t slot) {
  traceFormat(kTraceLineSize, "CloseDevice: %d\n", slot);
  if (slot < 0 || slot >= kDeviceSlotCount) return;
  if (slotHeld[slot]) {
    driverApi.TARVEXClose(hDrvHandle[slot]);
    releaseDriver();
    slotHeld[slot] = false;
  }
  hDrvHandle[slot] = 0;
}

extern "C" {

bool TARVEX_CALL OpenDevice(void) TARVEX_NOTHROW { return openHelper(0); }

void TARVEX_CALL CloseDevice(void) TARVEX_NOTHROW {
  for (int32_t slot = 0; slot < kDeviceSlotCount; ++slot) closeHelper(slot);
}

}  // extern "C"
