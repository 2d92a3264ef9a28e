// Reading the served file into snapshots, and telling when it changed.
#include "served_file.h"

#include <filesystem>
#include <system_error>

#include "files/user_files.h"

FileStamp stampOf(const std::string& path) {
  namespace fs = std::filesystem;
  FileStamp stamp;
  std::error_code error;
  fs::path file(path);
  uintmax_t size = fs::file_size(file, error);
  if (error) return stamp;
  fs::file_time_type modified = fs::last_write_time(file, error);
  if (error) return stamp;
  stamp.exists = true;
  stamp.size = size;
  stamp.modified = static_cast<int64_t>(modified.time_since_epoch().count());
  return stamp;
}

ServedFile::ServedFile(std::string path) : path_(std::move(path)) {}

std::shared_ptr<const FileSnapshot> ServedFile::readSnapshot(uint64_t version) {
  auto snapshot = std::make_shared<FileSnapshot>();
  snapshot->version = version;
  snapshot->stamp = stampOf(path_);
  snapshot->exists = snapshot->stamp.exists;
  if (!snapshot->exists) return snapshot;
  std::string bytes;
  if (!readUserFile(path_, &bytes, &snapshot->error, true)) return snapshot;
  snapshot->hash = bytesHash(bytes);
  snapshot->size = bytes.size();
  snapshot->remotes = readStoredRemotes(bytes);
  for (const StoredRemote& remote : snapshot->remotes.remotes) {
    snapshot->commandCount += remote.commands.size();
  }
  return snapshot;
}

std::shared_ptr<const FileSnapshot> ServedFile::current() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (snapshot_ == nullptr) {
    snapshot_ = readSnapshot(++versions_);
    seen_ = snapshot_->stamp;
  }
  return snapshot_;
}

std::shared_ptr<const FileSnapshot> ServedFile::refresh(bool force, bool* changed) {
  std::lock_guard<std::mutex> lock(mutex_);
  *changed = false;
  if (snapshot_ == nullptr) {
    snapshot_ = readSnapshot(++versions_);
    seen_ = snapshot_->stamp;
    return snapshot_;
  }
  FileStamp stamp = stampOf(path_);
  if (!force && stamp == seen_) return snapshot_;
  std::shared_ptr<const FileSnapshot> fresh = readSnapshot(versions_ + 1);
  seen_ = fresh->stamp;
  if (fresh->exists == snapshot_->exists && fresh->hash == snapshot_->hash &&
      fresh->size == snapshot_->size && fresh->error == snapshot_->error) {
    return snapshot_;  // the same bytes: touched, or saved unchanged
  }
  ++versions_;
  snapshot_ = fresh;
  *changed = true;
  return snapshot_;
}
