// The --as option of the commands that read a file of codes: the kind to
// read it as, where its content leaves that open (files/file_kind.h).
#ifndef TARVEX_TOOLS_IRHOST_COMMANDS_KIND_OPTION_H_
#define TARVEX_TOOLS_IRHOST_COMMANDS_KIND_OPTION_H_

#include <string>

#include "files/file_kind.h"

namespace CLI {
class App;
}

struct KindChoice {
  FileKind kind = FileKind::kRemotes;
  bool given = false;
  // The kind given, for findFileKind; null when none was.
  const FileKind* get() const { return given ? &kind : nullptr; }
};

// Declares --as on `command`, bound to `choice` (which outlives the run):
// any of the kinds, or with `remotesOnly` "remotes" alone, for a command
// that reads remote files only.
void declareKindChoice(CLI::App& command, KindChoice* choice, bool remotesOnly);

// For a command that reads remote files alone: whether `file` is read as
// one (readsAsRemoteFile, with `as`). Returns kExitOk, or says why not
// (the sentence ending with `tail`, "; nothing exported") and returns
// kExitFile where it cannot be read, kExitUsage where it is another kind.
int checkRemoteFileKind(const std::string& file, const KindChoice& as, const char* tail);

#endif  // TARVEX_TOOLS_IRHOST_COMMANDS_KIND_OPTION_H_
