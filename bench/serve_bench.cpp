// irhost serve on large files: how long until the page of a file of 10 000
// and of 100 000 commands is usable (the file read, its remotes, the first
// page of commands and the first code: what the page asks for as it opens),
// and a search over the whole file; and the whole of a 100 000-command file
// streamed by /api/all, in pieces, against the body it would be whole. The
// routes are called in process, as the HTTP layer calls them, with a
// stand-in for the plug-in (reading needs none). Codes are the shared
// corpus's real ones where it is there, NEC codes otherwise. Each figure is
// the median of interleaved runs; the run ends with the ratios.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench_files.h"
#include "serve/serve_api.h"
#include "serve/serve_plugin.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr char kToken[] = "benchbenchbenchbench";
constexpr uint16_t kPort = 8123;

class NoPlugin : public ServePlugin {
 public:
  PlayReport play(const std::string&, const std::string&, const std::string&, int32_t,
                  int32_t) override {
    return {};
  }
  PluginOutcome startLearn(const std::string&, std::string*) override {
    return PluginOutcome::kFailed;
  }
  LearnState learnState() override { return {}; }
  void clearLearn() override {}
  PluginOutcome save(const std::string&, const ChangeBase&, const NewFile&, std::string*,
                     const BeforeChange&) override {
    return PluginOutcome::kFailed;
  }
  PluginOutcome saveLearned(const std::string&, const LearnedPlace&, const std::string&, bool,
                            const FileKind*, bool*, std::string*) override {
    return PluginOutcome::kFailed;
  }
};


HttpRequest get(const std::string& target) {
  HttpRequest request;
  request.method = "GET";
  request.target = target;
  request.host = "127.0.0.1:" + std::to_string(kPort);
  request.token = kToken;
  return request;
}

double msSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

struct Opening {
  double file = 0;       // the server made, the file read, its remotes answered
  double firstPage = 0;  // the first 200 commands with their timing and protocol
  double code = 0;       // the first command's code, waveform and fields
  double search = 0;     // a search over every command's name and protocol
  double total() const { return file + firstPage + code; }
};

Opening open(const std::string& path) {
  NoPlugin plugin;
  Opening o;
  Clock::time_point start = Clock::now();
  ServeApi api({path, kToken, kPort}, &plugin);
  api.handle(get("/api/file"));
  o.file = msSince(start);
  start = Clock::now();
  api.handle(get("/api/commands?remote=0&offset=0&limit=200"));
  o.firstPage = msSince(start);
  start = Clock::now();
  api.handle(get("/api/code?remote=0&command=0"));
  o.code = msSince(start);
  start = Clock::now();
  api.handle(get("/api/search?q=F%3D77"));
  o.search = msSince(start);
  return o;
}

struct Streamed {
  double first = 0;
  double whole = 0;
  size_t bytes = 0;
  size_t largest = 0;
};

Streamed stream(const std::string& path) {
  NoPlugin plugin;
  ServeApi api({path, kToken, kPort}, &plugin);
  api.handle(get("/api/file"));  // the file read, as the page has it by then
  Streamed s;
  Clock::time_point start = Clock::now();
  HttpResponse response = api.handle(get("/api/all"));
  std::string piece;
  for (bool more = true; more;) {
    piece.clear();
    more = response.stream(&piece);
    if (s.bytes == 0) s.first = msSince(start);
    s.bytes += piece.size();
    s.largest = std::max(s.largest, piece.size());
  }
  s.whole = msSince(start);
  return s;
}

}  // namespace

int main(int argc, char** argv) {
  int runs = 5;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg.rfind("--runs=", 0) == 0) runs = std::max(1, std::stoi(arg.substr(7)));
  }
  std::filesystem::path folder = std::filesystem::temp_directory_path() / "irhost-serve-bench";
  std::filesystem::create_directories(folder);
  const std::vector<size_t> sizes = {10000, 100000};
  std::vector<std::string> paths;
  for (size_t size : sizes) {
    paths.push_back((folder / ("big-" + std::to_string(size) + ".remotes")).string());
    bench::writeOneRemoteFile(paths.back(), size);
  }
  std::printf("serve_bench: %s codes, %d interleaved runs\n",
              bench::corpusCodes().empty() ? "NEC1" : "the corpus's real", runs);
  std::vector<std::vector<Opening>> openings(sizes.size());
  std::vector<Streamed> streams;
  for (int run = 0; run < runs; ++run) {
    for (size_t i = 0; i < sizes.size(); ++i) openings[i].push_back(open(paths[i]));
    streams.push_back(stream(paths.back()));
  }
  for (size_t i = 0; i < sizes.size(); ++i) {
    auto pick = [&](double Opening::*part) {
      std::vector<double> values;
      for (const Opening& o : openings[i]) values.push_back(o.*part);
      return median(values);
    };
    std::vector<double> totals;
    for (const Opening& o : openings[i]) totals.push_back(o.total());
    double total = median(totals);
    std::printf(
        "%zu commands: the page usable after %.1f ms (file %.1f, first page %.1f, code %.2f): "
        "%.3f of the 1 s target; a search over all of them %.1f ms\n",
        sizes[i], total, pick(&Opening::file), pick(&Opening::firstPage), pick(&Opening::code),
        total / 1000.0, pick(&Opening::search));
  }
  std::vector<double> firsts;
  std::vector<double> wholes;
  for (const Streamed& s : streams) {
    firsts.push_back(s.first);
    wholes.push_back(s.whole);
  }
  const Streamed& s = streams.back();
  std::printf(
      "%zu commands streamed by /api/all: the first piece after %.2f ms, all %.1f MiB after "
      "%.0f ms; the largest piece %zu bytes: %.4f of the whole body\n",
      sizes.back(), median(firsts), s.bytes / 1048576.0, median(wholes), s.largest,
      static_cast<double>(s.largest) / static_cast<double>(s.bytes));
  for (const std::string& path : paths) std::filesystem::remove(path);
  return 0;
}
