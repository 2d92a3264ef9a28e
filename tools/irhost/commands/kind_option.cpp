// The --as option (kind_option.h).
#include "commands/kind_option.h"

#include <CLI/CLI.hpp>
#include <string>

#include "commands.h"
#include "console.h"

void declareKindChoice(CLI::App& command, KindChoice* choice, bool remotesOnly) {
  std::vector<std::string> words;
  for (FileKind kind : {FileKind::kRemotes, FileKind::kFlipper, FileKind::kLirc, FileKind::kPronto}) {
    // With `remotesOnly` the list holds one word, so `--as lirc` is refused while the command line
    // is parsed, before the callback below can touch `choice`.
    if (!remotesOnly || kind == FileKind::kRemotes) words.push_back(kindWord(kind));
  }
  command
      .add_option_function<std::string>(
          "--as",
          [choice](const std::string& word) { choice->given = kindFromWord(word, &choice->kind); },
          remotesOnly ? "Read the file as a remote file where it could be read as another kind "
                        "too"
                      : "Read each file as this kind where its content could be read as "
                        "another too: remotes, flipper, lirc or pronto")
      ->type_name(remotesOnly ? "remotes" : "KIND")
      ->check(CLI::IsMember(words));
}

int checkRemoteFileKind(const std::string& file, const KindChoice& as, const char* tail) {
  std::string why;
  // Looked at only after a refusal, to tell a file that cannot be read from one of another kind.
  bool unreadable = false;
  if (readsAsRemoteFile(file, as.get(), &why, &unreadable)) return kExitOk;
  message("irhost: %s%s\n", escapedText(why).c_str(), tail);
  return unreadable ? kExitFile : kExitUsage;
}
