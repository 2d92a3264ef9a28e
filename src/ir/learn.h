// Learning a command: the driver's learn call runs on a worker thread while
// the calling thread keeps a ten-second limit.
#ifndef TARVEX_IR_LEARN_H_
#define TARVEX_IR_LEARN_H_

#include <stddef.h>
#include <stdint.h>

#include <atomic>

#include "platform/platform.h"

constexpr size_t kLearnBufferSize = 2048;

// The time limit of one learn and the longest single wait within it.
constexpr int32_t kLearnBudgetMs = 10000;
constexpr uint32_t kLearnWaitMs = 100;

// The driver writes each learned code here; it holds the latest one.
extern char learnBuffer[kLearnBufferSize];

// One learn's shared data. It lives in static storage rather than on the
// caller's stack, so that a worker whose wait failed can never write into a
// frame that has gone. While `workerRunning` is set a worker may still use
// it (and the learn buffer), so no new learn may start over it.
struct LearnContext {
  volatile int32_t abortWord;  // 0 at the start, 1 once the time limit ran out
  int32_t succeeded;           // the learn call's verdict, set by the worker
  OsThread thread;
  std::atomic<bool> workerRunning;  // set before the start, cleared by the worker as it ends
};

extern LearnContext learnContext;

#endif  // TARVEX_IR_LEARN_H_
