// What the fuzz targets share: the module wired to in-memory files and an
// in-process fake driver, a load of the input's bytes, the module's state put
// back after each input, and a check of what a load promises about its list.
#ifndef TARVEX_FUZZ_FUZZ_SUPPORT_H_
#define TARVEX_FUZZ_FUZZ_SUPPORT_H_

#include <cstddef>
#include <cstdint>

#include "tarvex_irorvel.h"

// Installs the in-memory files, the fake driver and a silent trace. Call
// once, before the first input.
void fuzzSetUp();

// Reads `size` bytes as a remote file through LoadRemotes. The reads are
// cut into chunks whose size follows from the input, so that line ends and
// 0x1A also fall at the edge of a read.
RemoteRecord* loadBytes(const uint8_t* data, size_t size);

// Aborts unless the list is what the reader makes of any file: non-empty
// names without blanks, LF or NUL, and non-empty code texts without CR, LF
// or NUL.
void checkWellFormed(const RemoteRecord* head);

// Puts the module back as it was before the input: every device slot closed
// (the driver as often released as loaded), both settings 0, every file
// gone. Aborts when the device table still holds a name: every list has been
// released by then, and a released remote leaves no entry behind.
void fuzzReset();

// Prints `what` and aborts: a finding.
[[noreturn]] void fuzzFail(const char* what);

#endif  // TARVEX_FUZZ_FUZZ_SUPPORT_H_
