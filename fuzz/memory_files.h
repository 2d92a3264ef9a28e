// The platform's file calls served from memory, for the fuzz targets: a
// load reads its bytes from a buffer and a save writes into one, with no
// file system in between, so that each input costs microseconds.
#ifndef TARVEX_FUZZ_MEMORY_FILES_H_
#define TARVEX_FUZZ_MEMORY_FILES_H_

#include <cstddef>
#include <string>

namespace memory_files {

// Swaps every file call of the platform table for the in-memory one, for
// the rest of the process. Calling it again changes nothing.
void install();

// The bytes of the file at `path`, created empty when missing. Valid until
// the file is removed or replaced.
std::string& contents(const std::string& path);

// Removes every file.
void clear();

// A read hands out at most this many bytes (at least 1), so that lines,
// CR LF pairs and 0x1A fall across reads as they would from a disk.
void setReadChunk(size_t bytes);

}  // namespace memory_files

#endif  // TARVEX_FUZZ_MEMORY_FILES_H_
