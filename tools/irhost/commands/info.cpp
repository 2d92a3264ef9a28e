// irhost info: the plug-in's device name and capability answers, and
// whether the transceiver "Tarvex" opens (the plug-in's failure text, read
// from its trace, when it does not).
#include <CLI/CLI.hpp>
#include <cstdio>
#include <string>

#include "commands.h"
#include "plugin/session.h"

namespace {

int runInfo(const GlobalOptions& options) {
  PluginSession session(options);
  if (!session.open()) return kExitPlugin;
  PluginApi& api = session.api;
  api.InitDevice();
  auto row = [](const char* label, const std::string& value) {
    std::printf("%-24s %s\n", label, value.c_str());
  };
  auto yesNo = [](bool answer) { return std::string(answer ? "yes" : "no"); };
  row("Plug-in:", session.path());
  row("Device name:", api.DeviceName());
  row("Needs carrier frequency:", yesNo(api.NeedCarrierFrequency()));
  row("Needs bit rate:", yesNo(api.NeedBitrate()));
  row("Can macro-tune:", yesNo(api.CanMacroTune()));
  row("FindCarrierFrequency:", std::to_string(api.FindCarrierFrequency()));
  row("FindBitRate:", std::to_string(api.FindBitRate()));
  std::fflush(stdout);

  bool opened = false;
  std::string reason;
  if (!session.openDevice(&opened, &reason)) return kExitPlugin;
  api.CloseDevice();
  if (opened) {
    row("Transceiver Tarvex:", "opens");
    std::fflush(stdout);
    return kExitOk;
  }
  row("Transceiver Tarvex:", "does not open" + (reason.empty() ? "" : ": " + reason));
  std::fflush(stdout);
  return kExitTransceiver;
}

}  // namespace

extern const CommandRow kInfoCommand = {
    "info",
    "Show the plug-in's device name and capability answers, and whether the transceiver opens",
    "  irhost info",
    {{kExitOk, "done: the transceiver opens"},
     {kExitPlugin, "the plug-in module cannot be loaded, or its trace cannot be read"},
     {kExitTransceiver, "the transceiver does not open (the reason is shown)"}},
    [](CLI::App&, const GlobalOptions& global) -> std::function<int()> {
      return [&global] { return runInfo(global); };
    },
};
