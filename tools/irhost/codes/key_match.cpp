// Telling keys apart, as key_match.h says: a code is read once into a
// print, and prints are compared.
#include "codes/key_match.h"

#include <cstdio>
#include <map>

#include "codes/code_protocol.h"
#include "irsignal/captures.h"
#include "irsignal/pronto.h"

namespace {

using irsignal::Protocol;

// The parameters that name a device rather than a key.
constexpr uint16_t kDeviceParams = irsignal::kParamD | irsignal::kParamS | irsignal::kParamM |
                                   irsignal::kParamN;

// Writes the protocol's name and the parameters in kDeviceParams, as in "NEC1 D=4 S=251". F and T
// stay out, so all keys of one device give the same string, which is what usualDevice counts and
// checkKey compares. The order list ends at the first entry not below kParamSlots.
std::string deviceText(const irsignal::Message& message) {
  const irsignal::ProtocolInfo& info = irsignal::protocolInfo(message.protocol);
  std::string text = info.name;
  for (const uint8_t* slot = info.order; *slot < irsignal::kParamSlots; ++slot) {
    if ((kDeviceParams & (1u << *slot)) == 0) continue;
    text += std::string(" ") + info.paramNames[*slot] + "=" +
            std::to_string(message.params.slot(*slot));
  }
  return text;
}

// Adds one message to three strings, each with its own use: `shown` is for the user,
// `toggleValues` tells two presses apart, and `messages` is what sameKey compares.
void addMessage(KeyPrint* print, const irsignal::Message& message) {
  print->shown += (print->shown.empty() ? "" : ", then ") + irsignal::describe(message);
  print->toggleValues += std::to_string(message.params.t) + " ";
  irsignal::Message aside = message;
  // The toggle is cleared in a copy, so presses with T=0 and T=1 give equal `messages` while
  // `shown` keeps the real value.
  aside.params.t = 0;
  print->messages += irsignal::describe(aside) + "\n";
}

// Allows a quarter of the longer duration, but at least 100. 560 against 450 differ by 110 with a
// limit of 140 and agree; 300 against 180 differ by 120 with a limit of 100 and do not. Sorting
// first keeps the unsigned subtraction from wrapping.
bool within(uint32_t a, uint32_t b) {
  uint32_t low = a < b ? a : b, high = a < b ? b : a;
  uint32_t limit = high / 4 > 100 ? high / 4 : 100;
  return high - low <= limit;
}

bool partsAgree(const irsignal::Durations& a, const irsignal::Durations& b, const char* part,
                std::string* where) {
  if (a.size() != b.size()) {
    *where = std::string("the ") + part + " part of one has " + std::to_string(a.size()) +
             " durations, of the other " + std::to_string(b.size());
    return false;
  }
  for (size_t i = 0; i < a.size(); ++i) {
    if (within(a[i], b[i])) continue;
    // Only the last duration of a part gets this leave: 40000 against 90000 passes there, but
    // would fail anywhere earlier.
    if (i + 1 == a.size() && a[i] >= 5000 && b[i] >= 5000) continue;  // a lead-out
    *where = "duration " + std::to_string(i + 1) + " of the " + part + " part: " +
             std::to_string(a[i]) + " µs against " + std::to_string(b[i]) + " µs";
    return false;
  }
  return true;
}

}  // namespace

// Returns at the first case that fits: unread, read without a name, an air conditioner's state, or
// protocol messages. Each fills only what later comparisons use, so check `read` and `named`
// before the other fields.
KeyPrint keyPrint(std::string_view code) {
  KeyPrint print;
  irsignal::Reading reading;
  if (!irsignal::readCode(code, &reading)) return print;
  print.read = true;
  if (!reading.named()) {
    // Durations are kept only for a code without a name; named prints are compared by their text.
    irsignal::prontoToSignal(code, &print.signal);
    return print;
  }
  if (reading.airCon.family != nullptr) {
    print.named = true;
    // The family stands for the device as well, so two air conditioners of one family count as the
    // same device.
    print.protocol = print.device = reading.airCon.family;
    std::string bytes;
    for (uint8_t b : reading.airCon.bytes) {
      char hex[4];
      // Two digits for each byte keep the text unambiguous: without the padding, 01 23 and 12 03
      // would both read "123".
      std::snprintf(hex, sizeof hex, "%02X", b);
      bytes += hex;
    }
    print.messages = print.shown = print.protocol + " " + bytes;
    return print;
  }
  print.named = true;
  print.message = reading.decoded.message;
  print.protocol = irsignal::protocolInfo(print.message.protocol).name;
  print.device = deviceText(print.message);
  // nextPress is given a copy, so the message kept in the print stays the one that was caught.
  irsignal::Message next = print.message;
  print.toggling = irsignal::nextPress(&next);
  if (reading.sequence.empty()) {
    addMessage(&print, print.message);
  } else {
    // In a sequence all messages count towards sameKey, in their order, while the protocol and
    // device come from the decoded message alone.
    for (const irsignal::Piece& piece : reading.sequence) {
      if (piece.kind == irsignal::Piece::kMessage) addMessage(&print, piece.message);
    }
  }
  return print;
}

