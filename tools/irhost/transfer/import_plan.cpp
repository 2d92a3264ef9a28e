// The import's decisions and the file it expects the save to write, from
// the file read through the format module.
#include "transfer/import_plan.h"

#include <algorithm>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "codes/code_bounds.h"
#include "console.h"
#include "transfer/name_rules.h"
#include "files/remote_file_check.h"
#include "remotefile/format.h"
#include "files/stored_remotes.h"

namespace {

// The plan's texts are written from the codes where they are, in the
// imported sources and in the file read, through these views: a large
// import holds no further copy of them.
struct CommandView {
  const std::string* name = nullptr;
  const std::string* first = nullptr;  // null for a command without codes
  const std::string* more = nullptr;   // the further codes
  size_t moreCount = 0;
};

CommandView viewOf(const ImportedCommand& command) {
  return {&command.name, &command.code, command.moreCodes.data(), command.moreCodes.size()};
}

CommandView viewOf(const StoredCommand& command) {
  if (command.codes.empty()) return {&command.name};
  return {&command.name, &command.codes[0], command.codes.data() + 1, command.codes.size() - 1};
}

// A block to write: the numbers of `remote` (its commands are not read),
// the commands of `commands`.
struct BlockView {
  const StoredRemote* remote = nullptr;
  const std::vector<CommandView>* commands = nullptr;
  uint32_t number1 = 0;
  uint32_t number2 = 0;
};

// The views as the format's block writer reads them.
TextSpan nameOf(const BlockView& block) { return nameOf(*block.remote); }
TextSpan nameOf(const CommandView& command) {
  return {command.name->data(), command.name->size()};
}
template <class F>
void forEachCommand(const BlockView& block, F f) {
  for (const CommandView& command : *block.commands) f(command);
}
template <class F>
void forEachCode(const CommandView& command, F f) {
  if (command.first == nullptr) return;
  f(TextSpan{command.first->data(), command.first->size()},
    static_cast<const void*>(command.first));
  for (size_t i = 0; i < command.moreCount; ++i) {
    const std::string& code = command.more[i];
    f(TextSpan{code.data(), code.size()}, static_cast<const void*>(&code));
  }
}

// `blocks` (the names and numbers of each block, their device numbers
// for the plug-in's table) with the commands of `commands`, one list per
// block, written as SaveRemotes writes them.
std::string writeViews(const StoredRemotes& blocks,
                       const std::vector<std::vector<CommandView>>& commands) {
  std::vector<BlockView> views;
  views.reserve(blocks.remotes.size());
  for (size_t i = 0; i < blocks.remotes.size(); ++i) {
    const StoredRemote& remote = blocks.remotes[i];
    views.push_back({&remote, &commands[i], remote.number1, remote.number2});
  }
  return writeBlocksText(views, blocks.deviceNumbers(), blocks.repeatCount);
}

// The imported commands that each planned remote stages, by its place in
// the plan: the codes the plan's texts are written from.
using StagedCommands = std::vector<std::vector<const ImportedCommand*>>;

std::vector<CommandView> viewsOf(const std::vector<const ImportedCommand*>& commands) {
  std::vector<CommandView> views;
  views.reserve(commands.size());
  for (const ImportedCommand* command : commands) views.push_back(viewOf(*command));
  return views;
}

// The file after the plan: the file's remotes with their changes, the new
// ones before the file's last block, which stays last (a load opens the
// transceiver that the last block names: an import must not change which);
// every remote of a staged name with the staged device number (the
// plug-in's table is keyed by name).
std::string expectedText(const ImportPlan& plan, const StagedCommands& staged,
                         StoredRemotes file, size_t* blocks) {
  std::vector<std::vector<CommandView>> commands(file.remotes.size());
  for (size_t i = 0; i < file.remotes.size(); ++i) {
    for (const StoredCommand& command : file.remotes[i].commands) {
      commands[i].push_back(viewOf(command));
    }
  }
  std::vector<StoredRemote> added;
  std::vector<std::vector<CommandView>> addedCommands;
  std::unordered_map<std::string, uint32_t> newDevices;  // of the file's remotes, by name
  for (size_t r = 0; r < plan.remotes.size(); ++r) {
    const PlannedRemote& remote = plan.remotes[r];
    if (!remote.staged()) continue;
    std::vector<CommandView> imported = viewsOf(staged[r]);
    if (remote.action == RemoteAction::kAdd) {
      StoredRemote& block = added.emplace_back();
      block.name = remote.name;
      block.device = remote.device;
      addedCommands.push_back(std::move(imported));
      continue;
    }
    if (remote.action == RemoteAction::kReplace) {
      commands[remote.existing] = std::move(imported);
    } else {
      // Into the file's remote: a command of a name it has takes the codes
      // of the first of that name; the others go after its commands.
      std::vector<CommandView>& target = commands[remote.existing];
      std::unordered_map<std::string, size_t> first;
      for (size_t i = target.size(); i-- > 0;) first[*target[i].name] = i;
      for (const CommandView& command : imported) {
        auto found = first.find(*command.name);
        if (found != first.end()) {
          const std::string* name = target[found->second].name;
          target[found->second] = command;
          target[found->second].name = name;
        } else {
          target.push_back(command);
        }
      }
    }
    newDevices[remote.name] = remote.device;
  }
  if (!newDevices.empty()) {
    for (StoredRemote& block : file.remotes) {
      auto device = newDevices.find(block.name);
      if (device != newDevices.end()) block.device = device->second;
    }
  }
  size_t at = file.remotes.empty() ? 0 : file.remotes.size() - 1;
  file.remotes.insert(file.remotes.begin() + static_cast<long>(at),
                      std::make_move_iterator(added.begin()), std::make_move_iterator(added.end()));
  commands.insert(commands.begin() + static_cast<long>(at),
                  std::make_move_iterator(addedCommands.begin()),
                  std::make_move_iterator(addedCommands.end()));
  *blocks = file.remotes.size();
  return writeViews(file, commands);
}

// The device number that a load of the file opens after the plan: its last
// block's, by the table the plug-in keeps by name. `lastName` gets that
// block's name ("" when the file will have none).
uint32_t openedAfter(const ImportPlan& plan, const StoredRemotes& file, std::string* lastName) {
  const std::string* last = nullptr;
  if (!file.remotes.empty()) {
    last = &file.remotes.back().name;
  } else {
    for (const PlannedRemote& remote : plan.remotes) {
      if (remote.staged()) last = &remote.name;
    }
  }
  if (last == nullptr) return 0;
  *lastName = *last;
  for (const PlannedRemote& remote : plan.remotes) {
    if (remote.staged() && remote.name == *last) return remote.device;
  }
  return file.deviceOf(*last);
}

}  // namespace

