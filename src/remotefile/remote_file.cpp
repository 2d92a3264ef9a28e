// Placeholder until the reader and writer land.
#include "remotefile/remote_file.h"

#include "tarvex_irorvel.h"

uint32_t curDeviceNumber = 0;
uint32_t curRepeatCount = 0;

extern "C" {
RemoteRecord* TARVEX_CALL LoadRemotes(const char*) TARVEX_NOTHROW { return nullptr; }
int32_t TARVEX_CALL SaveRemotes(RemoteRecord*, const char*) TARVEX_NOTHROW { return -1; }
}
