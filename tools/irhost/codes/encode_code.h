// Pronto learned codes made from what they send rather than learned: a
// protocol message from the protocol's name (the library's, or a Flipper
// name) and its parameters, checked against the protocol's ranges, or an
// air conditioner's whole state from its family and settings. `irhost
// encode` writes them, and the page's "Make a command" makes its codes here
// too, so that both take the same names and say the same of a wrong value.
#ifndef TARVEX_TOOLS_IRHOST_CODES_ENCODE_CODE_H_
#define TARVEX_TOOLS_IRHOST_CODES_ENCODE_CODE_H_

#include <cstdint>
#include <string>
#include <vector>

// What is given besides the numbers ("" where not given): the toggle and
// the extra field, and Kaseikyo's vendor bytes.
struct EncodeOptions {
  std::string toggle;
  std::string extra;
  std::string vendorM;
  std::string vendorN;
  bool prontoFormat = false;  // the protocol's predefined Pronto format (5000, 900A...)
};

// The code of the protocol or air conditioner family `name` (any letter
// case) with `arguments`: numbers for D, S and F (those the protocol has,
// in that order; S may be left out where the protocol has a rule for it),
// NAME=VALUE for any parameter, or an air conditioner's settings as
// NAME=VALUE. The Pronto text in *text; false with the reason in *error (a
// sentence without a full stop, naming the protocol's ranges where a value
// is wrong or missing).
bool encodeCode(const std::string& name, const std::vector<std::string>& arguments,
                const EncodeOptions& options, std::string* text, std::string* error);

// Every protocol's name, the Flipper's names and the air conditioners'
// families, for help and errors.
std::string protocolNames();

// What a form needs to make a protocol's message: its parameters in its
// row's order, each with its range, whether it is one of the numbers (D, S,
// F, given in that order) or goes by its name, and whether it must be given.
struct EncodableParameter {
  std::string name;
  bool positional = false;
  uint32_t least = 0;
  uint32_t most = 0;
  bool needed = false;
};
struct EncodableProtocol {
  std::string name;
  std::vector<EncodableParameter> parameters;
};
std::vector<EncodableProtocol> encodableProtocols();

#endif  // TARVEX_TOOLS_IRHOST_CODES_ENCODE_CODE_H_
