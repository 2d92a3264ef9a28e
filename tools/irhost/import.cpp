// irhost import: brings the codes of LIRC remote definitions, Flipper Zero
// .ir files and Pronto lists into a remote file, written through the
// plug-in as a host writes: the file and a staging file of the imported
// remotes loaded with LoadRemotes, the records joined, one SaveRemotes.
// What it does is planned, and refused or reported, before the plug-in loads.
#include <cstdio>
#include <string>
#include <vector>

#include "commands.h"
#include "console.h"
#include "host_os.h"
#include "import_join.h"
#include "import_plan.h"
#include "import_sources.h"
#include "name_rules.h"
#include "session.h"
#include "stored_remotes.h"
#include "whole_files.h"

namespace {

void printLine(const std::string& line) {
  std::printf("%s\n", line.c_str());
  std::fflush(stdout);
}

// Reads every source, saying how far it got with a line per source. False
// after saying why when a source cannot be read from disk (bad arguments);
// a source in no known format is not such a failure: the plan refuses it
// with the reader's own error.
bool readSources(const std::vector<std::string>& sources, const std::string& remote,
                 ImportedSources* imported) {
  SourceReader reader(remote);
  std::string bytes;
  for (const std::string& source : sources) {
    if (!host::fileExists(source) || !readWholeFile(source, &bytes)) {
      message("irhost: cannot read %s; nothing imported\n", source.c_str());
      return false;
    }
    printLine(progressLine(reader.add(source, bytes)));
  }
  *imported = reader.finish();
  for (const ImportNote& note : imported->notes) {
    message("%s\n", describeImportNote(note).c_str());
  }
  return true;
}

// Loads the imported remotes as the plug-in loads a file: written to a
// staging file of their own, loaded, and the file removed again. False
// after saying why.
bool loadStaged(PluginApi& api, const ImportPlan& plan, LoadedRemotes* staged) {
  std::string path = host::newTempFile("irhost-import");
  if (path.empty() || !writeWholeFile(path, plan.stagingText)) {
    if (!path.empty()) host::removeFile(path);
    message("irhost: cannot write a staging file in the temporary folder; nothing imported\n");
    return false;
  }
  staged->head = api.LoadRemotes(path.c_str());
  host::removeFile(path);
  if (staged->head == nullptr) {
    message("irhost: the plug-in did not load the imported remotes; nothing imported\n");
    return false;
  }
  return true;
}

}  // namespace

int runImport(const GlobalOptions& options, const std::vector<std::string>& sources,
              const std::string& file, const std::string& remote, int32_t device, bool replace,
              bool force) {
  ImportOptions importOptions;
  importOptions.remote = remote;
  importOptions.device = device;
  importOptions.replace = replace;
  importOptions.force = force;
  if (!importOptions.remote.empty()) {
    std::string problem = remoteNameProblem(importOptions.remote);
    if (!problem.empty()) {
      message("irhost: --remote: %s: \"%s\"\n", problem.c_str(), importOptions.remote.c_str());
      return kExitUsage;
    }
  }
  ImportedSources imported;
  if (!readSources(sources, importOptions.remote, &imported)) return kExitUsage;

  std::string bytes;  // a missing file is an empty one: the save makes it
  if (host::fileExists(file) && !readWholeFile(file, &bytes)) {
    message("irhost: cannot read %s; nothing imported\n", file.c_str());
    return kExitFile;
  }
  ImportPlan plan = planImport(file, bytes, imported, importOptions);
  if (plan.refusal != PlanRefusal::kNone) {
    // The lines of the file or the sources first, then the sentence that
    // sums them up.
    for (size_t i = 0; i < plan.errors.size(); ++i) {
      message("%s%s\n", i + 1 == plan.errors.size() ? "irhost: " : "", plan.errors[i].c_str());
    }
    return plan.refusal == PlanRefusal::kFileProblems ? kExitProblems : kExitUsage;
  }
  for (const ImportNote& note : plan.notes) message("%s\n", describeImportNote(note).c_str());
  printLine(totalLine(imported));
  if (!plan.changes()) {
    // Everything kept out for a clash is a refusal, as learn refuses a
    // command that exists; sources without a code are not.
    bool clashed = plan.commandsKeptOut > 0;
    printLine("Nothing imported; " + file + " is left as it was" +
              (clashed ? " (what it has already is kept: see the notes)" : ""));
    return clashed ? kExitNotFound : kExitOk;
  }

  PluginSession session(options);
  if (!session.open()) return kExitPlugin;
  PluginApi& api = session.api;
  // Both lists are released when the command ends, after the save: the
  // plug-in keeps device numbers by remote name, and releasing a remote
  // takes its name's out of that table, which the save writes from.
  LoadedRemotes list(&api);
  LoadedRemotes staged(&api);
  if (plan.existingRemotes > 0) {
    StoredRemotes model = readStoredRemotes(bytes, StoredDetail::kRemotes);
    if (!loadRemoteFile(&session, file, model, &list)) {
      message("irhost: nothing imported; %s is left as it was\n", file.c_str());
      return kExitFile;
    }
  }
  if (!loadStaged(api, plan, &staged)) return kExitFile;
  std::string error;
  if (!joinImport(plan, {api.AddRemote}, &list.head, &staged.head, &error)) {
    message("irhost: %s: %s; nothing imported\n", file.c_str(), error.c_str());
    return kExitFile;
  }
  // A save replaces the file in one step: when it fails, the file is as
  // it was.
  if (api.SaveRemotes(list.head, file.c_str()) != 0) {
    message("irhost: saving %s failed; it is left as it was and nothing is imported\n",
            file.c_str());
    return kExitFile;
  }
  // The save's result does not tell every failure: read the file back.
  std::string written;
  if (!readWholeFile(file, &written) || written != plan.expectedText) {
    message("irhost: saving %s failed: read back, it does not hold what the import wrote\n",
            file.c_str());
    return kExitFile;
  }
  printLine(planSummary(plan, file));
  return kExitOk;
}
