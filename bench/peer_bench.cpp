// The plug-in against LIRC, the infrared peer on Linux, on the same real
// codes: one remote "Big" of N commands Cmd1..CmdN, written once as a remote
// file and once as a lircd.conf of raw codes. Interleaved in one run it
// times whole processes (irhost play against irsimsend -k: cpu time and peak
// memory), the load in process (LoadRemotes against LIRC's read_config), and
// irhost list against irhost play of the largest file, then prints medians
// and ratios. Where LIRC is missing, its side is skipped and the run says so.
//
// Usage: peer_bench [--sizes=1000,10000,100000] [--runs=5]
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "bench_files.h"
#include "bench_support.h"
#include "platform/scoped_os_call.h"
#include "tarvex_irorvel.h"

#if defined(TARVEX_HAVE_LIRC)
#include <lirc/config_file.h>
#endif

namespace {

// ---------------------------------------------------------------------------
// The two files of one size.

// The durations of a raw Pronto hex code in microseconds (the part sent once,
// then the repeating part) and its carrier in Hz. False for any other text.
bool prontoDurations(const std::string& text, std::vector<uint32_t>* us, uint32_t* hz) {
  std::vector<unsigned long> words;
  const char* p = text.c_str();
  for (;;) {
    while (*p == ' ') ++p;
    if (*p == '\0') break;
    char* end = nullptr;
    words.push_back(std::strtoul(p, &end, 16));
    if (end == p) return false;
    p = end;
  }
  if (words.size() < 6 || words[0] != 0 || words[1] == 0) return false;
  if (words.size() != 4 + 2 * (words[2] + words[3])) return false;
  const double periodUs = static_cast<double>(words[1]) * 0.241246;
  us->clear();
  for (size_t i = 4; i < words.size(); ++i) {
    us->push_back(static_cast<uint32_t>(static_cast<double>(words[i]) * periodUs + 0.5));
  }
  *hz = static_cast<uint32_t>(1e6 / periodUs + 0.5);
  return true;
}

// Writes the list's one remote as a lircd.conf of raw codes. LIRC takes a
// raw code that starts and ends with a pulse, so each code's last space (the
// gap after it) is left out; the remote's gap stands for it. LIRC has one
// carrier per remote: the first code's. False when a code is not Pronto hex
// or the file cannot be written.
bool writeLircConfig(const RemoteRecord* remote, const std::string& path) {
  FILE* out = std::fopen(path.c_str(), "wb");
  if (out == nullptr) return false;
  std::vector<uint32_t> us;
  uint32_t hz = 0;
  bool ok = remote->commands != nullptr && prontoDurations(remote->commands->codes->text, &us, &hz);
  std::fprintf(out,
               "begin remote\n  name  %s\n  flags RAW_CODES\n  eps 30\n  aeps 100\n"
               "  gap 100000\n  frequency %u\n  begin raw_codes\n",
               remote->name, hz);
  for (const CommandRecord* command = remote->commands; ok && command != nullptr;
       command = command->next) {
    ok = prontoDurations(command->codes->text, &us, &hz);
    std::fprintf(out, "    name %s\n", command->name);
    for (size_t i = 0; ok && i + 1 < us.size(); ++i) {
      std::fprintf(out, i % 8 == 0 ? "      %u" : " %u", us[i]);
      if (i % 8 == 7 || i + 2 == us.size()) std::fputc('\n', out);
    }
  }
  std::fprintf(out, "  end raw_codes\nend remote\n");
  return std::fclose(out) == 0 && ok;
}

struct Files {
  int commands = 0;
  std::string remotes;  // the plug-in's remote file
  std::string lirc;     // the lircd.conf
  std::string last;     // "Cmd<N>": the command both tools send
  long bytes = 0;       // the size of the remote file
  bench::HeapUse heap;  // what the plug-in holds of it once loaded
};

Files makeFiles(const std::string& folder, int commands) {
  Files files;
  files.commands = commands;
  std::string base = folder + "/big-" + std::to_string(commands);
  files.remotes = base + ".remotes";
  files.lirc = base + ".lircd.conf";
  files.last = "Cmd" + std::to_string(commands);
  RemoteRecord* list = bench::makeRemote("Big", "Cmd", commands);
  if (SaveRemotes(list, files.remotes.c_str()) != 0 || !writeLircConfig(list, files.lirc)) {
    std::fprintf(stderr, "peer_bench: cannot write the files of %d commands\n", commands);
    std::exit(1);
  }
  FreeRemotes(&list);
  files.bytes = bench::fileSize(files.remotes);
  files.heap = bench::heapOfLoad(files.remotes);
  return files;
}

// ---------------------------------------------------------------------------
// Measuring.

double median(std::vector<double> values) {
  if (values.empty()) return 0.0;
  std::sort(values.begin(), values.end());
  size_t n = values.size();
  return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

double cpuNow() {
  timespec t;
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// What one process cost: user and system cpu time, and its peak resident
// memory. `ok` is false when it did not exit with 0.
struct ProcessCost {
  bool ok = false;
  double cpu = 0.0;  // seconds
  double peakMB = 0.0;
};

// Runs `argv` in `folder` with standard output thrown away and standard
// error in `folder`/stderr.txt, waits for it, and reports what it cost.
ProcessCost runProcess(const std::vector<std::string>& argv, const std::string& folder) {
  std::string errors = folder + "/stderr.txt";
  pid_t child = fork();
  if (child == 0) {
    int out = open("/dev/null", O_WRONLY);
    int err = open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (out < 0 || err < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0 || chdir(folder.c_str()) != 0)
      _exit(126);
    std::vector<char*> args;
    for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    execv(args[0], args.data());
    _exit(127);
  }
  ProcessCost cost;
  int status = 0;
  rusage usage;
  if (child < 0 || wait4(child, &status, 0, &usage) != child) return cost;
  cost.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  cost.cpu = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
             static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
  cost.peakMB = static_cast<double>(usage.ru_maxrss) / 1024.0;  // kilobytes on Linux
  if (!cost.ok) {
    std::string command;
    for (const std::string& arg : argv) command += " " + arg;
    std::fprintf(stderr, "peer_bench: failed (status %d):%s\n", status, command.c_str());
    std::ifstream in(errors);
    std::string line;
    for (int n = 0; n < 10 && std::getline(in, line); ++n)
      std::fprintf(stderr, "  %s\n", line.c_str());
  }
  return cost;
}

// Runs the measured processes from a small process of its own, forked before
// this one has built anything. A child's peak memory counts what it held
// before it turned into the measured program, and until then it is a copy of
// whoever forked it: this keeps that copy small.
class Launcher {
 public:
  // Forks the launcher. Call first thing, before the heap grows.
  void start() {
    int requests[2];
    int answers[2];
    if (pipe(requests) != 0 || pipe(answers) != 0) std::exit(1);
    pid_ = fork();
    if (pid_ < 0) std::exit(1);
    if (pid_ == 0) {
      close(requests[1]);
      close(answers[0]);
      serve(requests[0], answers[1]);
      _exit(0);
    }
    close(requests[0]);
    close(answers[1]);
    toLauncher_ = requests[1];
    fromLauncher_ = answers[0];
  }

  // Runs `argv` in `folder` (see runProcess) through the launcher.
  ProcessCost run(const std::vector<std::string>& argv, const std::string& folder) {
    std::string request = folder;
    request.push_back('\0');
    for (const std::string& arg : argv) request += arg + '\0';
    uint32_t size = static_cast<uint32_t>(request.size());
    ProcessCost cost;
    if (!writeAll(toLauncher_, &size, sizeof size) ||
        !writeAll(toLauncher_, request.data(), size) ||
        !readAll(fromLauncher_, &cost, sizeof cost)) {
      std::fprintf(stderr, "peer_bench: the launcher is gone\n");
      std::exit(1);
    }
    return cost;
  }

  // Ends the launcher and waits for it.
  void stop() {
    close(toLauncher_);
    close(fromLauncher_);
    int status = 0;
    waitpid(pid_, &status, 0);
  }

 private:
  static bool readAll(int fd, void* data, size_t size) {
    char* p = static_cast<char*>(data);
    while (size > 0) {
      ssize_t n = read(fd, p, size);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return false;
      p += n;
      size -= static_cast<size_t>(n);
    }
    return true;
  }

  static bool writeAll(int fd, const void* data, size_t size) {
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
      ssize_t n = write(fd, p, size);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return false;
      p += n;
      size -= static_cast<size_t>(n);
    }
    return true;
  }

  // The launcher's loop: one request (folder, then the arguments, each
  // ended by a NUL) in, one ProcessCost out, until the requests end.
  static void serve(int requests, int answers) {
    uint32_t size = 0;
    while (readAll(requests, &size, sizeof size)) {
      std::string request(size, '\0');
      if (!readAll(requests, &request[0], size)) return;
      std::vector<std::string> parts;
      for (size_t start = 0; start < request.size();) {
        size_t end = request.find('\0', start);
        parts.push_back(request.substr(start, end - start));
        start = end + 1;
      }
      std::vector<std::string> argv(parts.begin() + 1, parts.end());
      ProcessCost cost = runProcess(argv, parts[0]);
      if (!writeAll(answers, &cost, sizeof cost)) return;
    }
  }

  pid_t pid_ = -1;
  int toLauncher_ = -1;
  int fromLauncher_ = -1;
};

// The costs of one kind of run, kept per size.
struct Series {
  std::map<int, std::vector<double>> cpu;
  std::map<int, double> peakMB;
  std::map<int, bool> failed;

  void add(int size, const ProcessCost& cost) {
    if (!cost.ok) failed[size] = true;
    cpu[size].push_back(cost.cpu);
    peakMB[size] = std::max(peakMB[size], cost.peakMB);
  }
  // The median cpu seconds, or 0 when a run failed or none ran.
  double cpuMedian(int size) const {
    auto found = cpu.find(size);
    if (found == cpu.end() || failed.count(size) != 0) return 0.0;
    return median(found->second);
  }
};

// The in-process loads: the plug-in's LoadRemotes, and LIRC's read_config of
// the same codes, each from its file to a list in memory. Seconds of cpu.
double timeLoadRemotes(const Files& files) {
  double start = cpuNow();
  RemoteRecord* list = LoadRemotes(files.remotes.c_str());
  double seconds = cpuNow() - start;
  if (list == nullptr) seconds = 0.0;
  FreeRemotes(&list);
  return seconds;
}

#if defined(TARVEX_HAVE_LIRC)
double timeReadConfig(const Files& files) {
  double start = cpuNow();
  FILE* in = std::fopen(files.lirc.c_str(), "r");
  ir_remote* remotes = in != nullptr ? read_config(in, files.lirc.c_str()) : nullptr;
  if (in != nullptr) std::fclose(in);
  double seconds = cpuNow() - start;
  if (remotes == nullptr) seconds = 0.0;
  free_config(remotes);
  return seconds;
}

// How many commands read_config finds in the lircd.conf, so that the two
// loads are known to hold the same; -1 when it does not read.
int lircCommandCount(const Files& files) {
  FILE* in = std::fopen(files.lirc.c_str(), "r");
  ir_remote* remotes = in != nullptr ? read_config(in, files.lirc.c_str()) : nullptr;
  if (in != nullptr) std::fclose(in);
  if (remotes == nullptr) return -1;
  int count = 0;
  for (const ir_ncode* code = remotes->codes; code != nullptr && code->name != nullptr; ++code) {
    ++count;
  }
  free_config(remotes);
  return count;
}
#endif

// ---------------------------------------------------------------------------
// The run.

std::string ratioText(double a, double b) {
  if (a <= 0.0 || b <= 0.0) return "-";
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", a / b);
  return text;
}

std::string secondsText(double seconds) {
  if (seconds <= 0.0) return "-";
  char text[32];
  std::snprintf(text, sizeof text, "%.4f s", seconds);
  return text;
}

// Mebibytes, as max RSS counts them.
std::string megabytesText(double mb) {
  if (mb <= 0.0) return "-";
  char text[32];
  std::snprintf(text, sizeof text, "%.1f MiB", mb);
  return text;
}

// The folder of this program, where the build puts irhost too.
// The full path of `name` on PATH, or "" when it is not there.
std::string onPath(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::string rest = path != nullptr ? path : "";
  size_t start = 0;
  while (start <= rest.size()) {
    size_t end = rest.find(':', start);
    if (end == std::string::npos) end = rest.size();
    std::string candidate = rest.substr(start, end - start) + "/" + name;
    if (end > start && access(candidate.c_str(), X_OK) == 0) return candidate;
    start = end + 1;
  }
  return "";
}

std::vector<int> parseSizes(const std::string& text) {
  std::vector<int> sizes;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find(',', start);
    if (end == std::string::npos) end = text.size();
    int n = std::atoi(text.substr(start, end - start).c_str());
    if (n > 0) sizes.push_back(n);
    start = end + 1;
  }
  return sizes;
}

void noTrace(const char*) {}

}  // namespace

