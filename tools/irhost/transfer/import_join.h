// Joining the staging file's records into the remote file's records as an
// import plan says, so that one SaveRemotes writes the file the plan
// expects: new remotes by the plug-in's AddRemote, commands by plain
// relinking (AddCommand walks a whole list for each command; a tail pointer
// keeps a merge of many commands linear). It needs no allocation: what
// leaves the file's list (replaced codes, the staging file's extra block)
// stays in the staged list, which is released after the save.
#ifndef TARVEX_TOOLS_IRHOST_TRANSFER_IMPORT_JOIN_H_
#define TARVEX_TOOLS_IRHOST_TRANSFER_IMPORT_JOIN_H_

#include <string>

#include "transfer/import_plan.h"
#include "tarvex_irorvel.h"

// The plug-in's export that the joining calls: the loaded module's in
// irhost, the core's own in tests.
struct ListCalls {
  decltype(&::AddRemote) addRemote = nullptr;
};

// Moves the staged records into `*file` as `plan` says. `*file` is the list
// LoadRemotes gave for the remote file (null for a file without remotes)
// and `*staged` the one it gave for plan.stagingText. New remotes go before
// the last remote of `*file`, which stays last (AddRemote appends: the last
// remote is taken off and appended after them); a replaced remote takes the
// staged commands and leaves its old ones to the staged record; merged
// commands are appended, or give their codes to the first command of their
// name and take its old codes back to the staged remote. Both lists are
// checked against the plan first: when they do not match it (another file,
// a changed file), returns false with the reason in `error` and changes
// nothing. Afterwards `*file` is the list to save and `*staged` what to
// release with FreeRemotes after the save (not before: releasing a remote
// takes its name's device number out of the plug-in's table).
bool joinImport(const ImportPlan& plan, const ListCalls& calls, RemoteRecord** file,
                RemoteRecord** staged, std::string* error);

#endif  // TARVEX_TOOLS_IRHOST_TRANSFER_IMPORT_JOIN_H_
