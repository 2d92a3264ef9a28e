// Messages go through one function, so that they never land inside a line
// of the trace that is being shown on the same stream.
#include "console.h"

#include <cstdarg>
#include <cstdio>
#include <string>

#include "os/host_os.h"

namespace {
void (*beforeMessage)(void*) = nullptr;
void* beforeMessageContext = nullptr;
thread_local MessageCopy* messageCopy = nullptr;
}  // namespace

MessageCopy::MessageCopy() : outer_(messageCopy) { messageCopy = this; }

MessageCopy::~MessageCopy() { messageCopy = outer_; }

void MessageCopy::add(std::string line) {
  const std::string tool = "irhost: ";
  if (line.compare(0, tool.size(), tool) == 0) line.erase(0, tool.size());
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
  if (line.empty()) return;
  if (!text_.empty()) text_ += "; ";
  text_ += line;
  if (outer_ != nullptr) outer_->add(line);
}

void setBeforeMessage(void (*hook)(void* context), void* context) {
  beforeMessage = hook;
  beforeMessageContext = context;
}

void message(const char* format, ...) {
  if (beforeMessage != nullptr) beforeMessage(beforeMessageContext);
  va_list args;
  va_start(args, format);
  if (messageCopy != nullptr) {
    va_list copy;
    va_copy(copy, args);
    char line[2048];
    std::vsnprintf(line, sizeof line, format, copy);
    va_end(copy);
    messageCopy->add(line);
  }
  std::vfprintf(host::messages(), format, args);
  va_end(args);
  std::fflush(host::messages());
}

namespace {

bool needsEscape(unsigned char c) { return c < 0x20 || c == 0x7F; }

void appendEscaped(std::string* out, unsigned char c) {
  static const char kHex[] = "0123456789ABCDEF";
  switch (c) {
    case '\t':
      *out += "\\t";
      return;
    case '\r':
      *out += "\\r";
      return;
    case '\n':
      *out += "\\n";
      return;
    default:
      *out += {'\\', 'x', kHex[c >> 4], kHex[c & 0xF]};
  }
}

}  // namespace

std::string escapedText(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    unsigned char byte = static_cast<unsigned char>(c);
    if (needsEscape(byte)) {
      appendEscaped(&out, byte);
    } else {
      out += c;
    }
  }
  return out;
}

std::string quotedText(std::string_view text, size_t shown) {
  bool cut = text.size() > shown;
  return "\"" + escapedText(text.substr(0, shown)) + (cut ? "...\"" : "\"");
}

std::string shownName(std::string_view name) {
  bool plain = !name.empty();
  for (char c : name) {
    unsigned char byte = static_cast<unsigned char>(c);
    if (needsEscape(byte) || c == ' ') plain = false;
  }
  return plain ? std::string(name) : quotedText(name, name.size());
}
