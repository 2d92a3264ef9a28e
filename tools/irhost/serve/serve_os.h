// What the server needs of the operating system, in one file per platform
// (serve_os_posix.cpp, serve_os_win32.cpp): random bytes for the token,
// folders and files only this user can read (the file that opens the
// browser, the copies kept for Undo), and the user's browser opened on a
// file.
#ifndef TARVEX_TOOLS_IRHOST_SERVE_SERVE_OS_H_
#define TARVEX_TOOLS_IRHOST_SERVE_SERVE_OS_H_

#include <cstddef>
#include <string>

namespace serve_os {

// Fills `out` with `size` bytes from the system's random source
// (/dev/urandom; BCryptGenRandom on Windows). False when it cannot.
bool randomBytes(unsigned char* out, size_t size);

// Writes `content` into the file `name` (a plain name) of a folder that
// only this user may enter, and returns the file's path; "" with the reason
// in *error when it cannot. On POSIX the folder is irhost in
// $XDG_RUNTIME_DIR, or irhost-UID in the temporary folder, mode 0700 and
// this user's (a folder of that name that is not is refused), and the file
// is made anew with mode 0600; on Windows it is irhost in the user's own
// temporary folder, whose rights the file takes.
std::string writePrivateFile(const std::string& name, const std::string& content,
                             std::string* error);

// Makes `path` a folder that only this user may enter (mode 0700 on POSIX;
// on Windows an access list that lets this user alone in and takes nothing
// from the folder above), or takes the one there when it is this user's
// own (on Windows its access list is set so again). False with the reason
// in *error for anything else at `path`: a file, a link, a folder of
// another user's, or on POSIX one that others may enter.
bool makePrivateFolder(const std::string& path, std::string* error);

// Writes `content` into a new file at `path`, in a folder that
// makePrivateFolder made, that only this user can read or change: never an
// existing file or a link. False with the reason (and no file) when it
// cannot.
bool writeNewPrivateFile(const std::string& path, const std::string& content,
                         std::string* error);

// Removes the folder at `path` when it is empty; false otherwise.
bool removeEmptyFolder(const std::string& path);

// Opens the file at `path` in the user's browser the platform's own way
// (xdg-open, or ShellExecute), without waiting for the browser. False when
// that could not start.
bool openInBrowser(const std::string& path);

}  // namespace serve_os

#endif  // TARVEX_TOOLS_IRHOST_SERVE_SERVE_OS_H_
