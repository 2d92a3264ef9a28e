// Fuzz target: the page's server on any request body or query. The first
// byte picks a route; the rest is the JSON body of a change or the query of
// a reading route, where the text "V" (quotes included) stands for the
// file's version, so that changes get past the version's check. Every
// answer must be JSON (the page's files aside), and an answer of 200 to a
// change must come from the plug-in's save. The
// served file is a copy of a small remote file; the plug-in is a stand-in
// that keeps what it was asked to save instead of writing it, so the file
// stays the same for every input.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <string>

#include "serve/serve_api.h"
#include "serve/serve_plugin.h"
#include "transfer/name_rules.h"

namespace {

constexpr char kToken[] = "fuzzfuzzfuzzfuzz";
constexpr uint16_t kPort = 8123;

class KeepingPlugin : public ServePlugin {
 public:
  PlayReport play(const std::string&, const std::string&, const std::string&, int32_t,
                  int32_t) override {
    return {PluginOutcome::kDone, "", "Sent"};
  }
  PluginOutcome startLearn(const std::string& command, std::string*) override {
    state_.phase = LearnState::kCaught;
    state_.id += 1;
    state_.command = command;
    state_.code = "0000 006D 0000 0001 0010 0020";
    return PluginOutcome::kDone;
  }
  LearnState learnState() override { return state_; }
  void clearLearn() override { state_.phase = LearnState::kIdle; }
  PluginOutcome save(const std::string&, const ChangeBase&, const NewFile& made,
                     std::string*) override {
    // What a save would write must read back as the same remotes.
    if (writeStoredRemotes(readStoredRemotes(made.text)) != made.text) std::abort();
    ++saves;
    return PluginOutcome::kDone;
  }
  PluginOutcome saveLearned(const std::string&, const LearnedPlace& place, const std::string& code,
                            bool, const FileKind*, bool* newRemote, std::string*) override {
    // A key of a session is a name a command can have, with the code caught.
    if (!commandNameProblem(place.command).empty() || code.empty()) std::abort();
    *newRemote = false;
    ++learnedSaves;
    return PluginOutcome::kDone;
  }
  size_t saves = 0;
  size_t learnedSaves = 0;  // a session's keys, saved at any request

 private:
  LearnState state_;
};

const char* const kRoutes[] = {
    "/api/rename", "/api/delete", "/api/move",     "/api/device",       "/api/play",
    "/api/learn",  "/api/import", "/api/learn/keep", "/api/learn/discard", "/api/learn/cancel",
    // Reading routes take the input as their query.
    "/api/commands?", "/api/code?", "/api/search?", "/api/export?", "/api/all?", "/?",
    // A whole remote learned, and identify: their keys are saved whenever
    // their learns end, not as the answer to one change.
    "/api/learn-remote/start", "/api/learn-remote/answer", "/api/learn-remote/skip",
    "/api/learn-remote/back", "/api/learn-remote/stop", "/api/learn-remote/play",
    "/api/learn-remote/learn", "/api/identify", "/api/learn-remote?", "/api/identify?",
    // The air conditioner's form, posted too.
    "/api/aircon/encode", "/api/aircon/play", "/api/aircon/save",
};
constexpr size_t kChanges = 10;  // the changes each answer tells the save of

struct Served {
  std::string path;
  KeepingPlugin plugin;
  ServeApi* api = nullptr;
  std::string version;  // the file's, which stays the same
};

Served& served() {
  static Served* s = [] {
    auto* made = new Served;
    char name[] = "/tmp/fuzz_serve_XXXXXX";
    int fd = mkstemp(name);
    if (fd < 0) std::abort();
    made->path = name;
    FILE* file = fdopen(fd, "wb");
    if (file == nullptr) std::abort();
    std::fputs("Receiver 0 0\r\nDeviceNumber 1\r\n"
                   "Power 0000 006D 0022 0002 0156 00AB 0015 0015 0015 0040 0015 0015 0015 0040 "
                   "0015 0040 0015 0040 0015 0040 0015 0015 0015 0040 0015 0015 0015 0040 0015 "
                   "0015 0015 0015 0015 0015 0015 0015 0015 0040 0015 0040 0015 0015 0015 0040 "
                   "0015 0040 0015 0040 0015 0015 0015 0015 0015 0015 0015 0015 0015 0040 0015 "
                   "0015 0015 0015 0015 0015 0015 0040 0015 0040 0015 0040 0015 05F2 0156 0056 "
                   "0015 0E4A\r\nMute 0000 0068 0000 0002 0010 0020 0030 0040\r\n\r\n"
                   "TV 0 0\r\nDeviceNumber 2\r\nPower 0000 006D 0000 0001 0010 0020\r\n\r\n",
               file);
    std::fclose(file);
    made->api = new ServeApi({made->path, kToken, kPort}, &made->plugin);
    HttpRequest ask;
    ask.method = "GET";
    ask.target = "/api/version";
    ask.host = "127.0.0.1:" + std::to_string(kPort);
    ask.token = kToken;
    made->version = nlohmann::json::parse(made->api->handle(ask).body)["version"];
    return made;
  }();
  return *s;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  Served& s = served();
  size_t route = data[0] % (sizeof kRoutes / sizeof kRoutes[0]);
  HttpRequest request;
  request.host = "127.0.0.1:" + std::to_string(kPort);
  request.token = kToken;
  std::string rest(reinterpret_cast<const char*>(data + 1), size - 1);
  const std::string placeholder = "\"V\"";
  for (size_t at = rest.find(placeholder); at != std::string::npos;
       at = rest.find(placeholder, at + s.version.size() + 2)) {
    rest.replace(at + 1, 1, s.version);
  }
  std::string target = kRoutes[route];
  if (target.back() != '?') {
    request.method = "POST";
    request.target = kRoutes[route];
    request.body = rest;
  } else {
    request.method = "GET";
    request.target = kRoutes[route] + rest;
  }
  size_t saves = s.plugin.saves;
  HttpResponse response = s.api->handle(request);
  if (response.stream) {
    std::string piece;
    while (response.stream(&piece)) piece.clear();
    return 0;
  }
  nlohmann::json body = nlohmann::json::parse(response.body, nullptr, false);
  if (response.contentType == "application/json" && body.is_discarded()) {
    std::fprintf(stderr, "not JSON: %s\n", response.body.c_str());
    std::abort();
  }
  // A change answered 200 was saved, unless it said it changes nothing;
  // one refused was not.
  bool saving = (route < kChanges && route != 4 && route != 5 && route != 8 && route != 9 &&
                 request.target != "/api/import") ||
                request.target == "/api/aircon/save";
  if (saving) {
    bool saved = s.plugin.saves != saves;
    bool changes = response.status == 200 && body.is_object() && body.value("changed", true);
    if (saved != changes) {
      std::fprintf(stderr, "answered %d, %s\n", response.status, saved ? "saved" : "not saved");
      std::abort();
    }
  }
  return 0;
}
