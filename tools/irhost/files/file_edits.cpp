// The edits of file_edits.h. Each checks everything first and then
// changes the model, so that a refused edit leaves it as it was.
#include "files/file_edits.h"

#include <utility>

#include "console.h"
#include "transfer/name_rules.h"
#include "remotefile/format.h"

namespace {

bool fail(std::string* error, std::string why) {
  *error = std::move(why);
  return false;
}

std::string quoted(const std::string& name) { return quotedText(name); }

bool checkRemote(const StoredRemotes& remotes, size_t remote, std::string* error) {
  if (remote < remotes.remotes.size()) return true;
  return fail(error, "there is no remote " + std::to_string(remote + 1) + " (the file has " +
                         std::to_string(remotes.remotes.size()) + ")");
}

bool checkCommand(const StoredRemotes& remotes, size_t remote, size_t command, std::string* error) {
  if (!checkRemote(remotes, remote, error)) return false;
  const StoredRemote& block = remotes.remotes[remote];
  if (command < block.commands.size()) return true;
  return fail(error, "the remote " + block.name + " has no command " + std::to_string(command + 1));
}

bool holdsCommand(const StoredRemote& remote, const std::string& name, size_t except) {
  for (size_t i = 0; i < remote.commands.size(); ++i) {
    if (i != except && remote.commands[i].name == name) return true;
  }
  return false;
}

// What a load does with the file's last block, said when it changes.
std::string lastBlockNote(const StoredRemotes& remotes, const std::string& before) {
  if (remotes.remotes.empty() || remotes.remotes.back().name == before) return "";
  const StoredRemote& last = remotes.remotes.back();
  std::string device = transceiverName(remotes.deviceOf(last.name));
  return "the last remote is now " + last.name + ": a load of the file opens its transceiver (" +
         (device.empty() ? "none" : device) + ")";
}

}  // namespace

bool renameRemote(StoredRemotes* remotes, size_t remote, const std::string& name,
                  std::string* error) {
  if (!checkRemote(*remotes, remote, error)) return false;
  std::string problem = remoteNameProblem(name);
  if (!problem.empty()) return fail(error, problem + ": " + quoted(name));
  StoredRemote& block = remotes->remotes[remote];
  if (block.name == name) return true;
  if (remotes->find(name) >= 0) {
    return fail(error, "the file has a remote named " + name + " already");
  }
  block.name = name;
  return true;
}

bool renameCommand(StoredRemotes* remotes, size_t remote, size_t command, const std::string& name,
                   std::string* error) {
  if (!checkCommand(*remotes, remote, command, error)) return false;
  std::string problem = commandNameProblem(name);
  if (!problem.empty()) return fail(error, problem + ": " + quoted(name));
  StoredRemote& block = remotes->remotes[remote];
  if (holdsCommand(block, name, command)) {
    return fail(error, "the remote " + block.name + " has a command named " + name + " already");
  }
  block.commands[command].name = name;
  return true;
}

bool deleteRemote(StoredRemotes* remotes, size_t remote, std::string* note, std::string* error) {
  if (!checkRemote(*remotes, remote, error)) return false;
  std::string last = remotes->remotes.back().name;
  remotes->remotes.erase(remotes->remotes.begin() + static_cast<long>(remote));
  if (note != nullptr) *note = lastBlockNote(*remotes, last);
  return true;
}

bool deleteCommand(StoredRemotes* remotes, size_t remote, size_t command, std::string* error) {
  if (!checkCommand(*remotes, remote, command, error)) return false;
  std::vector<StoredCommand>& commands = remotes->remotes[remote].commands;
  commands.erase(commands.begin() + static_cast<long>(command));
  return true;
}

