// The edits of file_edits.h. Each checks everything first and then
// changes the model, so that a refused edit leaves it as it was.
#include "files/file_edits.h"

#include <algorithm>
#include <utility>

#include "codes/code_description.h"
#include "console.h"
#include "transfer/name_rules.h"
#include "remotefile/format.h"

namespace {

// Returns false whatever the reason, so that a check can set *error and refuse in one return
// statement. On success the edits leave *error untouched, so it means something only after a
// false.
bool fail(std::string* error, std::string why) {
  *error = std::move(why);
  return false;
}

std::string quoted(const std::string& name) { return quotedText(name); }

// Indexes count from 0 but messages count from 1: index 3 in a file of 3 remotes gives "there is
// no remote 4 (the file has 3)". An empty model refuses each index, so code after this check may
// call back() on the remotes.
bool checkRemote(const StoredRemotes& remotes, size_t remote, std::string* error) {
  if (remote < remotes.remotes.size()) return true;
  return fail(error, "there is no remote " + std::to_string(remote + 1) + " (the file has " +
                         std::to_string(remotes.remotes.size()) + ")");
}

// The remote is checked first because the command index is looked up inside that remote's block.
// Once this returns true, both indexes can be used without another check until the model changes.
bool checkCommand(const StoredRemotes& remotes, size_t remote, size_t command, std::string* error) {
  if (!checkRemote(remotes, remote, error)) return false;
  const StoredRemote& block = remotes.remotes[remote];
  if (command < block.commands.size()) return true;
  return fail(error, "the remote " + block.name + " has no command " + std::to_string(command + 1));
}

// `except` is the index of a command to pass over. Callers that want no exception pass
// static_cast<size_t>(-1), which the loop index cannot reach. Names are compared exactly, case
// included.
bool holdsCommand(const StoredRemote& remote, const std::string& name, size_t except) {
  for (size_t i = 0; i < remote.commands.size(); ++i) {
    if (i != except && remote.commands[i].name == name) return true;
  }
  return false;
}

// What a load does with the file's last block, said when it changes.
std::string lastBlockNote(const StoredRemotes& remotes, const std::string& before) {
  // `before` is the last remote's name as it was ahead of the edit, so callers must copy it before
  // they erase or move anything. The comparison is by name, as the device number is looked up by
  // name too: another block of the same name at the end gives no note.
  if (remotes.remotes.empty() || remotes.remotes.back().name == before) return "";
  const StoredRemote& last = remotes.remotes.back();
  std::string device = transceiverName(remotes.deviceOf(last.name));
  return "the last remote is now " + last.name + ": a load of the file opens its transceiver (" +
         (device.empty() ? "none" : device) + ")";
}

}  // namespace

// Joins what was done with the file's name; with `changes` false the line ends in "nothing changed
// in" and the file. The note is not part of it, so a caller has to show result.note itself.
std::string resultLine(const EditResult& result, const std::string& file) {
  return result.said + (result.changes ? " in " + file : ": nothing changed in " + file);
}

// Asking for the name the remote already has counts as success with `changes` false. That case is
// settled before the search for duplicates, which would otherwise find this very remote and
// refuse.
bool renameRemote(StoredRemotes* remotes, size_t remote, const std::string& name,
                  EditResult* result, std::string* error) {
  if (!checkRemote(*remotes, remote, error)) return false;
  std::string problem = remoteNameProblem(name);
  if (!problem.empty()) return fail(error, problem + ": " + quoted(name));
  StoredRemote& block = remotes->remotes[remote];
  if (block.name == name) {
    *result = {"The remote " + shownName(name) + " has that name already", "", false};
    return true;
  }
  if (remotes->find(name) >= 0) {
    return fail(error, "the file has a remote named " + shownName(name) + " already");
  }
  *result = {"Renamed the remote " + shownName(block.name) + " to " + shownName(name), "", true};
  // The message above quotes the old name through `block`, so the name is overwritten only after
  // it is built.
  block.name = name;
  return true;
}

