// The one way irhost changes a user's remote file: every command (rename,
// delete, move, device, learn, import, and what comes after them) and every
// page action makes the whole new file from what the file holds, and
// changeRemoteFile writes it through the plug-in as a host writes: the new
// remotes loaded with LoadRemotes and saved with SaveRemotes, which
// replaces the file in one step. How a change reaches the disk, how it
// waits for another irhost, what it does when another program writes the
// file meanwhile, and how a failure is told are decided here alone.
//
// To change a file, open a PluginSession first (the plug-in before the
// file's lock, as every command takes them), then call changeRemoteFile
// with a MakeChange that turns the file's bytes into the new file's text:
//
//   ChangeReport report;
//   ChangeOutcome outcome = changeRemoteFile(&session, file, [&](const FileNow& now,
//                                                                NewFile* made) {
//     StoredRemotes model = readStoredRemotes(now.bytes);
//     ... refuse (say why, return false) or change the model ...
//     *made = newFileOf(model);
//     return true;
//   }, &report);
#ifndef TARVEX_TOOLS_IRHOST_FILES_FILE_CHANGE_H_
#define TARVEX_TOOLS_IRHOST_FILES_FILE_CHANGE_H_

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "files/stored_remotes.h"
#include "plugin/plugin_api.h"

class PluginSession;

// The file as a change finds it, under its lock.
struct FileNow {
  bool exists = false;
  std::string_view bytes;  // "" for a missing file
  int attempt = 0;         // 0, then 1, 2 when another program wrote it meanwhile
};

// The whole new file, as SaveRemotes writes it: each block with the device
// number the plug-in keeps for its name, the repeat count in every block,
// CR LF line ends (writeStoredRemotes, or an import plan's expected text).
struct NewFile {
  std::string text;
  size_t remotes = 0;        // its blocks
  uint32_t repeatCount = 0;  // the one repeat count it sets, 0 for none
};

// The new file of `model` (writeStoredRemotes).
NewFile newFileOf(const StoredRemotes& model);

// Makes the change from `now`: fills *made and returns true, or returns
// false after saying why it refuses (on the messages stream, or into the
// caller's own state): nothing is written then. It may be called more than
// once (see changeRemoteFile), each time with the file as it is.
using MakeChange = std::function<bool(const FileNow& now, NewFile* made)>;

enum class ChangeOutcome {
  kSaved,    // the file holds the new file, byte for byte
  kRefused,  // `make` refused; the file is as it was
  kFailed,   // it could not be saved: ChangeReport::error says why
};

struct ChangeReport {
  // What the user should know of a change that went on: leftovers of
  // stopped saves removed, a save in place that is not crash-safe, a file
  // that cannot be locked, a file another program wrote meanwhile.
  std::vector<std::string> notes;
  // kFailed: why (a sentence without "irhost: " and without a full stop),
  // and whether the file is as it was (found by a byte comparison).
  std::string error;
};

// How often a change is made again when another program (a host
// application, which takes no lock) wrote the file between its read and
// its save.
constexpr int kChangeAttempts = 3;

// Changes the remote file `file` through the plug-in of `session` (open):
//  1. takes the file's lock, waiting for another irhost that holds it for
//     up to two minutes (so that two irhost processes never lose a change),
//     removes what a stopped save left beside it, and reads it;
//  2. calls `make` with what it holds;
//  3. writes the new file into a staging file with an extra last block (a
//     name no remote has, no transceiver, the repeat count), loads that
//     with LoadRemotes (which fills the plug-in's table of device numbers
//     by name and opens no transceiver), and takes the extra block off;
//  4. when the file is no longer the one read (another program wrote it
//     meanwhile), reads it again and goes back to 2, up to kChangeAttempts
//     times in all;
//  5. looks at how the save will reach the disk (findSaveRoute) and refuses
//     with the cause where it cannot, else saves with SaveRemotes (tried
//     again a few times while the file stays as it was: on Windows another
//     program may hold it for a moment) and reads the file back: it must
//     hold the new file's text exactly.
// Time and memory are linear in the file's size. A save replaces the file
// by a new one: a hard link to the old file keeps the old bytes, and the
// new file has the old one's access rights.
ChangeOutcome changeRemoteFile(PluginSession* session, const std::string& file,
                               const MakeChange& make, ChangeReport* report);

// The plug-in's list of the new file's remotes, loaded from a staging file
// as changeRemoteFile loads it (step 3): the one place that hands irhost's
// text to the plug-in. Released with FreeRemotes when destroyed.
class StagedRemotes {
 public:
  explicit StagedRemotes(PluginApi* api) : api_(api) {}
  ~StagedRemotes();
  StagedRemotes(const StagedRemotes&) = delete;
  StagedRemotes& operator=(const StagedRemotes&) = delete;

  // Loads `made`. False with the reason in `error` (no staging file can be
  // written, or the plug-in loads other remotes than written).
  bool load(const NewFile& made, std::string* error);
  // The remotes to save: the list without its extra block.
  RemoteRecord* head() const { return head_; }

 private:
  PluginApi* api_;
  RemoteRecord* head_ = nullptr;
  RemoteRecord** endLink_ = nullptr;  // where the extra block was taken off
  RemoteRecord* end_ = nullptr;
};

// 64-bit FNV-1a of `bytes`: tells one state of a file from another. Given
// the hash of bytes before them as `from`, the hash of the two together.
constexpr uint64_t kBytesHashStart = 1469598103934665603ull;
uint64_t bytesHash(std::string_view bytes, uint64_t from = kBytesHashStart);

// The state of the file that a change was worked out from (by the page,
// against the snapshot it shows).
struct ChangeBase {
  bool exists = false;
  uint64_t hash = 0;  // bytesHash of its bytes
};

// Reads `file` as a change starts from it: its bytes into *bytes ("" for a
// missing file) and its state into *base. False when it exists but cannot
// be read, with the reason in *error.
bool readChangeBase(const std::string& file, std::string* bytes, ChangeBase* base,
                    std::string* error);

// Hears the file's bytes under its lock, once they are found to be the
// ones a change was made against and just before the change is made of
// them (the page keeps a copy of them there for Undo).
using BeforeChange = std::function<void(std::string_view bytes)>;

// changeRemoteFile of `made`, a change made against the file as `base`
// says it was (by the page, against what it shows): where the file is no
// longer that one, nothing is written, *error says so and *stale (where
// given) is set. `before`, where given, hears the file as the change
// finds it. False with the reason in *error when it is not saved; notes
// go to the messages stream.
bool saveChangedRemotes(PluginSession* session, const std::string& file, const ChangeBase& base,
                        const NewFile& made, std::string* error, bool* stale = nullptr,
                        const BeforeChange& before = {});

#endif  // TARVEX_TOOLS_IRHOST_FILES_FILE_CHANGE_H_
