// What the page asks of the plug-in: send a command, learn a code, save a
// changed file. One operation at a time: while one runs (a learn waits up
// to ten seconds for a button), another is answered "busy" at once rather
// than queued behind it. An interface, so that the handlers can be tested
// and fuzzed without the module.
#ifndef TARVEX_TOOLS_IRHOST_SERVE_SERVE_PLUGIN_H_
#define TARVEX_TOOLS_IRHOST_SERVE_SERVE_PLUGIN_H_

#include <atomic>
#include <chrono>
#include <map>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>

#include "commands.h"
#include "commands/learn.h"  // kLearnLimitSeconds, LearnedPlace
#include "files/file_change.h"
#include "files/stored_remotes.h"

// How an operation went. kStale: a save found the file no longer the one
// the change was made from, and wrote nothing.
enum class PluginOutcome { kDone, kBusy, kFailed, kStale };

struct PlayReport {
  PluginOutcome outcome = PluginOutcome::kFailed;
  std::string sent;   // the transmit log's lines of this send
  std::string said;   // "Sent Receiver Power: 1 code through Tarvex ..." or why not
};

// A learn's progress, as the page polls it.
struct LearnState {
  enum Phase { kIdle, kWaiting, kCaught, kFailed };
  Phase phase = kIdle;
  uint64_t id = 0;  // counts the learns of this server
  std::string command;
  double elapsedSeconds = 0;
  std::string code;   // kCaught: what was caught
  std::string error;  // kFailed: why
};

// The page's presses of each key: every Play is a new press of its key,
// numbered for playCommand, so that a code whose protocol toggles goes out
// with the toggle flipped from the Play before, as its remote flips it.
// Used on the server's one thread.
class KeyPresses {
 public:
  // The number of this press of `command` of `remote`, from 0 on.
  int32_t next(const std::string& remote, const std::string& command);

 private:
  std::map<std::pair<std::string, std::string>, int32_t> counts_;
};

class ServePlugin {
 public:
  virtual ~ServePlugin() = default;
  // Sends `command` of the first remote named `remote` of `file`, as the
  // key's press numbered `press` (playCommand's firstPress).
  virtual PlayReport play(const std::string& file, const std::string& remote,
                          const std::string& command, int32_t repeats, int32_t press) = 0;
  // Sends `code` in the place of that command's codes, through its remote's
  // transceiver: a code the page made and has not saved. The send is said
  // to be `shown`. A plug-in that sends the file's commands alone refuses.
  virtual PlayReport playCode(const std::string& file, const std::string& remote,
                              const std::string& command, const std::string& code,
                              const std::string& shown, int32_t repeats);
  // Starts a learn of a code for a command of that name, on a thread of its
  // own; learnState() tells how it goes. kBusy while another operation runs,
  // and while the last learn's end has not been cleared, so that no code
  // caught is lost unseen.
  virtual PluginOutcome startLearn(const std::string& command, std::string* error) = 0;
  virtual LearnState learnState() = 0;
  // Forgets a finished learn's code or failure (once it was taken).
  virtual void clearLearn() = 0;
  // saveChangedRemotes through the plug-in: `made` is the whole new file,
  // made against the file as `base` says it was; `before` hears the file
  // as the change finds it under its lock, just before it is changed.
  virtual PluginOutcome save(const std::string& file, const ChangeBase& base,
                             const NewFile& made, std::string* error,
                             const BeforeChange& before) = 0;
  // Saves `code`, caught earlier, as the command line's learn saves a
  // learned command (saveLearnedCommand: one change under the file's lock,
  // at `place`), `force` as its --force and `as` as its --as. kFailed with
  // the reason in *error; *newRemote tells whether the remote was made.
  virtual PluginOutcome saveLearned(const std::string& file, const LearnedPlace& place,
                                    const std::string& code, bool force, const FileKind* as,
                                    bool* newRemote, std::string* error) = 0;
};

struct SentInstead;  // commands/play.h

// The real one: the plug-in module loaded once for the server's life.
class ModulePlugin : public ServePlugin {
 public:
  explicit ModulePlugin(const GlobalOptions& options);
  ~ModulePlugin() override;

  // Loads the module. False after saying why (on the messages stream).
  bool open();

  PlayReport play(const std::string& file, const std::string& remote, const std::string& command,
                  int32_t repeats, int32_t press) override;
  PlayReport playCode(const std::string& file, const std::string& remote,
                      const std::string& command, const std::string& code,
                      const std::string& shown, int32_t repeats) override;
  PluginOutcome startLearn(const std::string& command, std::string* error) override;
  LearnState learnState() override;
  void clearLearn() override;
  PluginOutcome save(const std::string& file, const ChangeBase& base, const NewFile& made,
                     std::string* error, const BeforeChange& before) override;
  PluginOutcome saveLearned(const std::string& file, const LearnedPlace& place,
                            const std::string& code, bool force, const FileKind* as,
                            bool* newRemote, std::string* error) override;

 private:
  void learn(std::string command);
  // A send of the command, or of `instead` in its place.
  PlayReport send(const std::string& file, const std::string& remote, const std::string& command,
                  int32_t repeats, int32_t press, const SentInstead* instead);

  struct Parts;
  std::unique_ptr<Parts> parts_;
  // Whether an operation runs. A flag rather than a mutex: a learn takes it
  // on the server's thread and gives it back on its own.
  std::atomic<bool> busy_{false};
  bool takeBusy();
  std::mutex stateMutex_;
  LearnState state_;
  std::chrono::steady_clock::time_point learnStart_;
  std::mutex joinMutex_;  // guards learner_
  std::thread learner_;
};

#endif  // TARVEX_TOOLS_IRHOST_SERVE_SERVE_PLUGIN_H_
