// Reading the served file into snapshots, and telling when it changed.
#include "served_file.h"

#include <cstdio>

#include "files/user_files.h"
#include "os/host_os.h"

FileStamp stampOf(const std::string& path) {
  FileStamp stamp;
  host::PathState state;
  std::string reason;
  if (!host::pathState(path, &state, &reason) || state.kind == host::PathKind::kMissing) {
    return stamp;
  }
  stamp.exists = true;
  stamp.size = state.size;
  stamp.modified = state.modified;
  stamp.statusChanged = state.statusChanged;
  stamp.volume = state.id.volume;
  stamp.index = state.id.index;
  return stamp;
}

std::string fileVersion(const ChangeBase& base) {
  if (!base.exists) return "none";
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(base.hash));
  return text;
}

ServedFile::ServedFile(std::string path, Clock clock, Stamper stamper)
    : path_(std::move(path)), clock_(std::move(clock)), stamper_(std::move(stamper)) {
  if (!clock_) clock_ = [] { return std::chrono::steady_clock::now(); };
  if (!stamper_) stamper_ = stampOf;
}

std::shared_ptr<const FileSnapshot> ServedFile::readLocked(bool savedHere) {
  // The stamp before the bytes: a change while they are read is seen at
  // the next look.
  seen_ = stamper_(path_);
  hashed_ = clock_();
  auto snapshot = std::make_shared<FileSnapshot>();
  std::string bytes;
  ChangeBase base;
  if (!readChangeBase(path_, &bytes, &base, &snapshot->error)) {
    snapshot->version = "unreadable";
    snapshot->exists = true;
  } else {
    snapshot->version = fileVersion(base);
    snapshot->exists = base.exists;
  }
  if (snapshot_ != nullptr && snapshot_->version == snapshot->version &&
      snapshot_->error == snapshot->error) {
    return snapshot_;  // the same bytes: touched, or saved unchanged
  }
  snapshot->savedHere = savedHere;
  if (snapshot->error.empty()) {
    snapshot->remotes = readStoredRemotes(bytes);
    for (const StoredRemote& remote : snapshot->remotes.remotes) {
      snapshot->commandCount += remote.commands.size();
    }
  }
  return snapshot;
}

std::shared_ptr<const FileSnapshot> ServedFile::current() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (snapshot_ == nullptr) snapshot_ = readLocked(false);
  return snapshot_;
}

std::shared_ptr<const FileSnapshot> ServedFile::refresh(FileCheck check, bool savedHere) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (snapshot_ != nullptr && check == FileCheck::kStamp && stamper_(path_) == seen_ &&
      clock_() - hashed_ < kRehashEvery) {
    return snapshot_;
  }
  snapshot_ = readLocked(savedHere);
  return snapshot_;
}
