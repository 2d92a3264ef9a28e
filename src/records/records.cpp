// The record exports and the list operations behind them.
#include "records/records.h"

#include <cstring>

#include "common/heap.h"
#include "common/trace.h"
#include "records/dev_table.h"

// Builds, links and releases the singly linked remote, command and code records. The two exported
// creators store the pointers they are given without copying, while newCodeRecord copies its text;
// the release functions free both kinds alike. The Add exports walk to the tail and then share the
// append functions with callers that already know it. Each new remote is also entered by name in
// the device table, and FreeRemotes takes that entry out again.
CommandRecord* findCommand(CommandRecord* first, const char* name) {
  for (CommandRecord* c = first; c != nullptr; c = c->next) {
    if (strcmp(c->name, name) == 0) return c;
  }
  return nullptr;
}

CodeRecord* newCodeRecord(const char* text, size_t length, const char* site, int siteLine) {
  CodeRecord* code = static_cast<CodeRecord*>(heapAlloc(sizeof(CodeRecord), site, siteLine));
  if (code == nullptr) return nullptr;
  code->text = dupStringN(text, length, site, siteLine);
  if (code->text == nullptr) {
    heapFree(code);
    return nullptr;
  }
  code->reserved1 = 0;
  code->size = static_cast<uint32_t>(length + 1);
  code->reserved2 = 0;
  code->next = nullptr;
  return code;
}

void appendRemoteAt(RemoteRecord* remote, RemoteRecord** head, RemoteRecord* tail) {
  debugTrace("AddRemote:\n");
  // The branch depends on the head alone: for a list that is not empty, `tail` must be its real
  // last remote, as it is written through unchecked.
  if (*head == nullptr) {
    debugTrace(">>AddRemote -- First\n");
    *head = remote;
  } else {
    debugTrace(">>AddRemote -- !First\n");
    tail->next = remote;
  }
  // Whatever chain the remote brought along is dropped here, so it always ends the list.
  remote->next = nullptr;
  debugTrace(">>AddRemote -- Return\n");
}

void appendCommandAt(CommandRecord* command, CommandRecord** head, CommandRecord* tail) {
  debugTrace("AddCommand:\n");
  if (*head == nullptr) {
    *head = command;
  } else {
    tail->next = command;
  }
  command->next = nullptr;
}

void freeCodes(CodeRecord* first) {
  while (first != nullptr) {
    CodeRecord* code = first;
    // The link is read before the record that holds it is freed.
    first = code->next;
    heapFree(code->text);
    heapFree(code);
  }
}

void freeCommands(CommandRecord* first) {
  while (first != nullptr) {
    CommandRecord* command = first;
    first = command->next;
    freeCodes(command->codes);
    heapFree(command->name);
    heapFree(command);
  }
}

extern "C" {

RemoteRecord* TARVEX_CALL CreateRemote(char* name, uint32_t number1, uint32_t number2,
                                       CommandRecord* commands) TARVEX_NOTHROW {
  debugTrace("CreateRemote:\n");
  RemoteRecord* remote = static_cast<RemoteRecord*>(heapAlloc(sizeof(RemoteRecord)));
  // On failure nothing was taken over: `name` and `commands` still belong to the caller.
  if (remote == nullptr) return nullptr;
  remote->name = name;
  remote->number1 = number1;
  remote->number2 = number2;
  remote->commands = commands;
  remote->next = nullptr;
  // The name must be set by now, since the table looks it up and keeps its own copy. A number
  // stored earlier under the same name goes back to 0.
  SetDevNo(remote, 0);
  return remote;
}

// A null remote (what a failed CreateRemote gave back) is not linked.
void TARVEX_CALL AddRemote(RemoteRecord* remote, RemoteRecord** head) TARVEX_NOTHROW {
  if (remote == nullptr) {
    debugTrace("AddRemote:\n");
    return;
  }
  // The walk costs one step per remote already listed, and leaves a null tail for an empty list.
  RemoteRecord* tail = *head;
  while (tail != nullptr && tail->next != nullptr) tail = tail->next;
  appendRemoteAt(remote, head, tail);
}

CommandRecord* TARVEX_CALL CreateCommand(char* name, CodeRecord* codes) TARVEX_NOTHROW {
  CommandRecord* command = static_cast<CommandRecord*>(heapAlloc(sizeof(CommandRecord)));
  if (command == nullptr) return nullptr;
  // From here the command owns both pointers: freeCommands hands the name and the codes to
  // heapFree.
  command->name = name;
  command->codes = codes;
  command->next = nullptr;
  return command;
}

// A null command (what a failed CreateCommand gave back) is not linked.
CommandRecord* TARVEX_CALL AddCommand(CommandRecord* command, CommandRecord** head) TARVEX_NOTHROW {
  if (command == nullptr) {
    debugTrace("AddCommand:\n");
    return nullptr;
  }
  CommandRecord* tail = *head;
  while (tail != nullptr && tail->next != nullptr) tail = tail->next;
  appendCommandAt(command, head, tail);
  return command;
}

void TARVEX_CALL FreeRemotes(RemoteRecord** head) TARVEX_NOTHROW {
  debugTrace("FreeRemotes:\n");
  while (*head != nullptr) {
    RemoteRecord* remote = *head;
    CommandRecord* commands = remote->commands;
    // The remote is still the list's head while its commands are freed, so it must not point at
    // them any more.
    remote->commands = nullptr;
    freeCommands(commands);
    *head = remote->next;
    // This has to come before the name is freed, because the table finds the entry by that name.
    // Of two remotes with one name, the first removes the entry and the second finds none.
    ClearDevNo(remote);
    heapFree(remote->name);
    heapFree(remote);
  }
}

}  // extern "C"
