// Fuzz target: any bytes as a Pronto list. Reading must neither crash, leak
// nor read out of bounds; every code found must be words of four hex
// digits with single spaces between; and the writer's list of the entries
// must read back as the same names (quotes, tabs and line breaks in them
// changed as the writer says) and codes, one a line, without a note. A code
// of a predefined format that reads must render, and written again in its
// format read back as the same message.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "irsignal/pronto_list.h"
#include "irsignal/pronto_predefined.h"

namespace {

[[noreturn]] void fail(const char* what) {
  std::fprintf(stderr, "fuzz_pronto_list: %s\n", what);
  std::abort();
}

bool isHexDigit(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

void checkCode(const std::string& code) {
  if (code.empty() || code.size() % 5 != 4) fail("a code that is not words of four digits");
  for (size_t i = 0; i < code.size(); ++i) {
    if (i % 5 == 4 ? code[i] != ' ' : !isHexDigit(code[i])) fail("a code with a stray character");
  }
  irsignal::Message message;
  std::string error;
  if (!irsignal::readPredefinedPronto(code, &message, &error)) {
    if (error.empty()) fail("a predefined code refused without a reason");
    return;
  }
  irsignal::Signal signal;
  if (!irsignal::predefinedProntoToSignal(code, &signal, &error))
    fail("a predefined code does not render");
  std::string written;
  irsignal::Message back;
  if (!irsignal::messageToPredefinedPronto(message, &written, &error) ||
      !irsignal::readPredefinedPronto(written, &back, &error) || back != message) {
    fail("a predefined code does not come back from its format");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  irsignal::ProntoList list = irsignal::readProntoList(text);
  int lastLine = 0;
  for (const irsignal::ProntoListEntry& entry : list.entries) {
    checkCode(entry.code);
    if (entry.line <= lastLine || static_cast<size_t>(entry.line) > size)
      fail("lines out of order");
    lastLine = entry.line;
  }
  irsignal::ProntoList back = irsignal::readProntoList(irsignal::writeProntoList(list.entries));
  if (!back.notes.empty()) fail("the written list reads back with a note");
  if (back.entries.size() != list.entries.size()) fail("the written list has other entries");
  for (size_t i = 0; i < list.entries.size(); ++i) {
    std::string name = list.entries[i].name;
    for (char& c : name) {
      if (c == '"') c = '\'';
      if (c == '\t') c = ' ';
    }
    if (back.entries[i].name != name) fail("a name reads back otherwise");
    if (back.entries[i].code != list.entries[i].code) fail("a code reads back otherwise");
    if (back.entries[i].line != static_cast<int>(i + 1)) fail("an entry off its line");
  }
  return 0;
}
