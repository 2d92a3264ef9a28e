// irhost's commands: each drives the plug-in through its exports the way a
// host application does, or reads a remote file with the plug-in's own
// rules, and says in plain words what came of it. One file per command.
#ifndef TARVEX_TOOLS_IRHOST_COMMANDS_H_
#define TARVEX_TOOLS_IRHOST_COMMANDS_H_

#include <cstdint>
#include <string>
#include <vector>

// The tool's exit codes.
enum ExitCode {
  kExitOk = 0,
  kExitProblems = 1,        // check found lines that do not come back as written
  kExitUsage = 2,           // bad arguments (decode: a text that is not a Pronto code)
  kExitPlugin = 3,          // the plug-in module or its trace channel cannot be used
  kExitTransceiver = 4,     // the transceiver does not open
  kExitFile = 5,            // the remote file is missing, does not load, or was not saved
  kExitNotFound = 6,        // no such remote or command; learn, import: it exists already
  kExitSendFailed = 7,      // a code was not sent
  kExitNothingLearned = 8,  // learn: no code within the time limit, or the learn failed
};

// The options every command takes.
struct GlobalOptions {
  std::string plugin;  // the module to load; empty: the one beside the tool
  bool trace = false;  // show the plug-in's trace as it happens
};

int runInfo(const GlobalOptions& options);
int runList(const GlobalOptions& options, const std::string& file);
int runPlay(const GlobalOptions& options, const std::string& file, const std::string& remote,
            const std::string& command, int32_t repeats);
int runLearn(const GlobalOptions& options, const std::string& file, const std::string& remote,
             const std::string& command, bool force);
int runCheck(const std::string& file);
// `device` 0: none given. `remote` "": none given.
int runImport(const GlobalOptions& options, const std::vector<std::string>& sources,
              const std::string& file, const std::string& remote, int32_t device, bool replace,
              bool force);
// `remote` "": every remote (lirc) or the file's one; `output` "": standard output.
int runExport(const std::string& file, const std::string& remote, const std::string& format,
              const std::string& output);

// The edits: `command` "" for the remote itself.
int runRename(const GlobalOptions& options, const std::string& file, const std::string& remote,
              const std::string& command, const std::string& name, bool force);
int runDelete(const GlobalOptions& options, const std::string& file, const std::string& remote,
              const std::string& command, bool force);
// move: a command to the remote `to`, or a remote to the 1-based `position`.
int runMove(const GlobalOptions& options, const std::string& file, const std::string& remote,
            const std::string& command, const std::string& to, int32_t position, bool force);
// device: 0 for none, else 1 to 8.
int runDevice(const GlobalOptions& options, const std::string& file, const std::string& remote,
              int32_t device, bool force);

// serve: `port` 0 for any free port.
int runServe(const GlobalOptions& options, const std::string& file, int32_t port, bool noBrowser);

// decode: `codes` as the command line gave them ("-" alone, or nothing
// while standard input is not a terminal: one code per line of standard
// input).
int runDecode(const std::vector<std::string>& codes);

// encode's options, as given ("" where not given): the toggle and the
// extra field, and Kaseikyo's vendor bytes.
struct EncodeOptions {
  std::string toggle;
  std::string extra;
  std::string vendorM;
  std::string vendorN;
};
int runEncode(const std::string& protocol, const std::vector<std::string>& numbers,
              const EncodeOptions& options);

// Whether `name` survives the remote file as a remote's or command's name:
// one non-empty token; a command's also does not begin with a keyword.
bool validRemoteName(const std::string& name);
bool validCommandName(const std::string& name);

#endif  // TARVEX_TOOLS_IRHOST_COMMANDS_H_