int main(int argc, char** argv) {
  std::vector<int> sizes = {1000, 10000, 100000};
  int runs = 5;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg.rfind("--sizes=", 0) == 0) {
      sizes = parseSizes(arg.substr(8));
    } else if (arg.rfind("--runs=", 0) == 0) {
      runs = std::max(1, std::atoi(arg.c_str() + 7));
    } else {
      std::fprintf(stderr, "usage: peer_bench [--sizes=1000,10000,100000] [--runs=5]\n");
      return 2;
    }
  }
  if (sizes.empty()) return 2;
  ScopedOsCall<&OsTable::debugOutput> silent(noTrace);

  char pattern[] = "/tmp/tarvex-peer-XXXXXX";
  if (mkdtemp(pattern) == nullptr) return 1;
  const std::string folder = pattern;
  // Whatever the tools leave goes into the folder, removed at the end:
  // irhost's transmit log (a temporary file unless TARVEX_SIM_LOG is set),
  // irsimsend's simsend.out (in its working folder) and its debug log.
  setenv("TMPDIR", folder.c_str(), 1);
  setenv("XDG_CACHE_HOME", folder.c_str(), 1);
  unsetenv("TARVEX_SIM_LOG");
  unsetenv("TARVEX_SIM_CONFIG");
  unsetenv("TARVEX_SIM_DEVICES");
  Launcher launcher;
  launcher.start();

  const std::string irhost = (bench::ownFolder() / "irhost").string();
  const std::string irsimsend = onPath("irsimsend");
  bool haveIrhost = access(irhost.c_str(), X_OK) == 0;
  if (!haveIrhost) std::printf("irhost not found at %s: its runs are skipped\n", irhost.c_str());
  if (irsimsend.empty()) {
    std::printf("irsimsend not found (Debian package lirc): the peer's processes are skipped\n");
  }
