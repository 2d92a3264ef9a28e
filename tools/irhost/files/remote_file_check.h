// A line-numbered check of a remote file against what the plug-in gives back
// when it loads the file and saves it again (as a learn does). The check
// reads the file with the plug-in's own reading rules and writes what it
// read with the plug-in's own writing rules (the shared format module), so it
// needs no plug-in and never changes the file.
//
// The contract: a file has no problems exactly when a load followed by a
// save gives back its bytes, with two spellings accepted as the same: a line
// may end with LF or with CR LF (a save writes CR LF), and the file may end
// with one byte 0x1A (a save writes none).
#ifndef TARVEX_TOOLS_IRHOST_FILES_REMOTE_FILE_CHECK_H_
#define TARVEX_TOOLS_IRHOST_FILES_REMOTE_FILE_CHECK_H_

#include <string>
#include <string_view>
#include <vector>

// One finding: the 1-based line it is on, and what happens to that line.
struct FileProblem {
  int line;
  std::string text;
};

// A remote block as the plug-in reads it.
struct ScannedRemote {
  std::string name;
  int line = 0;                       // of the header
  std::vector<std::string> commands;  // command names in file order
};

struct FileScan {
  std::vector<ScannedRemote> remotes;
  // What does not come back byte for byte: a line dropped, changed or moved,
  // a line a save adds, the end of the file. In line order.
  std::vector<FileProblem> problems;
  // Lines that come back as written but that the plug-in reads otherwise
  // than they may look (a name with a blank, a remote name used twice). In
  // line order.
  std::vector<FileProblem> notes;
};

// Checks the bytes of a remote file. Never fails: a file of any bytes gives
// a scan.
FileScan scanRemoteFile(std::string_view content);

// Why a save would not give `file` back, for a change refused on that
// account: "FILE:LINE: what happens", the first 20 problems of `scan`, then
// how many more there are and that check lists them all (a file of another
// kind given by mistake has a problem on nearly every line).
std::vector<std::string> problemLines(const std::string& file, const FileScan& scan);

#endif  // TARVEX_TOOLS_IRHOST_FILES_REMOTE_FILE_CHECK_H_
