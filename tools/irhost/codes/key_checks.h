// The checks of a key caught while a whole remote is learned, and the words
// the user is told them in, for the command line and the page alike: the
// same as a key the remote holds, another device than the keys before, a
// protocol that toggles or a code no protocol names (either asks for a
// second press), and what the second press showed; and which stored command
// a press is.
#ifndef TARVEX_TOOLS_IRHOST_CODES_KEY_CHECKS_H_
#define TARVEX_TOOLS_IRHOST_CODES_KEY_CHECKS_H_

#include <set>
#include <string>
#include <vector>

#include "codes/key_match.h"
#include "files/stored_remotes.h"

// A first press of the key `name` against the remote it goes into.
struct KeyCheck {
  KeyPrint print;
  // A command of the remote (other than `name`) that sends the same: the
  // wrong key pressed, most often. "" for none.
  std::string sameAs;
  std::string sameText;  // "4 sends what 2 sends (RC5 D=0 F=2 T=0), learned already (line 20): ..."
  // "Speed is NEC1 D=4 S=251, where the keys before are NEC1 D=122 S=133:
  // another remote in your hand?"; "" where it is of their device.
  std::string otherDeviceText;
  // Whether a second press is wanted, and why, in words.
  enum class Second { kNone, kToggle, kUnnamed };
  Second second = Second::kNone;
  std::string secondText;
};

// Checks the code `code` caught for `name` against `remote` (null for a
// remote not made yet). `togglesSeen`: the protocols whose toggle a key's
// two presses showed already, so that it is not asked for again.
KeyCheck checkKey(const StoredRemote* remote, const std::string& name, const std::string& code,
                  const std::set<std::string>& togglesSeen);

// What a second press showed.
struct SecondPress {
  enum class Verdict {
    kToggles,     // the same key with the toggle flipped: the first is kept
    kSameToggle,  // the same key and toggle: held down rather than pressed again?
    kOtherKey,    // another key: ask again
    kAgree,       // two captures no protocol names agree: `averaged` is kept
    kDiffer,      // they do not: ask again
  };
  Verdict verdict = Verdict::kOtherKey;
  std::string text;
  std::string averaged;
  // Whether the user is asked what to do: learn it again, keep the first
  // press, or skip the key.
  bool ask() const { return verdict == Verdict::kOtherKey || verdict == Verdict::kDiffer; }
};

// Compares the second press `again` with the first, `code`, of `check`.
SecondPress checkSecondPress(const KeyCheck& check, const std::string& name,
                             const std::string& code, const std::string& again);

// What a press is against the file `fileName`, as identify tells it: a line
// per stored command that sends the same ("It is Receiver VolumeUp (line 4
// of living-room.remotes)"), or one line naming the nearest remote, or
// saying that nothing in the file is like it. *found: a command sends it.
std::vector<std::string> identifiedText(const std::string& fileName, const StoredRemotes& remotes,
                                        const KeyPrint& press, bool* found);

// What identify asks of the user while it waits for the press.
constexpr char kIdentifyPrompt[] = "Point the remote at the transceiver and press the key...";

// Why identify has nothing to go by in `fileName`, a file of no remote.
std::string nothingToIdentifyText(const std::string& fileName);

#endif  // TARVEX_TOOLS_IRHOST_CODES_KEY_CHECKS_H_
