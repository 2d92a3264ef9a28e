// Joining staged records into the loaded list: first every name and count
// is checked against the plan, then the records are relinked, the new
// remotes before the file's last one.
#include "transfer/import_join.h"

#include <algorithm>
#include <unordered_map>
#include <utility>
#include <vector>

namespace {

size_t countCommands(const CommandRecord* command) {
  size_t n = 0;
  for (; command != nullptr; command = command->next) ++n;
  return n;
}

// The first command of each name of `remote`.
std::unordered_map<std::string, CommandRecord*> firstByName(RemoteRecord* remote) {
  std::unordered_map<std::string, CommandRecord*> first;
  for (CommandRecord* c = remote->commands; c != nullptr; c = c->next) first.emplace(c->name, c);
  return first;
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
      std::unordered_map<std::string, CommandRecord*> first = firstByName(target);
      for (const PlannedCommand& command : planned.commands) {
        if (command.replaces && first.count(command.name) == 0) {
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

  // The new remotes leave the staged list and go before the file's last
  // remote, which is taken off and put back after them; the others stay in
  // it, to be released after the save with what they take out of the file's
  // list.
  bool adds = std::any_of(steps.begin(), steps.end(), [](const Step& step) {
    return step.planned->action == RemoteAction::kAdd;
  });
  RemoteRecord* last = nullptr;
  if (adds && !fileRemotes.empty()) {
    last = fileRemotes.back();
    (fileRemotes.size() == 1 ? *file : fileRemotes[fileRemotes.size() - 2]->next) = nullptr;
  }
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
    // Merged: a replacing command gives its codes to the first command of
    // its name and takes that one's old codes along to the staged remote;
    // the others go after the target's last command.
    std::unordered_map<std::string, CommandRecord*> first = firstByName(target);
    CommandRecord** tail = &target->commands;
    while (*tail != nullptr) tail = &(*tail)->next;
    CommandRecord* command = remote->commands;
    remote->commands = nullptr;
    CommandRecord** staysTail = &remote->commands;
    for (const PlannedCommand& plannedCommand : planned.commands) {
      CommandRecord* next = command->next;
      command->next = nullptr;
      if (plannedCommand.replaces) {
        CommandRecord* old = first[plannedCommand.name];
        std::swap(old->codes, command->codes);
        *staysTail = command;
        staysTail = &command->next;
      } else {
        *tail = command;
        tail = &command->next;
      }
      command = next;
    }
  }
  if (last != nullptr) calls.addRemote(last, file);
  return true;
}
