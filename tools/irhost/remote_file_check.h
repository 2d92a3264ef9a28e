// A line-numbered scan of a remote file for what the plug-in will not give
// back as written: a file that it reads and then saves (as a learn does)
// loses or changes these lines. The scan follows the plug-in's reading rules
// on its own, so it needs no plug-in and reads the file without changing it.
#ifndef TARVEX_TOOLS_IRHOST_REMOTE_FILE_CHECK_H_
#define TARVEX_TOOLS_IRHOST_REMOTE_FILE_CHECK_H_

#include <string>
#include <vector>

// One finding: the 1-based line it is on, and what happens to that line.
struct FileProblem {
  int line;
  std::string text;
};

// A remote block as the scan sees it.
struct ScannedRemote {
  std::string name;
  int line = 0;                       // of the header
  std::vector<std::string> commands;  // command names in file order
};

struct FileScan {
  std::vector<ScannedRemote> remotes;
  std::vector<FileProblem> problems;  // in line order
};

// Scans the bytes of a remote file. Lines end with CR LF or LF; a byte 0x1A
// ends the file, as it does for the plug-in's reader. Never fails: a file
// of any bytes gives a scan.
FileScan scanRemoteFile(const std::string& content);

#endif  // TARVEX_TOOLS_IRHOST_REMOTE_FILE_CHECK_H_
