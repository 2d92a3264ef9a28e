// What the server needs of the operating system, in one file per platform
// (serve_os_posix.cpp, serve_os_win32.cpp): random bytes for the token, and
// the user's browser opened on the page.
#ifndef TARVEX_TOOLS_IRHOST_SERVE_SERVE_OS_H_
#define TARVEX_TOOLS_IRHOST_SERVE_SERVE_OS_H_

#include <cstddef>
#include <string>

namespace serve_os {

// Fills `out` with `size` bytes from the system's random source
// (/dev/urandom; BCryptGenRandom on Windows). False when it cannot.
bool randomBytes(unsigned char* out, size_t size);

// Opens `url` in the user's browser the platform's own way (xdg-open, or
// ShellExecute), without waiting for it. False when that could not start.
bool openBrowser(const std::string& url);

}  // namespace serve_os

#endif  // TARVEX_TOOLS_IRHOST_SERVE_SERVE_OS_H_