#if !defined(TARVEX_HAVE_LIRC)
  std::printf(
      "LIRC's read_config was not linked (Debian package liblirc-dev missing when this was "
      "built): the in-process peer part is skipped\n");
#endif

  std::printf("Making the files: one remote of N commands from %zu codes ...\n",
              bench::codeTexts().size());
  std::fflush(stdout);
  std::vector<Files> all;
  for (int n : sizes) all.push_back(makeFiles(folder, n));
#if defined(TARVEX_HAVE_LIRC)
  for (const Files& f : all) {
    int count = lircCommandCount(f);
    if (count != f.commands) {
      std::printf("LIRC's read_config finds %d commands of %d in %s: the comparison is off\n",
                  count, f.commands, f.lirc.c_str());
    }
  }
#endif
  const Files& largest =
      *std::max_element(all.begin(), all.end(),
                        [](const Files& a, const Files& b) { return a.commands < b.commands; });

  // What a process that does nothing costs, measured the same way.
  ProcessCost nothing = launcher.run({"/bin/true"}, folder);

  // Interleaved: each round runs every kind once for every size.
  Series play, simsend, list;
  std::map<int, std::vector<double>> loadRemotes, readConfig;
  for (int round = 0; round < runs; ++round) {
    std::printf("round %d of %d\n", round + 1, runs);
    std::fflush(stdout);
    for (const Files& f : all) {
      loadRemotes[f.commands].push_back(timeLoadRemotes(f));
#if defined(TARVEX_HAVE_LIRC)
      readConfig[f.commands].push_back(timeReadConfig(f));
#endif
      if (haveIrhost) {
        play.add(f.commands, launcher.run({irhost, "play", f.remotes, "Big", f.last}, folder));
      }
      if (!irsimsend.empty()) {
        simsend.add(f.commands, launcher.run({irsimsend, "-k", f.last, f.lirc}, folder));
      }
      if (haveIrhost && &f == &largest) {
        list.add(f.commands, launcher.run({irhost, "list", f.remotes}, folder));
      }
    }
  }

  std::printf(
      "\nirhost play FILE Big CmdN against irsimsend -k CmdN FILE.lircd.conf: cpu time "
      "(user+sys),\nmedians of %d interleaved runs; peak memory is the largest max RSS "
      "(target: play/irsimsend <= 0.5 up to 10,000 commands, <= 0.7 at 100,000)\n",
      runs);
  std::printf("(a process that does nothing, /bin/true: %s, peak %s)\n",
              secondsText(nothing.cpu).c_str(), megabytesText(nothing.peakMB).c_str());
  std::printf("%10s %9s %12s %12s %10s %10s %12s\n", "commands", "file", "irhost play", "irsimsend",
              "ratio", "irhost", "irsimsend");
  for (const Files& f : all) {
    int n = f.commands;
    std::printf("%10d %9s %12s %12s %10s %10s %12s\n", n,
                megabytesText(static_cast<double>(f.bytes) / (1024.0 * 1024.0)).c_str(),
                secondsText(play.cpuMedian(n)).c_str(), secondsText(simsend.cpuMedian(n)).c_str(),
                ratioText(play.cpuMedian(n), simsend.cpuMedian(n)).c_str(),
                megabytesText(play.peakMB[n]).c_str(), megabytesText(simsend.peakMB[n]).c_str());
  }

  std::printf(
      "\nirhost's peak memory against what the plug-in's loaded list holds "
      "(target: peak <= 1.3 x held + 5 MiB)\n");
  std::printf("%10s %10s %14s %12s %12s\n", "commands", "held", "1.3 x held + 5", "irhost play",
              "peak/bound");
  for (const Files& f : all) {
    int n = f.commands;
    double held = static_cast<double>(f.heap.held) / (1024.0 * 1024.0);
    double bound = 1.3 * held + 5.0;
    std::printf("%10d %10s %14s %12s %12s\n", n, megabytesText(held).c_str(),
                megabytesText(bound).c_str(), megabytesText(play.peakMB[n]).c_str(),
                ratioText(play.peakMB[n], bound).c_str());
  }

  std::printf(
      "\nIn process, from the file to a list in memory: LoadRemotes against LIRC's "
      "read_config (cpu, medians)\n");
  std::printf("%10s %12s %12s %10s\n", "commands", "LoadRemotes", "read_config", "ratio");
  for (const Files& f : all) {
    int n = f.commands;
    double ours = median(loadRemotes[n]);
    double theirs = median(readConfig[n]);
    std::printf("%10d %12s %12s %10s\n", n, secondsText(ours).c_str(), secondsText(theirs).c_str(),
                ratioText(ours, theirs).c_str());
  }

  int n = largest.commands;
  std::printf(
      "\nirhost list against irhost play of the %d-command file (cpu, medians; target: "
      "list/play < 2)\n",
      n);
  std::printf("%10s %12s %12s %10s %10s\n", "commands", "list", "play", "ratio", "list peak");
  std::printf("%10d %12s %12s %10s %10s\n", n, secondsText(list.cpuMedian(n)).c_str(),
              secondsText(play.cpuMedian(n)).c_str(),
              ratioText(list.cpuMedian(n), play.cpuMedian(n)).c_str(),
              megabytesText(list.peakMB[n]).c_str());

  launcher.stop();
  std::error_code error;
  std::filesystem::remove_all(folder, error);
  return 0;
}
