// One send of a command of a remote file, as a host sends it: the file
// read and loaded, the remote and the command found by name, the command's
// codes checked against what a transceiver sends, PlayCommand, and what the
// send did, read from the simulator's transmit log and the plug-in's trace.
// `irhost play` and the page's play button both send through it.
#ifndef TARVEX_TOOLS_IRHOST_COMMANDS_PLAY_H_
#define TARVEX_TOOLS_IRHOST_COMMANDS_PLAY_H_

#include <cstdint>
#include <string>

#include "commands.h"
#include "plugin/session.h"

struct PlayOutcome {
  ExitCode code = kExitOk;  // kExitOk when every code went out
  std::string sent;         // the transmit log's lines of this send
  // "Sent Receiver Power: 1 code through Tarvex (device number 1), repeat
  // count 4", or why nothing or not all went out (without "irhost: ").
  std::string said;
};

// Sends `command` of the first remote named `remote` of `file` through the
// open plug-in `session`; `log` is the transmit log made before the driver
// was loaded. Never throws; a failure is an outcome with its exit code.
//
// `presses` sends the command that many times over, each a new press of
// the key as a remote sends it: where a code decodes to one message of a
// protocol that toggles (RC5, RC6, MCE...), each press after the first sends
// it with the toggle stepped as the protocol steps it (the protocol's own
// rendering of that message), so that the device takes it for a new press
// rather than a key held down. The file's codes are not changed: the loaded
// list lends the stepped code for the send. `firstPress` numbers the first
// press sent (0: the press the file holds), for a caller that sends the
// presses of a key one at a time, as the page's Play does.
//
// `instead`, where given, is a code of the caller's sent in the command's
// place (the page's air-conditioner form sends a setting not saved yet):
// the command lends it its first code's record, its other codes left out
// for the send, and the remote's transceiver and repeat count. The send is
// said to be `instead->shown`.
struct SentInstead {
  std::string code;
  std::string shown;  // "the setting Gree power=on mode=cool ..."
};
PlayOutcome playCommand(PluginSession& session, const TransmitLog& log, const std::string& file,
                        const std::string& remote, const std::string& command, int32_t repeats,
                        int32_t presses = 1, int32_t firstPress = 0,
                        const SentInstead* instead = nullptr);

#endif  // TARVEX_TOOLS_IRHOST_COMMANDS_PLAY_H_