bool moveCommand(StoredRemotes* remotes, size_t remote, size_t command, size_t toRemote,
                 size_t position, std::string* error) {
  if (!checkCommand(*remotes, remote, command, error)) return false;
  if (!checkRemote(*remotes, toRemote, error)) return false;
  StoredRemote& from = remotes->remotes[remote];
  StoredRemote& to = remotes->remotes[toRemote];
  const std::string& name = from.commands[command].name;
  if (toRemote != remote && holdsCommand(to, name, static_cast<size_t>(-1))) {
    return fail(error, "the remote " + to.name + " has a command named " + name + " already");
  }
  StoredCommand moved = std::move(from.commands[command]);
  from.commands.erase(from.commands.begin() + static_cast<long>(command));
  size_t at = toRemote == remote ? std::min(position, to.commands.size()) : to.commands.size();
  to.commands.insert(to.commands.begin() + static_cast<long>(at), std::move(moved));
  return true;
}

bool moveRemote(StoredRemotes* remotes, size_t remote, size_t position, std::string* note,
                std::string* error) {
  if (!checkRemote(*remotes, remote, error)) return false;
  std::string last = remotes->remotes.back().name;
  StoredRemote moved = std::move(remotes->remotes[remote]);
  remotes->remotes.erase(remotes->remotes.begin() + static_cast<long>(remote));
  size_t at = std::min(position, remotes->remotes.size());
  remotes->remotes.insert(remotes->remotes.begin() + static_cast<long>(at), std::move(moved));
  if (note != nullptr) *note = lastBlockNote(*remotes, last);
  return true;
}

bool setDeviceNumber(StoredRemotes* remotes, size_t remote, uint32_t device, std::string* note,
                     std::string* error) {
  if (!checkRemote(*remotes, remote, error)) return false;
  if (device > 8) {
    return fail(error, "a device number is 1 to 8 (the transceivers Tarvex to Tarvex-8), or "
                       "none, not " + std::to_string(device));
  }
  std::string name = remotes->remotes[remote].name;
  size_t blocks = 0;
  for (StoredRemote& block : remotes->remotes) {
    if (block.name != name) continue;
    block.device = device;
    ++blocks;
  }
  if (note != nullptr) {
    note->clear();
    if (blocks > 1) {
      *note = "the file has " + std::to_string(blocks) + " remotes named " + name +
              ": the plug-in keeps one device number for them all, so each has it";
    }
    uint32_t opened = remotes->openedDevice();
    if (device > 1 && remotes->remotes.back().name != name && opened != device) {
      if (!note->empty()) *note += "; ";
      *note += "a load of the file opens only the first transceiver and the one of its last "
               "remote (" + transceiverName(opened) + "): give the last remote this device "
               "number too to send through " + transceiverName(device);
    }
  }
  return true;
}

bool putLearnedCode(StoredRemotes* remotes, const std::string& remoteName, const std::string& name,
                    const std::string& code, bool replace, std::string* error,
                    const std::string& before) {
  std::string problem = remoteNameProblem(remoteName);
  if (!problem.empty()) return fail(error, problem + ": " + quoted(remoteName));
  problem = commandNameProblem(name);
  if (!problem.empty()) return fail(error, problem + ": " + quoted(name));
  long found = remotes->find(remoteName);
  if (found < 0) {
    std::vector<StoredRemote>& all = remotes->remotes;
    StoredRemote& made = *all.emplace(all.empty() ? all.end() : all.end() - 1);
    made.name = remoteName;
    StoredCommand& command = made.commands.emplace_back();
    command.name = name;
    command.codes.push_back(code);
    return true;
  }
  StoredRemote& remote = remotes->remotes[static_cast<size_t>(found)];
  for (StoredCommand& command : remote.commands) {
    if (command.name != name) continue;
    if (!replace) {
      return fail(error, "the remote " + remoteName + " has a command named " + name + " already");
    }
    command.codes.assign(1, code);
    return true;
  }
  auto at = remote.commands.end();
  for (auto c = remote.commands.begin(); !before.empty() && c != remote.commands.end(); ++c) {
    if (c->name == before) {
      at = c;
      break;
    }
  }
  StoredCommand& command = *remote.commands.emplace(at);
  command.name = name;
  command.codes.push_back(code);
  return true;
}
