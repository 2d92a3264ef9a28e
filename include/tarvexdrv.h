// The transceiver driver module "tarvexdrv" as the plug-in sees it: the
// names and argument lists of its entry points, the code format, and the
// last-error codes of a refused open. The contract for anyone who writes a
// driver: the plug-in loads the module at run time by these names, and the
// simulated transceiver in sim/ is built from this header alone.
//
// On Windows every entry point, and the learn progress callback, uses the
// WINAPI (__stdcall) convention and is exported under its plain name.
//
// Every argument travels at the width a Windows driver reads it. A driver
// declares the device as a HANDLE, and the callback data and the arguments
// that the plug-in passes as 0 as pointer-sized values, so they are
// uintptr_t here: on x86-64 Windows the fifth and later arguments travel in
// 8-byte stack slots, and a 32-bit argument there fills only the low half,
// leaving the driver a stale upper half. On 32-bit Windows every slot is
// 4 bytes either way, so the layout there is the same as with 32-bit words.
#ifndef TARVEXDRV_H_
#define TARVEXDRV_H_

#include <stdint.h>

#if defined(_WIN32)
#define TARVEX_DRV_CALL __stdcall
#else
#define TARVEX_DRV_CALL
#endif

// A driver's handle of an open transceiver; kTarvexBadHandle is a refused open.
typedef intptr_t TarvexHandle;
#define kTarvexBadHandle ((TarvexHandle)-1)

// The interface version the plug-in speaks, reported by TARVEXGetDrvInfo.
#define kTarvexInterfaceVersion 0x100u

// The only code format the plug-in uses: a code is NUL-terminated text.
#define kTarvexCodeFormatText 0x10u

// Callback data the plug-in passes to TARVEXLearnIR (pointer-sized).
#define kTarvexLearnCallbackData ((uintptr_t)0x5A5A5A5Au)

// The thread's last-error code after a refused TARVEXOpenEx (errno on
// POSIX, GetLastError on Windows). Any other value is an unclassified failure.
#define kTarvexErrorNotConnected 0x20000001u
#define kTarvexErrorNoCommunication 0x20000002u
#define kTarvexErrorNotInstalled 0x20000003u
#define kTarvexErrorFirmwareMismatch 0x20000004u

// The learn progress callback: four 32-bit values, no result.
typedef void(TARVEX_DRV_CALL* TarvexLearnProgress)(uint32_t, uint32_t, uint32_t, uint32_t);

// Entry points the plug-in calls.

// Nonzero on success; *interfaceVersion then holds the interface version.
typedef int32_t(TARVEX_DRV_CALL* TarvexGetDrvInfoFn)(uint32_t* interfaceVersion);
// *driverVersion gets the driver version, 2640 standing for 2.6.4. The result
// is not consulted.
typedef int32_t(TARVEX_DRV_CALL* TarvexGetDrvVersionFn)(uint32_t* driverVersion);
// Opens the transceiver of that name. kTarvexBadHandle on failure, with the
// thread's last-error code set.
typedef TarvexHandle(TARVEX_DRV_CALL* TarvexOpenExFn)(const char* deviceName, uintptr_t, uintptr_t,
                                                      uintptr_t);
typedef int32_t(TARVEX_DRV_CALL* TarvexCloseFn)(TarvexHandle device);
// Blocks until a code is learned (nonzero result, the code as text in the
// 2048-byte buffer), learning fails (zero), or soon after *abortWord turns
// nonzero (zero). The driver reads *abortWord on the calling thread while
// another thread may write it.
typedef int32_t(TARVEX_DRV_CALL* TarvexLearnIRFn)(TarvexHandle device, uint32_t format,
                                                  char* buffer, TarvexLearnProgress progress,
                                                  uintptr_t callbackData,
                                                  volatile int32_t* abortWord, uintptr_t, uintptr_t,
                                                  uintptr_t);
// Sends the code `repeats` times. Nonzero on success.
typedef int32_t(TARVEX_DRV_CALL* TarvexTransmitIRFn)(TarvexHandle device, const char* code,
                                                     uint32_t format, int32_t repeats, uintptr_t,
                                                     uintptr_t, uintptr_t, uintptr_t);

// Entry points the plug-in looks up but never calls. Their arguments are the
// driver's own business; a driver built here declares them like this.
typedef TarvexHandle(TARVEX_DRV_CALL* TarvexOpenFn)(const char* deviceName);
typedef int32_t(TARVEX_DRV_CALL* TarvexGetInfoFn)(TarvexHandle device, void* info);
typedef int32_t(TARVEX_DRV_CALL* TarvexGetConfigFn)(TarvexHandle device, void* config);
typedef int32_t(TARVEX_DRV_CALL* TarvexSetConfigFn)(TarvexHandle device, const void* config);
typedef int32_t(TARVEX_DRV_CALL* TarvexSetReceiveCallbackFn)(TarvexHandle device, void* callback,
                                                             uintptr_t callbackData);

// Every entry point of a driver module, once, in the order the plug-in looks
// them up: X(name, required, function pointer type). The plug-in looks all
// of them up on every load and refuses, all or nothing, a module that lacks
// a required one. TARVEXOpenEx alone is optional: without it the module
// loads, and every open then fails the driver version check instead.
#define TARVEX_DRIVER_ENTRY_POINTS(X)                        \
  X(TARVEXOpen, 1, TarvexOpenFn)                             \
  X(TARVEXClose, 1, TarvexCloseFn)                           \
  X(TARVEXGetDrvInfo, 1, TarvexGetDrvInfoFn)                 \
  X(TARVEXGetTARVEXInfo, 1, TarvexGetInfoFn)                 \
  X(TARVEXGetTARVEXConfig, 1, TarvexGetConfigFn)             \
  X(TARVEXSetTARVEXConfig, 1, TarvexSetConfigFn)             \
  X(TARVEXSetReceiveCallback, 1, TarvexSetReceiveCallbackFn) \
  X(TARVEXTransmitIR, 1, TarvexTransmitIRFn)                 \
  X(TARVEXLearnIR, 1, TarvexLearnIRFn)                       \
  X(TARVEXGetDrvVersion, 1, TarvexGetDrvVersionFn)           \
  X(TARVEXOpenEx, 0, TarvexOpenExFn)

#ifdef __cplusplus
static_assert(sizeof(TarvexHandle) == sizeof(void*), "a device handle is a HANDLE");
static_assert(sizeof(uintptr_t) == sizeof(void*), "reserved arguments are pointer-sized");
#endif

#endif  // TARVEXDRV_H_
