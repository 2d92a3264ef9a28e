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

namespace {

std::string lastError() {
  DWORD code = GetLastError();
  char text[256] = {};
  DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                nullptr, code, 0, text, sizeof text, nullptr);
  while (length > 0 && (text[length - 1] == '\r' || text[length - 1] == '\n' ||
                        text[length - 1] == '.')) {
    text[--length] = '\0';
  }
  return length > 0 ? std::string(text) : "system error " + std::to_string(code);
}

}  // namespace

std::string writePrivateFile(const std::string& name, const std::string& content,
                             std::string* error) {
  // The user's temporary folder lies in the user's profile, which only the
  // user (and the administrators) may read; a folder and a file made in it
  // take its rights.
  char temporary[MAX_PATH + 1] = {};
  DWORD length = GetTempPathA(sizeof temporary, temporary);
  if (length == 0 || length > MAX_PATH) {
    *error = "the temporary folder cannot be found: " + lastError();
    return "";
  }
  std::string folder = std::string(temporary) + "irhost";
  if (!CreateDirectoryA(folder.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS) {
    *error = "cannot make the folder " + folder + ": " + lastError();
    return "";
  }
  std::string path = folder + "\\" + name;
  HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    *error = "cannot make " + path + ": " + lastError();
    return "";
  }
  DWORD written = 0;
  bool ok = WriteFile(file, content.data(), static_cast<DWORD>(content.size()), &written,
                      nullptr) &&
            written == content.size();
  std::string reason = ok ? "" : lastError();
  CloseHandle(file);
  if (!ok) {
    *error = "cannot write " + path + ": " + reason;
    DeleteFileA(path.c_str());
    return "";
  }
  return path;
}

bool openInBrowser(const std::string& path) {
  // ShellExecute returns a value above 32 on success.
  HINSTANCE result = ShellExecuteA(nullptr, "open", path.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
  return reinterpret_cast<INT_PTR>(result) > 32;
}

}  // namespace serve_os