// Works like renameRemote, but a name has to be unique only within its own remote: two remotes may
// each have a command of the same name.
bool renameCommand(StoredRemotes* remotes, size_t remote, size_t command, const std::string& name,
                   EditResult* result, std::string* error) {
  if (!checkCommand(*remotes, remote, command, error)) return false;
  std::string problem = commandNameProblem(name);
  if (!problem.empty()) return fail(error, problem + ": " + quoted(name));
  StoredRemote& block = remotes->remotes[remote];
  std::string& old = block.commands[command].name;
  if (old == name) {
    *result = {"The command " + shownName(name) + " of " + shownName(block.name) +
                   " has that name already",
               "", false};
    return true;
  }
  if (holdsCommand(block, name, command)) {
    return fail(error, "the remote " + shownName(block.name) + " has a command named " +
                           shownName(name) + " already");
  }
  *result = {"Renamed the command " + shownName(old) + " of " + shownName(block.name) + " to " +
                 shownName(name),
             "", true};
  // `old` refers to the name inside the model, so this assignment is the rename itself, and it has
  // to follow the message that still quotes the former name.
  old = name;
  return true;
}

bool deleteRemote(StoredRemotes* remotes, size_t remote, EditResult* result, std::string* error) {
  if (!checkRemote(*remotes, remote, error)) return false;
  // A copy and not a reference, since the erase below may destroy the string it is taken from.
  // back() is valid because checkRemote has refused an empty list.
  std::string last = remotes->remotes.back().name;
  const StoredRemote& block = remotes->remotes[remote];
  *result = {"Deleted the remote " + shownName(block.name) + " and its " +
                 counted(block.commands.size(), "command", "commands"),
             "", true};
  // From here on `block` no longer refers to the deleted remote, so the message had to be built
  // before.
  remotes->remotes.erase(remotes->remotes.begin() + static_cast<long>(remote));
  // Set after the erase, because lastBlockNote looks at the new last remote. Deleting the only
  // remote leaves an empty list and no note.
  result->note = lastBlockNote(*remotes, last);
  return true;
}

// A remote may be left without commands; its block stays. The order of the remotes does not
// change, so there is no note about the last block.
bool deleteCommand(StoredRemotes* remotes, size_t remote, size_t command, EditResult* result,
                   std::string* error) {
  if (!checkCommand(*remotes, remote, command, error)) return false;
  StoredRemote& block = remotes->remotes[remote];
  *result = {"Deleted the command " + shownName(block.commands[command].name) + " of " +
                 shownName(block.name),
             "", true};
  block.commands.erase(block.commands.begin() + static_cast<long>(command));
  return true;
}

// `position` counts from 0 and matters only within the same remote; a command that goes to another
// remote is put after its last command.
bool moveCommand(StoredRemotes* remotes, size_t remote, size_t command, size_t toRemote,
                 size_t position, EditResult* result, std::string* error) {
  if (!checkCommand(*remotes, remote, command, error)) return false;
  if (!checkRemote(*remotes, toRemote, error)) return false;
  StoredRemote& from = remotes->remotes[remote];
  StoredRemote& to = remotes->remotes[toRemote];
  const std::string& name = from.commands[command].name;
  // Skipped within the same remote, where the command would be found as its own duplicate.
  if (toRemote != remote && holdsCommand(to, name, static_cast<size_t>(-1))) {
    return fail(error, "the remote " + shownName(to.name) + " has a command named " +
                           shownName(name) + " already");
  }
  // Within its own remote, a place past its end is the end; no place at
  // all (npos) is where it is: it is in that remote already.
  size_t at = toRemote != remote                      ? to.commands.size()
              : position == static_cast<size_t>(-1) ? command
                                                      : std::min(position, to.commands.size() - 1);
  // Equal indexes mean "no move" only inside one remote. Between two remotes, `at` and `command`
  // count in different lists and may be equal by chance.
  if (toRemote == remote && at == command) {
    *result = {"The command " + shownName(name) + " is in " + shownName(from.name) +
                   (position == static_cast<size_t>(-1) ? " already" : " at that place already"),
               "", false};
    return true;
  }
  *result = {"Moved the command " + shownName(name) + " of " + shownName(from.name) +
                 (toRemote == remote ? " to place " + std::to_string(at + 1)
                                     : " to " + shownName(to.name)),
             "", true};
  // `name` refers into the command that is moved out here, so it must not be read from this line
  // on; the message above already holds its text.
  StoredCommand moved = std::move(from.commands[command]);
  from.commands.erase(from.commands.begin() + static_cast<long>(command));
  // `at` is the final place, counted after the erase. Moving the first of A B C D to position 2
  // leaves B C D and inserts at 2, giving B C A D. Position 9 was cut to 3, which is the end of
  // the shortened list.
  to.commands.insert(to.commands.begin() + static_cast<long>(at), std::move(moved));
  return true;
}

