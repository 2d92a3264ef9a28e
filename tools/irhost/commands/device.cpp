// irhost device: sets the device number of a remote (the transceiver it
// sends through), saved through the plug-in, which writes it from its table
// of device numbers by remote name.
#include <CLI/CLI.hpp>
#include <memory>

#include "commands.h"
#include "commands/file_edit_run.h"
#include "commands/kind_option.h"
#include "files/file_edits.h"
#include "files/stored_remotes.h"

namespace {

// The shared edit options plus the number, kept together so that one shared pointer keeps alive
// everything the parser writes into.
struct DeviceOptions {
  EditOptions edit;
  // Signed, so that the parser reads a plain number and the range check can turn down a negative
  // one before the cast to unsigned in runDevice.
  int32_t device = 0;
};

int runDevice(const GlobalOptions& options, const DeviceOptions& device) {
  return runFileEdit(options, device.edit, [&](StoredRemotes* remotes, const EditTarget& target,
                                               EditResult* result, std::string* error) {
    // The cast cannot wrap: the range check on N has already limited the value to 0 through 8.
    // Only the remote's name is taken from the target, as this command has no argument for a
    // command's name.
    return setDeviceNumber(remotes, target.remote, static_cast<uint32_t>(device.device), result,
                           error);
  });
}

}  // namespace

extern const CommandRow kDeviceCommand = {
    "device",
    "Set the device number of a remote: the transceiver it sends through (1 Tarvex, 2 to 8 "
    "Tarvex-2 to Tarvex-8, 0 none: the first), and save the file",
    "  irhost device living-room.remotes Player 2",
    editExits(),
    [](CLI::App& command, const GlobalOptions& global) -> std::function<int()> {
      auto device = std::make_shared<DeviceOptions>();
      // Positional arguments are filled in the order they are declared, so FILE, REMOTE and N must
      // stay in this order: in "living-room.remotes Player 2", the 2 is the number.
      command.add_option("FILE", device->edit.file, "The remote file")->required();
      command.add_option("REMOTE", device->edit.remote, "The remote's name")->required();
      command.add_option("N", device->device, "The device number, 0 to 8")
          ->required()
          ->check(CLI::Range(0, 8));
      command.add_flag("--force", device->edit.force,
                       "Save even when the file holds lines that do not come back as written");
      declareKindChoice(command, &device->edit.as, true);
      return [&global, device] { return runDevice(global, *device); };
    },
};
