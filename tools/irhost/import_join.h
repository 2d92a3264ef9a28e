// Joining the staging file's records into the remote file's records as an
// import plan says, by the plug-in's own list exports and plain relinking,
// so that one SaveRemotes writes the file the plan expects. It needs no
// allocation: what leaves the file's list (replaced commands, the staging
// file's extra block) stays in the staged list, which is released after the
// save.
#ifndef TARVEX_TOOLS_IRHOST_IMPORT_JOIN_H_
#define TARVEX_TOOLS_IRHOST_IMPORT_JOIN_H_

#include <string>

#include "import_plan.h"
#include "tarvex_irorvel.h"

// The plug-in's exports that the joining calls: those of the loaded module
// in irhost, the core's own in tests.
struct ListCalls {
  decltype(&::AddCommand) addCommand = nullptr;
  decltype(&::AddRemote) addRemote = nullptr;
};

// Moves the staged records into `*file` as `plan` says. `*file` is the list
// LoadRemotes gave for the remote file (null for a file without remotes)
// and `*staged` the one it gave for plan.stagingText. New remotes are
// appended to `*file`; a replaced remote takes the staged commands and
// leaves its old ones to the staged record; merged commands are appended,
// or take the place of the command they replace, whose record goes to the
// staged remote. Both lists are checked against the plan first: when they
// do not match it (another file, a changed file), returns false with the
// reason in `error` and changes nothing. Afterwards `*file` is the list to
// save and `*staged` what to release with FreeRemotes after the save (not
// before: releasing a remote takes its name's device number out of the
// plug-in's table).
bool joinImport(const ImportPlan& plan, const ListCalls& calls, RemoteRecord** file,
                RemoteRecord** staged, std::string* error);

#endif  // TARVEX_TOOLS_IRHOST_IMPORT_JOIN_H_