// `position` is the place the remote has afterwards, from 0. Too large a value means the last
// place: with 3 remotes, position 5 becomes 2 and is told to the user as place 3.
bool moveRemote(StoredRemotes* remotes, size_t remote, size_t position, EditResult* result,
                std::string* error) {
  if (!checkRemote(*remotes, remote, error)) return false;
  size_t at = std::min(position, remotes->remotes.size() - 1);
  std::string name = shownName(remotes->remotes[remote].name);
  if (at == remote) {
    *result = {"The remote " + name + " is at place " + std::to_string(at + 1) + " already", "",
               false};
    return true;
  }
  // Moving the last remote away changes the last block just as moving another one to the end does,
  // so the name is kept for both cases.
  std::string last = remotes->remotes.back().name;
  StoredRemote moved = std::move(remotes->remotes[remote]);
  remotes->remotes.erase(remotes->remotes.begin() + static_cast<long>(remote));
  remotes->remotes.insert(remotes->remotes.begin() + static_cast<long>(at), std::move(moved));
  *result = {"Moved the remote " + name + " to place " + std::to_string(at + 1),
             lastBlockNote(*remotes, last), true};
  return true;
}

// The number belongs to the name and not to one block, so each remote with the chosen remote's
// name is changed along with it. A `device` of 0 takes the number away.
bool setDeviceNumber(StoredRemotes* remotes, size_t remote, uint32_t device, EditResult* result,
                     std::string* error) {
  if (!checkRemote(*remotes, remote, error)) return false;
  // 0 skips the range test. The upper bound is tested before the cast, so that
  // isWrittenDeviceNumber is not handed a large unsigned value turned into another number.
  if (device != 0 && (device > static_cast<uint32_t>(kLastDeviceNumber) ||
                      !isWrittenDeviceNumber(static_cast<int32_t>(device)))) {
    std::string last = std::to_string(kLastDeviceNumber);
    return fail(error, "a device number is 1 to " + last + " (the transceivers Tarvex to Tarvex-" +
                           last + "), or none, not " + std::to_string(device));
  }
  std::string name = remotes->remotes[remote].name;
  size_t blocks = 0;
  bool changes = false;
  for (StoredRemote& block : remotes->remotes) {
    if (block.name != name) continue;
    // The old number is compared before it is overwritten, and one differing block is enough. With
    // two blocks of the name at 2 and 3, setting 2 still counts as a change.
    changes = changes || block.device != device;
    block.device = device;
    ++blocks;
  }
  std::string shown = shownName(name);
  if (!changes) {
    *result = {device == 0 ? shown + " has no device number already"
                           : shown + " has device number " + std::to_string(device) + " already",
               "", false};
    return true;
  }
  *result = {device == 0 ? shown + " has no device number now (it sends through the first "
                                   "transceiver, Tarvex)"
                         : shown + " sends through " + transceiverName(device) +
                               " (device number " + std::to_string(device) + ")",
             "", true};
  std::string& note = result->note;
  if (blocks > 1) {
    note = "the file has " + std::to_string(blocks) + " remotes named " + shown +
           ": the plug-in keeps one device number for them all, so each has it";
  }
  // Read after the loop, so it reflects the numbers just set.
  uint32_t opened = remotes->openedDevice();
  // The hint is for numbers above 1 only, because 0 and 1 both use the first transceiver, which a
  // load opens anyway. It is also left out when the last remote has this name or already opens the
  // same device.
  if (device > 1 && remotes->remotes.back().name != name && opened != device) {
    if (!note.empty()) note += "; ";
    note += "a load of the file opens only the first transceiver and the one of its last "
            "remote (" + transceiverName(opened) + "): give the last remote this device "
            "number too to send through " + transceiverName(device);
  }
  return true;
}

