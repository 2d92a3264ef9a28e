// irhost's commands: each drives the plug-in through its exports the way a
// host application does, or reads a remote file with the plug-in's own
// rules, and says in plain words what came of it. One file per command,
// each ending with the command's row: its name, its help, the exit codes it
// gives, an example, and the function that declares its own options on the
// command line. main.cpp only lists the rows.
#ifndef TARVEX_TOOLS_IRHOST_COMMANDS_H_
#define TARVEX_TOOLS_IRHOST_COMMANDS_H_

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace CLI {
class App;
}

// The tool's exit codes.
enum ExitCode {
  kExitOk = 0,
  kExitProblems = 1,        // check found lines that do not come back as written
  kExitUsage = 2,           // bad arguments (decode: a text that is not a Pronto code)
  kExitPlugin = 3,          // the plug-in module or its trace channel cannot be used
  kExitTransceiver = 4,     // the transceiver does not open
  kExitFile = 5,            // a file is missing, cannot be read, does not load, or was not saved
  kExitNotFound = 6,        // no such remote or command; learn, import: it exists already
  kExitSendFailed = 7,      // a code was not sent
  kExitNothingLearned = 8,  // learn: no code within the time limit, or the learn failed
  kExitNothingToDo = 9,     // nothing to export, play or import: no code there
};

// The options every command takes.
struct GlobalOptions {
  std::string plugin;  // the module to load; empty: the one beside the tool
  bool trace = false;  // show the plug-in's trace as it happens
};

// One exit code a command gives, and what it means for that command.
struct ExitUse {
  ExitCode code;
  const char* meaning;
};

// A command of the tool.
struct CommandRow {
  const char* name;
  const char* help;     // what it does, for the list of commands and its --help
  const char* example;  // one or more lines of use, shown by its --help
  std::vector<ExitUse> exits;
  // Adds the command's arguments to `command` (its own subcommand), bound
  // to an options struct of its own, and returns what runs the command
  // once the command line is parsed. `global` outlives the run.
  std::function<int()> (*declare)(CLI::App& command, const GlobalOptions& global);
};

// The rows, one per command file.
extern const CommandRow kInfoCommand;
extern const CommandRow kListCommand;
extern const CommandRow kPlayCommand;
extern const CommandRow kLearnCommand;
extern const CommandRow kLearnRemoteCommand;
extern const CommandRow kIdentifyCommand;
extern const CommandRow kCheckCommand;
extern const CommandRow kDecodeCommand;
extern const CommandRow kEncodeCommand;
extern const CommandRow kImportCommand;
extern const CommandRow kExportCommand;
extern const CommandRow kRenameCommand;
extern const CommandRow kDeleteCommand;
extern const CommandRow kMoveCommand;
extern const CommandRow kDeviceCommand;
extern const CommandRow kServeCommand;

#endif  // TARVEX_TOOLS_IRHOST_COMMANDS_H_
