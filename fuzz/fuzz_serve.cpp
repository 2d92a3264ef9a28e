// Fuzz target: the page's server on any request body or query. The first
// byte picks a route; the rest is the JSON body of a change or the query of
// a reading route, where the text "V" (quotes included) stands for the
// file's version and "F0" to "F4" for the fingerprints of its remotes and
// commands (Receiver, TV, then Receiver's Power and Mute and TV's Power),
// so that changes get past those checks. Every answer must be JSON (the
// page's files aside), and an answer of 200 to a change must come from the
// plug-in's save. The
// served file is a copy of a small remote file; the plug-in is a stand-in
// that keeps what it was asked to save instead of writing it, so the file
// stays the same for every input.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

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
  PluginOutcome save(const std::string& file, const ChangeBase&, const NewFile& made,
                     std::string*, const BeforeChange& before) override {
    // What a save would write must read back as the same remotes.
    if (writeStoredRemotes(readStoredRemotes(made.text)) != made.text) std::abort();
    // The file as the change finds it, for the copy Undo goes back to.
    if (before) {
      std::string bytes;
      if (std::FILE* in = std::fopen(file.c_str(), "rb")) {
        char piece[4096];
        for (size_t n; (n = std::fread(piece, 1, sizeof piece, in)) > 0;) bytes.append(piece, n);
        std::fclose(in);
      }
      before(bytes);
    }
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

// How a route takes the input, and whether its 200 is always a save.
enum class Takes { kChange, kOther, kQuery };
struct Route {
  const char* path;
  Takes takes;
};
const Route kRoutes[] = {
    {"/api/rename", Takes::kChange},       {"/api/delete", Takes::kChange},
    {"/api/move", Takes::kChange},         {"/api/device", Takes::kChange},
    {"/api/play", Takes::kOther},          {"/api/learn", Takes::kOther},
    {"/api/import", Takes::kOther},        {"/api/learn/keep", Takes::kChange},
    {"/api/learn/discard", Takes::kOther}, {"/api/learn/cancel", Takes::kOther},
    // Reading routes take the input as their query.
    {"/api/commands?", Takes::kQuery},     {"/api/code?", Takes::kQuery},
    {"/api/search?", Takes::kQuery},       {"/api/export?", Takes::kQuery},
    {"/api/all?", Takes::kQuery},          {"/?", Takes::kQuery},
    // A whole remote learned, and identify: their keys are saved whenever
    // their learns end, not as the answer to one change.
    {"/api/learn-remote/start", Takes::kOther}, {"/api/learn-remote/answer", Takes::kOther},
    {"/api/learn-remote/skip", Takes::kOther},  {"/api/learn-remote/back", Takes::kOther},
    {"/api/learn-remote/stop", Takes::kOther},  {"/api/learn-remote/play", Takes::kOther},
    {"/api/learn-remote/learn", Takes::kOther}, {"/api/identify", Takes::kOther},
    {"/api/learn-remote?", Takes::kQuery},      {"/api/identify?", Takes::kQuery},
    // The air conditioner's form, posted too.
    {"/api/aircon/encode", Takes::kOther},      {"/api/aircon/play", Takes::kOther},
    {"/api/aircon/save", Takes::kChange},
    // Commands copied and made, and Undo.
    {"/api/copy", Takes::kChange},         {"/api/add", Takes::kChange},
    {"/api/undo", Takes::kChange},         {"/api/encode?", Takes::kQuery},
    {"/api/protocols?", Takes::kQuery},
};

struct Served {
  std::string path;
  KeepingPlugin plugin;
  ServeApi* api = nullptr;
  std::string version;  // the file's, which stays the same
  std::vector<std::string> fingerprints;  // F0 to F4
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
    ask.target = "/api/file";
    nlohmann::json shown = nlohmann::json::parse(made->api->handle(ask).body);
    for (const nlohmann::json& remote : shown["remotes"]) {
      made->fingerprints.push_back(remote["fingerprint"]);
    }
    for (int remote = 0; remote < 2; ++remote) {
      ask.target = "/api/commands?remote=" + std::to_string(remote);
      nlohmann::json page = nlohmann::json::parse(made->api->handle(ask).body);
      for (const nlohmann::json& command : page["commands"]) {
        made->fingerprints.push_back(command["fingerprint"]);
      }
    }
    if (made->fingerprints.size() != 5) std::abort();
    // The server's copies for Undo and the served file go when the run
    // ends, as they go when irhost serve stops.
    std::atexit([] {
      Served& s = served();
      delete s.api;
      std::remove(s.path.c_str());
    });
    return made;
  }();
  return *s;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  Served& s = served();
  const Route& route = kRoutes[data[0] % (sizeof kRoutes / sizeof kRoutes[0])];
  HttpRequest request;
  request.host = "127.0.0.1:" + std::to_string(kPort);
  request.token = kToken;
  std::string rest(reinterpret_cast<const char*>(data + 1), size - 1);
  const std::string placeholder = "\"V\"";
  for (size_t at = rest.find(placeholder); at != std::string::npos;
       at = rest.find(placeholder, at + s.version.size() + 2)) {
    rest.replace(at + 1, 1, s.version);
  }
  for (size_t at = rest.find("\"F"); at != std::string::npos; at = rest.find("\"F", at + 1)) {
    if (at + 3 < rest.size() && rest[at + 2] >= '0' && rest[at + 2] <= '4' && rest[at + 3] == '"') {
      rest.replace(at + 1, 2, s.fingerprints[static_cast<size_t>(rest[at + 2] - '0')]);
    }
  }
  if (route.takes != Takes::kQuery) {
    request.method = "POST";
    request.target = route.path;
    request.body = rest;
  } else {
    request.method = "GET";
    request.target = route.path + rest;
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
  if (route.takes == Takes::kChange) {
    bool saved = s.plugin.saves != saves;
    bool changes = response.status == 200 && body.is_object() && body.value("changed", true);
    if (saved != changes) {
      std::fprintf(stderr, "answered %d, %s\n", response.status, saved ? "saved" : "not saved");
      std::abort();
    }
  }
  return 0;
}
