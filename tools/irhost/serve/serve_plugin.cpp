// The plug-in behind the page: each operation opens the transceiver, loads
// the file and calls the plug-in as play and learn do, and closes again, so
// that between operations the server holds nothing of the plug-in's but the
// module, and every send sees the file as it is on disk.
#include "serve_plugin.h"

#include <chrono>
#include <cstring>

#include "console.h"
#include "os/host_os.h"
#include "commands/play.h"
#include "plugin/session.h"

struct ModulePlugin::Parts {
  explicit Parts(const GlobalOptions& options) : session(options) {}
  TransmitLog log;  // before the module loads the driver, which reads where to log
  PluginSession session;
};

ModulePlugin::ModulePlugin(const GlobalOptions& options)
    : parts_(std::make_unique<Parts>(options)) {}

ModulePlugin::~ModulePlugin() {
  if (learner_.joinable()) learner_.join();
}

bool ModulePlugin::open() { return parts_->session.open(); }

bool ModulePlugin::takeBusy() {
  bool expected = false;
  return busy_.compare_exchange_strong(expected, true);
}

namespace {

// Gives the busy flag back when the operation that took it ends.
class BusyRelease {
 public:
  explicit BusyRelease(std::atomic<bool>* busy) : busy_(busy) {}
  ~BusyRelease() { busy_->store(false); }
  BusyRelease(const BusyRelease&) = delete;
  BusyRelease& operator=(const BusyRelease&) = delete;

 private:
  std::atomic<bool>* busy_;
};

}  // namespace

int32_t KeyPresses::next(const std::string& remote, const std::string& command) {
  // Any toggle's cycle of up to ten values comes round within 2520 presses,
  // and playCommand steps a code from the file's press that many times.
  constexpr int32_t kCycle = 2520;
  int32_t& count = counts_[{remote, command}];
  int32_t press = count;
  count = (count + 1) % kCycle;
  return press;
}

PlayReport ModulePlugin::play(const std::string& file, const std::string& remote,
                              const std::string& command, int32_t repeats, int32_t press) {
  return send(file, remote, command, repeats, press, nullptr);
}

PlayReport ServePlugin::playCode(const std::string&, const std::string&, const std::string&,
                                 const std::string&, const std::string& shown, int32_t) {
  PlayReport report;
  report.said = shown + " was not sent: this server sends the file's own commands alone";
  return report;
}

PlayReport ModulePlugin::playCode(const std::string& file, const std::string& remote,
                                  const std::string& command, const std::string& code,
                                  const std::string& shown, int32_t repeats) {
  SentInstead instead{code, shown};
  return send(file, remote, command, repeats, 0, &instead);
}

PlayReport ModulePlugin::send(const std::string& file, const std::string& remote,
                              const std::string& command, int32_t repeats, int32_t press,
                              const SentInstead* instead) {
  PlayReport report;
  if (!takeBusy()) {
    report.outcome = PluginOutcome::kBusy;
    report.said = "busy: a learn or a save is under way; try again when it is done";
    return report;
  }
  BusyRelease release(&busy_);
  PlayOutcome outcome =
      playCommand(parts_->session, parts_->log, file, remote, command, repeats, 1, press, instead);
  report.outcome = outcome.code == kExitOk ? PluginOutcome::kDone : PluginOutcome::kFailed;
  report.sent = std::move(outcome.sent);
  report.said = std::move(outcome.said);
  return report;
}

PluginOutcome ModulePlugin::startLearn(const std::string& command, std::string* error) {
  if (!takeBusy()) {
    *error = "busy: a learn or a save is under way";
    return PluginOutcome::kBusy;
  }
  {
    std::lock_guard<std::mutex> lock(joinMutex_);
    if (learner_.joinable()) learner_.join();
  }
  {
    std::lock_guard<std::mutex> lock(stateMutex_);
    if (state_.phase == LearnState::kCaught || state_.phase == LearnState::kFailed) {
      // The last learn has ended (after the join, for good), and nobody
      // has taken its end yet.
      busy_.store(false);
      *error = "busy: the last learn's end has not been taken yet";
      return PluginOutcome::kBusy;
    }
    uint64_t id = state_.id + 1;
    state_ = LearnState();
    state_.id = id;
    state_.phase = LearnState::kWaiting;
    state_.command = command;
    learnStart_ = std::chrono::steady_clock::now();
  }
  std::lock_guard<std::mutex> lock(joinMutex_);
  learner_ = std::thread(&ModulePlugin::learn, this, command);
  return PluginOutcome::kDone;
}

