// Finding commands that send the same messages: each command's codes are
// decoded, and their messages without the toggle make the key it is found
// by among the commands before it in its block.
#include "codes/same_messages.h"

#include <string>
#include <unordered_map>

#include "codes/code_protocol.h"
#include "console.h"
#include "irsignal/captures.h"
#include "irsignal/protocols.h"

namespace {

// What is kept of the first command in a block to send a given run of messages, so that a note at
// a later command can name it and compare toggles.
struct Sent {
  std::string name;
  int line = 0;
  std::string toggles;  // the T of each message
};

}  // namespace

std::vector<FileProblem> sameMessageNotes(const StoredRemotes& remotes) {
  std::vector<FileProblem> notes;
  for (const StoredRemote& remote : remotes.remotes) {
    // Made anew for each block, so equal commands of two different remotes get no note.
    std::unordered_map<std::string, Sent> first;  // by the messages without their toggles
    for (const StoredCommand& command : remote.commands) {
      // Without codes the key would stay empty, and two such commands would pass for the same.
      if (command.codes.empty()) continue;
      std::string key;
      std::string shown;
      std::string toggles;
      bool named = true;
      for (const std::string& code : command.codes) {
        // Read as list and learn read it: a capture of one message.
        irsignal::Reading reading;
        // One code that fails here drops the whole command, since a key built from the remaining
        // codes could match a command that sends less.
        if (!irsignal::readCode(code, &reading) ||
            reading.decoded.message.protocol == irsignal::Protocol::kUnknown ||
            !reading.sequence.empty() || reading.airCon.family != nullptr) {
          named = false;
          break;
        }
        irsignal::Decoded& decoded = reading.decoded;
        std::string message;
        appendMessageText(&message, decoded);
        shown += (shown.empty() ? "" : " + ") + message;
        toggles += std::to_string(decoded.message.params.t) + " ";
        // The toggle is saved above before it is cleared; presses with T=0 and T=1 then give the
        // same key text, while shown keeps the message as sent.
        decoded.message.params.t = 0;
        message.clear();
        appendMessageText(&message, decoded);
        // Codes are joined in their order, so the same messages in another order make another key.
        key += message + "\n";
      }
      if (!named) continue;
      // emplace leaves an existing entry alone: if A, B and C send the same, the notes at B and C
      // both name A.
      auto found = first.emplace(key, Sent{command.name, command.line, toggles});
      if (found.second) continue;
      const Sent& earlier = found.first->second;
      std::string text = "the command \"" + command.name + "\" sends what \"" + earlier.name +
                         "\" (line " + std::to_string(earlier.line) + ") sends";
      if (earlier.toggles != toggles) text += " but for the toggle (T)";
      notes.push_back({command.line, text + ": " + shown});
    }
  }
  return notes;
}

std::vector<FileProblem> nearMissNotes(const StoredRemotes& remotes) {
  std::vector<FileProblem> notes;
  for (const StoredRemote& remote : remotes.remotes) {
    for (const StoredCommand& command : remote.commands) {
      for (size_t k = 0; k < command.codes.size(); ++k) {
        irsignal::Reading reading;
        if (!irsignal::readCode(command.codes[k], &reading) || reading.named() ||
            reading.decoded.nearMiss == irsignal::Protocol::kUnknown) {
          continue;
        }
        // The code's number, counted from 1, is given only where the command has several: k = 1
        // reads ", code 2".
        std::string which = command.codes.size() > 1 ? ", code " + std::to_string(k + 1) : "";
        notes.push_back(
            {command.line, "command " + shownName(command.name) + which +
                               ": no protocol names its code, but it comes near " +
                               irsignal::protocolInfo(reading.decoded.nearMiss).name +
                               " (its frames' layout, but a duration, a check or a value out of "
                               "range): perhaps a damaged capture, worth learning again"});
      }
    }
  }
  return notes;
}
