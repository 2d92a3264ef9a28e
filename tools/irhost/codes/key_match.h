// Which key a code is: what it sends in the terms that tell keys apart (its
// messages with their toggles set aside, the device they are for, whether
// its protocol toggles from press to press), whether two codes are the same
// key (the same messages, or for codes no protocol names the same durations
// within a receiver's tolerance), the average of two presses that agree, and
// which stored commands a captured press is. check, learn-remote and
// identify all tell keys apart by these rules.
#ifndef TARVEX_TOOLS_IRHOST_CODES_KEY_MATCH_H_
#define TARVEX_TOOLS_IRHOST_CODES_KEY_MATCH_H_

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "files/stored_remotes.h"
#include "irsignal/protocols.h"
#include "irsignal/signal.h"

struct KeyPrint {
  bool read = false;   // the text is a Pronto learned code
  bool named = false;  // a protocol, or an air conditioner's family, names what it sends
  // The messages with their toggles set aside, one a line: two named codes
  // are the same key exactly when these agree.
  std::string messages;
  std::string shown;         // the messages as sent: "RC5 D=0 F=12 T=1"
  std::string toggleValues;  // the toggle of each message: "1 "
  std::string protocol;      // "NEC1"; an air conditioner's family
  // The protocol and the parameters that name the device rather than the
  // key (D, S, M, N where the protocol has them): "NEC1 D=122 S=133".
  std::string device;
  irsignal::Message message;  // the first message as sent
  // Its protocol flips a value with each new press (irsignal::nextPress):
  // a second press of the key sends another message.
  bool toggling = false;
  irsignal::Signal signal;    // what it sends (for a code no protocol names)
};

// Reads a code as a capture (irsignal::readCode). Never fails: a text that
// is no Pronto code gives a print that is neither read nor named.
KeyPrint keyPrint(std::string_view code);

// Whether two codes are one key: named alike, or both unnamed and of the
// same durations (durationsAgree).
bool sameKey(const KeyPrint& a, const KeyPrint& b);

// Whether two captures that no protocol names send the same: as many
// durations in each part, each within ±25 % of the other or ±100 µs (the
// tolerance the protocol readers hold durations to), the last space of a
// part either way 5 ms or more when it is not within it (a lead-out the
// receiver cut), and carriers within 10 %. False with where they part in
// *where ("duration 12: 560 µs against 1690 µs").
bool durationsAgree(const irsignal::Signal& a, const irsignal::Signal& b, std::string* where);

// The Pronto text of two agreeing captures' average: each duration and the
// carrier the mean of the two. False with the reason in *why when they do
// not agree or the text cannot be written.
bool averagedCode(std::string_view a, std::string_view b, std::string* averaged,
                  std::string* why);

// The device most of `remote`'s named commands are for (the first code of
// each); "" when none is named. Ties go to the one found first.
std::string usualDevice(const StoredRemote& remote);

// One stored command that sends what a press sends.
struct KeyMatch {
  size_t remote = 0;   // block index
  size_t command = 0;  // in its block
  size_t code = 0;     // which of its codes
  bool otherToggle = false;  // the same but for the toggle
};

// Which commands of `remotes` a captured press `press` is.
struct Identified {
  std::vector<KeyMatch> same;  // every command with a code of the same key, in file order
  // Where none is the same: the remote with the most commands of the press's
  // device (`sameDevice`), or else of its protocol; -1 for neither.
  long nearest = -1;
  bool sameDevice = false;
  size_t nearCommands = 0;  // its commands of that device or protocol
};
Identified identifyKey(const StoredRemotes& remotes, const KeyPrint& press);

#endif  // TARVEX_TOOLS_IRHOST_CODES_KEY_MATCH_H_
