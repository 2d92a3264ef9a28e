// The remote file: reading a file of remote blocks into a remote list and
// writing a list back. Besides the codes, each block carries the remote's
// transceiver ("DeviceNumber") and a repeat count ("RepeatCount").
#ifndef TARVEX_REMOTEFILE_REMOTE_FILE_H_
#define TARVEX_REMOTEFILE_REMOTE_FILE_H_

#include <stdint.h>

#include "tarvex_irorvel.h"

// The device number and the repeat count of the most recently read remote
// block (0 when it had none). Both are reset only at a block's header. The
// repeat count applies to every remote: playback uses it, and the writer
// writes it into every block.
extern uint32_t curDeviceNumber;
extern uint32_t curRepeatCount;

// The exports (declared in tarvex_irorvel.h):
//
// LoadRemotes(path) reads the file into a new list that belongs to the
// caller, or returns null: for a null path, a file that can be neither
// opened nor created (a missing file is created empty and reads as no
// remotes), a failed allocation, or when the transceiver that the last block
// names cannot be opened (the list read is released then). Never changes
// the file it reads.
//
// SaveRemotes(first, path) writes the list and returns 0, or -1 when the file
// could not be written, flushed, closed or put in place; a failed save leaves
// the previous file as it was (except where the save had to write in place,
// in a folder that allows no new file).

#endif  // TARVEX_REMOTEFILE_REMOTE_FILE_H_
