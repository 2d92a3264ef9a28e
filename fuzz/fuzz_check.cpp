// Fuzz target: irhost's reading of a remote file against the plug-in
// itself. For any bytes, the check finds no problem exactly when LoadRemotes
// followed by SaveRemotes gives back those bytes, with the two spellings the
// check accepts as the same: LF for CR LF, and one byte 0x1A at the very
// end; and the file model that irhost lists holds what LoadRemotes made.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "memory_files.h"
#include "files/remote_file_check.h"
#include "files/stored_remotes.h"
#include "support/canonical_dump.h"
#include "tarvex_irorvel.h"

namespace {

const char kSavedPath[] = "/memory/saved.txt";

// The input as a save would write it if it came back whole: a last byte
// 0x1A (the only one) left out, and a CR before every LF that lacks one.
std::string inSavedSpelling(std::string input) {
  if (!input.empty() && input.find('\x1A') == input.size() - 1) input.pop_back();
  std::string out;
  out.reserve(input.size() + input.size() / 8);
  for (size_t i = 0; i < input.size(); ++i) {
    if (input[i] == '\n' && (i == 0 || input[i - 1] != '\r')) out += '\r';
    out += input[i];
  }
  return out;
}

// Shows where the saved bytes first differ from the input's.
void showDifference(const std::string& expected, const std::string& saved) {
  size_t at = 0;
  while (at < expected.size() && at < saved.size() && expected[at] == saved[at]) ++at;
  size_t from = at > 40 ? at - 40 : 0;
  fprintf(stderr, "first difference at byte %zu\ninput: %s\nsaved: %s\n", at,
          escapedBytes(expected.substr(from, 80)).c_str(),
          escapedBytes(saved.substr(from, 80)).c_str());
}

// A fault of the check shows only in a file whose every other line comes
// back: one wrong verdict among no other problem. Each count of problems up
// to a few is a branch of its own, so that the fuzzer keeps the inputs that
// come near that edge and goes on from them.
void steerTowardsTheVerdictsEdge(size_t problems, bool comesBack) {
  static volatile size_t sink = 0;
  switch (problems) {
    case 0:
      sink = sink + (comesBack ? 1 : 2);
      break;
    case 1:
      sink = sink + 3;
      break;
    case 2:
      sink = sink + 4;
      break;
    default:
      sink = sink + 5;
      break;
  }
}

// The model in the canonical dump of a loaded list (with device numbers)
// and of the settings a load leaves.
std::string dumpModel(const StoredRemotes& model) {
  std::string out;
  std::vector<uint32_t> devices = model.deviceNumbers();
  for (size_t i = 0; i < model.remotes.size(); ++i) {
    const StoredRemote& r = model.remotes[i];
    out += escapedBytes(r.name) + " " + std::to_string(r.number1) + " " +
           std::to_string(r.number2) + " dev " + std::to_string(static_cast<int32_t>(devices[i])) +
           "\n";
    for (const StoredCommand& c : r.commands) {
      out += " " + escapedBytes(c.name) + "=";
      for (const std::string& code : c.codes) out += "[" + escapedBytes(code) + "]";
      out += "\n";
    }
  }
  return out + "settings device " + std::to_string(model.openedDevice()) + " repeat " +
         std::to_string(model.repeatCount) + "\n";
}

// The model of the bytes against the list LoadRemotes made of them. A
// load without a list is one whose last block names no transceiver (the
// fake driver opens every other), and a file without remotes sets nothing.
void checkModel(const std::string& input, const RemoteRecord* list) {
  StoredRemotes model = readStoredRemotes(input);
  if (model.remotes.empty()) {
    if (list != nullptr) fuzzFail("the model holds no remote where the load made some");
    return;
  }
  if (list == nullptr) {
    if (model.openedDevice() <= 8) fuzzFail("the load failed where the model opens a transceiver");
    return;
  }
  std::string expected = dumpList(list) + dumpSettings();
  std::string got = dumpModel(model);
  if (got != expected) {
    fprintf(stderr, "load:\n%s\nmodel:\n%s\n", expected.c_str(), got.c_str());
    fuzzFail("the file model differs from what LoadRemotes made");
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzSetUp();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string input(reinterpret_cast<const char*>(data), size);
  FileScan scan = scanRemoteFile(input);

  RemoteRecord* list = loadBytes(data, size);  // null: no remotes, or the load failed
  checkModel(input, list);
  if (SaveRemotes(list, kSavedPath) != 0) fuzzFail("SaveRemotes failed on memory files");
  FreeRemotes(&list);
  std::string expected = inSavedSpelling(input);
  const std::string& saved = memory_files::contents(kSavedPath);

  bool comesBack = saved == expected;
  steerTowardsTheVerdictsEdge(scan.problems.size(), comesBack);
  if (comesBack != scan.problems.empty()) {
    for (const FileProblem& p : scan.problems)
      fprintf(stderr, "check: %d: %s\n", p.line, p.text.c_str());
    if (!comesBack) showDifference(expected, saved);
    fuzzFail(comesBack ? "the check finds problems in a file that comes back byte for byte"
                       : "the check finds nothing in a file that does not come back");
  }
  fuzzReset();
  return 0;
}
