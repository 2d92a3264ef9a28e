// irhost: tries the Tarvex infrared plug-in without its host application.
// It loads the plug-in module by its file and drives it through its exports
// as a host does, and reads remote files with the plug-in's own rules. This
// file is the command line: it lists the commands' rows (commands.h), and
// each row declares its own options and runs.
#include <CLI/CLI.hpp>
#include <cstdio>
#include <exception>
#include <functional>
#include <string>
#include <vector>

#include "commands.h"
#include "console.h"

namespace {

const CommandRow* const kCommands[] = {
    &kInfoCommand,        &kListCommand,     &kPlayCommand,   &kLearnCommand,
    &kLearnRemoteCommand, &kIdentifyCommand, &kCheckCommand,  &kDecodeCommand,
    &kEncodeCommand,      &kImportCommand,   &kExportCommand, &kRenameCommand,
    &kDeleteCommand,      &kMoveCommand,     &kDeviceCommand, &kServeCommand,
};

std::string commandNames() {
  std::string names;
  for (const CommandRow* command : kCommands) {
    names += (names.empty() ? "" : ", ") + std::string(command->name);
  }
  return names;
}

// A command's --help footer: its examples and the exit codes it gives.
std::string footerOf(const CommandRow& command) {
  std::string footer = "Example:\n";
  footer += command.example;
  footer += "\nExit codes:\n";
  for (const ExitUse& use : command.exits) {
    char line[16];
    std::snprintf(line, sizeof line, "  %d  ", static_cast<int>(use.code));
    footer += line;
    footer += use.meaning;
    footer += '\n';
  }
  return footer;
}

int run(int argc, char** argv) {
  CLI::App app{
      "irhost drives the Tarvex infrared plug-in the way a host application does: it loads\n"
      "the plug-in module by its file and calls its exports. The transceiver driver is\n"
      "whatever the plug-in finds (the simulated one beside irhost in a build).",
      "irhost"};
  app.footer("Run irhost COMMAND --help for a command's options, an example and its exit codes.");
  app.require_subcommand(1);
  app.fallthrough();

  GlobalOptions global;
  app.add_option("--plugin", global.plugin,
                 "The plug-in module to load (default: the one beside irhost)")
      ->type_name("PATH");
  app.add_flag("--trace", global.trace, "Show the plug-in's debug trace as it happens");

  std::vector<CLI::App*> declared;
  std::vector<std::function<int()>> runners;
  for (const CommandRow* command : kCommands) {
    CLI::App* sub = app.add_subcommand(command->name, command->help);
    sub->footer(footerOf(*command));
    runners.push_back(command->declare(*sub, global));
    declared.push_back(sub);
  }

  if (argc <= 1) {
    std::fputs(app.help().c_str(), stderr);
    return kExitUsage;
  }
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    std::vector<std::string> rest = app.remaining();
    if (app.get_subcommands().empty() && !rest.empty() && !rest[0].empty() && rest[0][0] != '-') {
      message(
          "irhost: no command named %s (the commands: %s)\n"
          "Run with --help for more information.\n",
          rest[0].c_str(), commandNames().c_str());
      return kExitUsage;
    }
    int code = app.exit(e);
    return code == 0 ? kExitOk : kExitUsage;
  }
  for (size_t i = 0; i < declared.size(); ++i) {
    if (declared[i]->parsed()) return runners[i]();
  }
  return kExitUsage;
}

}  // namespace

int main(int argc, char** argv) {
  // Every failure is meant to be reported where it happens, with its path
  // and reason; this is the last resort, so that none ends the tool with an
  // abort instead of a sentence.
  bufferStandardOutput();
  try {
    return run(argc, argv);
  } catch (const std::bad_alloc&) {
    message("irhost: out of memory; stopped\n");
  } catch (const std::exception& e) {
    message("irhost: internal error: %s\n", e.what());
  }
  return kExitFile;
}
