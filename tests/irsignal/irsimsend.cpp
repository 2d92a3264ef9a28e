// Running irsimsend for the tests, and comparing durations with what it sent.
#include "irsignal/irsimsend.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>

namespace irsignal {

namespace fs = std::filesystem;

bool haveIrsimsend() {
#ifdef _WIN32
  return false;
#else
  return std::system("command -v irsimsend >/dev/null 2>&1") == 0;
#endif
}

fs::path lircRemotesFolder() {
  const char* folder = std::getenv("TARVEX_LIRC_REMOTES");
  return folder != nullptr ? folder : "/usr/share/lirc/remotes";
}

// A folder that is missing or can't be opened gives an empty list, and an error while walking ends
// the loop with the files found so far.
std::vector<fs::path> lircCompatFiles(bool everyDefinition) {
  std::vector<fs::path> files;
  std::error_code error;
  for (fs::recursive_directory_iterator it(lircRemotesFolder(), error), end; !error && it != end;
       it.increment(error)) {
    if (!it->is_regular_file()) continue;
    std::string name = it->path().filename().string();
    // rfind with position 0 matches only at the start, so "lircd.conf.x" is taken and
    // "my.lircd.conf" is not.
    if (everyDefinition ? name != "README" : name.rfind("lircd.conf", 0) == 0) {
      files.push_back(it->path());
    }
  }
  // Directory iteration has no specified order; sorting makes runs repeatable.
  std::sort(files.begin(), files.end());
  return files;
}

Irsimsend::Irsimsend() : folder_(folderOwned_.path()) {}

Durations Irsimsend::send(const std::string& conf, const std::vector<std::string>& keys,
                          int frames) {
  writeFile((folder_ / "remote.conf").string(), conf);
  // Without this, a run that writes nothing would hand back the previous call's signal.
  fs::remove(folder_ / "simsend.out");
  // One key goes by name (-k): irsimsend's key list refuses some names
  // that LIRC itself sends, such as "CD-1_2".
  std::string which;
  if (keys.size() == 1) {
    std::string quoted;
    // Inside single quotes the shell can't escape a quote, so each one closes the string, adds \'
    // and reopens it: a'b becomes 'a'\''b'.
    for (char c : keys[0]) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    which = "-k '" + quoted + "'";
  } else {
    std::string list;
    for (const std::string& key : keys) list += key + "\n";
    writeFile((folder_ / "keys.txt").string(), list);
    which = "-l keys.txt";
  }
  std::string command = "cd '" + folder_.string() + "' && XDG_CACHE_HOME='" + folder_.string() +
                        "' irsimsend -c " + std::to_string(frames) + " " + which +
                        " remote.conf >/dev/null 2>&1";
  if (std::system(command.c_str()) == -1) return Durations();
  std::ifstream out(folder_ / "simsend.out");
  Durations durations;
  bool lastIsPulse = false;
  bool anyPulse = false;
  std::string kind;
  long long length;
  while (out >> kind >> length) {
    bool isPulse = kind == "pulse";
    anyPulse = anyPulse || isPulse;
    uint32_t value = static_cast<uint32_t>(length);
    // Neighbours of one kind are added up, so space 100 then space 200 becomes 300. With leading
    // spaces dropped below, even indexes are always marks and odd ones spaces.
    if (!durations.empty() && isPulse == lastIsPulse) {
      durations.back() += value;
    } else if (durations.empty() && !isPulse) {
      continue;
    } else {
      durations.push_back(value);
    }
    lastIsPulse = isPulse;
  }
  return anyPulse ? durations : Durations();
}

// Returns lines `first` to `last`, counted from 1 and both included, each ended by "\n" whatever
// ended it in `text`.
std::string linesOf(const std::string& text, int first, int last) {
  std::string result;
  int line = 1;
  size_t start = 0;
  while (start < text.size() && line <= last) {
    size_t end = text.find_first_of("\r\n", start);
    if (end == std::string::npos) end = text.size();
    if (line >= first) result.append(text, start, end - start).append("\n");
    // Steps over the "\r" of a "\r\n" pair so that it counts as one line end: in "a\r\nb", `end`
    // goes from 1 to 2 and the next line starts at 3.
    if (end + 1 < text.size() && text[end] == '\r' && text[end + 1] == '\n') ++end;
    start = end + 1;
    ++line;
  }
  return result;
}

std::string show(const Durations& durations, size_t from, size_t count) {
  std::string text;
  for (size_t i = from; i < durations.size() && i < from + count; ++i) {
    // The sign follows the index in the whole sequence, so an odd `from` starts with a space.
    text += (i % 2 == 0 ? " +" : " -") + std::to_string(durations[i]);
  }
  return text;
}

// Gives the index of the first duration more than `tolerance` apart, or -1 for a match. If one
// sequence is only the start of the other, it is the shorter length: 3 for sizes 3 and 5.
long firstDifference(const Durations& ours, const Durations& lirc, uint32_t tolerance) {
  size_t common = std::min(ours.size(), lirc.size());
  for (size_t i = 0; i < common; ++i) {
    // The smaller is taken from the larger because an unsigned difference would wrap below zero.
    uint32_t diff = ours[i] > lirc[i] ? ours[i] - lirc[i] : lirc[i] - ours[i];
    if (diff > tolerance) return static_cast<long>(i);
  }
  return ours.size() == lirc.size() ? -1 : static_cast<long>(common);
}

}  // namespace irsignal
