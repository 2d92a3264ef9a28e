// irhost encode: the Pronto learned code of a protocol message, from the
// protocol's name and its parameters, checked against the protocol's
// ranges. With decode it makes codes for a remote file by hand and shows
// that what is encoded decodes to itself. No plug-in is needed.
#include <CLI/CLI.hpp>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "commands.h"
#include "console.h"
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

// The Flipper's protocol names that stand for one protocol of the library
// each. NECext and NEC42ext name two (the complemented form and the 16-bit
// one), RC5X names RC5 with a seventh function bit (and spells the library's
// RC5x), Kaseikyo, RC5, RC6, RCA and Pioneer are the library's names already.
struct Alias {
  const char* name;
  Protocol protocol;
  bool subdeviceIsDevice;  // S defaults to D, as the Flipper sends it
};
const Alias kAliases[] = {
    {"NEC", Protocol::kNec1, false},       {"NEC42", Protocol::kAiwa, false},
    {"Samsung32", Protocol::kNecx2, true}, {"SIRC", Protocol::kSony12, false},
    {"SIRC15", Protocol::kSony15, false},  {"SIRC20", Protocol::kSony20, false},
};

// The protocol called `name`: the library's names, then the aliases.
bool findProtocol(const std::string& name, Protocol* protocol, bool* subdeviceIsDevice) {
  *subdeviceIsDevice = false;
  if (irsignal::protocolFromName(name, protocol)) return true;
  for (const Alias& alias : kAliases) {
    if (irsignal::equalsNoCase(name, alias.name)) {
      *protocol = alias.protocol;
      *subdeviceIsDevice = alias.subdeviceIsDevice;
      return true;
    }
  }
  return false;
}

