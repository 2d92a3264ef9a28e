// irhost device: sets the device number of a remote (the transceiver it
// sends through), saved through the plug-in, which writes it from its table
// of device numbers by remote name.
#include "commands.h"
#include "file_edit_run.h"
#include "file_edits.h"
#include "stored_remotes.h"

int runDevice(const GlobalOptions& options, const std::string& file, const std::string& remote,
              int32_t device, bool force) {
  return runFileEdit(options, file, remote, "", force,
                     [&](StoredRemotes* remotes, const EditTarget& target, std::string* said,
                         std::string* note, std::string* error) {
                       *said = device == 0 ? remote + " has no device number now (it sends "
                                                      "through the first transceiver, Tarvex)"
                                           : remote + " sends through " + transceiverName(device) +
                                                 " (device number " + std::to_string(device) + ")";
                       return setDeviceNumber(remotes, target.remote,
                                              static_cast<uint32_t>(device), note, error);
                     });
}
