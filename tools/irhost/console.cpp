// Messages go through one function, so that they never land inside a line
// of the trace that is being shown on the same stream, nor before what the
// tool wrote to its buffered standard output.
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

void bufferStandardOutput() {
  // On Windows standard output has no buffer when it is a console, and
  // MinGW's printf then hands the console each character in a write of its
  // own: a listing of 10 000 codes took half a minute. (The plug-in writes
  // its "Calling LearnIR..." straight to the handle on Windows, past this
  // buffer: a learn pushes the buffer out before it calls the plug-in.)
  std::setvbuf(stdout, nullptr, _IOFBF, size_t{64} << 10);
}

void message(const char* format, ...) {
  if (beforeMessage != nullptr) beforeMessage(beforeMessageContext);
  std::fflush(stdout);
  // Formatted first and written whole: standard error has no buffer, and
  // printf on it would write a character at a time on Windows. A short
  // message (out of memory among them) needs no heap.
  char shortLine[1024];
  std::string longLine;
  const char* line = shortLine;
  va_list args;
  va_start(args, format);
  va_list copy;
  va_copy(copy, args);
  int size = std::vsnprintf(shortLine, sizeof shortLine, format, copy);
  va_end(copy);
  if (size < 0) {
    size = 0;
    shortLine[0] = '\0';
  } else if (static_cast<size_t>(size) >= sizeof shortLine) {
    longLine.resize(static_cast<size_t>(size) + 1);
    std::vsnprintf(&longLine[0], longLine.size(), format, args);
    longLine.pop_back();
    line = longLine.c_str();
  }
  va_end(args);
  if (messageCopy != nullptr) messageCopy->add(line);
  std::fwrite(line, 1, static_cast<size_t>(size), host::messages());
  std::fflush(host::messages());
}

namespace {

// Takes an unsigned char because a plain char may be signed: the bytes of a UTF-8 letter, 0x80 and
// up, would then be negative and count as control bytes.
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
  // The length is compared and cut before escaping, so no escape is split in half, but the result
  // can be longer than `shown`: one ESC byte becomes the four characters \x1B.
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
