// The copies of the served file that Undo goes back to. Before each change
// the page makes, the file as it was is written to a new file of a folder
// beside it (FILE.irhost-undo, which only this user may enter), and what
// the change did is kept with it; Undo saves the newest copy back through
// the page's one save. A bounded number are kept; a server removes its own
// when it stops, and copies older than a week (left by one that did not
// stop cleanly) when it starts. Until then a copy can be put back by hand.
#ifndef TARVEX_TOOLS_IRHOST_SERVE_UNDO_COPIES_H_
#define TARVEX_TOOLS_IRHOST_SERVE_UNDO_COPIES_H_

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

// How many changes can be undone, the newest first.
constexpr size_t kUndoSteps = 20;
// How old a copy left behind may get before a server removes it.
constexpr int64_t kUndoKeptSeconds = 7 * 24 * 3600;

// One change that Undo can take back.
struct UndoStep {
  std::string copy;    // the file before the change; "" where there was no file
  std::string after;   // the file's version that the change saved
  std::string said;    // what the change did, as the page was told
};

class UndoCopies {
 public:
  // The copies of `file`. `now` stands for the clock (seconds since 1970)
  // in tests; by default the system's.
  explicit UndoCopies(std::string file, int64_t (*now)() = nullptr);
  // Removes the copies this server made, and the folder when it is empty
  // then.
  ~UndoCopies();
  UndoCopies(const UndoCopies&) = delete;
  UndoCopies& operator=(const UndoCopies&) = delete;

  // The folder the copies are kept in.
  const std::string& folder() const { return folder_; }

  // Writes `bytes`, the file before a change (or notes that there was no
  // file, `existed` false), as a new copy, and returns its path ("" for no
  // file). Nullopt with the reason in *error when no copy can be kept (the
  // change may go on without one).
  std::optional<std::string> keep(const std::string& bytes, bool existed, std::string* error);
  // The change that `copy` was kept for was saved as version `after`: it is
  // the newest step now (the oldest beyond kUndoSteps is forgotten and its
  // copy removed).
  void saved(const std::string& copy, const std::string& after, const std::string& said);
  // The change that `copy` was kept for was not saved: the copy goes.
  void dropped(const std::string& copy);

  // The newest step; nullopt when there is none.
  std::optional<UndoStep> last() const;
  // The newest step was undone: it is forgotten and its copy removed.
  void undone();

 private:
  std::string file_;
  std::string folder_;
  int64_t (*now_)();
  mutable std::mutex mutex_;
  std::vector<UndoStep> steps_;  // the oldest first
  unsigned count_ = 0;           // copies made, for their names
  bool folderMade_ = false;
};

#endif  // TARVEX_TOOLS_IRHOST_SERVE_UNDO_COPIES_H_
