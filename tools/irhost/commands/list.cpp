// irhost list: a remote file as the plug-in reads it (remotes, their numbers
// and device numbers, the repeat count in effect, commands, and codes with
// the protocol message each sends), read with the file's own rules; then
// the file loaded as a host loads it, which tells whether the transceiver of
// its last block opens. The listing comes first, so a file shows even where
// it does not load.
#include <CLI/CLI.hpp>
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "codes/code_description.h"
#include "codes/code_protocol.h"
#include "commands.h"
#include "commands/kind_option.h"
#include "console.h"
#include "os/host_os.h"
#include "plugin/session.h"
#include "files/stored_remotes.h"

namespace {

std::string deviceText(int32_t device) {
  if (device == 0) return "none (the first transceiver, Tarvex)";
  std::string name = transceiverName(device);
  if (name.empty()) return std::to_string(device) + " (no transceiver: outside 1 to 8)";
  return std::to_string(device) + " (" + name + ")";
}

// The width the timing column is filled to, before the two blanks that
// part it from the protocol column: most codes' timing fits ("38029 Hz,
// 107.5 ms + 108.0 ms repeating" is 39 characters), so the protocol column
// lines up without a second pass over the codes.
constexpr size_t kTimingWidth = 40;

// Appends a code's timing and the protocol message it sends, read in one
// pass; for text that is not Pronto hex, says so.
void appendCode(std::string* line, const std::string& code) {
  CodeTiming timing;
  irsignal::Reading decoded;
  if (!readCode(code, &timing, &decoded)) {
    line->append(describeCode(code));
    return;
  }
  size_t start = line->size();
  appendTiming(line, timing);
  size_t width = line->size() - start;
  line->append((width < kTimingWidth ? kTimingWidth - width : 0) + 2, ' ');
  appendListColumn(line, decoded);
}

// A file's commands as the listing writes them, gathered in one read of
// the file: a remote's device number is known only once the last block of
// its name is read, and the width of its names at the end of its block.
// Each command keeps its name and the texts of its codes in one buffer.
class Listing {
 public:
  void add(size_t block, const StoredCommand& command) {
    std::string name = shownName(command.name);
    Entry entry{block, text_.size(), name.size(), command.codes.size()};
    text_ += name;
    for (const std::string& code : command.codes) {
      appendCode(&text_, code);
      text_ += '\n';
    }
    entries_.push_back(entry);
    if (widths_.size() <= block) widths_.resize(block + 1, 0);
    widths_[block] = std::max(widths_[block], name.size());
  }

  // Prints every remote of `model` and its commands.
  void print(const StoredRemotes& model) const {
    std::vector<uint32_t> devices = model.deviceNumbers();
    size_t next = 0;
    std::string line;
    for (size_t block = 0; block < model.remotes.size(); ++block) {
      const StoredRemote& remote = model.remotes[block];
      std::printf("\n%zu. %s  numbers %lu %lu, device number %s\n", block + 1,
                  shownName(remote.name).c_str(), static_cast<unsigned long>(remote.number1),
                  static_cast<unsigned long>(remote.number2),
                  // The plug-in keeps device numbers as signed numbers.
                  deviceText(static_cast<int32_t>(devices[block])).c_str());
      if (next == entries_.size() || entries_[next].block != block) {
        std::printf("   no commands\n");
        continue;
      }
      size_t number = 0;
      for (; next < entries_.size() && entries_[next].block == block; ++next) {
        printEntry(++number, entries_[next], widths_[block], &line);
      }
    }
  }

 private:
  struct Entry {
    size_t block;
    size_t start;  // of the name in text_; the codes' lines follow it
    size_t nameLength;
    size_t codes;
  };

  // "   %2zu. NAME  %zu %-5s  " and the first code, further codes under it;
  // without printf, as a listing writes one per command.
  void printEntry(size_t number, const Entry& entry, size_t width, std::string* line) const {
    line->assign(number < 10 ? "    " : "   ");
    line->append(std::to_string(number));
    line->append(". ");
    size_t nameStart = line->size();
    line->append(text_, entry.start, entry.nameLength);
    line->resize(nameStart + width, ' ');
    line->append("  ");
    line->append(std::to_string(entry.codes));
    line->append(entry.codes == 1 ? " code   " : " codes  ");
    size_t indent = line->size();
    size_t at = entry.start + entry.nameLength;
    for (size_t k = 0; k < entry.codes; ++k) {
      if (k > 0) line->assign(indent, ' ');
      size_t end = text_.find('\n', at) + 1;
      line->append(text_, at, end - at);
      at = end;
      std::fwrite(line->data(), 1, line->size(), stdout);
    }
    if (entry.codes == 0) {
      *line += '\n';
      std::fwrite(line->data(), 1, line->size(), stdout);
    }
  }

  std::string text_;
  std::vector<Entry> entries_;
  std::vector<size_t> widths_;  // the longest command name of each block
};

struct ListOptions {
  std::string file;
  KindChoice as;
};

int runList(const GlobalOptions& options, const ListOptions& listOptions) {
  const std::string& file = listOptions.file;
  int refused = checkRemoteFileKind(file, listOptions.as, "");
  if (refused != kExitOk) return refused;
  // One read: the remotes, and each command's lines as it comes.
  StoredRemotes model;
  Listing listing;
  std::string error;
  if (!visitStoredRemotesFile(
          file, [&listing](size_t block, const StoredCommand& c) { listing.add(block, c); }, &model,
          &error)) {
    message("irhost: %s\n", error.c_str());
    return kExitFile;
  }
  if (model.remotes.empty()) {
    message("irhost: %s holds no remote\n", file.c_str());
    return kExitFile;
  }
  size_t remotes = model.remotes.size();
  std::printf("%s: %zu %s, repeat count %s\n", file.c_str(), remotes,
              plural(remotes, "remote", "remotes"), repeatCountText(model.repeatCount).c_str());
  listing.print(model);
  std::fflush(stdout);
  listing = Listing();  // what is left to do needs none of it

  PluginSession session(options);
  if (!session.open()) return kExitPlugin;
  LoadedRemotes list(&session.api);
  if (!loadRemoteFile(&session, file, model, &list)) return kExitFile;
  return kExitOk;
}

}  // namespace

extern const CommandRow kListCommand = {
    "list",
    "List the remotes of a remote file as the plug-in reads them: numbers, device number, "
    "repeat count, commands and their codes; then load it as a host does",
    "  irhost list living-room.remotes",
    {{kExitOk, "done"},
     {kExitUsage, "another system's file: it says which command reads it"},
     {kExitPlugin, "the plug-in module cannot be loaded, or its trace cannot be read"},
     {kExitFile, "the file is missing, cannot be read, holds no remote, or does not load"}},
    [](CLI::App& command, const GlobalOptions& global) -> std::function<int()> {
      auto list = std::make_shared<ListOptions>();
      command.add_option("FILE", list->file, "The remote file")->required();
      declareKindChoice(command, &list->as, true);
      return [&global, list] { return runList(global, *list); };
    },
};
