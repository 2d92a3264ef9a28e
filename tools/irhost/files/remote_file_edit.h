// The mechanics under the one change of a remote file (file_change.h): the
// file's lock held from the read to the end of the save (another irhost
// waits), what an interrupted save left beside the file cleared, the check
// that the file is still what the change was made from just before the
// plug-in saves it (a host may save it meanwhile), the save and its read
// back. And what a command asks of the file it will save before it starts.
#ifndef TARVEX_TOOLS_IRHOST_FILES_REMOTE_FILE_EDIT_H_
#define TARVEX_TOOLS_IRHOST_FILES_REMOTE_FILE_EDIT_H_

#include <string>
#include <string_view>
#include <vector>

#include "files/file_kind.h"
#include "files/user_files.h"
#include "os/host_os.h"
#include "plugin/plugin_api.h"

// Where `file` is missing but a save that was stopped before its end left
// a copy beside it, that copy may be all there is of it: what to do, and
// that nothing changed, in a sentence; "" otherwise. A change that would
// make the file anew refuses with it.
std::string onlyALeftoverRemains(const std::string& file);

// How a command names the remote file it will save in its refusals, and
// what they end with.
struct TargetWords {
  std::string name;  // the file as named ("--into lr.remotes")
  std::string tail;  // what every refusal ends with ("; nothing imported")
};

// Reads the file a command will save, before it starts: it must be a plain
// file, or a new one in a folder that is there (and not one of which only
// a stopped save's copy is left), and when it is there a remote file that
// the plug-in reads as it is (findFileKind, `as` as it takes it): another
// system's file would be rewritten as a remote file (the usual slip is a
// source and the target swapped). Sets `state` and `bytes` ("" for a new
// file) and returns kExitOk, or says why not (notARemoteFile) and returns
// the exit code.
int readTargetFile(const std::string& file, const TargetWords& words, const FileKind* as,
                   host::PathState* state, std::string* bytes);

class RemoteFileEdit {
 public:
  // How long a change waits for another irhost that holds the file.
  static constexpr int kLockWaitSeconds = 120;
  // How often, and how far apart, a save that failed and left the file as
  // it was is tried again (see save()).
  static constexpr int kSaveAttempts = 5;
  static constexpr int kSaveRetryMs = 200;

  explicit RemoteFileEdit(std::string file) : file_(std::move(file)) {}

  // Checks that the file is a plain file or a new one in a folder that is
  // there, takes its lock, clears leftovers of interrupted saves, and reads
  // it. False with the reason in *error; what to know in *notes.
  bool begin(std::string* error, std::vector<std::string>* notes);

  const std::string& file() const { return file_; }
  bool exists() const { return exists_; }
  // The bytes read ("" for a missing file).
  const std::string& bytes() const { return bytes_; }

  // Whether the file on disk is no longer the one read: another program
  // changed, replaced or removed it since.
  bool changedSinceRead() const;
  // Reads it again, after it changed. False with the reason in *error.
  bool reread(std::string* error) { return read(error); }

  // Saves `head` to the file with the plug-in's SaveRemotes and reads it
  // back: true when it then holds exactly `expected`. Before the save,
  // refuses where findSaveRoute finds it cannot be made, and notes where
  // the plug-in writes in place (not crash-safe). False with the reason in
  // *error, which says whether the file is as it was (checked byte for
  // byte) and ends with `nothingDone` ("nothing changed").
  bool save(PluginApi& api, RemoteRecord* head, std::string_view expected,
            const char* nothingDone, std::string* error, std::vector<std::string>* notes);

 private:
  bool read(std::string* error);

  std::string file_;
  UserFileLock lock_;
  bool exists_ = false;
  std::string bytes_;
  host::PathState state_;
};

#endif  // TARVEX_TOOLS_IRHOST_FILES_REMOTE_FILE_EDIT_H_