ImportPlan planImport(const std::string& fileName, std::string_view fileBytes,
                      const ImportedSources& imported, const ImportOptions& options) {
  ImportPlan plan;
  auto refuse = [&plan](PlanRefusal why, std::string text) {
    plan.refusal = why;
    plan.errors.push_back(std::move(text));
    return plan;
  };
  if (options.device != 0 && !isWrittenDeviceNumber(options.device)) {
    return refuse(PlanRefusal::kBadOption, "--device takes a device number from 1 to 8, not " +
                                               std::to_string(options.device));
  }
  if (!options.remote.empty()) {
    std::string problem = remoteNameProblem(options.remote);
    if (!problem.empty()) {
      return refuse(PlanRefusal::kBadOption, problem + ": \"" + options.remote + "\"");
    }
  }
  if (!imported.errors.empty()) {
    plan.refusal = PlanRefusal::kSourceErrors;
    for (const ImportNote& error : imported.errors)
      plan.errors.push_back(describeImportNote(error));
    plan.errors.push_back("nothing imported: a source above cannot be read");
    return plan;
  }
  // Saving rewrites the whole file: what would not come back is lost.
  FileScan scan = scanRemoteFile(fileBytes);
  if (!scan.problems.empty()) {
    if (!options.force) {
      plan.refusal = PlanRefusal::kFileProblems;
      for (std::string& line : problemLines(fileName, scan)) plan.errors.push_back(std::move(line));
      plan.errors.push_back("importing rewrites " + fileName +
                            ", and the lines above would not come back as written; nothing "
                            "imported (fix them, or pass --force)");
      return plan;
    }
    plan.notes.push_back({fileName, 0,
                          "--force: the save rewrites the problems of " +
                              counted(scan.problems.size(), "line", "lines") +
                              " as a load and a save give them back"});
  }

  StoredRemotes file = readStoredRemotes(fileBytes);
  plan.existingRemotes = file.remotes.size();
  // The file's remotes by name, found once: the first of each name (as
  // play and learn find it), and the device number the plug-in keeps for
  // it (the last block's).
  NameIndex firstOf(file.remotes.size());
  for (size_t i = 0; i < file.remotes.size(); ++i) {
    bool added = false;
    firstOf.enter(file.remotes[i].name, static_cast<uint32_t>(i), &added);
  }
  std::vector<uint32_t> devices = file.deviceNumbers();

  StagedCommands staged;
  for (const ImportedRemote& source : imported.remotes) {
    PlannedRemote& remote = plan.remotes.emplace_back();
    std::vector<const ImportedCommand*>& stagedCommands = staged.emplace_back();
    remote.name = source.name;
    const uint32_t* existing = firstOf.find(source.name);
    remote.existing = existing == nullptr ? -1 : static_cast<long>(*existing);
    uint32_t device = static_cast<uint32_t>(options.device);
    if (remote.existing < 0) {
      remote.action = RemoteAction::kAdd;
    } else if (!options.remote.empty()) {
      remote.action = RemoteAction::kMerge;
    } else if (options.replace) {
      remote.action = RemoteAction::kReplace;
    } else {
      remote.action = RemoteAction::kKeep;
      remote.keptOut = source.commands.size();
      plan.commandsKeptOut += remote.keptOut;
      plan.notes.push_back({source.file, source.line,
                            "remote " + source.name + " is not imported: " + fileName +
                                " has a remote " + source.name +
                                " already (--replace replaces its commands; --remote " +
                                source.name + " adds to them)"});
      continue;
    }
    if (options.device == 0) {
      // As the file has it; a new remote takes what its source (another
      // remote file) gave it.
      device = remote.action != RemoteAction::kAdd ? devices[remote.existing] : source.device;
    }
    remote.device = device;
    uint32_t had = file.deviceOf(source.name);
    if (remote.action != RemoteAction::kAdd && device != had && !source.commands.empty()) {
      plan.devicesChanged.push_back(source.name);
      plan.notes.push_back(
          {fileName, file.remotes[remote.existing].line,
           "remote " + shownName(source.name) + "'s device number changes from " +
               (had == 0 ? std::string("none") : std::to_string(had)) + " (" +
               transceiverName(had) + ") to " + std::to_string(device) + " (" +
               transceiverName(device) + "): the commands it has already send through " +
               transceiverName(device) + " then too"});
    }

    std::unordered_set<std::string> targetNames;
    if (remote.action == RemoteAction::kMerge) {
      for (const StoredCommand& old : file.remotes[remote.existing].commands) {
        targetNames.insert(old.name);
      }
    }
    std::unordered_set<std::string> importedNames;
    for (const ImportedCommand& command : source.commands) {
      size_t codes = 1 + command.moreCodes.size();
      std::string refused;
      for (size_t k = 0; k < codes && refused.empty(); ++k) {
        refused = codeOutOfBounds(k == 0 ? command.code : command.moreCodes[k - 1]);
        if (!refused.empty() && codes > 1) {
          refused = "code " + std::to_string(k + 1) + ": " + refused;
        }
      }
      if (!refused.empty()) {
        ++plan.codesRefused;
        plan.notes.push_back(
            {command.file, command.line,
             "command " + shownName(command.name) + " is not imported: " + refused});
        continue;
      }
      bool clash = targetNames.count(command.name) != 0;
      if (clash && !options.replace) {
        ++remote.keptOut;
        ++plan.commandsKeptOut;
        plan.notes.push_back({command.file, command.line,
                              "command " + command.name + " is not imported: remote " +
                                  source.name + " of " + fileName +
                                  " has it already (--replace "
                                  "replaces its code)"});
        continue;
      }
      remote.commands.push_back({command.name, clash});
      stagedCommands.push_back(&command);
      if (remote.action == RemoteAction::kReplace) importedNames.insert(command.name);
      ++(clash ? plan.commandsReplaced : plan.commandsAdded);
    }
    if (remote.action == RemoteAction::kReplace && remote.staged()) {
      for (const StoredCommand& old : file.remotes[remote.existing].commands) {
        if (importedNames.count(old.name) == 0) ++remote.dropped;
      }
      plan.commandsDropped += remote.dropped;
      if (remote.dropped > 0) {
        plan.notes.push_back({fileName, file.remotes[remote.existing].line,
                              "--replace: remote " + shownName(source.name) + " loses " +
                                  counted(remote.dropped, "command", "commands") +
                                  " that the imported one does not have"});
      }
    }
    if (remote.staged() && remote.action == RemoteAction::kAdd) ++plan.remotesAdded;
    if (remote.staged() && remote.action == RemoteAction::kReplace) ++plan.remotesReplaced;
  }

  bool anyStaged = false;
  for (const PlannedRemote& remote : plan.remotes) anyStaged = anyStaged || remote.staged();
  if (!anyStaged) {
    plan.expectedText = writeStoredRemotes(file);
    plan.remotesAfter = file.remotes.size();
    plan.repeatCount = file.repeatCount;
    return plan;
  }
  plan.staged = true;
  plan.repeatCount = file.repeatCount;
  // The plug-in opens the first transceiver (OpenDevice) and, as it loads a
  // file, the one its last block names; no other.
  std::string last;
  uint32_t opened = openedAfter(plan, file, &last);
  if (options.device > 1 && static_cast<uint32_t>(options.device) != opened) {
    // Every remote the import writes into has that number now, the
    // commands of those that the file has already among them.
    std::vector<std::string> names;
    for (const PlannedRemote& remote : plan.remotes) {
      std::string name = shownName(remote.name);
      if (remote.staged() && std::find(names.begin(), names.end(), name) == names.end()) {
        names.push_back(name);
      }
    }
    std::string list;
    for (size_t n = 0; n < names.size(); ++n) {
      list += (n == 0 ? "" : n + 1 == names.size() ? " and " : ", ") + names[n];
    }
    plan.notes.push_back(
        {fileName, 0,
         "--device " + std::to_string(options.device) + ": a load of " + fileName +
             " does not open " + transceiverName(options.device) + ", so " + list +
             " cannot send through it" +
             (plan.devicesChanged.empty()
                  ? ""
                  : ", the commands the file has already as well as the imported ones") +
             ": the plug-in opens Tarvex, and as it loads a file the transceiver that the "
             "file's last block (" +
             last + ") names (" + (opened > 1 ? transceiverName(opened) : std::string("none")) +
             ")"});
  }
  plan.expectedText = expectedText(plan, staged, std::move(file), &plan.remotesAfter);
  return plan;
}

std::string planSummary(const ImportPlan& plan, const std::string& fileName) {
  std::string line = "Imported into " + fileName + ": ";
  std::string remotes = counted(plan.remotesAdded, "remote", "remotes") + " added";
  if (plan.remotesReplaced > 0)
    remotes += ", " + std::to_string(plan.remotesReplaced) + " replaced";
  std::string commands = counted(plan.commandsAdded, "command", "commands") + " added";
  if (plan.commandsReplaced > 0) {
    commands += ", " + std::to_string(plan.commandsReplaced) + " replaced";
  }
  line += remotes + "; " + commands;
  if (plan.commandsDropped > 0) {
    line += "; " + std::to_string(plan.commandsDropped) + " dropped by --replace";
  }
  if (plan.commandsKeptOut > 0) {
    line += "; " + std::to_string(plan.commandsKeptOut) + " kept out for a clash";
  }
  if (plan.codesRefused > 0) {
    line += "; " + std::to_string(plan.codesRefused) + " refused (see the notes)";
  }
  return line;
}
