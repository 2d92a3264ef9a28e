// remote_dump: runs remote files and random lists through the module and
// prints a canonical dump of all they produce (the lists, the device table,
// the settings and slots, every trace line, what was sent, the saved bytes),
// so that two builds of the module can be compared byte for byte.
//
// Usage: remote_dump --work DIR --out DUMP [--random START COUNT] [FILE...]
// Each FILE is loaded, played, saved and loaded again; then COUNT random
// lists made from the random start value START are saved, loaded and played.
// The module works on DIR/in.txt and DIR/out.txt, so give the same relative
// DIR to both builds. The driver is an in-process fake. Pointers in trace
// lines ("Head = ...", "Remote = ...") differ between runs: they are printed
// as ordinals (#1, #2, ...) in order of first appearance. Exit code 0 when
// every input was dumped.
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "common/heap.h"
#include "records/dev_table.h"
#include "records/records.h"
#include "remotefile/remote_file.h"
#include "support/canonical_dump.h"
#include "support/fake_driver.h"
#include "support/os_fake.h"
#include "support/random_lists.h"
#include "support/test_files.h"
#include "tarvex_irorvel.h"
#include "transceiver/device_slots.h"

namespace {

std::string out;  // the dump of the current input

void line(const std::string& text) { out += text + "\n"; }

// Prints and clears the trace lines written since the last call. A pointer
// in a line ("Head = ...", "Remote = ...") is printed as the position of the
// remote of `list` it names ("remote 2"), or else as an ordinal ("#1") in
// order of first appearance: pointers differ from run to run and build to
// build.
void dumpTrace(OsFake& os, const RemoteRecord* list = nullptr) {
  std::map<std::string, std::string> names;
  int position = 1;
  for (const RemoteRecord* r = list; r != nullptr; r = r->next, ++position) {
    char hex[32];
    snprintf(hex, sizeof hex, "%" PRIxPTR, reinterpret_cast<uintptr_t>(r));
    names.emplace(hex, "remote " + std::to_string(position));
  }
  int ordinals = 0;
  for (const std::string& t : os.trace) {
    std::string canonical = t;
    for (const char* prefix : {"Head = ", "Remote = "}) {
      size_t n = strlen(prefix);
      if (t.compare(0, n, prefix) != 0 || t == std::string(prefix) + "0") continue;
      auto it = names.find(t.substr(n));
      if (it == names.end()) {
        it = names.emplace(t.substr(n), "#" + std::to_string(++ordinals)).first;
      }
      canonical = prefix + it->second;
    }
    line("  trace " + escapedBytes(canonical));
  }
  os.clearTrace();
}

// The list (device numbers come with the table), and how many remotes.
void dumpRemotes(const RemoteRecord* head) {
  int remotes = 0;
  for (const RemoteRecord* r = head; r != nullptr; r = r->next) ++remotes;
  out += dumpList(head, kWithoutDeviceNumbers);
  line("  remotes " + std::to_string(remotes));
}

// The device table in entry order, the settings, the slots, and what the
// driver was asked since the last call; the trace lines GetDevNo writes
// are not kept.
void dumpState(OsFake& os, FakeDriver& driver) {
  size_t traced = os.trace.size();
  out += dumpTable();
  os.trace.resize(traced);
  out += dumpSettings();
  std::string slots = "  slots";
  for (int s = 0; s < kDeviceSlotCount; ++s) slots += " " + std::to_string(hDrvHandle[s]);
  line(slots);
  for (const std::string& name : driver.opened) line("  opened " + escapedBytes(name));
  for (const FakeDriver::Transmit& t : driver.transmitted) {
    line("  sent " + std::to_string(t.device) + " " + std::to_string(t.repeats) + " " +
         escapedBytes(t.code));
  }
  driver.opened.clear();
  driver.transmitted.clear();
  line("  loads " + std::to_string(driver.loads) + " unloads " + std::to_string(driver.unloads));
}

// Plays every command of the list (at most the first 20 of each remote).
void playAll(RemoteRecord* head, OsFake& os, FakeDriver& driver) {
  for (RemoteRecord* r = head; r != nullptr; r = r->next) {
    int played = 0;
    for (CommandRecord* c = r->commands; c != nullptr && played < 20; c = c->next, ++played) {
      PlayCommand(r, c->name, played % 6);
    }
    PlayCommand(r, "no such command", 1);
  }
  line(" play");
  dumpTrace(os, head);
  dumpState(os, driver);
}

// Dumps what a load gave: its trace, the list, the module's state, and
// what playing the list sends.
void dumpLoaded(const char* label, RemoteRecord* head, OsFake& os, FakeDriver& driver) {
  line(label);
  dumpTrace(os, head);
  dumpRemotes(head);
  dumpState(os, driver);
  playAll(head, os, driver);
}

// Saves `head`, dumps the bytes, frees the list, loads the file back and
// plays it.
void saveAndReload(RemoteRecord* head, const std::string& work, OsFake& os, FakeDriver& driver) {
  std::string saved = work + "/out.txt";
  std::remove(saved.c_str());
  int32_t result = SaveRemotes(head, saved.c_str());
  line(" save " + std::to_string(result));
  dumpTrace(os);
  out += dumpBytes(readFile(saved));

  FreeRemotes(&head);
  os.clearTrace();
  RemoteRecord* again = LoadRemotes(saved.c_str());
  dumpLoaded(" reload", again, os, driver);
  FreeRemotes(&again);
  CloseDevice();
  os.clearTrace();
}

// Every input starts with slot 0 open and no settings.
void resetModule(OsFake& os, FakeDriver& driver) {
  CloseDevice();
  curDeviceNumber = 0;
  curRepeatCount = 0;
  OpenDevice();
  os.clearTrace();
  driver.opened.clear();
  driver.transmitted.clear();
}

// What is left after an input: blocks, table names, quit requests.
void dumpLeftovers(OsFake& os, size_t blocks) {
  line(" left blocks " + std::to_string(os.liveBlocks() - blocks) + " names " +
       std::to_string(devNoCount()) + " quits " + std::to_string(os.quitRequests));
}

void dumpFile(const std::string& file, const std::string& work, OsFake& os, FakeDriver& driver) {
  bool ok = false;
  std::string bytes = readFile(file, &ok);
  if (!ok) {
    fprintf(stderr, "remote_dump: cannot read %s\n", file.c_str());
    exit(2);
  }
  resetModule(os, driver);
  size_t blocks = os.liveBlocks();
  line("== file " + file + " (" + std::to_string(bytes.size()) + " bytes)");
  std::string input = work + "/in.txt";
  writeFile(input, bytes);
  RemoteRecord* head = LoadRemotes(input.c_str());
  dumpLoaded(" load", head, os, driver);
  saveAndReload(head, work, os, driver);
  dumpLeftovers(os, blocks);
}

void dumpRandom(uint32_t start, int count, const std::string& work, OsFake& os,
                FakeDriver& driver) {
  RandomLists maker(start);
  for (int i = 0; i < count; ++i) {
    resetModule(os, driver);
    size_t blocks = os.liveBlocks();
    line("== random list " + std::to_string(i) + " of start value " + std::to_string(start));
    RandomList list = maker.next();
    RemoteRecord* head = buildList(list.remotes);
    curRepeatCount = list.repeatCount;
    line(" made");
    dumpTrace(os);
    dumpRemotes(head);
    dumpState(os, driver);
    playAll(head, os, driver);
    saveAndReload(head, work, os, driver);
    dumpLeftovers(os, blocks);
  }
}

}  // namespace

int main(int argc, char** argv) {
  std::string work;
  std::string dump;
  uint32_t start = 0;
  int count = 0;
  std::vector<std::string> files;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "--work" && i + 1 < argc) {
      work = argv[++i];
    } else if (arg == "--out" && i + 1 < argc) {
      dump = argv[++i];
    } else if (arg == "--random" && i + 2 < argc) {
      start = static_cast<uint32_t>(strtoul(argv[i + 1], nullptr, 10));
      count = atoi(argv[i + 2]);
      i += 2;
    } else {
      files.push_back(arg);
    }
  }
  if (work.empty() || dump.empty()) {
    fprintf(stderr, "usage: remote_dump --work DIR --out DUMP [--random START COUNT] [FILE...]\n");
    return 2;
  }

  OsFake os;
  FakeDriver driver;
  std::string all;
  for (const std::string& file : files) {
    dumpFile(file, work, os, driver);
    all += out;
    out.clear();
  }
  dumpRandom(start, count, work, os, driver);
  all += out;
  resetModule(os, driver);
  CloseDevice();
  // Written in binary mode, so that both builds end lines the same.
  writeFile(dump, all);
  std::ifstream check(dump, std::ios::binary);
  return check ? 0 : 2;
}
