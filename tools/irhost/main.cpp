// irhost: tries the Tarvex infrared plug-in without its host application.
// It loads the plug-in module by its file and drives it through its exports
// as a host does, and reads remote files with the plug-in's own rules. This
// file is the command line: one row per command in kCommands, each with the
// function that declares its arguments and the one that runs it.
#include <CLI/CLI.hpp>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "commands.h"

namespace {

const char kExitCodes[] =
    "Exit codes:\n"
    "  0  done\n"
    "  1  check found lines that do not come back as written (learn, import: refused for them)\n"
    "  2  bad arguments (import: a source that cannot be read; export: --remote is needed;\n"
    "     decode: a text that is not a Pronto code; encode: a value out of the protocol's\n"
    "     range)\n"
    "  3  the plug-in module cannot be loaded, or its trace cannot be read\n"
    "  4  the transceiver does not open\n"
    "  5  the remote file is missing, does not load, or was not saved (export: OUT not written)\n"
    "  6  no such remote or command (learn: the command exists already; import: every\n"
    "     imported remote or command exists already, and nothing was imported)\n"
    "  7  a code was not sent\n"
    "  8  nothing learned (no code within the time limit, or the learn failed)\n";

// What the command line sets, for every command.
struct Arguments {
  GlobalOptions options;
  std::string file;
  std::string remote;
  std::string command;
  int32_t repeats = 1;
  bool force = false;
  std::vector<std::string> sources;
  int32_t device = 0;
  bool replace = false;
  std::string format;
  std::string output;
  std::vector<std::string> codes;  // decode
  std::string protocol;            // encode
  std::vector<std::string> numbers;
  EncodeOptions encode;
  std::string to;           // rename, move
  int32_t position = 0;     // move
  int32_t port = 0;         // serve
  bool noBrowser = false;   // serve
};

// One command: its name, a function that adds it to the command line with
// its arguments, and one that runs it.
struct Command {
  const char* name;
  CLI::App* (*declare)(CLI::App& app, Arguments& arguments);
  int (*run)(const Arguments& arguments);
};

CLI::App* declareInfo(CLI::App& app, Arguments&) {
  return app.add_subcommand(
      "info",
      "Show the plug-in's device name and capability answers, and whether the transceiver opens");
}

CLI::App* declareList(CLI::App& app, Arguments& arguments) {
  CLI::App* list = app.add_subcommand(
      "list",
      "List the remotes of a remote file as the plug-in reads them: numbers, device number, "
      "repeat count, commands and their codes; then load it as a host does");
  list->add_option("FILE", arguments.file, "The remote file")->required();
  return list;
}

CLI::App* declarePlay(CLI::App& app, Arguments& arguments) {
  CLI::App* play = app.add_subcommand("play", "Send a command of a remote and show what went out");
  play->add_option("FILE", arguments.file, "The remote file")->required();
  play->add_option("REMOTE", arguments.remote, "The remote's name")->required();
  play->add_option("COMMAND", arguments.command, "The command's name (letter case counts)")
      ->required();
  play->add_option("--repeats", arguments.repeats,
                   "The repeat count the host asks for; the plug-in sends at least 4, and a "
                   "RepeatCount of 1 to 63 in the file wins")
      ->type_name("N")
      ->capture_default_str();
  return play;
}

CLI::App* declareLearn(CLI::App& app, Arguments& arguments) {
  CLI::App* learn = app.add_subcommand(
      "learn",
      "Learn a button as a new command of a remote (made when new) and save it to the file; "
      "the plug-in waits about 10 s for the code");
  learn->add_option("FILE", arguments.file, "The remote file (made when missing)")->required();
  learn->add_option("REMOTE", arguments.remote, "The remote's name")->required();
  learn->add_option("COMMAND", arguments.command, "The new command's name")->required();
  learn->add_flag("--force", arguments.force,
                  "Save even when the file holds lines that do not come back as written");
  return learn;
}

CLI::App* declareCheck(CLI::App& app, Arguments& arguments) {
  CLI::App* check = app.add_subcommand(
      "check",
      "Report, by line, what a remote file holds that the plug-in will not give back as "
      "written when it loads and saves the file (LF and CR LF line ends count as the same, "
      "and so does a byte 0x1A at the very end)");
  check->add_option("FILE", arguments.file, "The remote file")->required();
  return check;
}

CLI::App* declareDecode(CLI::App& app, Arguments& arguments) {
  CLI::App* decode = app.add_subcommand(
      "decode",
      "Say which protocol message each Pronto learned code sends (protocol, D S F and T or E), "
      "and whether its once and repeat parts are the protocol's frame and repeat frame");
  decode
      ->add_option("CODE", arguments.codes,
                   "Codes in Pronto hex: one quoted argument per code, or the words of the "
                   "codes as separate arguments (cut into codes by their pair counts); - or "
                   "nothing: one code per line of standard input")
      ->allow_extra_args();
  return decode;
}

CLI::App* declareEncode(CLI::App& app, Arguments& arguments) {
  CLI::App* encode = app.add_subcommand(
      "encode", "Write the Pronto learned code of a protocol message (decode reads it back)");
  encode
      ->add_option("PROTOCOL", arguments.protocol,
                   "The protocol: NEC1, NEC2, NEC1-f16, NEC2-f16, NECx1, NECx2, Aiwa, Pioneer, "
                   "RC5, RC5x, RC6, RC6-6-20, MCE, Sony12, Sony15, Sony20, JVC, Kaseikyo, "
                   "Panasonic, Sharp, Denon, RCA, RCA-38, Samsung36, Mitsubishi (any letter "
                   "case), or the Flipper's NEC, NEC42, Samsung32, SIRC, SIRC15, SIRC20")
      ->required();
  encode
      ->add_option("D [S] F", arguments.numbers,
                   "Device, subdevice (where the protocol has one; the NEC forms and Pioneer "
                   "send 255 - D without it) and function, decimal or 0x hex")
      ->required();
  encode
      ->add_option("-T,--toggle", arguments.encode.toggle,
                   "The toggle (RC5, RC5x, RC6, "
                   "RC6-6-20, MCE); 0 without it")
      ->type_name("T");
  encode
      ->add_option("-E,--extra", arguments.encode.extra,
                   "The extra field (Kaseikyo, Samsung36); 0 without it")
      ->type_name("E");
  encode->add_option("-M", arguments.encode.vendorM, "Kaseikyo's first vendor byte")
      ->type_name("M");
  encode->add_option("-N", arguments.encode.vendorN, "Kaseikyo's second vendor byte")
      ->type_name("N");
  return encode;
}

CLI::App* declareImport(CLI::App& app, Arguments& arguments) {
  CLI::App* import = app.add_subcommand(
      "import",
      "Import the codes of LIRC lircd.conf files, Flipper Zero .ir files and Pronto lists "
      "(each recognised by its content) into a remote file, saved once through the plug-in; "
      "a name the file has already is kept, unless --replace");
  import->add_option("SOURCE", arguments.sources, "The files to import")->required();
  import->add_option("--into", arguments.file, "The remote file (made when missing)")
      ->type_name("FILE")
      ->required();
  import
      ->add_option("--remote", arguments.remote,
                   "Put every imported command into this one remote (added to it when the file "
                   "has it)")
      ->type_name("NAME");
  import
      ->add_option("--device", arguments.device,
                   "The device number of every remote the import writes into: the transceiver "
                   "Tarvex (1) or Tarvex-2 to Tarvex-8")
      ->type_name("N")
      ->check(CLI::Range(1, 8));
  import->add_flag("--replace", arguments.replace,
                   "An imported remote replaces the commands of the file's remote of its name "
                   "(with --remote: an imported command replaces the code of its name)");
  import->add_flag("--force", arguments.force,
                   "Save even when the file holds lines that do not come back as written");
  return import;
}

CLI::App* declareExport(CLI::App& app, Arguments& arguments) {
  CLI::App* exporter = app.add_subcommand(
      "export",
      "Write the codes of a remote file as a LIRC lircd.conf (raw codes), a Flipper Zero .ir "
      "file or a Pronto list; what a format cannot hold is said in notes");
  exporter->add_option("FILE", arguments.file, "The remote file")->required();
  exporter
      ->add_option("--remote", arguments.remote,
                   "The remote to export (needed for flipper and pronto when the file has "
                   "several; lirc: every remote without it)")
      ->type_name("NAME");
  exporter->add_option("--format", arguments.format, "The format to write")
      ->type_name("lirc|flipper|pronto")
      ->required();
  exporter
      ->add_option("-o,--output", arguments.output,
                   "The file to write (default: standard "
                   "output)")
      ->type_name("OUT");
  return exporter;
}

// The optional COMMAND of an edit, and its --force.
void declareEditTarget(CLI::App* edit, Arguments& arguments, const char* what) {
  edit->add_option("FILE", arguments.file, "The remote file")->required();
  edit->add_option("REMOTE", arguments.remote, "The remote's name (the first of that name)")
      ->required();
  edit->add_option("COMMAND", arguments.command,
                   std::string("The command's name; without it, ") + what + " the remote");
  edit->add_flag("--force", arguments.force,
                 "Save even when the file holds lines that do not come back as written");
}

CLI::App* declareRename(CLI::App& app, Arguments& arguments) {
  CLI::App* rename = app.add_subcommand(
      "rename", "Give a remote, or a command of a remote, a new name, and save the file");
  declareEditTarget(rename, arguments, "renames");
  rename->add_option("--to", arguments.to, "The new name (one word)")->type_name("NAME")->required();
  return rename;
}

CLI::App* declareDelete(CLI::App& app, Arguments& arguments) {
  CLI::App* remove = app.add_subcommand(
      "delete", "Take a remote, or a command of a remote, out of the file, and save it");
  declareEditTarget(remove, arguments, "deletes");
  return remove;
}

CLI::App* declareMove(CLI::App& app, Arguments& arguments) {
  CLI::App* move = app.add_subcommand(
      "move",
      "Move a command to the end of another remote (--to), or a remote to another place in "
      "the file (--position), and save the file");
  declareEditTarget(move, arguments, "moves");
  move->add_option("--to", arguments.to, "The remote to move the command to")->type_name("REMOTE");
  move->add_option("--position", arguments.position, "The remote's new place, 1 for the first")
      ->type_name("N")
      ->check(CLI::PositiveNumber);
  return move;
}

CLI::App* declareDevice(CLI::App& app, Arguments& arguments) {
  CLI::App* device = app.add_subcommand(
      "device",
      "Set the device number of a remote: the transceiver it sends through (1 Tarvex, 2 to 8 "
      "Tarvex-2 to Tarvex-8, 0 none: the first), and save the file");
  device->add_option("FILE", arguments.file, "The remote file")->required();
  device->add_option("REMOTE", arguments.remote, "The remote's name")->required();
  device->add_option("N", arguments.device, "The device number, 0 to 8")
      ->required()
      ->check(CLI::Range(0, 8));
  device->add_flag("--force", arguments.force,
                   "Save even when the file holds lines that do not come back as written");
  return device;
}

CLI::App* declareServe(CLI::App& app, Arguments& arguments) {
  CLI::App* serve = app.add_subcommand(
      "serve",
      "Show a remote file in a web page on this computer (remotes, commands, waveforms; play, "
      "learn, rename, delete, move, import, export) and open the browser on it");
  serve->add_option("FILE", arguments.file, "The remote file")->required();
  serve
      ->add_option("--port", arguments.port,
                   "The port to listen on at 127.0.0.1 (default: a free one)")
      ->type_name("N")
      ->check(CLI::Range(0, 65535));
  serve->add_flag("--no-browser", arguments.noBrowser,
                  "Print the page's address without opening a browser");
  return serve;
}

const Command kCommands[] = {
    {"info", declareInfo, [](const Arguments& a) { return runInfo(a.options); }},
    {"list", declareList, [](const Arguments& a) { return runList(a.options, a.file); }},
    {"play", declarePlay,
     [](const Arguments& a) { return runPlay(a.options, a.file, a.remote, a.command, a.repeats); }},
    {"learn", declareLearn,
     [](const Arguments& a) { return runLearn(a.options, a.file, a.remote, a.command, a.force); }},
    {"check", declareCheck, [](const Arguments& a) { return runCheck(a.file); }},
    {"decode", declareDecode, [](const Arguments& a) { return runDecode(a.codes); }},
    {"encode", declareEncode,
     [](const Arguments& a) { return runEncode(a.protocol, a.numbers, a.encode); }},
    {"import", declareImport,
     [](const Arguments& a) {
       return runImport(a.options, a.sources, a.file, a.remote, a.device, a.replace, a.force);
     }},
    {"export", declareExport,
     [](const Arguments& a) { return runExport(a.file, a.remote, a.format, a.output); }},
    {"rename", declareRename,
     [](const Arguments& a) {
       return runRename(a.options, a.file, a.remote, a.command, a.to, a.force);
     }},
    {"delete", declareDelete,
     [](const Arguments& a) { return runDelete(a.options, a.file, a.remote, a.command, a.force); }},
    {"move", declareMove,
     [](const Arguments& a) {
       return runMove(a.options, a.file, a.remote, a.command, a.to, a.position, a.force);
     }},
    {"device", declareDevice,
     [](const Arguments& a) { return runDevice(a.options, a.file, a.remote, a.device, a.force); }},
    {"serve", declareServe,
     [](const Arguments& a) { return runServe(a.options, a.file, a.port, a.noBrowser); }},
};

std::string commandNames() {
  std::string names;
  for (const Command& command : kCommands) {
    names += (names.empty() ? "" : ", ") + std::string(command.name);
  }
  return names;
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{
      "irhost drives the Tarvex infrared plug-in the way a host application does: it loads\n"
      "the plug-in module by its file and calls its exports. The transceiver driver is\n"
      "whatever the plug-in finds (the simulated one beside irhost in a build).",
      "irhost"};
  app.footer(kExitCodes);
  app.require_subcommand(1);
  app.fallthrough();

  Arguments arguments;
  app.add_option("--plugin", arguments.options.plugin,
                 "The plug-in module to load (default: the one beside irhost)")
      ->type_name("PATH");
  app.add_flag("--trace", arguments.options.trace, "Show the plug-in's debug trace as it happens");

  std::vector<CLI::App*> declared;
  for (const Command& command : kCommands) {
    declared.push_back(command.declare(app, arguments));
    declared.back()->footer(kExitCodes);
  }

  if (argc <= 1) {
    std::fputs(app.help().c_str(), stderr);
    return kExitUsage;
  }
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    std::vector<std::string> rest = app.remaining();
    if (app.get_subcommands().empty() && !rest.empty() && rest[0][0] != '-') {
      std::fprintf(stderr,
                   "irhost: no command named %s (the commands: %s)\n"
                   "Run with --help for more information.\n",
                   rest[0].c_str(), commandNames().c_str());
      return kExitUsage;
    }
    int code = app.exit(e);
    return code == 0 ? kExitOk : kExitUsage;
  }
  for (size_t i = 0; i < declared.size(); ++i) {
    if (declared[i]->parsed()) return kCommands[i].run(arguments);
  }
  return kExitUsage;
}
