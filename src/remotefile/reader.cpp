// LoadRemotes: reads a remote file into a new remote list, enters each
// remote's device number in the device table, sets the module-wide repeat
// count, and opens the transceiver that the last block names. What each line
// is and how it reads are the file format's rules (format.h); this builds the
// records from them.
#include <cinttypes>

#include "common/heap.h"
#include "common/trace.h"
#include "platform/platform.h"
#include "records/dev_table.h"
#include "records/records.h"
#include "remotefile/format.h"
#include "remotefile/remote_file.h"
#include "remotefile/text_io.h"
#include "tarvex_irorvel.h"
#include "transceiver/device_slots.h"

uint32_t curDeviceNumber = 0;
uint32_t curRepeatCount = 0;

namespace {

// The lines of the file for readRemoteBlocks, and the handler that builds
// the list from them: each header resets both settings, setting lines set
// them, each command keeps its codes in file order, and each block becomes
// a remote appended to the list with its device number in the table.
//
// A failed allocation (the quit request is already posted) stops the walk;
// release() then frees what is not yet in the list, and the caller releases
// the list (FreeRemotes, which also takes the names out of the device
// table). The settings keep what the file had set up to there.
class Loader {
 public:
  explicit Loader(void* file) : reader_(file) {}
  ~Loader() { release(); }
  Loader(const Loader&) = delete;
  Loader& operator=(const Loader&) = delete;

  bool next() {
    status_ = reader_.next();
    return status_ != LineReader::kNoMemory;
  }
  bool atLine() const { return status_ == LineReader::kLine; }
  const char* line() const { return reader_.line(); }
  size_t length() const { return reader_.length(); }

  bool header(const HeaderFields& header) {
    name_ = dupStringN(header.name, header.nameLength);
    if (name_ == nullptr) return false;
    number1_ = header.number1;
    number2_ = header.number2;
    curRepeatCount = 0;
    curDeviceNumber = 0;
    return true;
  }

  // A setting line without a number leaves the value as it was.
  void setting(Setting setting, bool read, uint32_t value) {
    if (read) (setting == kDeviceSetting ? curDeviceNumber : curRepeatCount) = value;
  }

  // The first code's text goes to the trace as it is read.
  bool command(const CommandFields& command) {
    commandName_ = dupStringN(command.name, command.nameLength);
    if (commandName_ == nullptr) return false;
    if (command.codeLength > 0) {
      codes_ = lastCode_ = newCodeRecord(command.code, command.codeLength);
      if (codes_ == nullptr) return false;
      debugTrace(codes_->text);
    }
    return true;
  }

  bool code(const char* text, size_t length) {
    CodeRecord* code = newCodeRecord(text, length);
    if (code == nullptr) return false;
    (lastCode_ != nullptr ? lastCode_->next : codes_) = code;
    lastCode_ = code;
    return true;
  }

  bool endCommand() {
    CommandRecord* command = CreateCommand(commandName_, codes_);
    if (command == nullptr) return false;  // the name and codes are still ours
    commandName_ = nullptr;
    codes_ = lastCode_ = nullptr;
    appendCommandAt(command, &commands_, commandsTail_);
    commandsTail_ = command;
    return true;
  }

  void skipped(SkippedLine) {}

  bool endBlock(bool) {
    RemoteRecord* remote = CreateRemote(name_, number1_, number2_, commands_);
    if (remote == nullptr) return false;
    name_ = nullptr;
    commands_ = commandsTail_ = nullptr;
    appendRemoteAt(remote, &head, tail_);
    tail_ = remote;
    SetDevNo(remote, static_cast<int32_t>(curDeviceNumber));
    return true;
  }

  // Frees the records of the block in hand, which are not in the list.
  void release() {
    freeCodes(codes_);
    heapFree(commandName_);
    freeCommands(commands_);
    heapFree(name_);
    codes_ = lastCode_ = nullptr;
    commandName_ = name_ = nullptr;
    commands_ = commandsTail_ = nullptr;
  }

  RemoteRecord* head = nullptr;  // the list read so far

 private:
  LineReader reader_;
  LineReader::Status status_ = LineReader::kEnd;
  RemoteRecord* tail_ = nullptr;
  // The block in hand: its header, its commands, the command in hand.
  char* name_ = nullptr;
  uint32_t number1_ = 0;
  uint32_t number2_ = 0;
  CommandRecord* commands_ = nullptr;
  CommandRecord* commandsTail_ = nullptr;
  char* commandName_ = nullptr;
  CodeRecord* codes_ = nullptr;
  CodeRecord* lastCode_ = nullptr;
};

// Opens the file for reading, creating it empty first when it does not
// exist. Null when it cannot be opened or created; an existing file is never
// changed.
void* openForReading(const char* path) {
  OsOpenError error;
  void* file = osFileOpenRead(path, &error);
  if (file != nullptr || error != kOsOpenNotFound) return file;
  void* created = osFileCreateNew(path, nullptr, &error);
  if (created != nullptr) {
    osFileClose(created);
  } else if (error != kOsOpenExists) {
    return nullptr;
  }
  return osFileOpenRead(path, &error);
}

void traceHead(RemoteRecord* head) {
  traceFormat(kTraceLineSize, "Head = %" PRIxPTR, reinterpret_cast<uintptr_t>(head));
}

}  // namespace

extern "C" RemoteRecord* TARVEX_CALL LoadRemotes(const char* path) TARVEX_NOTHROW {
  traceFormat(kTracePathLineSize, "LoadRemotes: %s\n", path != nullptr ? path : "(null)");
  if (path == nullptr) return nullptr;
  void* file = openForReading(path);
  if (file == nullptr) return nullptr;

  RemoteRecord* head;
  {
    Loader loader(file);
    bool complete = readRemoteBlocks(loader, loader);
    loader.release();
    head = loader.head;
    osFileClose(file);
    if (!complete) {
      FreeRemotes(&head);
      traceHead(nullptr);
      return nullptr;
    }
  }

  if (curDeviceNumber != 0 && !openHelper(static_cast<int32_t>(curDeviceNumber - 1))) {
    debugTrace("openHelper FAILED! -- returning NULL\n");
    FreeRemotes(&head);
  }
  traceHead(head);
  return head;
}
