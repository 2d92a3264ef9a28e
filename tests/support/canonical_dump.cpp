// The canonical dump of lists, the table, the settings and saved bytes.
#include "support/canonical_dump.h"

#include <cstdio>
#include <cstring>

#include "records/dev_table.h"
#include "remotefile/remote_file.h"

namespace {

std::string textOf(const char* text) { return text != nullptr ? escapedBytes(text) : "(null)"; }

}  // namespace

std::string escapedBytes(const std::string& bytes) {
  std::string text;
  text.reserve(bytes.size());
  // Taken as unsigned char: where char is signed, a byte such as 0xE9 would be negative and print
  // as more than two hex digits.
  for (unsigned char c : bytes) {
    if (c < 0x20 || c >= 0x7F || c == '\\' || c == '[' || c == ']') {
      // Four characters and the NUL: a line feed becomes \x0A, an opening bracket \x5B.
      char hex[5];
      snprintf(hex, sizeof hex, "\\x%02X", c);
      text += hex;
    } else {
      text += static_cast<char>(c);
    }
  }
  return text;
}

std::string dumpList(const RemoteRecord* head, DumpedDevices devices) {
  std::string out;
  for (const RemoteRecord* r = head; r != nullptr; r = r->next) {
    out += textOf(r->name) + " " + std::to_string(r->number1) + " " + std::to_string(r->number2);
    // GetDevNo finds a number by the remote's name, so a remote without one is not looked up.
    if (devices == kWithDeviceNumbers && r->name != nullptr) {
      out += " dev " + std::to_string(GetDevNo(const_cast<RemoteRecord*>(r)));
    }
    out += "\n";
    for (const CommandRecord* c = r->commands; c != nullptr; c = c->next) {
      out += " " + textOf(c->name) + "=";
      for (const CodeRecord* code = c->codes; code != nullptr; code = code->next) {
        out += "[" + textOf(code->text) + "]";
        // The size counts the closing NUL: "abc" with size 4 shows as [abc], with size 3 as
        // [abc](size 3). The null test comes first because strlen may not be given null.
        if (code->text == nullptr || code->size != strlen(code->text) + 1) {
          out += "(size " + std::to_string(code->size) + ")";
        }
      }
      out += "\n";
    }
  }
  return out;
}

std::string dumpTable() {
  size_t names = devNoCount();
  std::string out = "table " + std::to_string(names) + "\n";
  // Entries may have gaps, so `i` walks the entries while `found` counts names. With names in
  // entries 0 and 2, entry 1 is skipped and the loop ends after 2. It relies on devNoCount
  // matching the named entries.
  for (size_t i = 0, found = 0; found < names; ++i) {
    const char* name = devNoEntryName(i);
    if (name == nullptr) continue;
    ++found;
    // A temporary record that only borrows the table's name, enough for GetDevNo, so nothing here
    // is freed.
    RemoteRecord probe = {const_cast<char*>(name), 0, 0, nullptr, nullptr};
    out += " " + std::to_string(i) + " " + escapedBytes(name) + " " +
           std::to_string(GetDevNo(&probe)) + "\n";
  }
  return out;
}

std::string dumpSettings() {
  return "settings device " + std::to_string(curDeviceNumber) + " repeat " +
         std::to_string(curRepeatCount) + "\n";
}

std::string dumpBytes(const std::string& bytes) {
  std::string out = "bytes " + std::to_string(bytes.size()) + "\n";
  size_t start = 0;
  while (start < bytes.size()) {
    size_t end = bytes.find('\n', start);
    // The LF stays with its line, and a last line without one runs to the end: "a\r\nb" gives "
    // a\x0D\x0A" and " b". Stepping past the LF also keeps the loop moving.
    end = end == std::string::npos ? bytes.size() : end + 1;
    out += " " + escapedBytes(bytes.substr(start, end - start)) + "\n";
    start = end;
  }
  return out;
}
