// Remote, command and code records: construction, list appends, command
// lookup and the release of a whole remote list. The record layout is the
// host's, shared across the module boundary.
#ifndef TARVEX_RECORDS_RECORDS_H_
#define TARVEX_RECORDS_RECORDS_H_

#include <cstddef>

#include "common/heap.h"
#include "tarvex_irorvel.h"

// The host's 32-bit interface is a run of 32-bit fields per record.
#if UINTPTR_MAX == 0xFFFFFFFFu
static_assert(sizeof(RemoteRecord) == 20, "RemoteRecord is five 32-bit fields");
static_assert(sizeof(CommandRecord) == 12, "CommandRecord is three 32-bit fields");
static_assert(sizeof(CodeRecord) == 20, "CodeRecord is five 32-bit fields");
static_assert(offsetof(RemoteRecord, commands) == 12, "commands is the fourth field");
static_assert(offsetof(CodeRecord, text) == 12, "text is the fourth field");
#endif
static_assert(sizeof(uint32_t) == 4 && sizeof(RemoteRecord::number1) == 4, "numbers are 32-bit");

// Returns the first command from `first` along `next` whose name equals
// `name` byte for byte, or null. A null `first` gives null.
CommandRecord* findCommand(CommandRecord* first, const char* name);

// Makes a new code record holding a copy of `text` (`size` = length + 1,
// the two unused fields zero). Null after a failed allocation, with nothing
// held.
CodeRecord* newCodeRecord(const char* text, size_t length, TARVEX_ALLOC_SITE);

// Appends `remote` after `tail` (the list's last remote, or null when the
// list `*head` is empty) with the traces of AddRemote, without walking the
// list. For loaders that keep their own tail.
void appendRemoteAt(RemoteRecord* remote, RemoteRecord** head, RemoteRecord* tail);

// Appends `command` after `tail` with the trace of AddCommand, without
// walking the list.
void appendCommandAt(CommandRecord* command, CommandRecord** head, CommandRecord* tail);

// Releases a code list front to back, each code's text, then its record.
void freeCodes(CodeRecord* first);

// Releases a command list front to back: each command's codes (text, then
// record), then its name and record. Used by FreeRemotes and by loaders that
// give up a half-built remote.
void freeCommands(CommandRecord* first);

#endif  // TARVEX_RECORDS_RECORDS_H_
