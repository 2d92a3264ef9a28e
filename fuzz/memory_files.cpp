// In-memory files behind the platform table. A handle is an OpenFile; the
// files themselves live in a map from path to bytes. Every call succeeds
// the way a healthy disk would: this seam is about speed, not faults.
#include "memory_files.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>

#include "platform/scoped_os_call.h"

namespace memory_files {
namespace {

// Keyed by the exact path text, so two spellings of one path are two files.
std::unordered_map<std::string, std::string> files;  // node-based: values stay put
// The largest size_t sets no limit, since read takes the smallest of three sizes.
size_t readChunk = static_cast<size_t>(-1);

// Points into `files` and owns no bytes, so a handle must not be used once its file is erased.
// Handles of one path share the bytes but each has its own position.
struct OpenFile {
  std::string* bytes;
  size_t position;
};

void* openRead(const char* path, OsOpenError* error) {
  auto it = files.find(path);
  if (it == files.end()) {
    *error = kOsOpenNotFound;
    return nullptr;
  }
  *error = kOsOpenOk;
  return new OpenFile{&it->second, 0};
}

void* openUpdate(const char* path) {
  auto it = files.find(path);
  if (it == files.end()) return nullptr;
  return new OpenFile{&it->second, 0};
}

// Grows the file with zero bytes and never shrinks it; cutting it back takes setEnd. The position
// stays where it was.
bool reserve(void* file, uint64_t size) {
  std::string& bytes = *static_cast<OpenFile*>(file)->bytes;
  if (size > bytes.size()) bytes.resize(static_cast<size_t>(size), '\0');
  return true;
}

bool setEnd(void* file, uint64_t size) {
  static_cast<OpenFile*>(file)->bytes->resize(static_cast<size_t>(size));
  return true;
}

void* createNew(const char* path, const char*, OsOpenError* error) {
  // One step finds or inserts: an existing file keeps its bytes, a new one starts empty.
  auto [it, created] = files.try_emplace(path);
  if (!created) {
    *error = kOsOpenExists;
    return nullptr;
  }
  *error = kOsOpenOk;
  return new OpenFile{&it->second, 0};
}

OsOpenError canWrite(const char* path) {
  return files.count(path) != 0 ? kOsOpenOk : kOsOpenNotFound;
}

long read(void* file, void* buffer, size_t size) {
  OpenFile* f = static_cast<OpenFile*>(file);
  // With 7 bytes left, a request for 10 and a chunk of 3, this hands out 3. At the end of the file
  // it hands out 0.
  size_t n = std::min({size, readChunk, f->bytes->size() - f->position});
  memcpy(buffer, f->bytes->data() + f->position, n);
  f->position += n;
  return static_cast<long>(n);
}

bool write(void* file, const void* data, size_t size) {
  OpenFile* f = static_cast<OpenFile*>(file);
  std::string& bytes = *f->bytes;
  // Counts the old bytes that the write covers: in a file of 10 bytes, writing 5 at position 8
  // replaces 2 and leaves 13. The inner min keeps the subtraction from wrapping when setEnd has
  // cut the file short of the position.
  size_t over = std::min(size, bytes.size() - std::min(bytes.size(), f->position));
  // Fills the gap with zeros first, because string::replace throws when its start lies past the
  // end.
  if (f->position > bytes.size()) bytes.resize(f->position, '\0');
  bytes.replace(f->position, over, static_cast<const char*>(data), size);
  f->position += size;
  return true;
}

bool flush(void*) { return true; }

bool close(void* file) {
  delete static_cast<OpenFile*>(file);
  return true;
}

bool replace(const char* source, const char* target) {
  auto it = files.find(source);
  if (it == files.end()) return false;
  // Moved out before the erase, which destroys the string.
  std::string bytes = std::move(it->second);
  files.erase(it);
  files[target] = std::move(bytes);
  return true;
}

bool remove(const char* path) { return files.erase(path) != 0; }

bool syncFolder(const char*) { return true; }

size_t resolve(const char* path, char* out, size_t size) {
  size_t length = strlen(path);
  // A path of 5 characters needs a size of 6 for its NUL. When it does not fit, `out` stays
  // untouched and the returned length tells the caller so.
  if (length < size) memcpy(out, path, length + 1);
  return length;
}

uint32_t onlyProcessId() { return 1; }

}  // namespace

// The file calls swapped for the in-memory ones, each by its name.
struct MemoryFileCalls {
  ScopedOsCall<&OsTable::fileOpenRead> fileOpenRead{openRead};
  ScopedOsCall<&OsTable::fileOpenUpdate> fileOpenUpdate{openUpdate};
  ScopedOsCall<&OsTable::fileReserve> fileReserve{reserve};
  ScopedOsCall<&OsTable::fileSetEnd> fileSetEnd{setEnd};
  ScopedOsCall<&OsTable::fileCreateNew> fileCreateNew{createNew};
  ScopedOsCall<&OsTable::fileCanWrite> fileCanWrite{canWrite};
  ScopedOsCall<&OsTable::fileRead> fileRead{read};
  ScopedOsCall<&OsTable::fileWrite> fileWrite{write};
  ScopedOsCall<&OsTable::fileFlush> fileFlush{flush};
  ScopedOsCall<&OsTable::fileClose> fileClose{close};
  ScopedOsCall<&OsTable::fileReplace> fileReplace{replace};
  ScopedOsCall<&OsTable::fileRemove> fileRemove{remove};
  ScopedOsCall<&OsTable::folderSync> folderSync{syncFolder};
  ScopedOsCall<&OsTable::resolvePath> resolvePath{resolve};
  ScopedOsCall<&OsTable::processId> processId{onlyProcessId};
};

void install() {
  // Swapped for the rest of the process: every input of a target uses them.
  static const MemoryFileCalls calls;
}

std::string& contents(const std::string& path) { return files[path]; }

void clear() { files.clear(); }

// A chunk of 0 would make read return 0 with bytes still left, just as it does at the end of a
// file.
void setReadChunk(size_t bytes) { readChunk = std::max<size_t>(bytes, 1); }

}  // namespace memory_files
