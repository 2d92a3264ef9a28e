// Joining staged records into the loaded list: first every name and count
// is checked against the plan, then the records are relinked.
#include "import_join.h"

#include <cstring>
#include <vector>

namespace {

size_t countCommands(const CommandRecord* command) {
  size_t n = 0;
  for (; command != nullptr; command = command->next) ++n;
  return n;
}

// The link that points at the first command called `name`, or null.
CommandRecord** linkTo(CommandRecord** head, const std::string& name) {
  for (CommandRecord** link = head; *link != nullptr; link = &(*link)->next) {
    if (name == (*link)->name) return link;
  }
  return nullptr;
}

}  // namespace

bool joinImport(const ImportPlan& plan, const ListCalls& calls, RemoteRecord** file,
                RemoteRecord** staged, std::string* error) {
  auto fail = [error](std::string why) {
    *error = std::move(why);
    return false;
  };
  std::vector<RemoteRecord*> fileRemotes;
  for (RemoteRecord* r = *file; r != nullptr; r = r->next) fileRemotes.push_back(r);
  if (fileRemotes.size() != plan.existingRemotes) {
    return fail("the file holds " + std::to_string(fileRemotes.size()) + " remotes, not the " +
                std::to_string(plan.existingRemotes) + " planned for: it changed");
  }

  // Each staged remote of the plan, with its record; then the end block.
  struct Step {
    const PlannedRemote* planned;
    RemoteRecord* record;
  };
  std::vector<Step> steps;
  RemoteRecord* record = *staged;
  for (const PlannedRemote& planned : plan.remotes) {
    if (!planned.staged()) continue;
    if (record == nullptr || planned.name != record->name ||
        countCommands(record->commands) != planned.commands.size()) {
      return fail("the staging file did not load as planned (at remote " + planned.name + ")");
    }
    if (planned.action != RemoteAction::kAdd) {
      RemoteRecord* target = fileRemotes[planned.existing];
      if (planned.name != target->name) {
        return fail("the file's remote " + std::to_string(planned.existing + 1) + " is not " +
                    planned.name + ": it changed");
      }
      for (const PlannedCommand& command : planned.commands) {
        if (command.replaces && linkTo(&target->commands, command.name) == nullptr) {
          return fail("the remote " + planned.name + " has no command " + command.name +
                      ": the file changed");
        }
      }
    }
    steps.push_back({&planned, record});
    record = record->next;
  }
  if (record == nullptr || plan.endBlockName != record->name || record->next != nullptr) {
    return fail("the staging file did not load as planned (its last block)");
  }

  // The new remotes leave the staged list; the others stay in it, to be
  // released after the save with what they take out of the file's list.
  RemoteRecord** link = staged;
  for (const Step& step : steps) {
    const PlannedRemote& planned = *step.planned;
    RemoteRecord* remote = step.record;
    if (planned.action == RemoteAction::kAdd) {
      *link = remote->next;
      calls.addRemote(remote, file);
      continue;
    }
    link = &remote->next;
    RemoteRecord* target = fileRemotes[planned.existing];
    if (planned.action == RemoteAction::kReplace) {
      CommandRecord* old = target->commands;
      target->commands = remote->commands;
      remote->commands = old;
      continue;
    }
    CommandRecord* command = remote->commands;
    remote->commands = nullptr;
    for (const PlannedCommand& plannedCommand : planned.commands) {
      CommandRecord* next = command->next;
      if (plannedCommand.replaces) {
        CommandRecord** at = linkTo(&target->commands, plannedCommand.name);
        CommandRecord* old = *at;
        command->next = old->next;
        *at = command;
        calls.addCommand(old, &remote->commands);
      } else {
        calls.addCommand(command, &target->commands);
      }
      command = next;
    }
  }
  return true;
}