void ModulePlugin::learn(std::string command) {
  // The busy flag, taken by startLearn, is held until the learn is over.
  BusyRelease release(&busy_);
  PluginSession& session = parts_->session;
  PluginApi& api = session.api;
  auto start = std::chrono::steady_clock::now();
  auto finish = [&](LearnState::Phase phase, std::string code, std::string error) {
    // Free before the page can see the end: its next step (keep) saves.
    busy_.store(false);
    std::lock_guard<std::mutex> lock(stateMutex_);
    state_.phase = phase;
    state_.code = std::move(code);
    state_.error = std::move(error);
    state_.elapsedSeconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  };
  bool opened = false;
  std::string reason;
  if (!session.openDevice(&opened, &reason) || !opened) {
    api.CloseDevice();
    finish(LearnState::kFailed, "",
           "the transceiver Tarvex does not open" + (reason.empty() ? "" : ": " + reason));
    return;
  }
  CommandRecord* learned = api.RecordCommand(command.c_str());
  double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::string code;
  if (learned != nullptr) {
    if (learned->codes != nullptr && learned->codes->text != nullptr) code = learned->codes->text;
    // Kept as text until the user keeps it; the record is the caller's.
    releaseCommand(learned);
  }
  api.CloseDevice();
  if (learned == nullptr) {
    finish(LearnState::kFailed, "",
           seconds >= kLearnLimitSeconds ? "no code came within the time limit"
                                         : "the transceiver reported a failed learn");
    return;
  }
  finish(LearnState::kCaught, code, "");
}

LearnState ModulePlugin::learnState() {
  LearnState state;
  {
    std::lock_guard<std::mutex> lock(stateMutex_);
    state = state_;
    if (state.phase == LearnState::kWaiting) {
      state.elapsedSeconds =
          std::chrono::duration<double>(std::chrono::steady_clock::now() - learnStart_).count();
    }
  }
  // A learn that is over is joined as soon as anyone looks: its thread
  // only returns after saying so.
  if (state.phase != LearnState::kWaiting) {
    std::lock_guard<std::mutex> lock(joinMutex_);
    if (learner_.joinable()) learner_.join();
  }
  return state;
}

void ModulePlugin::clearLearn() {
  std::lock_guard<std::mutex> lock(stateMutex_);
  if (state_.phase == LearnState::kWaiting) return;
  uint64_t id = state_.id;
  state_ = LearnState();
  state_.id = id;
}

PluginOutcome ModulePlugin::save(const std::string& file, const ChangeBase& base,
                                 const NewFile& made, std::string* error,
                                 const BeforeChange& before) {
  if (!takeBusy()) {
    *error = "busy: a learn is under way; try again when it is done";
    return PluginOutcome::kBusy;
  }
  BusyRelease release(&busy_);
  // What the save wrote on the messages stream, which the page's user
  // does not see, goes to the page with its reason.
  MessageCopy said;
  bool stale = false;
  if (saveChangedRemotes(&parts_->session, file, base, made, error, &stale, before)) {
    return PluginOutcome::kDone;
  }
  if (!said.text().empty()) *error += " (" + said.text() + ")";
  return stale ? PluginOutcome::kStale : PluginOutcome::kFailed;
}

PluginOutcome ModulePlugin::saveLearned(const std::string& file, const LearnedPlace& place,
                                        const std::string& code, bool force, const FileKind* as,
                                        bool* newRemote, std::string* error) {
  if (!takeBusy()) {
    *error = "busy: a learn or a save is under way; try again when it is done";
    return PluginOutcome::kBusy;
  }
  BusyRelease release(&busy_);
  PluginSession& session = parts_->session;
  error->clear();
  // What keeps the code from the file is said on the messages stream, as
  // for the command line's learn: the page is given what it said.
  MessageCopy said;
  LearnedFile target;
  target.file = file;
  target.force = force;
  target.as = as;
  EditResult result;
  if (readLearnTarget(&target) == kExitOk &&
      saveLearnedCommand(&session, &target, place, code, &result, newRemote, error) == kExitOk) {
    return PluginOutcome::kDone;
  }
  std::string reasons = said.text();
  if (error->empty()) {
    *error = reasons.empty() ? "the file cannot be saved as it is" : reasons;
  } else if (!reasons.empty()) {
    *error += " (" + reasons + ")";
  }
  return PluginOutcome::kFailed;
}
