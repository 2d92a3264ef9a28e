// The debug trace: the module's only report of what it does. Every line goes
// to the platform's debugger output channel.
#ifndef TARVEX_COMMON_TRACE_H_
#define TARVEX_COMMON_TRACE_H_

#include <cstddef>

// Buffer sizes for formatted trace lines: most lines are built in 256 bytes,
// the lines that carry a file path in 512.
constexpr size_t kTraceLineSize = 256;
constexpr size_t kTracePathLineSize = 512;

// Writes one text unchanged to the debugger output channel.
void debugTrace(const char* text);

// Formats a line printf-style and writes it. A line that fits `bufferSize`
// bytes is built on the stack; a longer one is built whole in a heap block
// of its own, and only when that block cannot be had is it cut to
// `bufferSize` - 1 characters. Never posts a quit request.
void traceFormat(size_t bufferSize, const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 2, 3)))
#endif
    ;

#endif  // TARVEX_COMMON_TRACE_H_
