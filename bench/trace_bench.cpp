// irhost's reading of the plug-in's trace on Windows (run under Wine by
// scripts/bench.sh): a load of one remote of 1 000, 10 000 and 45 000 codes,
// of which the plug-in traces each, as irhost loads it now against the way
// it read the trace before, a debug-output reader in the process from the
// load on, to whose answer every text waits. Beside them the same load with
// nobody reading (what any host pays) and with irhost reading the load's
// whole trace (--trace, or the second look at a load that failed). Each
// figure is the median of interleaved runs; the run ends with the ratios.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "files/stored_remotes.h"
#include "irsignal/pronto.h"
#include "irsignal/protocols.h"
#include "plugin/session.h"
#include "support/debug_viewer_win.h"

namespace {

using Clock = std::chrono::steady_clock;

// A remote file of one remote with `count` NEC commands, on transceiver 1.
void writeFile(const std::string& path, size_t count) {
  std::vector<std::string> codes;
  for (uint32_t f = 0; f < 256; ++f) {
    irsignal::Signal signal;
    std::string text;
    irsignal::encode({irsignal::Protocol::kNec1, {4, 251, f}}, &signal);
    irsignal::signalToPronto(signal, &text);
    codes.push_back(text);
  }
  std::ofstream out(path, std::ios::binary);
  out << "Big 0 0\r\nDeviceNumber 1\r\n";
  for (size_t i = 0; i < count; ++i) out << "Cmd" << i << ' ' << codes[i % codes.size()] << "\r\n";
  out << "\r\n";
}

double secondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// One load and release with the plug-in's exports alone; `texts` receives
// how many trace texts of the load a reader took, when one reads.
double plainLoad(PluginApi& api, const std::string& path, DebugViewer* viewer, size_t* texts) {
  size_t before = viewer != nullptr ? viewer->received() : 0;
  Clock::time_point start = Clock::now();
  RemoteRecord* head = api.LoadRemotes(path.c_str());
  api.FreeRemotes(&head);
  api.CloseDevice();
  if (viewer != nullptr) {
    // Every text of the load has been answered before LoadRemotes returned.
    *texts = viewer->received() - before;
  }
  return secondsSince(start);
}

// A load as irhost's commands make it now, in a session of its own (the
// trace read only where the load fails), or with the whole load read.
double sessionLoad(const std::string& path, const StoredRemotes& model, bool readAll) {
  PluginSession session{GlobalOptions{}};
  if (!session.open()) return -1;
  Clock::time_point start = Clock::now();
  {
    LoadedRemotes list(&session.api);
    if (readAll) {
      if (!session.beginTrace()) return -1;
      list.head = session.api.LoadRemotes(path.c_str());
      session.endTrace();
    } else if (!loadRemoteFile(&session, path, model, &list)) {
      return -1;
    }
  }
  return secondsSince(start);
}

}  // namespace

int main(int argc, char** argv) {
  int runs = 3;
  std::vector<size_t> sizes = {1000, 10000, 45000};
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg.rfind("--runs=", 0) == 0) runs = std::max(1, std::atoi(arg.c_str() + 7));
    if (arg.rfind("--sizes=", 0) == 0) {
      sizes.clear();
      for (size_t at = 8; at < arg.size();) {
        size_t comma = std::min(arg.find(',', at), arg.size());
        sizes.push_back(std::strtoul(arg.substr(at, comma - at).c_str(), nullptr, 10));
        at = comma + 1;
      }
    }
  }
  std::filesystem::path folder = std::filesystem::temp_directory_path() / "irhost-trace-bench";
  std::filesystem::create_directories(folder);
  PluginApi api;
  std::string error;
  void* module = loadPlugin(host::defaultPluginPath(), &api, &error);
  if (module == nullptr) {
    std::fprintf(stderr, "trace_bench: %s\n", error.c_str());
    return 1;
  }
  std::printf("trace_bench: LoadRemotes of one remote under Windows, %d interleaved runs\n", runs);
  std::printf("%8s %8s %14s %14s %14s %14s\n", "codes", "texts", "reader (s)", "nobody (s)",
              "irhost (s)", "irhost all (s)");
  struct Row {
    size_t size;
    double reader, nobody, irhost, all;
  };
  std::vector<Row> rows;
  for (size_t size : sizes) {
    std::string path = (folder / ("big-" + std::to_string(size) + ".remotes")).string();
    writeFile(path, size);
    StoredRemotes model;
    if (!readStoredRemotesFile(path, StoredDetail::kRemotes, &model, &error)) {
      std::fprintf(stderr, "trace_bench: %s\n", error.c_str());
      return 1;
    }
    std::vector<double> reader, nobody, irhost, all;
    size_t texts = 0;
    for (int run = 0; run < runs; ++run) {
      {
        DebugViewer viewer(false);
        if (!viewer.ready()) {
          std::fprintf(stderr, "trace_bench: the debug output channel cannot be read\n");
          return 1;
        }
        reader.push_back(plainLoad(api, path, &viewer, &texts));
      }
      nobody.push_back(plainLoad(api, path, nullptr, nullptr));
      irhost.push_back(sessionLoad(path, model, false));
      all.push_back(sessionLoad(path, model, true));
    }
    Row row{size, median(reader), median(nobody), median(irhost), median(all)};
    rows.push_back(row);
    std::printf("%8zu %8zu %14.3f %14.3f %14.3f %14.3f\n", size, texts, row.reader, row.nobody,
                row.irhost, row.all);
    std::fflush(stdout);
    std::filesystem::remove(path);
  }
  std::printf("\nbefore (a reader from the load on) -> after (irhost now):\n");
  for (const Row& row : rows) {
    std::printf("  %6zu codes: %8.3f s -> %7.3f s, %6.0fx faster; nobody reading %.3f s (%.0fx); "
                "irhost reading all %.3f s\n",
                row.size, row.reader, row.irhost, row.reader / row.irhost, row.nobody,
                row.nobody / row.irhost, row.all);
  }
  host::closeModule(module);
  return 0;
}
