// One change of a remote file (a rename, a delete, a move, a device number,
// a learned code, an import through the page), written as a host writes:
// the changed remotes are handed to the plug-in and saved with SaveRemotes,
// which replaces the file in one step. Every edit of irhost's own goes
// through saveChangedRemotes, so that how a change reaches the disk is
// decided in this one place.
#ifndef TARVEX_TOOLS_IRHOST_FILES_FILE_CHANGE_H_
#define TARVEX_TOOLS_IRHOST_FILES_FILE_CHANGE_H_

#include <cstdint>
#include <string>
#include <string_view>

#include "plugin/session.h"
#include "files/stored_remotes.h"

// 64-bit FNV-1a of `bytes`: tells one state of a file from another.
uint64_t bytesHash(std::string_view bytes);

// The state of the file that a change was worked out from.
struct ChangeBase {
  bool exists = false;
  uint64_t hash = 0;  // bytesHash of its bytes
};

// Reads `file` as a change starts from it: its bytes into *bytes ("" for a
// missing file) and its state into *base. False when it exists but cannot
// be read, with the reason in *error.
bool readChangeBase(const std::string& file, std::string* bytes, ChangeBase* base,
                    std::string* error);

// Saves `changed` as the whole of `file` through the plug-in of `session`,
// under the file's lock (RemoteFileEdit: one irhost at a time, leftovers of
// stopped saves cleared), provided the file still is what `base` says (else
// nothing is written and *error says that it changed). How: `changed` is
// written with the format's block writer into a staging file with an extra
// last block that names no transceiver and carries the repeat count (so
// that its load opens none and leaves that count), the plug-in loads it
// with LoadRemotes (which also fills its table of device numbers by name),
// the extra block is taken off, and SaveRemotes writes the rest to `file`;
// the file is read back and must hold exactly what writeStoredRemotes
// (changed) gives. False with the reason in *error (a sentence without a
// full stop) when anything fails, and *stale set (where given) when that
// was because the file is no longer `base`; what RemoteFileEdit finds on
// the way (a lock held too long, a save that failed and whether the file
// is as it was) it also says on the messages stream.
bool saveChangedRemotes(PluginSession* session, const std::string& file, const ChangeBase& base,
                        const StoredRemotes& changed, std::string* error,
                        bool* stale = nullptr);

#endif  // TARVEX_TOOLS_IRHOST_FILES_FILE_CHANGE_H_
