// RecordCommand and its worker. The abort word is the one datum that one
// thread writes while another reads it: the caller stores it whole and
// atomically, and the driver polls it on the worker's thread. The learn
// buffer and the learn result are read only after the worker has ended, and
// a worker that RecordCommand gave up on keeps every later learn out until
// it has ended.
#include "ir/learn.h"

#include <string.h>

#include "common/heap.h"
#include "common/trace.h"
#include "platform/platform.h"
#include "records/records.h"
#include "tarvex_irorvel.h"
#include "transceiver/device_slots.h"
#include "transceiver/driver_binding.h"

char learnBuffer[kLearnBufferSize] = {};

LearnContext learnContext;

namespace {

void TARVEX_DRV_CALL learnProgress(uint32_t, uint32_t, uint32_t, uint32_t) {}

void learnThread(void* arg) {
  LearnContext* context = static_cast<LearnContext*>(arg);
  osWriteStdout("\nCalling LearnIR...");
  int32_t result =
      driverApi.TARVEXLearnIR(hDrvHandle[0], kTarvexCodeFormatText, learnBuffer, learnProgress,
                              kTarvexLearnCallbackData, &context->abortWord, 0, 0, 0);
  context->succeeded = result != 0 ? 1 : 0;
  // The worker's last touch of the context: a new learn may reuse it now.
  context->workerRunning.store(false);
}

void setAbort(LearnContext* context, int32_t value) {
  __atomic_store_n(&context->abortWord, value, __ATOMIC_SEQ_CST);
}

// A one-code command named `name` holding the learned code, copied with a
// bound whatever the driver left in the buffer. Null after a failed
// allocation, with nothing held.
CommandRecord* buildLearnedCommand(const char* name) {
  char* nameCopy = dupString(name);
  if (nameCopy == nullptr) return nullptr;
  CodeRecord* code = newCodeRecord(learnBuffer, strnlen(learnBuffer, kLearnBufferSize - 1));
  if (code == nullptr) {
    heapFree(nameCopy);
    return nullptr;
  }
  CommandRecord* command = CreateCommand(nameCopy, code);
  if (command == nullptr) {
    freeCodes(code);
    heapFree(nameCopy);
  }
  return command;
}

}  // namespace

// Learns one code on slot 0's transceiver and returns a new one-code command
// named `name`, which the host owns. Null when no driver is loaded, the
// worker cannot start, the time limit runs out, the learn call fails, the
// wait for the worker fails, or a worker given up on earlier still runs;
// after a failed allocation null with the quit request posted.
extern "C" CommandRecord* TARVEX_CALL RecordCommand(const char* name) TARVEX_NOTHROW {
  debugTrace("RecordCommand:\n");
  // Without a loaded driver there is no learn entry point to call.
  if (!driverLoaded()) return nullptr;

  LearnContext* context = &learnContext;
  // A worker given up on after a failed wait may still be in the driver's
  // learn call, polling the abort word and writing the learn buffer: no
  // second worker may start over its context until it has ended.
  if (context->workerRunning.load()) {
    debugTrace(">>RecordCommand: Previous Learn Still Running\n");
    return nullptr;
  }
  setAbort(context, 0);
  context->succeeded = 0;
  context->thread = OsThread{learnThread, context, 0, 0};
  context->workerRunning.store(true);
  if (!osStartThread(&context->thread)) {
    context->workerRunning.store(false);
    return nullptr;
  }

  bool ended = false;
  for (int32_t budget = kLearnBudgetMs;;) {
    OsWaitResult wait = osWaitThread(&context->thread, kLearnWaitMs);
    if (wait != kOsWaitTimedOut) {
      ended = wait == kOsWaitEnded;
      break;
    }
    budget -= static_cast<int32_t>(kLearnWaitMs);
    if (budget <= 0) setAbort(context, 1);
  }
  osCloseThread(&context->thread);

  if (!ended) {
    // The wait itself failed: the worker may still be running, so nothing
    // it writes can be trusted. Ask the driver to stop and give up; the
    // worker's context stays its own until it ends.
    setAbort(context, 1);
    return nullptr;
  }
  if (__atomic_load_n(&context->abortWord, __ATOMIC_SEQ_CST) != 0) return nullptr;
  if (!context->succeeded) return nullptr;

  debugTrace(">>RecordCommand: Command Received\n");
  return buildLearnedCommand(name);
}
