// The few system services the simulated driver needs: environment, clock,
// sleep, temporary folder, the thread's last-error code and whole-file
// reads and writes. Windows and POSIX each implement them in sim_os.cpp.
#ifndef TARVEX_SIM_SIM_OS_H_
#define TARVEX_SIM_SIM_OS_H_

#include <stdint.h>

#include <string>

namespace sim {

// The value of an environment variable; false when it is not set.
bool getEnv(const char* name, std::string* value);

// Milliseconds from an arbitrary start, never going back.
uint64_t nowMs();

void sleepMs(uint32_t ms);

// The system's folder for temporary files, ending in a path separator.
std::string tempFolder();

// Sets the calling thread's last-error code: SetLastError on Windows,
// errno elsewhere.
void setLastError(uint32_t code);

// Reads a whole file as bytes. False when it cannot be opened or read.
bool readFile(const std::string& path, std::string* contents);

// Replaces a file's contents. False on any failure.
bool writeFile(const std::string& path, const std::string& contents);

// Appends bytes to a file, creating it when missing. False on any failure.
bool appendFile(const std::string& path, const std::string& contents);

}  // namespace sim

#endif  // TARVEX_SIM_SIM_OS_H_
