// Reading the plug-in's trace lines. The texts are the plug-in's own (the
// trace guide lists them); the four open failures that end without a line
// end are known here word for word, so that the text that runs on after one
// is not taken for part of it.
#include "plugin/trace_reader.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr char kSendFailed[] = ">>PlayCommand -- TransmitIR Failed:";
constexpr char kNullHandle[] = "Null hDrvHandle!";
constexpr char kOpenHelperFailed[] = "openHelper FAILED! -- returning NULL";
constexpr char kErrorPrefix[] = "Error: ";
constexpr char kOpenDevice[] = "OpenDevice: ";

// The failure texts of an open that have no line end.
const char* const kOpenFailuresWithoutLineEnd[] = {
    "Error: Unable to find Tarvex Driver. Please make sure driver is Installed!",
    "Error: Unable to retrieve Tarvex Driver Version!",
    "Error: Tarvex Driver Version (tarvexdrv.dll) is incompatible with this plugin. Please make "
    "sure you are using the latest version of plugin and driver!",
    "Error: Tarvex Driver Version (tarvexdrv.dll) is incompatible with this plugin. Please make "
    "sure you are using version 2.6.4 or later of the Tarvex API driver!",
};

bool startsWith(const std::string& text, const char* prefix) {
  return text.compare(0, std::strlen(prefix), prefix) == 0;
}

bool endsWith(const std::string& text, const char* suffix) {
  size_t n = std::strlen(suffix);
  return text.size() >= n && text.compare(text.size() - n, n, suffix) == 0;
}

// The refused open's text at the start of `line` (which starts with
// "Error: "): a known text without a line end, or else the whole line.
std::string openFailureAt(const std::string& line) {
  for (const char* text : kOpenFailuresWithoutLineEnd) {
    if (startsWith(line, text)) return text;
  }
  return line;
}

}  // namespace

void TraceReader::feed(const char* data, size_t size) {
  while (size > 0) {
    const char* lineFeed = static_cast<const char*>(std::memchr(data, '\n', size));
    size_t piece = lineFeed != nullptr ? static_cast<size_t>(lineFeed - data) : size;
    if (head_.size() < kHeadBytes) head_.append(data, std::min(piece, kHeadBytes - head_.size()));
    // The tail keeps the last kTailBytes at least, trimmed now and then.
    if (piece >= kTailBytes) {
      tail_.assign(data + piece - kTailBytes, kTailBytes);
    } else {
      tail_.append(data, piece);
      if (tail_.size() > 2 * kTailBytes) tail_.erase(0, tail_.size() - kTailBytes);
    }
    lineLength_ += piece;
    if (lineFeed == nullptr) return;
    endLine();
    data += piece + 1;
    size -= piece + 1;
  }
}

void TraceReader::finish() {
  if (lineLength_ > 0) endLine();
}

void TraceReader::endLine() {
  if (endsWith(tail_, kSendFailed)) {
    ++findings_.sendFailures;
  } else if (endsWith(tail_, kNullHandle)) {
    findings_.closedSlot = true;
  } else if (endsWith(tail_, kOpenHelperFailed)) {
    findings_.loadOpenFailed = true;
  }
  // A refused open's text follows the open's own line; a code that begins
  // with the same word is not one.
  if (afterOpen_ && startsWith(head_, kErrorPrefix)) findings_.openFailure = openFailureAt(head_);
  afterOpen_ = startsWith(head_, kOpenDevice);
  head_.clear();
  tail_.clear();
  lineLength_ = 0;
}
