// irhost's output to a Windows console, run under the 64-bit Wine by
// scripts/bench.sh: list, decode and check of one remote of 10 000 codes
// with both streams on a character device (/dev/null, which the Windows
// build is handed as a console's kind of handle, unbuffered by the C
// runtime's default) against both streams in files. Each figure is the
// median of interleaved runs of whole processes; the run ends with the
// ratio of the character device to the file, and with --baseline another
// build's character-device time against this one's. Native only.
//
//   console_bench [--runs=N] [--codes=N] [--baseline=IRHOST.EXE] RUNNER... IRHOST.EXE
//
// RUNNER... runs a Windows program (cmake/wine-run.sh win64); the baseline
// is run by the same runner, beside its own build's modules.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench_files.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;


// Seconds of one whole run of `command` in `folder`, standard input empty
// and both output streams on `out` and `err`; -1 when it cannot be started
// or ends by a signal.
double timeRun(const std::vector<std::string>& command, const fs::path& folder,
               const std::string& out, const std::string& err) {
  std::vector<std::string> argv = command;
  std::vector<char*> args;
  for (std::string& arg : argv) args.push_back(arg.data());
  args.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  fs::path here = fs::current_path();
  fs::current_path(folder);
  Clock::time_point start = Clock::now();
  pid_t child = -1;
  int spawned = posix_spawn(&child, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  fs::current_path(here);
  if (spawned != 0) return -1;
  int status = 0;
  if (waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
  return std::chrono::duration<double>(Clock::now() - start).count();
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

struct Figures {
  std::vector<double> device;
  std::vector<double> file;
  std::vector<double> baseline;  // the baseline to the character device
};

}  // namespace

int main(int argc, char** argv) {
  int runs = 5;
  size_t codes = 10000;
  std::string baseline;
  std::vector<std::string> runner;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg.rfind("--runs=", 0) == 0) {
      runs = std::max(1, std::stoi(arg.substr(7)));
    } else if (arg.rfind("--codes=", 0) == 0) {
      codes = std::max<size_t>(1, std::stoul(arg.substr(8)));
    } else if (arg.rfind("--baseline=", 0) == 0) {
      baseline = fs::absolute(arg.substr(11)).string();
    } else {
      runner.push_back(fs::exists(arg) ? fs::absolute(arg).string() : arg);
    }
  }
  if (runner.size() < 2) {
    std::fprintf(stderr,
                 "usage: console_bench [--runs=N] [--codes=N] [--baseline=IRHOST.EXE] "
                 "RUNNER... IRHOST.EXE\n");
    return 2;
  }
  std::string irhost = runner.back();
  runner.pop_back();

  fs::path folder = fs::temp_directory_path() / ("irhost-console-bench-" + std::to_string(getpid()));
  fs::create_directories(folder);
  bench::writeOneRemoteFile(folder / "big.remotes", codes);
  const std::string output = (folder / "out.txt").string();
  const std::string messages = (folder / "err.txt").string();
  std::printf("console_bench: %zu %s codes, %d interleaved runs of irhost.exe under Wine\n", codes,
              bench::corpusCodes().empty() ? "NEC1" : "the corpus's real", runs);

  const std::vector<std::string> commands = {"list", "decode", "check"};
  std::vector<Figures> figures(commands.size());
  auto command = [&](const std::string& program, const std::string& name) {
    std::vector<std::string> words = runner;
    words.push_back(program);
    words.push_back(name);
    words.push_back("big.remotes");
    return words;
  };
  bool failed = false;
  auto record = [&](std::vector<double>* into, double seconds) {
    if (seconds < 0) failed = true;
    into->push_back(seconds);
  };
  for (int run = 0; run < runs; ++run) {
    for (size_t c = 0; c < commands.size(); ++c) {
      record(&figures[c].device, timeRun(command(irhost, commands[c]), folder, "/dev/null",
                                         "/dev/null"));
      record(&figures[c].file, timeRun(command(irhost, commands[c]), folder, output, messages));
      if (!baseline.empty()) {
        record(&figures[c].baseline, timeRun(command(baseline, commands[c]), folder, "/dev/null",
                                             "/dev/null"));
      }
    }
  }
  if (failed) std::printf("console_bench: a run could not be started or was killed\n");
  for (size_t c = 0; c < commands.size(); ++c) {
    double device = median(figures[c].device);
    double file = median(figures[c].file);
    std::printf("irhost %-6s: to a character device %.3f s, to a file %.3f s: %.2f times the file",
                commands[c].c_str(), device, file, device / file);
    if (!baseline.empty()) {
      double before = median(figures[c].baseline);
      std::printf("; the baseline to a character device %.3f s: %.1f times this build", before,
                  before / device);
    }
    std::printf("\n");
  }
  std::error_code ignored;
  fs::remove_all(folder, ignored);
  return failed ? 1 : 0;
}