// Adds or replaces one learned code by names instead of indexes, making the remote or the command
// where missing. Only the model changes here: the text in *result already speaks of a save, so it
// holds only once the caller has saved the model. `how` is the wording that text starts with.
bool putLearnedCode(StoredRemotes* remotes, const std::string& remoteName, const std::string& name,
                    const std::string& code, bool replace, EditResult* result,
                    std::string* error, const std::string& before, const char* how) {
  std::string problem = remoteNameProblem(remoteName);
  if (!problem.empty()) return fail(error, problem + ": " + quoted(remoteName));
  problem = commandNameProblem(name);
  if (!problem.empty()) return fail(error, problem + ": " + quoted(name));
  std::string learned = std::string(how) + " " + shownName(remoteName) + " " + shownName(name);
  std::string timing = " (" + describeCode(code) + ")";
  long found = remotes->find(remoteName);
  if (found < 0) {
    std::vector<StoredRemote>& all = remotes->remotes;
    // A new remote goes just before the last one, since a load opens the transceiver of the last
    // block. With remotes A and B, a new C gives A C B; in an empty file it becomes the only one.
    // `before` plays no part here.
    StoredRemote& made = *all.emplace(all.empty() ? all.end() : all.end() - 1);
    made.name = remoteName;
    StoredCommand& command = made.commands.emplace_back();
    command.name = name;
    command.codes.push_back(code);
    *result = {learned + timing + " as a new remote and saved it", "", true};
    // More than one remote now means the file had a last remote before, which the new one was put
    // in front of.
    if (all.size() > 1) {
      const StoredRemote& last = all.back();
      std::string device = transceiverName(remotes->deviceOf(last.name));
      result->note = shownName(remoteName) + " went before the file's last remote, " +
                     shownName(last.name) + ", so that a load of the file still opens the "
                     "transceiver " + shownName(last.name) + " names (" +
                     (device.empty() ? "none" : device) + ")";
    }
    return true;
  }
  StoredRemote& remote = remotes->remotes[static_cast<size_t>(found)];
  for (StoredCommand& command : remote.commands) {
    if (command.name != name) continue;
    // Without `replace`, an existing command is refused and its codes stay as they are.
    if (!replace) {
      return fail(error, "the remote " + shownName(remoteName) + " has a command named " +
                             shownName(name) + " already");
    }
    // The learned code takes the place of all the command's codes, however many it had, while the
    // command keeps its place in the remote. replaceCode is the edit that exchanges a single code.
    command.codes.assign(1, code);
    *result = {learned + " again" + timing + " and saved it", "", true};
    return true;
  }
  // A new command goes before the first command named `before`. When `before` is empty or no
  // command has that name, `at` stays at the end and the command is appended; an unknown name is
  // not an error.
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
  *result = {learned + timing + " and saved it", "", true};
  return true;
}

