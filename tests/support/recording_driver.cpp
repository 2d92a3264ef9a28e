// A transceiver driver for tests that records every argument it receives.
// Its entry points are declared here from their argument lists alone, the
// way a Windows driver declares them: a device is a HANDLE, and the callback
// data and every argument that the plug-in passes as 0 are pointer-sized.
// It includes none of the plug-in's headers, so a call that passes an
// argument narrower than the driver reads it shows in the record.
#include "support/recording_driver.h"

#include <stdint.h>
#include <string.h>

#if defined(_WIN32)
#define DRIVER_API extern "C" __declspec(dllexport)
#define DRIVER_CALL __stdcall  // exported undecorated (linked with --kill-at)
#else
#define DRIVER_API extern "C" __attribute__((visibility("default")))
#define DRIVER_CALL
#endif

typedef void* DeviceHandle;
typedef void(DRIVER_CALL* LearnProgress)(uint32_t, uint32_t, uint32_t, uint32_t);

namespace {

const uint32_t kInterfaceVersion = 0x100;
const uint32_t kDriverVersion = 2640;
const char kLearnedCode[] = "0000 006D 0000 0001 0010 0020";

RecordedCall openExCall;
RecordedCall transmitCall;
RecordedCall learnCall;

uint64_t word(const void* pointer) { return reinterpret_cast<uintptr_t>(pointer); }

// Starts a new record of `call` with `count` arguments and its text.
void record(RecordedCall* call, const char* text, uint32_t count, const uint64_t* arguments) {
  ++call->calls;
  call->argumentCount = count;
  memcpy(call->arguments, arguments, count * sizeof arguments[0]);
  call->text[0] = '\0';
  if (text != nullptr) {
    strncpy(call->text, text, sizeof call->text - 1);
    call->text[sizeof call->text - 1] = '\0';
  }
}

}  // namespace

DRIVER_API DeviceHandle DRIVER_CALL TARVEXOpenEx(const char* deviceName, void* reserved1,
                                                 void* reserved2, void* reserved3) {
  const uint64_t arguments[] = {word(deviceName), word(reserved1), word(reserved2),
                                word(reserved3)};
  record(&openExCall, deviceName, 4, arguments);
  return reinterpret_cast<DeviceHandle>(kRecorderDevice);
}

DRIVER_API int32_t DRIVER_CALL TARVEXTransmitIR(DeviceHandle device, const char* code,
                                                uint32_t format, int32_t repeats, void* reserved1,
                                                void* reserved2, void* reserved3, void* reserved4) {
  const uint64_t arguments[] = {
      word(device),    word(code),      format,          static_cast<uint32_t>(repeats),
      word(reserved1), word(reserved2), word(reserved3), word(reserved4)};
  record(&transmitCall, code, 8, arguments);
  return 1;
}

// Hands over one fixed code at once, after one progress report.
DRIVER_API int32_t DRIVER_CALL TARVEXLearnIR(DeviceHandle device, uint32_t format, char* buffer,
                                             LearnProgress progress, void* callbackData,
                                             int32_t* abortWord, void* reserved1, void* reserved2,
                                             void* reserved3) {
  const uint64_t arguments[] = {
      word(device),       format,          word(buffer),    reinterpret_cast<uintptr_t>(progress),
      word(callbackData), word(abortWord), word(reserved1), word(reserved2),
      word(reserved3)};
  record(&learnCall, nullptr, 9, arguments);
  if (progress != nullptr) progress(1, 2, 3, 4);
  memcpy(buffer, kLearnedCode, sizeof kLearnedCode);
  return 1;
}

DRIVER_API int32_t DRIVER_CALL TARVEXGetDrvInfo(uint32_t* interfaceVersion) {
  *interfaceVersion = kInterfaceVersion;
  return 1;
}

DRIVER_API int32_t DRIVER_CALL TARVEXGetDrvVersion(uint32_t* driverVersion) {
  *driverVersion = kDriverVersion;
  return 1;
}

DRIVER_API int32_t DRIVER_CALL TARVEXClose(DeviceHandle) { return 1; }

// Looked up by the plug-in and never called.
DRIVER_API DeviceHandle DRIVER_CALL TARVEXOpen(const char*) {
  return reinterpret_cast<DeviceHandle>(~uintptr_t{0});
}
DRIVER_API int32_t DRIVER_CALL TARVEXGetTARVEXInfo(DeviceHandle, void*) { return 0; }
DRIVER_API int32_t DRIVER_CALL TARVEXGetTARVEXConfig(DeviceHandle, void*) { return 0; }
DRIVER_API int32_t DRIVER_CALL TARVEXSetTARVEXConfig(DeviceHandle, void*) { return 0; }
DRIVER_API int32_t DRIVER_CALL TARVEXSetReceiveCallback(DeviceHandle, void*, void*) { return 0; }

// The report to tests, in the C calling convention.
DRIVER_API const RecordedCall* recordedCall(const char* entryPoint) {
  if (strcmp(entryPoint, "TARVEXOpenEx") == 0) return &openExCall;
  if (strcmp(entryPoint, "TARVEXTransmitIR") == 0) return &transmitCall;
  if (strcmp(entryPoint, "TARVEXLearnIR") == 0) return &learnCall;
  return nullptr;
}

DRIVER_API void forgetRecordedCalls(void) {
  openExCall = RecordedCall{};
  transmitCall = RecordedCall{};
  learnCall = RecordedCall{};
}
