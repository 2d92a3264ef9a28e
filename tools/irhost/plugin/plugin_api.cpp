// Looking up the exports: all nineteen or none.
#include "plugin/plugin_api.h"

#include "os/host_os.h"

namespace {

template <typename Entry>
bool lookUp(void* module, const char* name, Entry* entry, std::string* missing) {
  *entry = reinterpret_cast<Entry>(host::moduleEntry(module, name));
  if (*entry == nullptr && missing->empty()) *missing = name;
  return *entry != nullptr;
}

}  // namespace

void* loadPlugin(const std::string& path, PluginApi* api, std::string* error) {
  std::string reason;
  void* module = host::openModule(path, &reason);
  if (module == nullptr) {
    *error = "cannot load the plug-in " + path + ": " + reason;
    return nullptr;
  }
  PluginApi found;
  std::string missing;
#define TARVEX_LOOK_UP(name) lookUp(module, #name, &found.name, &missing)
  TARVEX_LOOK_UP(AddCommand);
  TARVEX_LOOK_UP(AddRemote);
  TARVEX_LOOK_UP(CanMacroTune);
  TARVEX_LOOK_UP(CloseDevice);
  TARVEX_LOOK_UP(CreateCommand);
  TARVEX_LOOK_UP(CreateRemote);
  TARVEX_LOOK_UP(DeviceName);
  TARVEX_LOOK_UP(FindBitRate);
  TARVEX_LOOK_UP(FindCarrierFrequency);
  TARVEX_LOOK_UP(FreeRemotes);
  TARVEX_LOOK_UP(InitDevice);
  TARVEX_LOOK_UP(LoadRemotes);
  TARVEX_LOOK_UP(MacroTune);
  TARVEX_LOOK_UP(NeedBitrate);
  TARVEX_LOOK_UP(NeedCarrierFrequency);
  TARVEX_LOOK_UP(OpenDevice);
  TARVEX_LOOK_UP(PlayCommand);
  TARVEX_LOOK_UP(RecordCommand);
  TARVEX_LOOK_UP(SaveRemotes);
#undef TARVEX_LOOK_UP
  if (!missing.empty()) {
    *error = path + " is not the plug-in: it has no export " + missing;
    host::closeModule(module);
    return nullptr;
  }
  *api = found;
  return module;
}
