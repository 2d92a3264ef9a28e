// A tiny host: loads the plug-in module by its file, as a host application
// does, and prints its device name and capability answers.
#include <cstdio>

#include "tarvex_irorvel.h"

#if defined(_WIN32)
#include <windows.h>
// Loads a module, looks up six exports by name and prints what each returns. Two small wrappers
// per platform hide the loader calls, so main is the same on both. Lookups come first and calls
// last, so a module lacking an export prints no partial answers; either failure goes to stderr
// with exit status 1.
static void* openModule(const char* path) { return reinterpret_cast<void*>(LoadLibraryA(path)); }
static void* entry(void* m, const char* name) {
  return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(m), name));
}
static const char kDefaultModule[] = "tarvex_irorvel.dll";
#else
#include <dlfcn.h>
static void* openModule(const char* path) { return dlopen(path, RTLD_NOW); }
static void* entry(void* m, const char* name) { return dlsym(m, name); }
// The slash makes dlopen take this as a path from the current folder; a bare name would be
// searched for in the library directories.
static const char kDefaultModule[] = "./libtarvex_irorvel.so";
#endif

int main(int argc, char** argv) {
  const char* path = argc > 1 ? argv[1] : kDefaultModule;
  void* module = openModule(path);
  if (module == nullptr) {
    std::fprintf(stderr, "cannot load %s\n", path);
    return 1;
  }
  // The compiler cannot check these casts: signature and calling convention must match the export
  // exactly, or the call is undefined.
  auto deviceName = reinterpret_cast<const char*(TARVEX_CALL*)(void)>(entry(module, "DeviceName"));
  auto needCarrier = reinterpret_cast<bool(TARVEX_CALL*)(void)>(entry(module, "NeedCarrierFrequency"));
  auto needBitrate = reinterpret_cast<bool(TARVEX_CALL*)(void)>(entry(module, "NeedBitrate"));
  auto canMacroTune = reinterpret_cast<bool(TARVEX_CALL*)(void)>(entry(module, "CanMacroTune"));
  auto findCarrier = reinterpret_cast<int32_t(TARVEX_CALL*)(void)>(entry(module, "FindCarrierFrequency"));
  auto findBitRate = reinterpret_cast<int32_t(TARVEX_CALL*)(void)>(entry(module, "FindBitRate"));
  if (!deviceName || !needCarrier || !needBitrate || !canMacroTune || !findCarrier || !findBitRate) {
    std::fprintf(stderr, "%s lacks an export\n", path);
    return 1;
  }
  std::printf("DeviceName:           %s\n", deviceName());
  std::printf("NeedCarrierFrequency: %s\n", needCarrier() ? "yes" : "no");
  std::printf("NeedBitrate:          %s\n", needBitrate() ? "yes" : "no");
  std::printf("CanMacroTune:         %s\n", canMacroTune() ? "yes" : "no");
  std::printf("FindCarrierFrequency: %d\n", findCarrier());
  std::printf("FindBitRate:          %d\n", findBitRate());
  return 0;
}
