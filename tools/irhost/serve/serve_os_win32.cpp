// The server's system calls on Windows.
#include <windows.h>
// windows.h first: bcrypt.h and shellapi.h need its types.
#include <bcrypt.h>
#include <shellapi.h>

#include "serve/serve_os.h"

namespace serve_os {

bool randomBytes(unsigned char* out, size_t size) {
  return BCryptGenRandom(nullptr, out, static_cast<ULONG>(size),
                         BCRYPT_USE_SYSTEM_PREFERRED_RNG) == 0;
}

bool openBrowser(const std::string& url) {
  // ShellExecute returns a value above 32 on success.
  HINSTANCE result = ShellExecuteA(nullptr, "open", url.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
  return reinterpret_cast<INT_PTR>(result) > 32;
}

}  // namespace serve_os
