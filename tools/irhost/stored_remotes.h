// A remote file as the plug-in reads it, as plain data: its remotes in file
// order with their commands and code texts, each block's device number and
// the repeat count a load leaves. Read with the format module's own walk and
// written with its own block writer, so import can plan a save and export
// can read a file without the plug-in, and both agree with it exactly.
#ifndef TARVEX_TOOLS_IRHOST_STORED_REMOTES_H_
#define TARVEX_TOOLS_IRHOST_STORED_REMOTES_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct StoredCommand {
  std::string name;
  std::vector<std::string> codes;  // in order; may be empty
  int line = 0;                    // 1-based line of the command
};

struct StoredRemote {
  std::string name;
  uint32_t number1 = 0;
  uint32_t number2 = 0;
  uint32_t device = 0;  // the block's device number as read, 0 when it sets none
  std::vector<StoredCommand> commands;
  int line = 0;  // of the header
};

struct StoredRemotes {
  std::vector<StoredRemote> remotes;  // every block, in file order
  // The last block's repeat count, 0 when it sets none: the one count that
  // a load leaves for all remotes and that a save writes into every block.
  uint32_t repeatCount = 0;

  // The device number the plug-in keeps for `name` after a load: its table
  // is keyed by name, so the last block of that name sets it. 0 for a name
  // that no block has.
  uint32_t deviceOf(const std::string& name) const;
  // The index of the first remote called `name` (the one `play` and
  // `learn` find), or -1.
  long find(const std::string& name) const;
};

// Reads the bytes of a remote file by the plug-in's reading rules. Never
// fails: any bytes give a list, empty for an empty file.
StoredRemotes readStoredRemotes(std::string_view bytes);

// The bytes SaveRemotes writes for `remotes` once they are loaded: every
// block with the device number deviceOf() gives for its name (written when
// 1 to 8) and the repeat count (written into every block when 1 to 63),
// each line ended with CR LF. readStoredRemotes of the result gives the
// same remotes.
std::string writeStoredRemotes(const StoredRemotes& remotes);

#endif  // TARVEX_TOOLS_IRHOST_STORED_REMOTES_H_
