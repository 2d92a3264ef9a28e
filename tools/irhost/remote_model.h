// The remote file as the plug-in reads it, in plain values: remotes with
// their numbers and device numbers, the repeat count in effect, commands
// and codes, each with the line it stands on. It is read with the remote
// file's own rules (the shared format module), line by line as LoadRemotes
// reads, so it holds what a load makes of the file; the commands that show a
// file, and those that convert one, work from it.
#ifndef TARVEX_TOOLS_IRHOST_REMOTE_MODEL_H_
#define TARVEX_TOOLS_IRHOST_REMOTE_MODEL_H_

#include <cstdint>
#include <string>
#include <vector>

struct ModelCode {
  std::string text;
  int line = 0;
};

struct ModelCommand {
  std::string name;
  int line = 0;
  std::vector<ModelCode> codes;  // in file order; none for a command without a code
};

struct ModelRemote {
  std::string name;
  int line = 0;  // of its header
  uint32_t number1 = 0;
  uint32_t number2 = 0;
  // The DeviceNumber its own block sets; 0 for none.
  uint32_t blockDevice = 0;
  // The device number the plug-in gives it. The plug-in keeps device numbers
  // by remote name, so every remote of a name has the last such block's.
  int32_t deviceNumber = 0;
  size_t commandCount = 0;  // counted also when the commands are not kept
  std::vector<ModelCommand> commands;
};

struct RemoteFileModel {
  std::vector<ModelRemote> remotes;
  // The plug-in keeps one repeat count for every remote: the last block's
  // RepeatCount, 0 for none.
  uint32_t repeatCount = 0;
  // The last block's DeviceNumber: LoadRemotes opens that transceiver and
  // fails when it does not open. 0: it opens none.
  uint32_t openedDevice = 0;
};

// How much of the file the model keeps: the remotes alone (with their
// command counts), or their commands and codes as well.
enum class ModelDetail { kRemotes, kCommands };

// Reads the remote file at `path`. False when it cannot be opened or read,
// with the reason in `error`; `model` is then incomplete. A missing file
// is an error here (LoadRemotes would create it).
bool readRemoteModel(const std::string& path, ModelDetail detail, RemoteFileModel* model,
                     std::string* error);

// The model of a remote file's bytes. Never fails.
RemoteFileModel remoteModelOf(const std::string& content, ModelDetail detail);

// The repeat count PlayCommand sends with when the host asks for
// `requested`: the file's RepeatCount of 1 to 63 wins; without one, the
// host's, but at least 4; one of 64 or more leaves the host's as it is.
int32_t repeatsSent(uint32_t fileRepeatCount, int32_t requested);

// The transceiver a device number sends through: "Tarvex" for 0 (none set)
// and 1, "Tarvex-2" to "Tarvex-8" for 2 to 8; empty for any other number.
std::string transceiverName(int64_t deviceNumber);

#endif  // TARVEX_TOOLS_IRHOST_REMOTE_MODEL_H_
