// A read-change-save of a remote file; see remote_file_edit.h.
#include "files/remote_file_edit.h"

#include <cstdio>

#include "commands.h"
#include "console.h"
#include "files/stored_remotes.h"

int readTargetFile(const std::string& file, const TargetWords& words, const FileKind* as,
                   host::PathState* state, std::string* bytes) {
  bytes->clear();
  std::string reason;
  if (!isPlainFile(file, true, state, &reason)) {
    message("irhost: %s: %s%s\n", words.name.c_str(), reason.c_str(), words.tail.c_str());
    return kExitFile;
  }
  if (state->kind == host::PathKind::kMissing) return kExitOk;
  if (!readUserFile(file, bytes, &reason, true)) {
    message("irhost: %s%s\n", reason.c_str(), words.tail.c_str());
    return kExitFile;
  }
  std::string why = notARemoteFile(file, findFileKind(*bytes, as));
  if (why.empty()) return kExitOk;
  message("irhost: %s%s\n", escapedText(why).c_str(), words.tail.c_str());
  return kExitUsage;
}

bool onlyALeftoverRemains(const std::string& file) {
  if (host::fileExists(file)) return false;
  std::vector<std::string> left = leftoverSaves(file);
  if (left.empty()) return false;
  message(
      "irhost: %s is missing, but %s beside it was left by a save that was stopped before its "
      "end and may be the only copy of it: rename it to %s (or remove it) first; nothing "
      "changed\n",
      file.c_str(), left.front().c_str(), file.c_str());
  return true;
}

bool RemoteFileEdit::begin() {
  std::string reason;
  host::PathState state;
  if (!isPlainFile(file_, true, &state, &reason)) {
    message("irhost: %s: %s\n", file_.c_str(), reason.c_str());
    return false;
  }
  std::string error;
  if (!lock_.take(file_, kLockWaitSeconds, &error)) {
    message("irhost: %s\n", error.c_str());
    return false;
  }
  if (state.kind == host::PathKind::kMissing && onlyALeftoverRemains(file_)) return false;
  for (const std::string& name : removeLeftoverSaves(file_)) {
    message("irhost: note: removed %s, left beside %s by a save that was stopped before its end\n",
            name.c_str(), file_.c_str());
  }
  return read();
}

bool RemoteFileEdit::read() {
  std::string reason;
  if (!host::pathState(file_, &state_, &reason)) {
    message("irhost: %s: %s\n", file_.c_str(), reason.c_str());
    return false;
  }
  exists_ = state_.kind != host::PathKind::kMissing;
  bytes_.clear();
  if (!exists_) return true;
  std::string error;
  if (!readUserFile(file_, &bytes_, &error, true)) {
    message("irhost: %s\n", error.c_str());
    return false;
  }
  // What was read must be what the state describes: read it again when the
  // file changed while it was read.
  host::PathState after;
  if (host::pathState(file_, &after, &reason) &&
      (after.size != state_.size || after.modified != state_.modified ||
       !(after.id == state_.id))) {
    return read();
  }
  return true;
}

bool RemoteFileEdit::changedSinceRead() const {
  host::PathState now;
  std::string reason;
  if (!host::pathState(file_, &now, &reason)) return true;
  if (now.kind != state_.kind) return true;
  if (!exists_) return false;
  if (now.size != state_.size || now.modified != state_.modified || !(now.id == state_.id)) {
    return true;
  }
  return false;
}

bool RemoteFileEdit::reread() { return read(); }

bool RemoteFileEdit::save(PluginApi& api, RemoteRecord* head, const std::string& expected,
                          const char* nothingDone) {
  auto asItWas = [this](bool readBack) {
    bool same = false;
    std::string ignored;
    if (!exists_) return !host::fileExists(file_) || (fileHolds(file_, "", &same, &ignored) && same);
    return readBack && fileHolds(file_, bytes_, &same, &ignored) && same;
  };
  auto failed = [&](const std::string& cause, bool readBack) {
    message("irhost: saving %s failed: %s; %s, and %s\n", file_.c_str(), cause.c_str(),
            !asItWas(readBack) ? "the file is no longer as it was (irhost check shows what it holds)"
            : exists_          ? "the file is left as it was"
                               : "no file is made",
            nothingDone);
    return false;
  };
  // What keeps the save from the disk is found before the plug-in tries,
  // without a write to the file; and where the plug-in writes in place,
  // that is said first.
  std::string why;
  switch (findSaveRoute(file_, expected.size(), &why)) {
    case SaveRoute::kFails:
      return failed(why, true);
    case SaveRoute::kInPlace:
      message(
          "irhost: note: %s; so the plug-in writes %s in place, and this save is not "
          "crash-safe (a crash or a power cut while it writes can leave the file cut short)\n",
          why.c_str(), file_.c_str());
      break;
    case SaveRoute::kReplace:
      break;
  }
  // On Windows a save fails while another program has the file open
  // without letting it be replaced (a virus scanner, an editor, a host
  // reading it): that passes, so a failed save of a file that is still as
  // it was is tried again a few times.
  // The file is compared as it is read back, never held whole: after a
  // large import the plug-in's list and the expected text are in memory
  // already.
  int32_t result = -1;
  std::string error;
  bool readBack = false;
  for (int attempt = 0; attempt < kSaveAttempts; ++attempt) {
    if (attempt > 0) host::sleepFor(kSaveRetryMs);
    result = api.SaveRemotes(head, file_.c_str());
    bool saved = false;
    readBack = fileHolds(file_, expected, &saved, &error);
    if (result == 0 && saved) return true;
    if (result == 0 || !asItWas(readBack)) break;
  }
  if (result != 0) {
    bool found = findSaveRoute(file_, expected.size(), &why) == SaveRoute::kFails;
    return failed(found ? why
                        : "the plug-in's save reported a failure, and irhost finds no cause (the "
                          "file may be changed, and the disk has room for it)",
                  readBack);
  }
  return failed(readBack ? "read back, it does not hold what was saved"
                         : "it cannot be read back: " + error,
                readBack);
}
