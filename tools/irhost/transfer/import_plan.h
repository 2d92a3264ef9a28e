// What an import does to a remote file, decided from what the file holds:
// for each imported remote whether it is added, replaces a remote of its
// name, adds its commands to one, or is kept out for a clash; and the whole
// file as the save will write it, which the one change of a remote file
// (file_change.h) hands to the plug-in and saves. New remotes take the
// device numbers they are to have, and the file keeps its repeat count.
#ifndef TARVEX_TOOLS_IRHOST_TRANSFER_IMPORT_PLAN_H_
#define TARVEX_TOOLS_IRHOST_TRANSFER_IMPORT_PLAN_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "transfer/import_sources.h"

struct ImportOptions {
  std::string remote;    // --remote NAME: every imported command goes into it; "" for none
  int32_t device = 0;    // --device N (1 to 8) for every remote the import writes; 0 for none
  bool replace = false;  // --replace: a clash replaces instead of keeping what the file has
  bool force = false;    // --force: save even where lines of the file do not come back
};

enum class PlanRefusal {
  kNone,
  kBadOption,     // --device outside 1 to 8, or a --remote name the file cannot hold
  kSourceErrors,  // a source could not be read
  kFileProblems,  // the file holds lines a save would not give back, and no --force
};

enum class RemoteAction {
  kAdd,      // a new remote, before the file's last remote (which stays last)
  kReplace,  // --replace: takes the commands of the file's remote of its name
  kMerge,    // --remote names a remote of the file: its commands go into that one
  kKeep,     // its name is taken and there is no --replace: nothing of it is imported
};

// The codes of a planned command are not kept in the plan: its texts are
// written from the imported sources, so that a large import holds them no
// more often than it must.
struct PlannedCommand {
  std::string name;
  bool replaces = false;  // kMerge: takes the place of the remote's command of this name
};

struct PlannedRemote {
  RemoteAction action = RemoteAction::kAdd;
  std::string name;
  long existing = -1;   // kReplace, kMerge, kKeep: the file's remote, by its place in the file
  uint32_t device = 0;  // the device number its staging block sets (0: none)
  std::vector<PlannedCommand> commands;  // the staging block's commands, in order
  size_t keptOut = 0;                    // commands not imported for a clash
  size_t dropped = 0;  // kReplace: commands of the file's remote that no imported one replaces
  bool staged() const { return action != RemoteAction::kKeep && !commands.empty(); }
};

struct ImportPlan {
  PlanRefusal refusal = PlanRefusal::kNone;
  std::vector<std::string> errors;     // when refused: the lines that say why
  std::vector<ImportNote> notes;       // clashes: what is kept out and why
  std::vector<PlannedRemote> remotes;  // one per imported remote, in order
  size_t existingRemotes = 0;          // blocks of the file as the plug-in loads it
  bool staged = false;                 // some remote is imported: the file changes
  std::string expectedText;            // the file as SaveRemotes will write it (CR LF)
  size_t remotesAfter = 0;             // the blocks of expectedText
  uint32_t repeatCount = 0;            // the repeat count it sets (the file's)
  size_t remotesAdded = 0;
  size_t remotesReplaced = 0;
  size_t commandsAdded = 0;     // in added and merged remotes, and replacing remotes
  size_t commandsReplaced = 0;  // codes of existing commands replaced in a merge
  size_t commandsKeptOut = 0;   // for a clash, in kept remotes and in merges
  size_t commandsDropped = 0;   // --replace: commands of replaced remotes that are gone after it
  size_t codesRefused = 0;      // codes outside what irhost sends (code_bounds.h): not imported
  // Remotes of the file whose device number the import changes (--device
  // with a merge or a replace): the commands they have already go through
  // the new transceiver too. A note says so for each.
  std::vector<std::string> devicesChanged;

  bool changes() const { return staged; }
};

// Plans importing `imported` into the remote file `fileName` whose bytes are
// `fileBytes` ("" for a missing or empty file). Never fails; a refusal says
// why in `errors` and plans nothing. Without --remote an imported remote
// whose name the file has is kept out (a note), or with --replace replaces
// that remote's commands (the remote keeps its place, numbers and, without
// --device, its device number). With --remote naming a remote of the file,
// the commands go into it: a command whose name it has is kept out (a
// note), or with --replace takes that command's place. --device sets the
// device number of every remote the import writes into; without it a new
// remote has none (the first transceiver). Of a name used twice in the
// file, the first remote is the one meant, as `play` and `learn` find it.
// New remotes go before the file's last remote: a load opens the
// transceiver that the last block names, and an import leaves that as it
// was (a note names the remotes that cannot send where --device names a
// transceiver no load opens, and one each remote of the file whose device
// number --device changes).
// With --remote, `imported` is what a SourceReader given that name read.
ImportPlan planImport(const std::string& fileName, std::string_view fileBytes,
                      const ImportedSources& imported, const ImportOptions& options);

// "Imported into FILE: 2 remotes added, 1 replaced; 40 commands added, 2
// replaced; 3 kept out (see the notes)" for a saved plan.
std::string planSummary(const ImportPlan& plan, const std::string& fileName);

#endif  // TARVEX_TOOLS_IRHOST_TRANSFER_IMPORT_PLAN_H_