std::string protocolNames() {
  std::string names;
  for (int i = 1; i < irsignal::kProtocolCount; ++i) {
    names +=
        (i == 1 ? "" : ", ") + std::string(irsignal::protocolInfo(static_cast<Protocol>(i)).name);
  }
  names += "; and the Flipper's ";
  for (const Alias& alias : kAliases) {
    names += alias.name;
    names += &alias == &kAliases[sizeof kAliases / sizeof kAliases[0] - 1] ? "" : ", ";
  }
  return names;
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

// One parameter of the message: its letter, its bit, where it goes, and
// what the command line gave for it ("" for nothing).
struct Field {
  char letter;
  uint8_t bit;
  uint32_t irsignal::Params::*member;
  std::string given;
  const char* option;  // how it is given: "" for a positional number
};

// "D 0..255, S 0..255, F 0..255".
std::string rangesOf(Protocol protocol) {
  const irsignal::ProtocolInfo& info = irsignal::protocolInfo(protocol);
  const struct {
    const char* letter;
    uint8_t bit;
    uint32_t max;
  } all[] = {{"D", irsignal::kParamD, info.maxima.d}, {"S", irsignal::kParamS, info.maxima.s},
             {"F", irsignal::kParamF, info.maxima.f}, {"T", irsignal::kParamT, info.maxima.t},
             {"E", irsignal::kParamE, info.maxima.e}, {"M", irsignal::kParamM, info.maxima.m},
             {"N", irsignal::kParamN, info.maxima.n}};
  std::string text;
  for (const auto& p : all) {
    if ((info.params & p.bit) == 0) continue;
    text += (text.empty() ? "" : ", ") + std::string(p.letter) + " 0.." + std::to_string(p.max);
  }
  return text;
}

// Whether the protocol has a subdevice that it sends by a rule when none is
// given: the NEC forms and Pioneer (255 - D), and a Flipper alias (D).
bool hasDefaultSubdevice(Protocol protocol, bool subdeviceIsDevice) {
  return subdeviceIsDevice || irsignal::defaultSubdevice(protocol, 0) != 0;
}

int runEncode(const std::string& name, const std::vector<std::string>& numbers,
              const EncodeOptions& options) {
  Protocol protocol;
  bool subdeviceIsDevice;
  if (!findProtocol(name, &protocol, &subdeviceIsDevice)) {
    message("irhost: no protocol named %s (the protocols: %s)\n", name.c_str(),
            protocolNames().c_str());
    return kExitUsage;
  }
  const irsignal::ProtocolInfo& info = irsignal::protocolInfo(protocol);
  const bool hasS = (info.params & irsignal::kParamS) != 0;
  const bool sOptional = hasS && hasDefaultSubdevice(protocol, subdeviceIsDevice);
  const char* usage = hasS ? (sOptional ? "D [S] F" : "D S F") : "D F";
  size_t least = hasS && !sOptional ? 3 : 2;
  size_t most = hasS ? 3 : 2;
  if (numbers.size() < least || numbers.size() > most) {
    message("irhost: %s takes %s (%s)\n", info.name, usage, rangesOf(protocol).c_str());
    return kExitUsage;
  }

  Field fields[] = {
      {'D', irsignal::kParamD, &irsignal::Params::d, numbers[0], ""},
      {'S', irsignal::kParamS, &irsignal::Params::s, numbers.size() == 3 ? numbers[1] : "", ""},
      {'F', irsignal::kParamF, &irsignal::Params::f, numbers.back(), ""},
      {'T', irsignal::kParamT, &irsignal::Params::t, options.toggle, "-T"},
      {'E', irsignal::kParamE, &irsignal::Params::e, options.extra, "-E"},
      {'M', irsignal::kParamM, &irsignal::Params::m, options.vendorM, "-M"},
      {'N', irsignal::kParamN, &irsignal::Params::n, options.vendorN, "-N"},
  };
  irsignal::Message encoded{protocol, {}};
  for (const Field& field : fields) {
    bool has = (info.params & field.bit) != 0;
    if (field.given.empty()) {
      if (has && (field.letter == 'M' || field.letter == 'N')) {
        message("irhost: %s needs its vendor bytes: -M and -N (%s)\n", info.name,
                rangesOf(protocol).c_str());
        return kExitUsage;
      }
      continue;  // T and E are 0 unless given; S has its default below
    }
    if (!has) {
      message("irhost: %s has no %c (%s): leave out %s\n", info.name, field.letter,
              rangesOf(protocol).c_str(), field.option);
      return kExitUsage;
    }
    uint32_t value = 0;
    if (!parseValue(field.given, &value)) {
      message("irhost: %c \"%s\" is not a number (decimal, or hexadecimal after 0x)\n",
              field.letter, field.given.c_str());
      return kExitUsage;
    }
    encoded.params.*field.member = value;
  }
  if (hasS && numbers.size() == 2) {
    encoded.params.s = subdeviceIsDevice ? encoded.params.d
                                         : irsignal::defaultSubdevice(protocol, encoded.params.d);
  }
  for (const Field& field : fields) {
    uint32_t max = info.maxima.*field.member;
    if ((info.params & field.bit) != 0 && encoded.params.*field.member > max) {
      message("irhost: %c=%lu is out of %s's range (%s)\n", field.letter,
              static_cast<unsigned long>(encoded.params.*field.member), info.name,
              rangesOf(protocol).c_str());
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
    "Write the Pronto learned code of a protocol message (decode reads it back)",
    "  irhost encode NEC1 4 8\n"
    "  irhost encode RC5 0 12 -T 1\n"
    "  irhost encode RC5 0 12 --pronto-format",
    {{kExitOk, "written"},
     {kExitUsage, "no such protocol, or a value missing or out of the protocol's range"}},
    [](CLI::App& command, const GlobalOptions&) -> std::function<int()> {
      struct Arguments {
        std::string protocol;
        std::vector<std::string> numbers;
        EncodeOptions options;
      };
      auto a = std::make_shared<Arguments>();
      command
          .add_option("PROTOCOL", a->protocol,
                      "The protocol (any letter case): " + protocolNames() +
                          ", or the Flipper's NEC, NEC42, Samsung32, SIRC, SIRC15, SIRC20")
          ->required();
      command
          .add_option("D [S] F", a->numbers,
                      "Device, subdevice (where the protocol has one; the NEC forms and Pioneer "
                      "send 255 - D without it) and function, decimal or 0x hex")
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
