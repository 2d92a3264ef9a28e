// Playing a command: every code of one command of one remote, in order,
// through the transceiver that the remote is mapped to.
#include <inttypes.h>
#include <stdint.h>

#include "common/trace.h"
#include "records/dev_table.h"
#include "records/records.h"
#include "remotefile/remote_file.h"
#include "tarvex_irorvel.h"
#include "transceiver/device_slots.h"
#include "transceiver/driver_binding.h"

namespace {

// The repeat count a send uses. A file's count of 1 to 63 wins over the
// host's; without one the host's count holds, raised to at least 4; a file
// count of 64 or more lets the host's count through unchanged.
int32_t effectiveRepeats(int32_t repeats) {
  if (curRepeatCount == 0) return repeats < 4 ? 4 : repeats;
  if (curRepeatCount <= 63) return static_cast<int32_t>(curRepeatCount);
  return repeats;
}

// The handle that device number `deviceNumber` sends through: 0 selects
// slot 0, 1 to 8 slots 0 to 7. Any other number (a "DeviceNumber" line in
// a block other than the last can hold one) selects no slot and reads as a
// closed one.
TarvexHandle slotHandle(int32_t deviceNumber) {
  if (deviceNumber < 0 || deviceNumber > kDeviceSlotCount) return 0;
  return hDrvHandle[deviceNumber == 0 ? 0 : deviceNumber - 1];
}

}  // namespace

extern "C" void TARVEX_CALL PlayCommand(RemoteRecord* remote, const char* commandName,
                                        int32_t repeats) TARVEX_NOTHROW {
  if (remote == nullptr) {
    debugTrace("NULL remote ptr!\n");
    return;
  }
  int32_t txRepeats = effectiveRepeats(repeats);
  traceFormat(kTraceLineSize, "Remote = %" PRIxPTR, reinterpret_cast<uintptr_t>(remote));
  int32_t devOr = GetDevNo(remote);
  traceFormat(kTraceLineSize, "PlayCommand: [%s:%s], tx_repeats = %d, dev_or = %d\n", remote->name,
              commandName, txRepeats, devOr);

  CommandRecord* command = findCommand(remote->commands, commandName);
  if (command == nullptr) {
    debugTrace(">>PlayCommand -- Command Not Found!\n");
    return;
  }
  int32_t deviceNumber = GetDevNo(remote);
  if (slotHandle(deviceNumber) == 0) debugTrace("Null hDrvHandle!\n");

  for (CodeRecord* code = command->codes; code != nullptr; code = code->next) {
    traceFormat(kTraceLineSize, "Tx_Repeats = %d\n", txRepeats);
    // Without a loaded driver there is no transmit entry point: the send
    // fails like a refused one.
    int32_t sent = driverLoaded()
                       ? driverApi.TARVEXTransmitIR(slotHandle(deviceNumber), code->text,
                                                    kTarvexCodeFormatText, txRepeats, 0, 0, 0, 0)
                       : 0;
    if (sent == 0) {
      debugTrace(">>PlayCommand -- TransmitIR Failed:\n");
      debugTrace(code->text);
    }
  }
  debugTrace("PlayCommand: DONE\n");
}
