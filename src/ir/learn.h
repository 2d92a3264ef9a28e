// Learning a command: the driver's learn call runs on a worker thread while
// the calling thread keeps a ten-second limit.
#ifndef TARVEX_IR_LEARN_H_
#define TARVEX_IR_LEARN_H_

#include <stddef.h>
#include <stdint.h>

constexpr size_t kLearnBufferSize = 2048;

// The time limit of one learn and the longest single wait within it.
constexpr int32_t kLearnBudgetMs = 10000;
constexpr uint32_t kLearnWaitMs = 100;

// The driver writes each learned code here; it holds the latest one.
extern char learnBuffer[kLearnBufferSize];

#endif  // TARVEX_IR_LEARN_H_
