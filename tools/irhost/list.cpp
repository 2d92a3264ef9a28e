// irhost list: a remote file as the plug-in reads it (remotes, their numbers
// and device numbers, the repeat count in effect, commands and codes), read
// with the file's own rules; then the file loaded as a host loads it, which
// tells whether the transceiver of its last block opens. The listing comes
// first, so a file shows even where it does not load.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "code_description.h"
#include "commands.h"
#include "console.h"
#include "host_os.h"
#include "session.h"
#include "stored_remotes.h"

namespace {

std::string repeatCountText(uint32_t repeatCount) {
  if (repeatCount == 0) return "the host's, at least 4 (no RepeatCount in the file's last block)";
  if (repeatCount <= 63) {
    return std::to_string(repeatCount) + " (the file's RepeatCount, for every remote)";
  }
  return "the host's (the file's RepeatCount is 64 or more)";
}

std::string deviceText(int32_t device) {
  if (device == 0) return "none (the first transceiver, Tarvex)";
  std::string name = transceiverName(device);
  if (name.empty()) return std::to_string(device) + " (no transceiver: outside 1 to 8)";
  return std::to_string(device) + " (" + name + ")";
}

void printRemote(size_t index, const StoredRemote& remote, int32_t device) {
  std::printf("\n%zu. %s  numbers %lu %lu, device number %s\n", index, remote.name.c_str(),
              static_cast<unsigned long>(remote.number1),
              static_cast<unsigned long>(remote.number2), deviceText(device).c_str());
  if (remote.commands.empty()) {
    std::printf("   no commands\n");
    return;
  }
  size_t width = 0;
  for (const StoredCommand& command : remote.commands) width = std::max(width, command.name.size());
  size_t number = 0;
  std::string line;
  for (const StoredCommand& command : remote.commands) {
    size_t codes = command.codes.size();
    char head[64];
    std::snprintf(head, sizeof head, "   %2zu. ", ++number);
    line = head;
    size_t nameStart = line.size();
    line += command.name;
    line.resize(std::max(line.size(), nameStart + width), ' ');
    std::snprintf(head, sizeof head, "  %zu %-5s  ", codes, plural(codes, "code", "codes"));
    line += head;
    if (codes == 0) {
      std::printf("%s\n", line.c_str());
      continue;
    }
    // Further codes go under the first one.
    size_t indent = line.size();
    for (size_t k = 0; k < codes; ++k) {
      if (k > 0) line.assign(indent, ' ');
      line += describeCode(command.codes[k]);
      line += '\n';
      std::fwrite(line.data(), 1, line.size(), stdout);
    }
  }
}

}  // namespace

int runList(const GlobalOptions& options, const std::string& file) {
  if (!host::fileExists(file)) {
    message("irhost: no such file: %s\n", file.c_str());
    return kExitFile;
  }
  StoredRemotes model;
  std::string error;
  if (!readStoredRemotesFile(file, StoredDetail::kCommands, &model, &error)) {
    message("irhost: %s\n", error.c_str());
    return kExitFile;
  }
  if (model.remotes.empty()) {
    message("irhost: %s holds no remote\n", file.c_str());
    return kExitFile;
  }

  size_t remotes = model.remotes.size();
  std::printf("%s: %zu %s, repeat count %s\n", file.c_str(), remotes,
              plural(remotes, "remote", "remotes"), repeatCountText(model.repeatCount).c_str());
  std::vector<uint32_t> devices = model.deviceNumbers();
  for (size_t i = 0; i < remotes; ++i) {
    // The plug-in keeps device numbers as signed numbers.
    printRemote(i + 1, model.remotes[i], static_cast<int32_t>(devices[i]));
  }
  std::fflush(stdout);
  // What is left to say needs no commands.
  for (StoredRemote& remote : model.remotes) std::vector<StoredCommand>().swap(remote.commands);

  PluginSession session(options);
  if (!session.open()) return kExitPlugin;
  LoadedRemotes list(&session.api);
  if (!loadRemoteFile(&session, file, model, &list)) return kExitFile;
  return kExitOk;
}
