// Fuzz target: any bytes as a lircd.conf. Reading and rendering must neither
// crash, leak nor read out of bounds; every rendered signal must be mark
// and space pairs of nonzero durations within LIRC's range, with something
// to send; and the writer's lircd.conf of those signals must read back
// without a note, every key of it rendered.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "irsignal/lirc.h"
#include "irsignal/lirc_writer.h"

namespace {

[[noreturn]] void fail(const char* what) {
  std::fprintf(stderr, "fuzz_lirc: %s\n", what);
  std::abort();
}

void checkDurations(const irsignal::Durations& durations) {
  if (durations.size() % 2 != 0) fail("a sequence that does not end with a space");
  for (uint32_t duration : durations) {
    if (duration == 0 || duration > 0x7FFFFFFF) fail("a duration of 0 or over 2147483647");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  irsignal::LircSignals read = irsignal::readLirc(text);
  std::vector<irsignal::LircExportRemote> exported;
  size_t keys = 0;
  for (const irsignal::LircRemoteSignals& remote : read.remotes) {
    if (remote.skipped && !remote.keys.empty()) fail("keys of a skipped remote");
    irsignal::LircExportRemote out{remote.name, {}};
    for (const irsignal::LircKey& key : remote.keys) {
      checkDurations(key.signal.once);
      checkDurations(key.signal.repeat);
      if (key.signal.once.empty() && key.signal.repeat.empty()) fail("a key that sends nothing");
      out.keys.push_back({key.name, key.signal});
      ++keys;
    }
    exported.push_back(std::move(out));
  }
  for (const irsignal::LircNote& note : read.notes) {
    if (note.line < 1 || static_cast<size_t>(note.line) > size + 1) fail("a note off the lines");
  }
  irsignal::LircSignals back = irsignal::readLirc(irsignal::writeLirc(exported));
  if (!back.notes.empty()) fail("the written file reads back with a note");
  size_t keysBack = 0;
  for (const irsignal::LircRemoteSignals& remote : back.remotes) keysBack += remote.keys.size();
  if (keysBack != keys) fail("the written file reads back with another number of keys");
  return 0;
}
