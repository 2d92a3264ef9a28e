// The plug-in's nineteen exports as a host sees them: looked up by name in
// the module loaded from its file, never linked in.
#ifndef TARVEX_TOOLS_IRHOST_PLUGIN_PLUGIN_API_H_
#define TARVEX_TOOLS_IRHOST_PLUGIN_PLUGIN_API_H_

#include <string>

#include "tarvex_irorvel.h"

struct PluginApi {
  decltype(&::AddCommand) AddCommand = nullptr;
  decltype(&::AddRemote) AddRemote = nullptr;
  decltype(&::CanMacroTune) CanMacroTune = nullptr;
  decltype(&::CloseDevice) CloseDevice = nullptr;
  decltype(&::CreateCommand) CreateCommand = nullptr;
  decltype(&::CreateRemote) CreateRemote = nullptr;
  decltype(&::DeviceName) DeviceName = nullptr;
  decltype(&::FindBitRate) FindBitRate = nullptr;
  decltype(&::FindCarrierFrequency) FindCarrierFrequency = nullptr;
  decltype(&::FreeRemotes) FreeRemotes = nullptr;
  decltype(&::InitDevice) InitDevice = nullptr;
  decltype(&::LoadRemotes) LoadRemotes = nullptr;
  decltype(&::MacroTune) MacroTune = nullptr;
  decltype(&::NeedBitrate) NeedBitrate = nullptr;
  decltype(&::NeedCarrierFrequency) NeedCarrierFrequency = nullptr;
  decltype(&::OpenDevice) OpenDevice = nullptr;
  decltype(&::PlayCommand) PlayCommand = nullptr;
  decltype(&::RecordCommand) RecordCommand = nullptr;
  decltype(&::SaveRemotes) SaveRemotes = nullptr;
};

// Loads the module at `path` and looks up every export. On failure returns
// null with the reason in `error`, and nothing stays loaded. The module
// handle goes to host::closeModule.
void* loadPlugin(const std::string& path, PluginApi* api, std::string* error);

#endif  // TARVEX_TOOLS_IRHOST_PLUGIN_PLUGIN_API_H_
