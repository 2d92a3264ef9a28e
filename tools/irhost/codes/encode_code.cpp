// Pronto learned codes made from what they send rather than learned: a
// protocol message from the protocol's name and its parameters, checked
// against the protocol's ranges, or an air conditioner's whole state from
// its family and settings. `irhost encode` writes them, and the page's
// "Make a command" makes its codes here too.
#include "codes/encode_code.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "codes/aircon_code.h"
#include "irsignal/aircon.h"
#include "irsignal/flipper.h"
#include "irsignal/pronto.h"
#include "irsignal/pronto_predefined.h"
#include "irsignal/protocols.h"
#include "irsignal/text.h"

namespace {

bool fail(std::string* error, std::string why) {
  *error = std::move(why);
  return false;
}

using irsignal::Protocol;

// The protocol called `name`: the library's names, then the Flipper's that
// stand for one of them.
bool findProtocol(const std::string& name, Protocol* protocol, bool* subdeviceIsDevice) {
  *subdeviceIsDevice = false;
  if (irsignal::protocolFromName(name, protocol)) return true;
  return irsignal::flipperProtocolAlias(name, protocol, subdeviceIsDevice);
}

}  // namespace

std::string protocolNames() {
  std::string names;
  for (int i = 1; i < irsignal::kProtocolCount; ++i) {
    names +=
        (i == 1 ? "" : ", ") + std::string(irsignal::protocolInfo(static_cast<Protocol>(i)).name);
  }
  return names + "; the Flipper's " + irsignal::flipperProtocolAliases() +
         "; and the air conditioners' families: " + irsignal::airConFamilies();
}

namespace {

// An air conditioner's state from its family and settings, written as the
// remote sends it: every argument is a setting, NAME=VALUE.
bool encodeAirConCode(const std::string& family, const std::vector<std::string>& arguments,
                      const EncodeOptions& options, std::string* text, std::string* error) {
  if (options.prontoFormat || !options.toggle.empty() || !options.extra.empty() ||
      !options.vendorM.empty() || !options.vendorN.empty()) {
    return fail(error, family + " is an air conditioner's family: it takes settings alone (" +
                           irsignal::airConSettingsHelp(family) + ")");
  }
  irsignal::AirConState state;
  return makeAirConCode(family, arguments, nullptr, &state, text, error);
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

// Whether S may be left out: a form that sends 255 - D without it, or one
// whose S the Flipper takes for D.
bool subdeviceOptional(Protocol protocol, bool subdeviceIsDevice) {
  return has(irsignal::protocolInfo(protocol), 1) &&
         (subdeviceIsDevice || irsignal::defaultSubdevice(protocol, 0) != 0);
}

// Whether a parameter after D, S and F must be given by its name: T and E
// are 0 unless given, and a parameter with a default has it.
bool neededByName(const irsignal::ProtocolInfo& info, int slot) {
  return slot > 4 && (info.defaulted & (1u << slot)) == 0;
}

}  // namespace

bool encodeCode(const std::string& name, const std::vector<std::string>& arguments,
                const EncodeOptions& options, std::string* text, std::string* error) {
  Protocol protocol;
  bool subdeviceIsDevice;
  if (!findProtocol(name, &protocol, &subdeviceIsDevice)) {
    if (irsignal::isAirConFamily(name)) {
      return encodeAirConCode(name, arguments, options, text, error);
    }
    return fail(error, "no protocol or air conditioner family named " + name +
                           " (the protocols: " + protocolNames() + ")");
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
  const bool sOptional = subdeviceOptional(protocol, subdeviceIsDevice);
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
    return fail(error, std::string(info.name) + " takes " + (usage.empty() ? "no numbers" : usage) +
                           " (" + rangesOf(protocol) + ")");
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
      return fail(error, std::string(info.name) + " has no " + kLetters[option.slot] + " (" +
                             rangesOf(protocol) + "): leave out " + option.option);
    }
    given[option.slot] = *option.value;
    how[option.slot] = option.option;
  }
  for (const auto& [key, value] : named) {
    int slot = slotNamed(info, key);
    if (slot < 0) {
      return fail(error, std::string(info.name) + " has no " + key + " (" + rangesOf(protocol) + ")");
    }
    given[slot] = value;
  }

  irsignal::Message encoded{protocol, {}};
  uint16_t set = 0;
  for (const uint8_t* slot = info.order; *slot < irsignal::kParamSlots; ++slot) {
    if (given[*slot].empty()) continue;
    uint32_t value = 0;
    if (!parseValue(given[*slot], &value)) {
      return fail(error, std::string(info.paramNames[*slot]) + " \"" + given[*slot] +
                             "\" is not a number (decimal, or hexadecimal after 0x)");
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
    if ((set & (1u << *slot)) != 0 || !neededByName(info, *slot)) continue;
    if (*slot == 5 || *slot == 6) {
      return fail(error, std::string(info.name) + " needs its vendor bytes: -M and -N (" +
                             rangesOf(protocol) + ")");
    }
    return fail(error, std::string(info.name) + " needs " + info.paramNames[*slot] + "=... (" +
                           rangesOf(protocol) + ")");
  }
  for (const uint8_t* slot = info.order; *slot < irsignal::kParamSlots; ++slot) {
    uint32_t value = encoded.params.slot(*slot);
    if (value > info.maxima.slot(*slot) || value < info.minima.slot(*slot)) {
      return fail(error, std::string(info.paramNames[*slot]) + "=" + std::to_string(value) +
                             " is out of " + info.name + "'s range (" + rangesOf(protocol) + ")");
    }
  }

  irsignal::Signal signal;
  std::string why;
  if (options.prontoFormat) {
    if (!irsignal::messageToPredefinedPronto(encoded, text, &why)) {
      return fail(error, irsignal::describe(encoded) + ": " + why);
    }
    return true;
  }
  if (!irsignal::encode(encoded, &signal) || !irsignal::signalToPronto(signal, text, &why)) {
    return fail(error, irsignal::describe(encoded) + " cannot be written as a Pronto code: " + why);
  }
  return true;
}


std::vector<EncodableProtocol> encodableProtocols() {
  std::vector<EncodableProtocol> list;
  for (int i = 1; i < irsignal::kProtocolCount; ++i) {
    Protocol protocol = static_cast<Protocol>(i);
    const irsignal::ProtocolInfo& info = irsignal::protocolInfo(protocol);
    EncodableProtocol& entry = list.emplace_back();
    entry.name = info.name;
    for (const uint8_t* slot = info.order; *slot < irsignal::kParamSlots; ++slot) {
      bool needed = *slot <= 2 ? !(*slot == 1 && subdeviceOptional(protocol, false))
                               : neededByName(info, *slot);
      entry.parameters.push_back({info.paramNames[*slot], *slot <= 2, info.minima.slot(*slot),
                                  info.maxima.slot(*slot), needed});
    }
  }
  return list;
}
