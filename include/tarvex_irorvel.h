/*
 * tarvex_irorvel: the infrared plug-in's interface for host applications.
 *
 * The host loads tarvex_irorvel.dll (libtarvex_irorvel.so on Linux) and calls
 * the nineteen exports below, all __cdecl, one call at a time: no export
 * takes a lock. Records are plain structs linked by `next` pointers; every
 * record and text reachable from a list is a block of the process heap
 * (HeapAlloc(GetProcessHeap(), 0, n) on Windows, malloc on POSIX) and is
 * released by FreeRemotes, including the names and codes a host hands to
 * CreateRemote and CreateCommand.
 */
#ifndef TARVEX_IRORVEL_H_
#define TARVEX_IRORVEL_H_

#include <stdint.h>
#ifndef __cplusplus
#include <stdbool.h>
#endif

#if defined(_WIN32)
#define TARVEX_CALL __cdecl
#else
#define TARVEX_CALL
#endif

/* Nothing is thrown across the boundary. */
#ifdef __cplusplus
#define TARVEX_NOTHROW noexcept
#else
#define TARVEX_NOTHROW
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* One learned infrared code of a command. */
typedef struct CodeRecord {
  uint32_t reserved1;       /* never set or read by the plug-in; zero in its records */
  uint32_t size;            /* strlen(text) + 1 */
  uint32_t reserved2;       /* never set or read by the plug-in; zero in its records */
  char* text;               /* the code text, NUL-terminated, opaque */
  struct CodeRecord* next;  /* next code of the command, or null */
} CodeRecord;

/* One button of a remote: a name and its codes, sent in list order. */
typedef struct CommandRecord {
  char* name;                  /* one token; does not begin with a file keyword */
  CodeRecord* codes;           /* first code, or null */
  struct CommandRecord* next;  /* next command, or null */
} CommandRecord;

/* One remote control. */
typedef struct RemoteRecord {
  char* name;                 /* one token without blanks */
  uint32_t number1;           /* stored and saved, never interpreted */
  uint32_t number2;           /* stored and saved, never interpreted */
  CommandRecord* commands;    /* first command, or null */
  struct RemoteRecord* next;  /* next remote of the list, or null */
} RemoteRecord;

/* Records: CreateRemote and CreateCommand adopt the blocks they are given.
 * After a failed allocation (the quit request is posted) they return null and
 * the blocks stay with the caller. */
CommandRecord* TARVEX_CALL AddCommand(CommandRecord* command, CommandRecord** head) TARVEX_NOTHROW;
void TARVEX_CALL AddRemote(RemoteRecord* remote, RemoteRecord** head) TARVEX_NOTHROW;
CommandRecord* TARVEX_CALL CreateCommand(char* name, CodeRecord* codes) TARVEX_NOTHROW;
RemoteRecord* TARVEX_CALL CreateRemote(char* name, uint32_t number1, uint32_t number2,
                                       CommandRecord* commands) TARVEX_NOTHROW;
void TARVEX_CALL FreeRemotes(RemoteRecord** head) TARVEX_NOTHROW;

/* Capabilities: fixed answers. */
bool TARVEX_CALL CanMacroTune(void) TARVEX_NOTHROW;
const char* TARVEX_CALL DeviceName(void) TARVEX_NOTHROW;
int32_t TARVEX_CALL FindBitRate(void) TARVEX_NOTHROW;
int32_t TARVEX_CALL FindCarrierFrequency(void) TARVEX_NOTHROW;
void TARVEX_CALL InitDevice(void) TARVEX_NOTHROW;
void TARVEX_CALL MacroTune(void) TARVEX_NOTHROW;
bool TARVEX_CALL NeedBitrate(void) TARVEX_NOTHROW;
bool TARVEX_CALL NeedCarrierFrequency(void) TARVEX_NOTHROW;

/* Transceivers. */
bool TARVEX_CALL OpenDevice(void) TARVEX_NOTHROW;
void TARVEX_CALL CloseDevice(void) TARVEX_NOTHROW;

/* The remote file. */
RemoteRecord* TARVEX_CALL LoadRemotes(const char* path) TARVEX_NOTHROW;
int32_t TARVEX_CALL SaveRemotes(RemoteRecord* first, const char* path) TARVEX_NOTHROW;

/* Infrared. */
void TARVEX_CALL PlayCommand(RemoteRecord* remote, const char* commandName, int32_t repeats) TARVEX_NOTHROW;
CommandRecord* TARVEX_CALL RecordCommand(const char* name) TARVEX_NOTHROW;

#ifdef __cplusplus
}
#endif

#endif /* TARVEX_IRORVEL_H_ */
