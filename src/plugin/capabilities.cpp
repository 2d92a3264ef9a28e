// The exports whose answers are fixed: the device name and the capability
// queries. None of them touches a transceiver or loads the driver module.
#include "common/trace.h"
#include "tarvex_irorvel.h"

namespace {
const char kDeviceName[] = "Tarvex Transceiver";
}

extern "C" {

const char* TARVEX_CALL DeviceName(void) TARVEX_NOTHROW { return kDeviceName; }

// The host need not supply a carrier frequency or a bit rate. One entry
// answers for both questions: NeedBitrate is the same function.
bool TARVEX_CALL NeedCarrierFrequency(void) TARVEX_NOTHROW { return false; }
bool TARVEX_CALL NeedBitrate(void) TARVEX_NOTHROW __attribute__((alias("NeedCarrierFrequency")));

int32_t TARVEX_CALL FindCarrierFrequency(void) TARVEX_NOTHROW {
  debugTrace("FindCarrierFrequency:\n");
  return 0;
}

int32_t TARVEX_CALL FindBitRate(void) TARVEX_NOTHROW {
  debugTrace("FindBitRate:\n");
  return 0;
}

bool TARVEX_CALL CanMacroTune(void) TARVEX_NOTHROW {
  debugTrace("CanMacroTune:\n");
  return false;
}

// No macro tuning is offered. A host may pass arguments; none is read, which
// __cdecl allows since the caller removes them.
void TARVEX_CALL MacroTune(void) TARVEX_NOTHROW {}

// Transceivers are opened by OpenDevice and by the remote-file loader.
void TARVEX_CALL InitDevice(void) TARVEX_NOTHROW { debugTrace("InitDevice:\n"); }

}  // extern "C"
