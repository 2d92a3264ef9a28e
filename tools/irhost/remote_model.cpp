// Reading the model: the format module's walk over the file's lines, read
// in pieces so that a file of any size costs only its longest line of
// buffer, and a handler that keeps the parts asked for.
#include "remote_model.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <unordered_map>

#include "remotefile/format.h"

namespace {

// The lines of a remote file as the plug-in's reader takes them: a line
// feed ends a line (a CR before it belongs to the line end, see
// lineTextLength), the first byte 0x1A ends the file, and a last line
// without a line feed is not read. The bytes come from `read`, which fills
// a buffer and returns how many bytes it gave (0 at the end).
class Lines {
 public:
  using ReadFn = size_t (*)(void* source, char* buffer, size_t size);
  Lines(ReadFn read, void* source) : read_(read), source_(source) {}

  bool next() {
    start_ = lineEnd_;
    for (;;) {
      const char* feed = static_cast<const char*>(
          std::memchr(buffer_.data() + searched_, kLineFeed, end_ - searched_));
      if (feed != nullptr) {
        size_t at = static_cast<size_t>(feed - buffer_.data());
        length_ = lineTextLength(buffer_.data() + start_, at - start_);
        lineEnd_ = searched_ = at + 1;
        ++number_;
        atLine_ = true;
        return true;
      }
      searched_ = end_;
      if (atEnd_ || !fill()) {
        atLine_ = false;
        return true;
      }
    }
  }
  bool atLine() const { return atLine_; }
  const char* line() const { return buffer_.data() + start_; }
  size_t length() const { return length_; }
  int number() const { return number_; }

 private:
  static constexpr size_t kPiece = 64 * 1024;

  // Reads the next piece behind what is in hand, moving the line in hand to
  // the front first. False at the end of the file.
  bool fill() {
    if (start_ > 0) {
      std::memmove(&buffer_[0], buffer_.data() + start_, end_ - start_);
      end_ -= start_;
      searched_ -= start_;
      lineEnd_ -= start_;
      start_ = 0;
    }
    if (buffer_.size() < end_ + kPiece) buffer_.resize(std::max(end_ + kPiece, 2 * buffer_.size()));
    size_t n = read_(source_, &buffer_[end_], buffer_.size() - end_);
    if (n == 0) {
      atEnd_ = true;
      return false;
    }
    const char* stop = static_cast<const char*>(std::memchr(&buffer_[end_], kEndOfFileByte, n));
    if (stop != nullptr) {
      n = static_cast<size_t>(stop - &buffer_[end_]);
      atEnd_ = true;
    }
    end_ += n;
    return true;
  }

  ReadFn read_;
  void* source_;
  std::string buffer_;
  size_t start_ = 0;     // the line in hand
  size_t lineEnd_ = 0;   // past its line feed
  size_t searched_ = 0;  // [lineEnd_, searched_) holds no line feed
  size_t end_ = 0;       // the bytes read
  size_t length_ = 0;
  int number_ = 0;
  bool atLine_ = false;
  bool atEnd_ = false;
};

// The walk's handler: one ModelRemote per block, and its settings as the
// loader takes them (each header starts both at 0; a setting line without a
// number leaves the value as it was).
class ModelBuilder {
 public:
  ModelBuilder(const Lines& lines, ModelDetail detail, RemoteFileModel* model)
      : lines_(lines), detail_(detail), model_(model) {}

  bool header(const HeaderFields& header) {
    ModelRemote& remote = model_->remotes.emplace_back();
    remote.name.assign(header.name, header.nameLength);
    remote.line = lines_.number();
    remote.number1 = header.number1;
    remote.number2 = header.number2;
    repeat_ = 0;
    return true;
  }

  void setting(Setting setting, bool read, uint32_t value) {
    if (!read) return;
    if (setting == kDeviceSetting) {
      model_->remotes.back().blockDevice = value;
    } else {
      repeat_ = value;
    }
  }

  bool command(const CommandFields& fields) {
    ModelRemote& remote = model_->remotes.back();
    ++remote.commandCount;
    if (detail_ == ModelDetail::kRemotes) return true;
    ModelCommand& command = remote.commands.emplace_back();
    command.name.assign(fields.name, fields.nameLength);
    command.line = lines_.number();
    if (fields.codeLength > 0) {
      command.codes.push_back({std::string(fields.code, fields.codeLength), command.line});
    }
    return true;
  }

  bool code(const char* text, size_t length) {
    if (detail_ == ModelDetail::kRemotes) return true;
    model_->remotes.back().commands.back().codes.push_back(
        {std::string(text, length), lines_.number()});
    return true;
  }

  bool endCommand() { return true; }
  void skipped(SkippedLine) {}
  bool endBlock(bool) { return true; }

  // The settings as they stand after the last block.
  void finish() {
    if (model_->remotes.empty()) return;
    model_->repeatCount = repeat_;
    model_->openedDevice = model_->remotes.back().blockDevice;
    std::unordered_map<std::string, uint32_t> byName;
    for (const ModelRemote& remote : model_->remotes) byName[remote.name] = remote.blockDevice;
    for (ModelRemote& remote : model_->remotes) {
      remote.deviceNumber = static_cast<int32_t>(byName[remote.name]);
    }
  }

 private:
  const Lines& lines_;
  ModelDetail detail_;
  RemoteFileModel* model_;
  uint32_t repeat_ = 0;
};

void readModel(Lines& lines, ModelDetail detail, RemoteFileModel* model) {
  *model = RemoteFileModel();
  ModelBuilder builder(lines, detail, model);
  readRemoteBlocks(lines, builder);
  builder.finish();
}

size_t readFromFile(void* source, char* buffer, size_t size) {
  return std::fread(buffer, 1, size, static_cast<FILE*>(source));
}

struct TextSource {
  const std::string& text;
  size_t at;
};

size_t readFromText(void* source, char* buffer, size_t size) {
  TextSource* text = static_cast<TextSource*>(source);
  size_t n = std::min(size, text->text.size() - text->at);
  std::memcpy(buffer, text->text.data() + text->at, n);
  text->at += n;
  return n;
}

}  // namespace

bool readRemoteModel(const std::string& path, ModelDetail detail, RemoteFileModel* model,
                     std::string* error) {
  FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) {
    *error = "cannot open " + path + ": " + std::strerror(errno);
    return false;
  }
  Lines lines(readFromFile, file);
  readModel(lines, detail, model);
  bool failed = std::ferror(file) != 0;
  std::fclose(file);
  if (failed) *error = "cannot read " + path;
  return !failed;
}

RemoteFileModel remoteModelOf(const std::string& content, ModelDetail detail) {
  TextSource source{content, 0};
  Lines lines(readFromText, &source);
  RemoteFileModel model;
  readModel(lines, detail, &model);
  return model;
}

int32_t repeatsSent(uint32_t fileRepeatCount, int32_t requested) {
  if (fileRepeatCount == 0) return requested < 4 ? 4 : requested;
  if (fileRepeatCount <= 63) return static_cast<int32_t>(fileRepeatCount);
  return requested;
}

std::string transceiverName(int64_t deviceNumber) {
  if (deviceNumber == 0 || deviceNumber == 1) return "Tarvex";
  if (deviceNumber >= 2 && deviceNumber <= 8) return "Tarvex-" + std::to_string(deviceNumber);
  return "";
}
