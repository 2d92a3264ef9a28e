// irhost encode: the Pronto learned code of a protocol message, from the
// protocol's name and its parameters, checked against the protocol's
// ranges; or of an air conditioner's whole state, from its family and
// settings (power=on mode=cool temp=22). With decode it makes codes for a
// remote file by hand and shows that what is encoded decodes to itself. No
// plug-in is needed.
#include <CLI/CLI.hpp>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "codes/aircon_code.h"
#include "commands.h"
#include "console.h"
#include "irsignal/aircon.h"
#include "irsignal/flipper.h"
#include "irsignal/pronto.h"
#include "irsignal/pronto_predefined.h"
#include "irsignal/protocols.h"
#include "irsignal/text.h"

namespace {

using irsignal::Protocol;

// encode's options, as given ("" where not given): the toggle and the
// extra field, and Kaseikyo's vendor bytes.
struct EncodeOptions {
  std::string toggle;
  std::string extra;
  std::string vendorM;
  std::string vendorN;
  bool prontoFormat = false;  // the protocol's predefined Pronto format (5000, 900A...)
};

// The protocol called `name`: the library's names, then the Flipper's that
// stand for one of them.
bool findProtocol(const std::string& name, Protocol* protocol, bool* subdeviceIsDevice) {
  *subdeviceIsDevice = false;
  if (irsignal::protocolFromName(name, protocol)) return true;
  return irsignal::flipperProtocolAlias(name, protocol, subdeviceIsDevice);
}

std::string protocolNames() {
  std::string names;
  for (int i = 1; i < irsignal::kProtocolCount; ++i) {
    names +=
        (i == 1 ? "" : ", ") + std::string(irsignal::protocolInfo(static_cast<Protocol>(i)).name);
  }
  return names + "; the Flipper's " + irsignal::flipperProtocolAliases() +
         "; and the air conditioners' families: " + irsignal::airConFamilies();
}

// An air conditioner's state from its family and settings, written as the
// remote sends it: every argument is a setting, NAME=VALUE.
int runAirConEncode(const std::string& family, const std::vector<std::string>& arguments,
                    const EncodeOptions& options) {
  if (options.prontoFormat || !options.toggle.empty() || !options.extra.empty() ||
      !options.vendorM.empty() || !options.vendorN.empty()) {
    message("irhost: %s is an air conditioner's family: it takes settings alone (%s)\n",
            family.c_str(),
            irsignal::airConSettingsHelp(family).c_str());
    return kExitUsage;
  }
  irsignal::AirConState state;
  std::string text;
  std::string error;
  if (!makeAirConCode(family, arguments, nullptr, &state, &text, &error)) {
    message("irhost: %s\n", error.c_str());
    return kExitUsage;
  }
  std::printf("%s\n", text.c_str());
  std::fflush(stdout);
  return kExitOk;
}

// A parameter's value: decimal, or hexadecimal after 0x. False for
// anything else, or a value past 32 bits.
bool parseValue(const std::string& text, uint32_t* value) {
  bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
  size_t start = hex ? 2 : 0;
  if (start == text.size()) return false;
  uint64_t v = 0;
  for (size_t i = start; i < text.size(); ++i) {
    char c = text[i];
    int digit = c >= '0' && c <= '9' ? c - '0' : -1;
    if (hex && digit < 0) {
      digit = c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
    }
    if (digit < 0) return false;
    v = v * (hex ? 16 : 10) + static_cast<uint64_t>(digit);
    if (v > UINT32_MAX) return false;
  }
  *value = static_cast<uint32_t>(v);
  return true;
}

// "D 0..255, S 0..255, F 0..255": the protocol's parameters in its row's
// order, with their ranges.
std::string rangesOf(Protocol protocol) {
  const irsignal::ProtocolInfo& info = irsignal::protocolInfo(protocol);
  std::string text;
  for (const uint8_t* slot = info.order; *slot < irsignal::kParamSlots; ++slot) {
    text += (text.empty() ? "" : ", ") + std::string(info.paramNames[*slot]) + " " +
            std::to_string(info.minima.slot(*slot)) + ".." +
            std::to_string(info.maxima.slot(*slot));
  }
  return text;
}

// The slot of the parameter `name` of the protocol, -1 when it has none.
int slotNamed(const irsignal::ProtocolInfo& info, const std::string& name) {
  for (const uint8_t* slot = info.order; *slot < irsignal::kParamSlots; ++slot) {
    if (irsignal::equalsNoCase(info.paramNames[*slot], name)) return *slot;
  }
  return -1;
}

bool has(const irsignal::ProtocolInfo& info, int slot) { return (info.params & (1u << slot)) != 0; }

int runEncode(const std::string& name, const std::vector<std::string>& arguments,
              const EncodeOptions& options) {
  Protocol protocol;
  bool subdeviceIsDevice;
  if (!findProtocol(name, &protocol, &subdeviceIsDevice)) {
    if (irsignal::isAirConFamily(name)) return runAirConEncode(name, arguments, options);
    message("irhost: no protocol or air conditioner family named %s (the protocols: %s)\n",
            name.c_str(),
            protocolNames().c_str());
    return kExitUsage;
  }
  const irsignal::ProtocolInfo& info = irsignal::protocolInfo(protocol);
  // Numbers stand for D, S and F, those the protocol has, in that order;
  // NAME=value gives any parameter by its name.
  std::vector<std::string> numbers;
  std::vector<std::pair<std::string, std::string>> named;
  for (const std::string& argument : arguments) {
    size_t equals = argument.find('=');
    if (equals == std::string::npos || equals == 0) {
      numbers.push_back(argument);
    } else {
      named.emplace_back(argument.substr(0, equals), argument.substr(equals + 1));
    }
  }
  const bool hasS = has(info, 1);
  const bool sOptional =
      hasS && (subdeviceIsDevice || irsignal::defaultSubdevice(protocol, 0) != 0);
  std::vector<int> positional;
  for (int slot : {0, 1, 2}) {
    if (has(info, slot)) positional.push_back(slot);
  }
  std::string usage;
  for (int slot : positional) {
    bool optional = slot == 1 && sOptional;
    usage += (usage.empty() ? "" : " ") + std::string(optional ? "[" : "") + info.paramNames[slot] +
             (optional ? "]" : "");
  }
  size_t most = positional.size();
  size_t least = most - (sOptional ? 1 : 0);
  if (numbers.size() < least || numbers.size() > most) {
    message("irhost: %s takes %s (%s)\n", info.name, usage.empty() ? "no numbers" : usage.c_str(),
            rangesOf(protocol).c_str());
    return kExitUsage;
  }

  // What was given for each slot ("" for nothing), and how.
  std::string given[irsignal::kParamSlots];
  std::string how[irsignal::kParamSlots];
  size_t next = 0;
  for (int slot : positional) {
    if (slot == 1 && sOptional && numbers.size() < most) continue;
    given[slot] = numbers[next++];
  }
  const struct {
    int slot;
    const std::string* value;
    const char* option;
  } byOption[] = {{3, &options.toggle, "-T"},
                  {4, &options.extra, "-E"},
                  {5, &options.vendorM, "-M"},
                  {6, &options.vendorN, "-N"}};
  static const char* const kLetters = "DSFTEMN";
  for (const auto& option : byOption) {
    if (option.value->empty()) continue;
    if (!has(info, option.slot)) {
      message("irhost: %s has no %c (%s): leave out %s\n", info.name, kLetters[option.slot],
              rangesOf(protocol).c_str(), option.option);
      return kExitUsage;
    }
    given[option.slot] = *option.value;
    how[option.slot] = option.option;
  }
  for (const auto& [key, value] : named) {
    int slot = slotNamed(info, key);
    if (slot < 0) {
      message("irhost: %s has no %s (%s)\n", info.name, key.c_str(), rangesOf(protocol).c_str());
      return kExitUsage;
    }
    given[slot] = value;
  }

  irsignal::Message encoded{protocol, {}};
  uint16_t set = 0;
  for (const uint8_t* slot = info.order; *slot < irsignal::kParamSlots; ++slot) {
    const std::string& text = given[*slot];
    if (text.empty()) continue;
    uint32_t value = 0;
    if (!parseValue(text, &value)) {
      message("irhost: %s \"%s\" is not a number (decimal, or hexadecimal after 0x)\n",
              info.paramNames[*slot], text.c_str());
      return kExitUsage;
    }
    encoded.params.slot(*slot) = value;
    set = static_cast<uint16_t>(set | (1u << *slot));
  }
  if (hasS && (set & irsignal::kParamS) == 0 && subdeviceIsDevice) {
    encoded.params.s = encoded.params.d;
    set |= irsignal::kParamS;
  }
  irsignal::applyDefaults(protocol, set, &encoded.params);
  // T and E are 0 unless given; the vendor bytes and other parameters
  // without a default must be given.
  for (const uint8_t* slot = info.order; *slot < irsignal::kParamSlots; ++slot) {
    if ((set & (1u << *slot)) != 0 || (info.defaulted & (1u << *slot)) != 0 || *slot <= 4) {
      continue;
    }
    if (*slot == 5 || *slot == 6) {
      message("irhost: %s needs its vendor bytes: -M and -N (%s)\n", info.name,
              rangesOf(protocol).c_str());
    } else {
      message("irhost: %s needs %s=... (%s)\n", info.name, info.paramNames[*slot],
              rangesOf(protocol).c_str());
    }
    return kExitUsage;
  }
  for (const uint8_t* slot = info.order; *slot < irsignal::kParamSlots; ++slot) {
    uint32_t value = encoded.params.slot(*slot);
    if (value > info.maxima.slot(*slot) || value < info.minima.slot(*slot)) {
      message("irhost: %s=%lu is out of %s's range (%s)\n", info.paramNames[*slot],
              static_cast<unsigned long>(value), info.name, rangesOf(protocol).c_str());
      return kExitUsage;
    }
  }

  irsignal::Signal signal;
  std::string text;
  std::string error;
  if (options.prontoFormat) {
    if (!irsignal::messageToPredefinedPronto(encoded, &text, &error)) {
      message("irhost: %s: %s\n", irsignal::describe(encoded).c_str(), error.c_str());
      return kExitUsage;
    }
    std::printf("%s\n", text.c_str());
    std::fflush(stdout);
    return kExitOk;
  }
  if (!irsignal::encode(encoded, &signal) || !irsignal::signalToPronto(signal, &text, &error)) {
    message("irhost: %s cannot be written as a Pronto code: %s\n",
            irsignal::describe(encoded).c_str(), error.c_str());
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
