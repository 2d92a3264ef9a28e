/*
 * Supports the remote-file tests with scratch folders, whole-file access, text dumps of loaded
 * lists and injected file errors. The plain file helpers use the C++ library directly, so a
 * FileFaults object neither logs nor fails them. FileFaults copies osTable and puts the functions
 * of FileFaultCalls in its file entries; these find the live object through the pointer `faults`,
 * log the call, then fail it or pass it to the saved entry. The destructor puts the entries back,
 * so the object must outlive the calls it is to watch.
 */
#include "remotefile/file_test_util.h"

#include <algorithm>
#include <atomic>
#include <cassert>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "records/dev_table.h"

namespace fs = std::filesystem;

TempFolder::TempFolder() {
  // Shared by the folders of one process, so two of them differ even if the random part repeats;
  // the random part separates test processes running side by side.
  static std::atomic<unsigned> counter{0};
  std::random_device entropy;
  fs::path base = fs::temp_directory_path();
  for (;;) {
    std::ostringstream name;
    name << "tarvex-rf-" << entropy() << "-" << counter++;
    fs::path candidate = base / name.str();
    std::error_code error;
    // False without an error means that the name is already taken, and the loop tries another one.
    if (fs::create_directory(candidate, error)) {
      path_ = candidate.string();
      return;
    }
    assert(!error && "cannot make a temporary folder");
  }
}

TempFolder::~TempFolder() {
  std::error_code error;
  // The overload with an error code reports a failed removal there instead of throwing out of the
  // destructor.
  fs::remove_all(path_, error);
}

std::string TempFolder::file(const std::string& name) const {
  return (fs::path(path_) / name).string();
}

std::vector<std::string> TempFolder::names() const {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(path_)) {
    names.push_back(entry.path().filename().string());
  }
  // A directory iterator gives no fixed order, and tests compare this list element by element.
  std::sort(names.begin(), names.end());
  return names;
}