// Carriers may differ by a tenth of the higher: 38000 against 36000 passes, 40000 against 35000
// does not. A carrier of 0 on either side skips this test. `where` gets the first difference
// found.
bool durationsAgree(const irsignal::Signal& a, const irsignal::Signal& b, std::string* where) {
  if (a.carrierHz != 0 && b.carrierHz != 0) {
    uint32_t low = a.carrierHz < b.carrierHz ? a.carrierHz : b.carrierHz;
    uint32_t high = a.carrierHz < b.carrierHz ? b.carrierHz : a.carrierHz;
    if (high - low > high / 10) {
      *where = "the carriers: " + std::to_string(a.carrierHz) + " Hz against " +
               std::to_string(b.carrierHz) + " Hz";
      return false;
    }
  }
  return partsAgree(a.once, b.once, "once", where) &&
         partsAgree(a.repeat, b.repeat, "repeat", where);
}

// An unread print equals nothing, not even another unread one.
bool sameKey(const KeyPrint& a, const KeyPrint& b) {
  if (!a.read || !b.read || a.named != b.named) return false;
  if (a.named) return a.messages == b.messages;
  std::string where;
  return durationsAgree(a.signal, b.signal, &where);
}

bool averagedCode(std::string_view a, std::string_view b, std::string* averaged,
                  std::string* why) {
  irsignal::Signal first, second;
  if (!irsignal::prontoToSignal(a, &first, why) || !irsignal::prontoToSignal(b, &second, why)) {
    return false;
  }
  // This must come before the averaging: it makes sure both parts have equal lengths, and the
  // loops below index `second` by the sizes of `first`.
  if (!durationsAgree(first, second, why)) return false;
  irsignal::Signal mean = first;
  mean.carrierHz = (first.carrierHz + second.carrierHz + 1) / 2;
  // Adding 1 rounds a half up: 560 and 571 give 566.
  for (size_t i = 0; i < mean.once.size(); ++i) mean.once[i] = (first.once[i] + second.once[i] + 1) / 2;
  for (size_t i = 0; i < mean.repeat.size(); ++i) {
    mean.repeat[i] = (first.repeat[i] + second.repeat[i] + 1) / 2;
  }
  return irsignal::signalToPronto(mean, averaged, why);
}

// Counts the first code of each command by device. On a tie the device that reached the count
// first stays: with A, B, B, A the answer is B. Empty when no first code is named.
std::string usualDevice(const StoredRemote& remote) {
  std::map<std::string, size_t> counts;
  std::string usual;
  size_t most = 0;
  for (const StoredCommand& command : remote.commands) {
    if (command.codes.empty()) continue;
    KeyPrint print = keyPrint(command.codes.front());
    if (!print.named) continue;
    size_t n = ++counts[print.device];
    if (n > most) {
      most = n;
      usual = print.device;
    }
  }
  return usual;
}

// Compares the press with every stored code and collects all matches; a nearest remote is sought
// only when there are none.
Identified identifyKey(const StoredRemotes& remotes, const KeyPrint& press) {
  Identified found;
  std::vector<size_t> ofDevice(remotes.remotes.size()), ofProtocol(remotes.remotes.size());
  for (size_t r = 0; r < remotes.remotes.size(); ++r) {
    const StoredRemote& remote = remotes.remotes[r];
    for (size_t c = 0; c < remote.commands.size(); ++c) {
      const StoredCommand& command = remote.commands[c];
      bool device = false, protocol = false;
      for (size_t k = 0; k < command.codes.size(); ++k) {
        KeyPrint print = keyPrint(command.codes[k]);
        if (sameKey(print, press)) {
          found.same.push_back({r, c, k, print.named && print.toggleValues != press.toggleValues});
        }
        // These flags gather over a command's codes, so a command with several codes of the device
        // adds one to its remote's count, not one for each code.
        device = device || (press.named && print.device == press.device);
        protocol = protocol || (press.named && print.protocol == press.protocol);
      }
      ofDevice[r] += device ? 1 : 0;
      ofProtocol[r] += protocol ? 1 : 0;
    }
  }
  if (!found.same.empty()) return found;
  // The protocol counts are tried only if no remote has a command of the press's device. Within a
  // pass the highest count wins, and the earlier remote on a tie.
  for (int pass = 0; pass < 2 && found.nearest < 0; ++pass) {
    const std::vector<size_t>& counts = pass == 0 ? ofDevice : ofProtocol;
    for (size_t r = 0; r < counts.size(); ++r) {
      if (counts[r] > found.nearCommands) {
        found.nearest = static_cast<long>(r);
        found.nearCommands = counts[r];
        found.sameDevice = pass == 0;
      }
    }
  }
  return found;
}
