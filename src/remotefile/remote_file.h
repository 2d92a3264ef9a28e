// The remote file: reading a file of remote blocks into a remote list and
// writing a list back. Besides the codes, each block carries the remote's
// transceiver ("DeviceNumber") and a repeat count ("RepeatCount").
#ifndef TARVEX_REMOTEFILE_REMOTE_FILE_H_
#define TARVEX_REMOTEFILE_REMOTE_FILE_H_

#include <stdint.h>

// The device number and the repeat count of the most recently read remote
// block (0 when it had none). Both are reset only at a block's header. The
// repeat count applies to every remote: playback uses it, and the writer
// writes it into every block.
extern uint32_t curDeviceNumber;
extern uint32_t curRepeatCount;

#endif  // TARVEX_REMOTEFILE_REMOTE_FILE_H_
