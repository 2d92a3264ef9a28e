// irhost encode: the Pronto learned code of a protocol message, from the
// protocol's name and its parameters, checked against the protocol's
// ranges; or of an air conditioner's whole state, from its family and
// settings (power=on mode=cool temp=22). With decode it makes codes for a
// remote file by hand and shows that what is encoded decodes to itself. No
// plug-in is needed. The codes are made by codes/encode_code.h, which the
// page's "Make a command" uses too.
#include <CLI/CLI.hpp>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "codes/encode_code.h"
#include "commands.h"
#include "console.h"

namespace {

int runEncode(const std::string& name, const std::vector<std::string>& arguments,
              const EncodeOptions& options) {
  std::string text;
  std::string error;
  if (!encodeCode(name, arguments, options, &text, &error)) {
    message("irhost: %s\n", error.c_str());
    return kExitUsage;
  }
  std::printf("%s\n", text.c_str());
  std::fflush(stdout);
  return kExitOk;
}

}  // namespace

extern const CommandRow kEncodeCommand = {
    "encode",
    "Write the Pronto learned code of a protocol message, or of an air conditioner's settings "
    "(decode reads it back)",
    "  irhost encode NEC1 4 8\n"
    "  irhost encode RC5 0 12 -T 1\n"
    "  irhost encode Gree power=on mode=cool temp=22 fan=auto\n"
    "  irhost encode RC5 0 12 --pronto-format",
    {{kExitOk, "written"},
     {kExitUsage,
      "no such protocol or family, or a value missing or out of the protocol's or the family's "
      "range"}},
    [](CLI::App& command, const GlobalOptions&) -> std::function<int()> {
      struct Arguments {
        std::string protocol;
        std::vector<std::string> numbers;
        EncodeOptions options;
      };
      auto a = std::make_shared<Arguments>();
      command
          .add_option("PROTOCOL", a->protocol,
                      "The protocol or air conditioner family (any letter case): " +
                          protocolNames())
          ->required();
      command
          .add_option("D [S] F", a->numbers,
                      "Device, subdevice (where the protocol has one; the NEC forms and Pioneer "
                      "send 255 - D without it) and function, decimal or 0x hex; any "
                      "parameter also as NAME=VALUE (XMP's OEM=68). For an air conditioner, "
                      "its settings as NAME=VALUE (power=on mode=cool temp=22 fan=auto; the "
                      "rest as its remote starts)")
          ->required();
      command
          .add_option("-T,--toggle", a->options.toggle,
                      "The toggle (RC5, RC5x, RC6, RC6-6-20, MCE); 0 without it")
          ->type_name("T");
      command
          .add_option("-E,--extra", a->options.extra,
                      "The extra field (Kaseikyo, Samsung36); 0 without it")
          ->type_name("E");
      command.add_option("-M", a->options.vendorM, "Kaseikyo's first vendor byte")->type_name("M");
      command.add_option("-N", a->options.vendorN, "Kaseikyo's second vendor byte")->type_name("N");
      command.add_flag("--pronto-format", a->options.prontoFormat,
                       "Write the code in the protocol's predefined Pronto format instead of a "
                       "learned code: RC5 (5000), RC5x (5001), RC6 (6000), NEC1 (900A)");
      return [a] { return runEncode(a->protocol, a->numbers, a->options); };
    },
};
