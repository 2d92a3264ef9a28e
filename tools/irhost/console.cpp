// Messages go through one function, so that they never land inside a line
// of the trace that is being shown on the same stream.
#include "console.h"

#include <cstdarg>
#include <cstdio>

#include "host_os.h"

namespace {
void (*beforeMessage)(void*) = nullptr;
void* beforeMessageContext = nullptr;
}  // namespace

void setBeforeMessage(void (*hook)(void* context), void* context) {
  beforeMessage = hook;
  beforeMessageContext = context;
}

void message(const char* format, ...) {
  if (beforeMessage != nullptr) beforeMessage(beforeMessageContext);
  va_list args;
  va_start(args, format);
  std::vfprintf(host::messages(), format, args);
  va_end(args);
  std::fflush(host::messages());
}
