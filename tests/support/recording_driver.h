// What the recording driver (tarvexdrv_recorder, tests only) tells a test
// about the calls it received. Only this report is shared with the tests:
// the driver's entry points are declared in its own source, as a Windows
// driver declares them, and never from the plug-in's headers.
#ifndef TARVEX_TESTS_SUPPORT_RECORDING_DRIVER_H_
#define TARVEX_TESTS_SUPPORT_RECORDING_DRIVER_H_

#include <stdint.h>

// The module's bare name, and the handle its open gives: the upper half is
// set where a handle has one, so that a handle cut to 32 bits shows.
#define kRecorderModuleName "tarvexdrv_recorder"
#define kRecorderDevice ((uintptr_t)0x5EEDC0DE5EED0001ull)

// The last call of one entry point. Each argument is kept at the width the
// driver declares it: a pointer or handle as all of its bits, a 32-bit word
// as its 32 bits.
struct RecordedCall {
  uint32_t calls;          // calls of this entry point since the last reset
  uint32_t argumentCount;  // the entry point's arguments
  uint64_t arguments[9];   // the last call's arguments, in order
  char text[64];           // its device name or code text, cut to fit
};

// recordedCall(entryPoint): the record of one of TARVEXOpenEx,
// TARVEXTransmitIR and TARVEXLearnIR; null for any other name.
typedef const RecordedCall* (*RecordedCallFn)(const char* entryPoint);
// forgetRecordedCalls(): clears every record.
typedef void (*ForgetRecordedCallsFn)(void);

#endif  // TARVEX_TESTS_SUPPORT_RECORDING_DRIVER_H_
