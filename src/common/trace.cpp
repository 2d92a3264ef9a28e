// Formatting and writing trace lines.
#include "common/trace.h"

#include <cstdarg>
#include <cstdio>

#include "common/heap.h"
#include "platform/platform.h"

void debugTrace(const char* text) { osDebugOutput(text); }

void traceFormat(size_t bufferSize, const char* format, ...) {
  char line[kTracePathLineSize];
  if (bufferSize > sizeof line) bufferSize = sizeof line;

  va_list args;
  va_start(args, format);
  va_list again;
  va_copy(again, args);
  int needed = vsnprintf(line, bufferSize, format, args);
  va_end(args);

  if (needed >= 0 && static_cast<size_t>(needed) >= bufferSize) {
    // Too long for the fixed buffer: build it whole if memory allows,
    // otherwise write the cut line already in `line`.
    size_t size = static_cast<size_t>(needed) + 1;
    char* whole = static_cast<char*>(heapAllocQuiet(size));
    if (whole != nullptr) {
      vsnprintf(whole, size, format, again);
      va_end(again);
      debugTrace(whole);
      heapFree(whole);
      return;
    }
  }
  va_end(again);
  if (needed >= 0) debugTrace(line);
}
