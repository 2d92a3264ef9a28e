// The one change of a remote file through the plug-in (file_change.h).
#include "files/file_change.h"

#include <memory>

#include "console.h"
#include "files/remote_file_edit.h"
#include "files/user_files.h"
#include "os/host_os.h"
#include "plugin/session.h"

namespace {

constexpr char kEndBlockName[] = "irhost-change-end";

// Whether a line of `text` starts with `word` and a blank: a block's
// header, or a command, of that name.
bool lineStartsWith(std::string_view text, const std::string& word) {
  std::string head = word + " ";
  if (text.compare(0, head.size(), head) == 0) return true;
  return text.find("\n" + head) != std::string_view::npos;
}

}  // namespace

NewFile newFileOf(const StoredRemotes& model) {
  return {writeStoredRemotes(model), model.remotes.size(), model.repeatCount};
}

StagedRemotes::~StagedRemotes() {
  // The extra block goes back on for the release: releasing a remote takes
  // its name's device number out of the plug-in's table, which a save
  // writes from, so nothing is released before the save.
  if (endLink_ != nullptr) *endLink_ = end_;
  if (head_ != nullptr) api_->FreeRemotes(&head_);
}

bool StagedRemotes::load(const NewFile& made, std::string* error) {
  // The extra last block: a name no remote (nor command) has, no device
  // number, and the repeat count that a save writes into every block.
  std::string endName = kEndBlockName;
  for (int n = 2; lineStartsWith(made.text, endName); ++n) {
    endName = std::string(kEndBlockName) + "_" + std::to_string(n);
  }
  StoredRemotes end;
  end.remotes.emplace_back().name = endName;
  end.repeatCount = made.repeatCount;
  std::string endText = writeStoredRemotes(end);

  std::string staging = host::newTempFile("irhost-change");
  std::string reason = "no temporary file can be made";
  host::OutputFile out;
  bool written = !staging.empty() && out.openExisting(staging, &reason) &&
                 out.write(made.text.data(), made.text.size(), &reason) &&
                 out.write(endText.data(), endText.size(), &reason) && out.close(&reason);
  if (!written) {
    out.close(&reason);
    if (!staging.empty()) host::removeFile(staging);
    *error = "cannot write a staging file in the temporary folder (" + reason + ")";
    return false;
  }
  head_ = api_->LoadRemotes(staging.c_str());
  host::removeFile(staging);
  size_t count = 0;
  RemoteRecord** link = &head_;
  while (*link != nullptr && (*link)->next != nullptr) {
    link = &(*link)->next;
    ++count;
  }
  if (*link == nullptr || endName != (*link)->name || count != made.remotes) {
    if (head_ != nullptr) api_->FreeRemotes(&head_);
    head_ = nullptr;
    *error = "the plug-in did not load the changed remotes as written";
    return false;
  }
  end_ = *link;
  endLink_ = link;
  *link = nullptr;
  return true;
}

ChangeOutcome changeRemoteFile(PluginSession* session, const std::string& file,
                               const MakeChange& make, ChangeReport* report) {
  // The file's lock is held from here to the end of the save.
  RemoteFileEdit edit(file);
  if (!edit.begin(&report->error, &report->notes)) return ChangeOutcome::kFailed;
  PluginApi& api = session->api;
  for (int attempt = 0;; ++attempt) {
    NewFile made;
    if (!make({edit.exists(), edit.bytes(), attempt}, &made)) return ChangeOutcome::kRefused;
    auto staged = std::make_unique<StagedRemotes>(&api);
    if (!staged->load(made, &report->error)) {
      report->error += "; nothing changed";
      return ChangeOutcome::kFailed;
    }
    // Another irhost waits for the lock; a host application does not: the
    // file must still be the one the change was made from just before the
    // plug-in saves it.
    if (edit.changedSinceRead()) {
      if (attempt + 1 == kChangeAttempts) {
        report->error = file + " keeps changing while the change is made (another program is "
                               "saving it); nothing changed";
        return ChangeOutcome::kFailed;
      }
      report->notes.push_back(file + " changed while the change was made; it is made again "
                                     "from what the file holds now");
      staged.reset();
      if (!edit.reread(&report->error)) return ChangeOutcome::kFailed;
      continue;
    }
    if (!edit.save(api, staged->head(), made.text, "nothing changed", &report->error,
                   &report->notes)) {
      return ChangeOutcome::kFailed;
    }
    return ChangeOutcome::kSaved;
  }
}

uint64_t bytesHash(std::string_view bytes, uint64_t from) {
  uint64_t hash = from;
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
                        const NewFile& made, std::string* error, bool* stale,
                        const BeforeChange& before) {
  if (stale != nullptr) *stale = false;
  std::string refusal;
  ChangeReport report;
  ChangeOutcome outcome = changeRemoteFile(
      session, file,
      [&](const FileNow& now, NewFile* change) {
        if (now.exists != base.exists || bytesHash(now.bytes) != base.hash) {
          refusal = file + " changed on disk since the change was made; nothing saved";
          return false;
        }
        if (before) before(now.bytes);
        *change = made;
        return true;
      },
      &report);
  for (const std::string& note : report.notes) message("irhost: note: %s\n", note.c_str());
  if (outcome == ChangeOutcome::kSaved) return true;
  *error = outcome == ChangeOutcome::kRefused ? refusal : report.error;
  if (stale != nullptr) *stale = outcome == ChangeOutcome::kRefused;
  return false;
}