namespace {

// The command's code `code` (from 0), or false with the reason.
bool checkCode(const StoredRemotes& remotes, size_t remote, size_t command, size_t code,
               std::string* error) {
  // The command is checked first, as the code index counts within it. A command without codes
  // refuses each index.
  if (!checkCommand(remotes, remote, command, error)) return false;
  const StoredCommand& held = remotes.remotes[remote].commands[command];
  if (code < held.codes.size()) return true;
  return fail(error, "the command " + shownName(held.name) + " has no code " +
                         std::to_string(code + 1) + " (it has " +
                         std::to_string(held.codes.size()) + ")");
}

}  // namespace

// Later codes move up by one, so code indexes a caller still holds for this command are out of
// date afterwards.
bool deleteCode(StoredRemotes* remotes, size_t remote, size_t command, size_t code,
                EditResult* result, std::string* error) {
  if (!checkCode(*remotes, remote, command, code, error)) return false;
  StoredRemote& block = remotes->remotes[remote];
  StoredCommand& held = block.commands[command];
  // Refused so that this edit does not leave a command with no code at all.
  if (held.codes.size() == 1) {
    return fail(error, "this is the only code of " + shownName(held.name) +
                           ": delete the command instead");
  }
  *result = {"Deleted code " + std::to_string(code + 1) + " of the command " +
                 shownName(held.name) + " of " + shownName(block.name),
             "", true};
  held.codes.erase(held.codes.begin() + static_cast<long>(code));
  // codeLines runs parallel to codes but may be shorter, for instance empty after copyCommand, so
  // an entry is erased only where there is one.
  if (code < held.codeLines.size()) {
    held.codeLines.erase(held.codeLines.begin() + static_cast<long>(code));
  }
  return true;
}

// Exchanges one code in place: the command's other codes and their order stay. `text` is stored as
// given, without being checked here; describeCode only supplies the wording of the message.
bool replaceCode(StoredRemotes* remotes, size_t remote, size_t command, size_t code,
                 const std::string& text, EditResult* result, std::string* error) {
  if (!checkCode(*remotes, remote, command, code, error)) return false;
  StoredRemote& block = remotes->remotes[remote];
  StoredCommand& held = block.commands[command];
  *result = {"Learned code " + std::to_string(code + 1) + " of " + shownName(block.name) + " " +
                 shownName(held.name) + " again (" + describeCode(text) + ") and saved it",
             "", true};
  held.codes[code] = text;
  return true;
}

// An empty `name` keeps the source's name. Within the same remote that is refused, because the
// source itself already has it, so a copy there needs a name of its own.
bool copyCommand(StoredRemotes* remotes, size_t remote, size_t command, size_t toRemote,
                 const std::string& name, EditResult* result, std::string* error) {
  if (!checkCommand(*remotes, remote, command, error)) return false;
  if (!checkRemote(*remotes, toRemote, error)) return false;
  const StoredRemote& from = remotes->remotes[remote];
  // A full copy taken before push_back, which may reallocate the very list the source is in when
  // both remotes are the same.
  StoredCommand copy = from.commands[command];
  std::string newName = name.empty() ? copy.name : name;
  // Checked for a kept name too, so a command whose present name breaks the rules can be copied
  // only under another name.
  std::string problem = commandNameProblem(newName);
  if (!problem.empty()) return fail(error, problem + ": " + quoted(newName));
  StoredRemote& to = remotes->remotes[toRemote];
  if (holdsCommand(to, newName, static_cast<size_t>(-1))) {
    return fail(error, "the remote " + shownName(to.name) + " has a command named " +
                           shownName(newName) + " already" +
                           (toRemote == remote ? ": give the copy another name" : ""));
  }
  *result = {"Copied the command " + shownName(copy.name) + " of " + shownName(from.name) +
                 " to " + shownName(to.name) +
                 (newName == copy.name ? "" : " as " + shownName(newName)),
             "", true};
  copy.name = newName;
  // The line details belong to the source command, so the copy is added without them.
  copy.line = 0;
  copy.codeLines.clear();
  to.commands.push_back(std::move(copy));
  return true;
}
