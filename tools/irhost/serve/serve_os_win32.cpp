// The server's system calls on Windows.
#include <windows.h>
// windows.h first: the others need its types.
#include <aclapi.h>
#include <bcrypt.h>
#include <sddl.h>
#include <shellapi.h>

#include <vector>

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

// A security identifier of the process's token: the user's (TokenUser) or
// the owner that what the process makes is given (TokenOwner: the user, or
// the administrators' group for an elevated one). Empty when it cannot be
// read.
std::vector<char> tokenSid(TOKEN_INFORMATION_CLASS which) {
  HANDLE token = nullptr;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return {};
  DWORD size = 0;
  GetTokenInformation(token, which, nullptr, 0, &size);
  std::vector<char> buffer(size);
  bool ok = size > 0 && GetTokenInformation(token, which, buffer.data(), size, &size);
  CloseHandle(token);
  if (!ok) return {};
  PSID sid = which == TokenUser ? reinterpret_cast<TOKEN_USER*>(buffer.data())->User.Sid
                                : reinterpret_cast<TOKEN_OWNER*>(buffer.data())->Owner;
  std::vector<char> copy(GetLengthSid(sid));
  if (!CopySid(static_cast<DWORD>(copy.size()), copy.data(), sid)) return {};
  return copy;
}

// A security descriptor whose access list lets only the user of this
// process in, passed on to what is made inside, and protected from what
// the folder above would pass on. Freed when it goes.
class PrivateAccess {
 public:
  explicit PrivateAccess(const std::vector<char>& user) {
    char* text = nullptr;
    if (user.empty() || !ConvertSidToStringSidA(const_cast<char*>(user.data()), &text)) return;
    std::string sddl = std::string("D:P(A;OICI;FA;;;") + text + ")";
    LocalFree(text);
    ConvertStringSecurityDescriptorToSecurityDescriptorA(sddl.c_str(), SDDL_REVISION_1,
                                                         &descriptor_, nullptr);
  }
  ~PrivateAccess() {
    if (descriptor_ != nullptr) LocalFree(descriptor_);
  }
  PrivateAccess(const PrivateAccess&) = delete;
  PrivateAccess& operator=(const PrivateAccess&) = delete;
  PSECURITY_DESCRIPTOR descriptor() const { return descriptor_; }
  PACL list() const {
    BOOL present = FALSE;
    BOOL defaulted = FALSE;
    PACL acl = nullptr;
    if (descriptor_ == nullptr ||
        !GetSecurityDescriptorDacl(descriptor_, &present, &acl, &defaulted) || !present) {
      return nullptr;
    }
    return acl;
  }

 private:
  PSECURITY_DESCRIPTOR descriptor_ = nullptr;
};

}  // namespace

bool makePrivateFolder(const std::string& path, std::string* error) {
  std::vector<char> user = tokenSid(TokenUser);
  PrivateAccess access(user);
  if (access.list() == nullptr) {
    *error = "cannot make an access list for this user alone: " + lastError();
    return false;
  }
  SECURITY_ATTRIBUTES attributes{sizeof attributes, access.descriptor(), FALSE};
  if (CreateDirectoryA(path.c_str(), &attributes)) return true;
  if (GetLastError() != ERROR_ALREADY_EXISTS) {
    *error = "cannot make the folder " + path + ": " + lastError();
    return false;
  }
  DWORD kind = GetFileAttributesA(path.c_str());
  if (kind == INVALID_FILE_ATTRIBUTES || (kind & FILE_ATTRIBUTE_DIRECTORY) == 0 ||
      (kind & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
    *error = path + " is not a folder of this user's";
    return false;
  }
  // A folder made by someone else may hold what they put there: only one
  // this user (or this process's owner) made is taken, and its access list
  // is made this user's alone again.
  PSID owner = nullptr;
  PSECURITY_DESCRIPTOR found = nullptr;
  if (GetNamedSecurityInfoA(path.c_str(), SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION, &owner,
                            nullptr, nullptr, nullptr, &found) != ERROR_SUCCESS) {
    *error = "cannot read who owns " + path + ": " + lastError();
    return false;
  }
  std::vector<char> maker = tokenSid(TokenOwner);
  bool ours = owner != nullptr && ((!user.empty() && EqualSid(owner, user.data())) ||
                                   (!maker.empty() && EqualSid(owner, maker.data())));
  LocalFree(found);
  if (!ours) {
    *error = path + " is another user's folder";
    return false;
  }
  DWORD set = SetNamedSecurityInfoA(const_cast<char*>(path.c_str()), SE_FILE_OBJECT,
                                    DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION,
                                    nullptr, nullptr, access.list(), nullptr);
  if (set != ERROR_SUCCESS) {
    SetLastError(set);
    *error = "cannot keep others out of " + path + ": " + lastError();
    return false;
  }
  return true;
}

bool writeNewPrivateFile(const std::string& path, const std::string& content,
                         std::string* error) {
  // A new file (never an old one or a link) takes the access list that its
  // folder passes on.
  HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                            FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    *error = "cannot make " + path + ": " + lastError();
    return false;
  }
  DWORD written = 0;
  bool ok = WriteFile(file, content.data(), static_cast<DWORD>(content.size()), &written,
                      nullptr) &&
            written == content.size();
  std::string reason = ok ? "" : lastError();
  if (!CloseHandle(file) && ok) {
    ok = false;
    reason = lastError();
  }
  if (!ok) {
    *error = "cannot write " + path + ": " + reason;
    DeleteFileA(path.c_str());
    return false;
  }
  return true;
}

bool removeEmptyFolder(const std::string& path) { return RemoveDirectoryA(path.c_str()) != 0; }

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
