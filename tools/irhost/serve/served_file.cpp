// Reading the served file into snapshots, and telling when it changed.
#include "served_file.h"

#include <cstdio>

#include "files/user_files.h"
#include "os/host_os.h"

namespace {

// Sixteen digits padded with zeros, so 0x2a gives 000000000000002a; the 17th byte of the buffer
// holds the terminator.
std::string hexOf(uint64_t hash) {
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
  return text;
}

// Each part is followed by a byte no name or code holds, so that two
// different lists of parts never hash as one.
uint64_t hashCommand(const StoredCommand& command, uint64_t from) {
  uint64_t hash = bytesHash(command.name, from);
  for (const std::string& code : command.codes) {
    // The inner call runs first: a command "a" with codes "x" and "y" is hashed as a, newline, x,
    // newline, y, then the closing zero byte.
    hash = bytesHash(code, bytesHash(std::string_view("\n", 1), hash));
  }
  // The length is given because a view built from the literal alone would stop at the zero byte
  // and add nothing.
  return bytesHash(std::string_view("\0", 1), hash);
}

}  // namespace

FileStamp stampOf(const std::string& path) {
  FileStamp stamp;
  host::PathState state;
  std::string reason;
  // A path that cannot be examined gets the same default stamp as a missing file, so the two
  // compare equal.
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
  return hexOf(base.hash);
}

std::string commandFingerprint(const StoredCommand& command) {
  return hexOf(hashCommand(command, kBytesHashStart));
}

std::string remoteFingerprint(const StoredRemote& remote) {
  std::string header = remote.name + '\n' + std::to_string(remote.number1) + ' ' +
                       std::to_string(remote.number2) + ' ' + std::to_string(remote.device);
  uint64_t hash = bytesHash(std::string_view(header.c_str(), header.size() + 1));
  // Each command's hash seeds the next, so reordering the commands changes the remote's
  // fingerprint too.
  for (const StoredCommand& command : remote.commands) hash = hashCommand(command, hash);
  return hexOf(hash);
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
  // Set on every read, even one that finds the same bytes, so the kRehashEvery wait starts afresh.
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
  // The error is compared as well because all failed reads share the version "unreadable"; a new
  // reason needs a new snapshot. When the old one is kept, its savedHere stays as it was.
  if (snapshot_ != nullptr && snapshot_->version == snapshot->version &&
      snapshot_->error == snapshot->error) {
    return snapshot_;  // the same bytes: touched, or saved unchanged
  }
  snapshot->savedHere = savedHere;
  if (snapshot->error.empty()) {
    snapshot->remotes = readStoredRemotes(bytes);
    for (const StoredRemote& remote : snapshot->remotes.remotes) {
      snapshot->commandCount += remote.commands.size();
      snapshot->remoteFingerprints.push_back(remoteFingerprint(remote));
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
  // With an equal stamp, bytes hashed 9 seconds ago are trusted and at exactly 10 seconds they are
  // read again. kContent skips the stamp test and goes straight to the read.
  if (snapshot_ != nullptr && check == FileCheck::kStamp && stamper_(path_) == seen_ &&
      clock_() - hashed_ < kRehashEvery) {
    return snapshot_;
  }
  snapshot_ = readLocked(savedHere);
  return snapshot_;
}
