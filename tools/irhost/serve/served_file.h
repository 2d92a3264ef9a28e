// The remote file that `irhost serve` shows: one snapshot of it as read
// from disk (its remotes, commands and codes), named by its version, the
// hash of its bytes: equal versions are equal files, whatever their size
// and time say. A snapshot is never changed: a reload or a save makes a new
// one, so a request that is being answered keeps the one it started with.
#ifndef TARVEX_TOOLS_IRHOST_SERVE_SERVED_FILE_H_
#define TARVEX_TOOLS_IRHOST_SERVE_SERVED_FILE_H_

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "files/file_change.h"
#include "files/stored_remotes.h"

// What the file system says of a file without reading it. Equal stamps
// are taken for an unchanged file until the next look at its bytes: the
// change time and the file's identity catch edits that keep its size and
// modification time (a copy that keeps times, a replace by rename, a time
// set back).
struct FileStamp {
  bool exists = false;
  uint64_t size = 0;
  int64_t modified = 0;       // in the file system's own clock units
  int64_t statusChanged = 0;  // likewise; 0 where it keeps none
  uint64_t volume = 0;
  uint64_t index = 0;
  bool operator==(const FileStamp& o) const {
    return exists == o.exists && size == o.size && modified == o.modified &&
           statusChanged == o.statusChanged && volume == o.volume && index == o.index;
  }
  bool operator!=(const FileStamp& o) const { return !(*this == o); }
};
FileStamp stampOf(const std::string& path);

// The version of a file in the state `base`: the hash of its bytes in hex,
// or "none" for no file.
std::string fileVersion(const ChangeBase& base);

// What the page names a remote or a command by, beside its name: the hash
// of all it holds (a command's name and codes; a remote's name, numbers,
// device number and commands), in hex. A change sends the one of the thing
// it acts on as the page showed it, and is refused when the thing of that
// name holds something else now.
std::string commandFingerprint(const StoredCommand& command);
std::string remoteFingerprint(const StoredRemote& remote);

struct FileSnapshot {
  std::string version;  // fileVersion of the bytes read; "unreadable" when they could not be
  bool exists = false;  // false: there is no such file (yet); `remotes` is empty
  bool savedHere = false;  // made by a save of this server, not found on disk
  StoredRemotes remotes;
  std::vector<std::string> remoteFingerprints;  // remoteFingerprint of each remote
  size_t commandCount = 0;
  std::string error;  // why the file could not be read; the snapshot is then empty
};

// How closely refresh() looks at the file.
enum class FileCheck {
  // Its stamp, and its bytes when the stamp changed or they were last
  // hashed longer than kRehashEvery ago (for file systems whose times say
  // too little): cheap enough for the page's poll.
  kStamp,
  // Its bytes, now: before an answer that hands out the content.
  kContent,
};

// How often FileCheck::kStamp hashes the bytes of a file whose stamp
// stayed the same.
constexpr std::chrono::seconds kRehashEvery{10};

// The served file: the current snapshot, and a reload when the file on disk
// is another one than the snapshot's. Safe to use from several threads.
class ServedFile {
 public:
  using Clock = std::function<std::chrono::steady_clock::time_point()>;
  using Stamper = std::function<FileStamp(const std::string&)>;

  // `clock` and `stamper` stand in for the steady clock and stampOf in tests.
  explicit ServedFile(std::string path, Clock clock = nullptr, Stamper stamper = nullptr);

  const std::string& path() const { return path_; }

  // The current snapshot; reads the file first when there is none yet.
  std::shared_ptr<const FileSnapshot> current();

  // Looks at the file as `check` says and makes a new current snapshot
  // when its bytes differ from the current one's (marked `savedHere` when
  // the caller has just saved it). Returns the current snapshot.
  std::shared_ptr<const FileSnapshot> refresh(FileCheck check, bool savedHere = false);

 private:
  // The snapshot of the file now, reusing the current one when its version
  // is the same. Called with mutex_ held.
  std::shared_ptr<const FileSnapshot> readLocked(bool savedHere);

  std::string path_;
  Clock clock_;
  Stamper stamper_;
  std::mutex mutex_;
  std::shared_ptr<const FileSnapshot> snapshot_;
  FileStamp seen_;  // the stamp of the file when its bytes were last read
  std::chrono::steady_clock::time_point hashed_;  // when that was
};

#endif  // TARVEX_TOOLS_IRHOST_SERVE_SERVED_FILE_H_