std::string readFile(const std::string& path) {
  // Binary mode keeps CR LF and 0x1A as they are on disk. A file that cannot be opened reads as
  // "", just like an empty one, so use fileExists to tell them apart.
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

void writeFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

bool fileExists(const std::string& path) {
  std::error_code error;
  // Looks at the link itself, so a symbolic link counts as existing even when its target is gone.
  return fs::exists(fs::symlink_status(path, error));
}

std::string sourceFile(const std::string& relative) {
  const char* dir = std::getenv("TARVEX_SOURCE_DIR");
  if (dir == nullptr || dir[0] == '\0') return "";
  return std::string(dir) + "/" + relative;
}

std::string dumpList(const RemoteRecord* head) {
  std::string out;
  for (const RemoteRecord* r = head; r != nullptr; r = r->next) {
    out += std::string(r->name) + " " + std::to_string(r->number1) + " " +
           std::to_string(r->number2) + " dev " +
           std::to_string(GetDevNo(const_cast<RemoteRecord*>(r))) + "\n";
    // A command without codes still gives its line: Mute becomes " Mute=".
    for (const CommandRecord* c = r->commands; c != nullptr; c = c->next) {
      out += std::string(" ") + c->name + "=";
      for (const CodeRecord* code = c->codes; code != nullptr; code = code->next) {
        out += std::string("[") + code->text + "]";
      }
      out += "\n";
    }
  }
  return out;
}

std::string corpusPath() { return sourceFile("../shared/ir-corpus/codes.tsv"); }

std::vector<CorpusCode> loadCorpus() {
  std::vector<CorpusCode> codes;
  std::string path = corpusPath();
  if (path.empty()) return codes;
  std::ifstream in(path, std::ios::binary);
  std::string line;
  while (std::getline(in, line)) {
    // getline removes only the LF, so a file with CR LF line ends would leave a CR at the end of
    // the code.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    size_t a = line.find('\t');
    // Once a tab is not found, npos is carried through to `c`, and a line with fewer than three
    // tabs is skipped.
    size_t b = a == std::string::npos ? a : line.find('\t', a + 1);
    size_t c = b == std::string::npos ? b : line.find('\t', b + 1);
    if (c == std::string::npos) continue;
    // The third column is dropped, and the code is all that follows the third tab: "s", "b", "x",
    // "c" in a row gives source s, button b, code c.
    codes.push_back({line.substr(0, a), line.substr(a + 1, b - a - 1), line.substr(c + 1)});
  }
  return codes;
}

namespace {
// The table entries are plain functions with no argument for an object, so they reach the live
// FileFaults through this pointer.
FileFaults* faults = nullptr;
}

struct FileFaultCalls {
  // Logs the call; true when it is the one to fail.
  static bool fails(const char* name) {
    faults->ops.emplace_back(name);
    // The size is taken after logging, so the first call is number 1 and the default failAt of 0
    // matches none. Just one call fails; those after it go through again.
    return faults->ops.size() == faults->failAt;
  }
  static void* fileOpenRead(const char* path, OsOpenError* error) {
    if (fails("open-read")) {
      *error = faults->failError;
      return nullptr;
    }
    return faults->saved_.fileOpenRead(path, error);
  }
  static void* fileCreate(const char* path) {
    if (fails("create")) return nullptr;
    return faults->saved_.fileCreate(path);
  }
  static void* fileCreateNew(const char* path, const char* model, OsOpenError* error) {
    if (fails("create-new")) {
      *error = faults->failError;
      return nullptr;
    }
    return faults->saved_.fileCreateNew(path, model, error);
  }
  static OsOpenError fileCanWrite(const char* path) {
    if (fails("can-write")) return faults->failError;
    return faults->saved_.fileCanWrite(path);
  }
  static long fileRead(void* file, void* buffer, size_t size) {
    if (fails("read")) return -1;
    // Shortens the request rather than the result, so the caller sees a true short read and gets
    // the rest with its next call.
    if (faults->readChunk != 0 && size > faults->readChunk) size = faults->readChunk;
    return faults->saved_.fileRead(file, buffer, size);
  }
  static bool fileWrite(void* file, const void* data, size_t size) {
    if (fails("write")) {
      // Leaves a torn file behind, as a full disk might: of 5 bytes, 2 are passed on before the
      // failure is reported.
      faults->saved_.fileWrite(file, data, size / 2);
      return false;
    }
    return faults->saved_.fileWrite(file, data, size);
  }
  static bool fileFlush(void* file) {
    if (fails("flush")) return false;
    return faults->saved_.fileFlush(file);
  }
  static bool fileClose(void* file) {
    bool failing = fails("close");
    // Closes the real file even when the call is to fail, so that no handle stays open.
    bool closed = faults->saved_.fileClose(file);
    return closed && !failing;
  }
  static bool fileReplace(const char* source, const char* target) {
    if (fails("replace")) return false;
    return faults->saved_.fileReplace(source, target);
  }
  static bool fileRemove(const char* path) {
    if (fails("remove")) return false;
    return faults->saved_.fileRemove(path);
  }
  static bool folderSync(const char* path) {
    if (fails("folder-sync")) return false;
    return faults->saved_.folderSync(path);
  }
  static size_t resolvePath(const char* path, char* out, size_t size) {
    if (fails("resolve")) return 0;
    return faults->saved_.resolvePath(path, out, size);
  }
};

// The copy must be taken before the entries are replaced; otherwise the forwarding calls would end
// up calling themselves.
FileFaults::FileFaults() : saved_(osTable) {
  assert(faults == nullptr && "one FileFaults at a time");
  faults = this;
  osTable.fileOpenRead = FileFaultCalls::fileOpenRead;
  osTable.fileCreate = FileFaultCalls::fileCreate;
  osTable.fileCreateNew = FileFaultCalls::fileCreateNew;
  osTable.fileCanWrite = FileFaultCalls::fileCanWrite;
  osTable.fileRead = FileFaultCalls::fileRead;
  osTable.fileWrite = FileFaultCalls::fileWrite;
  osTable.fileFlush = FileFaultCalls::fileFlush;
  osTable.fileClose = FileFaultCalls::fileClose;
  osTable.fileReplace = FileFaultCalls::fileReplace;
  osTable.fileRemove = FileFaultCalls::fileRemove;
  osTable.folderSync = FileFaultCalls::folderSync;
  osTable.resolvePath = FileFaultCalls::resolvePath;
}

FileFaults::~FileFaults() {
  // Restores entry by entry, so changes made meanwhile to other parts of the table survive.
  osTable.fileOpenRead = saved_.fileOpenRead;
  osTable.fileCreate = saved_.fileCreate;
  osTable.fileCreateNew = saved_.fileCreateNew;
  osTable.fileCanWrite = saved_.fileCanWrite;
  osTable.fileRead = saved_.fileRead;
  osTable.fileWrite = saved_.fileWrite;
  osTable.fileFlush = saved_.fileFlush;
  osTable.fileClose = saved_.fileClose;
  osTable.fileReplace = saved_.fileReplace;
  osTable.fileRemove = saved_.fileRemove;
  osTable.folderSync = saved_.folderSync;
  osTable.resolvePath = saved_.resolvePath;
  faults = nullptr;
}
