// The checks of a caught key and their words, as key_checks.h says.
#include "codes/key_checks.h"

#include "console.h"

// Compares the key's print with the remote in three separate steps, so one key can come back with
// a same-key text, an other-device text and a request for a second press together. A null remote
// skips the loop and leaves the usual device empty, so only the second-press step can then say
// anything. The print is kept in the result because checkSecondPress compares the next press with
// it.
KeyCheck checkKey(const StoredRemote* remote, const std::string& name, const std::string& code,
                  const std::set<std::string>& togglesSeen) {
  KeyCheck check;
  check.print = keyPrint(code);
  const KeyPrint& print = check.print;
  const std::string key = shownName(name);
  for (size_t c = 0; remote != nullptr && c < remote->commands.size(); ++c) {
    const StoredCommand& command = remote->commands[c];
    // The key's own name is passed over, so learning it again does not report its old code as a
    // clash. Commands with no code or several are passed over too, which also makes front() below
    // valid.
    if (command.name == name || command.codes.size() != 1) continue;
    // The toggle is left out of this comparison: a key stored with T=0 is still found when the new
    // press carries T=1.
    if (!sameKey(keyPrint(command.codes.front()), print)) continue;
    check.sameAs = command.name;
    check.sameText = key + " sends what " + shownName(command.name) + " sends (" +
                     (print.named ? print.shown : "the same durations") +
                     "), learned already (line " + std::to_string(command.line) +
                     "): the wrong key pressed?";
    break;
  }
  // An empty usual device means that no stored command has a named first code, and then there is
  // nothing to warn against.
  std::string usual = remote != nullptr ? usualDevice(*remote) : "";
  if (print.named && !usual.empty() && print.device != usual) {
    check.otherDeviceText = key + " is " + print.device + ", where the keys before are " + usual +
                            ": another remote in your hand?";
  }
  // togglesSeen is looked up by protocol, not by key: once RC5 is in the set, later RC5 keys are
  // not asked for a second press on this account.
  if (print.named && print.toggling && togglesSeen.count(print.protocol) == 0) {
    check.second = KeyCheck::Second::kToggle;
    check.secondText = key + " is " + print.protocol +
                       ", which toggles: each new press of a key sends another toggle (T), so "
                       "that the device tells a second press from a key held down. Press it "
                       "once more.";
  } else if (print.read && !print.named) {
    // A code that could not be read at all does not get here, and its second press stays kNone.
    check.second = KeyCheck::Second::kUnnamed;
    check.secondText =
        "No protocol names it: press it once more, to check it against a second capture.";
  }
  return check;
}

// Takes one of two ways, by the first press alone: a named one is compared by print, one without a
// name by durations. The code text `code` matters only in the second way, and `averaged` is filled
// only there.
SecondPress checkSecondPress(const KeyCheck& check, const std::string& name,
                             const std::string& code, const std::string& again) {
  SecondPress result;
  const KeyPrint& print = check.print;
  KeyPrint other = keyPrint(again);
  if (print.named) {
    // sameKey ignores the toggle, so the toggle values are compared apart: "0 " then "1 " is a
    // flipped toggle, "0 " twice falls to the next branch.
    if (sameKey(print, other) && other.toggleValues != print.toggleValues) {
      result.verdict = SecondPress::Verdict::kToggles;
      result.text = shownName(name) + " toggles: " + print.shown + ", then " + other.shown +
                    ". The first press is stored; a play of several presses flips the toggle "
                    "on each, as the remote does.";
    } else if (sameKey(print, other)) {
      result.verdict = SecondPress::Verdict::kSameToggle;
      result.text = "The second press sent the same toggle (" + other.shown +
                    "): was the key held down rather than pressed again? The first press is "
                    "stored.";
    } else {
      // A second press that is unread or that no protocol names ends here too, since sameKey needs
      // both prints read and both named.
      result.verdict = SecondPress::Verdict::kOtherKey;
      result.text = "The second press sent something else: " +
                    (other.named ? other.shown : std::string("a code no protocol names")) + ".";
    }
    return result;
  }
  std::string why;
  // On failure `why` holds the first reason met, such as the first pair of durations too far
  // apart, and it goes into the text as it is.
  if (averagedCode(code, again, &result.averaged, &why)) {
    result.verdict = SecondPress::Verdict::kAgree;
    result.text = "The two presses agree: their average is stored.";
  } else {
    result.verdict = SecondPress::Verdict::kDiffer;
    result.text = "The two presses differ (" + why + ").";
  }
  return result;
}

// Leaves the search to identifyKey and puts its result in words. The matches are indexes into
// `remotes`, so the same object must be used for both.
std::vector<std::string> identifiedText(const std::string& fileName, const StoredRemotes& remotes,
                                        const KeyPrint& press, bool* found) {
  std::vector<std::string> lines;
  Identified identified = identifyKey(remotes, press);
  *found = !identified.same.empty();
  for (const KeyMatch& match : identified.same) {
    const StoredRemote& remote = remotes.remotes[match.remote];
    const StoredCommand& command = remote.commands[match.command];
    std::string which;
    // The position is told only where a command has several codes. match.code counts from 0, so
    // index 1 of 3 codes reads "its code 2 of 3".
    if (command.codes.size() > 1) {
      which = ", its code " + std::to_string(match.code + 1) + " of " +
              std::to_string(command.codes.size());
    }
    lines.push_back("It is " + shownName(remote.name) + " " + shownName(command.name) +
                    " (line " + std::to_string(command.codeLines[match.code]) + " of " +
                    fileName + which + ")" +
                    (match.otherToggle ? ": the same key, stored with the other toggle" : ""));
  }
  if (*found) return lines;
  std::string what = press.named ? press.shown : "a code no protocol names";
  // A press that no protocol names always ends here when nothing matched, because identifyKey
  // looks for a near remote by device or protocol only. The lines after this can therefore count
  // on the press having both.
  if (identified.nearest < 0) {
    lines.push_back("Nothing in " + fileName + " is like it: no command sends " + what +
                    (press.named ? ", nor anything of its device or protocol."
                                 : ", and none sends the same durations."));
    return lines;
  }
  const StoredRemote& near = remotes.remotes[static_cast<size_t>(identified.nearest)];
  std::string commands = counted(identified.nearCommands, "command", "commands") + " of which " +
                         (identified.nearCommands == 1 ? "is" : "are");
  lines.push_back("No command of " + fileName + " sends " + what + ". Nearest: the remote " +
                  shownName(near.name) + ", " + commands +
                  (identified.sameDevice
                       ? " for the same device (" + press.device + "): a key not learned yet?"
                       : " " + press.protocol +
                             " too, but for another device: another remote of the same make?"));
  return lines;
}

std::string nothingToIdentifyText(const std::string& fileName) {
  return fileName + " holds no remote: there is nothing to tell a key by";
}
