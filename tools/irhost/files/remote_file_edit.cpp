// The mechanics of a change of a remote file; see remote_file_edit.h.
#include "files/remote_file_edit.h"

#include <cstdio>

#include "commands.h"
#include "console.h"
#include "files/stored_remotes.h"

std::string onlyALeftoverRemains(const std::string& file) {
  if (host::fileExists(file)) return "";
  std::vector<std::string> left = leftoverSaves(file);
  if (left.empty()) return "";
  return file + " is missing, but " + left.front() +
         " beside it was left by a save that was stopped before its end and may be the only "
         "copy of it: rename it to " + file + " (or remove it) first; nothing changed";
}

int readTargetFile(const std::string& file, const TargetWords& words, const FileKind* as,
                   host::PathState* state, std::string* bytes) {
  bytes->clear();
  std::string reason;
  if (!isPlainFile(file, true, state, &reason)) {
    message("irhost: %s: %s%s\n", words.name.c_str(), reason.c_str(), words.tail.c_str());
    return kExitFile;
  }
  if (state->kind == host::PathKind::kMissing) {
    std::string leftover = onlyALeftoverRemains(file);
    if (leftover.empty()) return kExitOk;
    message("irhost: %s\n", leftover.c_str());
    return kExitFile;
  }
  if (!readUserFile(file, bytes, &reason, true)) {
    message("irhost: %s%s\n", reason.c_str(), words.tail.c_str());
    return kExitFile;
  }
  std::string why = notARemoteFile(file, findFileKind(*bytes, as));
  if (why.empty()) return kExitOk;
  message("irhost: %s%s\n", escapedText(why).c_str(), words.tail.c_str());
  return kExitUsage;
}

bool RemoteFileEdit::begin(std::string* error, std::vector<std::string>* notes) {
  std::string reason;
  host::PathState state;
  if (!isPlainFile(file_, true, &state, &reason)) {
    *error = file_ + ": " + reason + "; nothing changed";
    return false;
  }
  std::string note;
  if (!lock_.take(file_, kLockWaitSeconds, error, &note)) {
    *error += "; nothing changed";
    return false;
  }
  if (!note.empty()) notes->push_back(note);
  if (state.kind == host::PathKind::kMissing) {
    *error = onlyALeftoverRemains(file_);
    if (!error->empty()) return false;
  }
  for (const std::string& name : removeLeftoverSaves(file_)) {
    notes->push_back("removed " + name + ", left beside " + file_ +
                     " by a save that was stopped before its end");
  }
  return read(error);
}

bool RemoteFileEdit::read(std::string* error) {
  std::string reason;
  if (!host::pathState(file_, &state_, &reason)) {
    *error = file_ + ": " + reason + "; nothing changed";
    return false;
  }
  exists_ = state_.kind != host::PathKind::kMissing;
  bytes_.clear();
  if (!exists_) return true;
  if (!readUserFile(file_, &bytes_, error, true)) {
    *error += "; nothing changed";
    return false;
  }
  // What was read must be what the state describes: read it again when the
  // file changed while it was read.
  host::PathState after;
  if (host::pathState(file_, &after, &reason) &&
      (after.size != state_.size || after.modified != state_.modified ||
       !(after.id == state_.id))) {
    return read(error);
  }
  return true;
}

bool RemoteFileEdit::changedSinceRead() const {
  host::PathState now;
  std::string reason;
  if (!host::pathState(file_, &now, &reason)) return true;
  if (now.kind != state_.kind) return true;
  if (!exists_) return false;
  return now.size != state_.size || now.modified != state_.modified || !(now.id == state_.id);
}

bool RemoteFileEdit::save(PluginApi& api, RemoteRecord* head, std::string_view expected,
                          const char* nothingDone, std::string* error,
                          std::vector<std::string>* notes) {
  auto asItWas = [this](bool readBack) {
    bool same = false;
    std::string ignored;
    if (!exists_) return !host::fileExists(file_) || (fileHolds(file_, "", &same, &ignored) && same);
    return readBack && fileHolds(file_, bytes_, &same, &ignored) && same;
  };
  auto failed = [&](const std::string& cause, bool readBack) {
    *error = "saving " + file_ + " failed: " + cause + "; " +
             (!asItWas(readBack) ? "the file is no longer as it was (irhost check shows what it "
                                   "holds)"
              : exists_          ? "the file is left as it was"
                                 : "no file is made") +
             ", and " + nothingDone;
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
      notes->push_back(why + "; so the plug-in writes " + file_ +
                       " in place, and this save is not crash-safe (a crash or a power cut "
                       "while it writes can leave the file cut short)");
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
  std::string reason;
  bool readBack = false;
  for (int attempt = 0; attempt < kSaveAttempts; ++attempt) {
    if (attempt > 0) host::sleepFor(kSaveRetryMs);
    result = api.SaveRemotes(head, file_.c_str());
    bool saved = false;
    readBack = fileHolds(file_, expected, &saved, &reason);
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
                         : "it cannot be read back: " + reason,
                readBack);
}
