// Saving a changed list of remotes through the plug-in (file_change.h).
#include "files/file_change.h"

#include <unordered_set>

#include "os/host_os.h"
#include "files/remote_file_edit.h"
#include "files/user_files.h"

namespace {

constexpr char kEndBlockName[] = "irhost-change-end";

}  // namespace

uint64_t bytesHash(std::string_view bytes) {
  uint64_t hash = 1469598103934665603ull;
  for (unsigned char c : bytes) {
    hash ^= c;
    hash *= 1099511628211ull;
  }
  return hash;
}

bool readChangeBase(const std::string& file, std::string* bytes, ChangeBase* base,
                    std::string* error) {
  bytes->clear();
  base->exists = host::fileExists(file);
  if (base->exists && !readUserFile(file, bytes, error, true)) return false;
  base->hash = bytesHash(*bytes);
  return true;
}

bool saveChangedRemotes(PluginSession* session, const std::string& file, const ChangeBase& base,
                        const StoredRemotes& changed, std::string* error, bool* stale) {
  if (stale != nullptr) *stale = false;
  // The file's lock is held from here to the end of the save.
  RemoteFileEdit edit(file);
  if (!edit.begin()) {
    *error = "cannot take " + file + " to change it (irhost's messages say why); nothing saved";
    return false;
  }
  if (edit.exists() != base.exists || bytesHash(edit.bytes()) != base.hash) {
    *error = file + " changed on disk since the change was made; nothing saved";
    if (stale != nullptr) *stale = true;
    return false;
  }

  // The extra last block: a name no remote has, no device number, and the
  // repeat count that a save writes into every block.
  std::unordered_set<std::string> names;
  for (const StoredRemote& remote : changed.remotes) names.insert(remote.name);
  std::string endName = kEndBlockName;
  for (int n = 2; names.count(endName) != 0; ++n) {
    endName = std::string(kEndBlockName) + "_" + std::to_string(n);
  }
  StoredRemotes end;
  end.remotes.emplace_back().name = endName;
  end.repeatCount = changed.repeatCount;
  std::string expected = writeStoredRemotes(changed);
  std::string staging = host::newTempFile("irhost-change");
  if (staging.empty() || !writeUserFile(staging, expected + writeStoredRemotes(end)).written) {
    if (!staging.empty()) host::removeFile(staging);
    *error = "cannot write a staging file in the temporary folder; nothing saved";
    return false;
  }
  PluginApi& api = session->api;
  LoadedRemotes list(&api);
  list.head = api.LoadRemotes(staging.c_str());
  host::removeFile(staging);
  size_t count = 0;
  RemoteRecord** link = &list.head;
  while (*link != nullptr && (*link)->next != nullptr) {
    link = &(*link)->next;
    ++count;
  }
  RemoteRecord* endRecord = *link;
  if (endRecord == nullptr || endName != endRecord->name || count != changed.remotes.size()) {
    *error = "the plug-in did not load the changed remotes as written; nothing saved";
    return false;
  }
  // The list without its extra block is what the file is to hold; the
  // block goes back on for the release after the save (not before:
  // releasing a remote takes its name's device number out of the table).
  // The file must still be the one read just before the plug-in saves it:
  // a host application may save it at any time.
  if (edit.changedSinceRead()) {
    *error = file + " changed on disk while the change was made; nothing saved";
    if (stale != nullptr) *stale = true;
    return false;
  }
  *link = nullptr;
  bool saved = edit.save(api, list.head, expected, "nothing changed");
  *link = endRecord;
  if (!saved) {
    *error = "saving " + file + " failed (irhost's messages say why and whether it is as it was)";
    return false;
  }
  return true;
}
