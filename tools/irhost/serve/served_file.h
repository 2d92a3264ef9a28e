// The remote file that `irhost serve` shows: one snapshot of it as read
// from disk (its remotes, commands and codes, and a hash of its bytes), and
// the check whether the file on disk is still that one. A snapshot is never
// changed: a reload or a save makes a new one with the next version number,
// so a request that is being answered keeps the one it started with.
#ifndef TARVEX_TOOLS_IRHOST_SERVE_SERVED_FILE_H_
#define TARVEX_TOOLS_IRHOST_SERVE_SERVED_FILE_H_

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "files/file_change.h"
#include "files/stored_remotes.h"

// What the file system says of a file without reading it: its size and
// modification time. Equal stamps are taken for an unchanged file.
struct FileStamp {
  bool exists = false;
  uint64_t size = 0;
  int64_t modified = 0;  // in the file system's own clock units
  bool operator==(const FileStamp& o) const {
    return exists == o.exists && size == o.size && modified == o.modified;
  }
  bool operator!=(const FileStamp& o) const { return !(*this == o); }
};
FileStamp stampOf(const std::string& path);

struct FileSnapshot {
  uint64_t version = 0;  // counts the snapshots of this server, from 1
  bool exists = false;   // false: there is no such file (yet); `remotes` is empty
  uint64_t hash = 0;     // bytesHash of the bytes read
  uint64_t size = 0;
  FileStamp stamp;  // as it was just before the read
  StoredRemotes remotes;
  size_t commandCount = 0;
  std::string error;  // why the file could not be read; the snapshot is then empty
};

// The served file: the current snapshot, and a reload when the file on disk
// is another one than the snapshot's. Safe to use from several threads.
class ServedFile {
 public:
  explicit ServedFile(std::string path);

  const std::string& path() const { return path_; }

  // The current snapshot; reads the file first when there is none yet.
  std::shared_ptr<const FileSnapshot> current();

  // Reads the file again when its stamp differs from the snapshot's (or
  // when `force`), and makes that the current snapshot when its bytes
  // differ. Returns the current snapshot and sets *changed when it is new.
  std::shared_ptr<const FileSnapshot> refresh(bool force, bool* changed);

 private:
  std::shared_ptr<const FileSnapshot> readSnapshot(uint64_t version);

  std::string path_;
  std::mutex mutex_;
  std::shared_ptr<const FileSnapshot> snapshot_;
  FileStamp seen_;  // the stamp of the file when it was last read
  uint64_t versions_ = 0;
};

#endif  // TARVEX_TOOLS_IRHOST_SERVE_SERVED_FILE_H_
