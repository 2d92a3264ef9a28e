// The key names a whole remote is learned by: the named lists (a TV's keys,
// a receiver's, a player's, an air conditioner's), each name also in LIRC's
// key namespace, so that a remote learned with LIRC's names exports as a
// lircd.conf that LIRC's tools read as the keys they know; or the user's own
// names, given on the command line or in a file of one a line. learn-remote
// and the page's session take their lists from here.
#ifndef TARVEX_TOOLS_IRHOST_COMMANDS_KEY_LISTS_H_
#define TARVEX_TOOLS_IRHOST_COMMANDS_KEY_LISTS_H_

#include <string>
#include <utility>
#include <vector>

// A named list.
struct KeyList {
  const char* name;         // "tv"
  const char* description;  // "a TV's keys"
  // The keys in the order a user finds them on the remote, each as irhost
  // names it ("VolumeUp") and as LIRC's namespace does ("KEY_VOLUMEUP"; null
  // where it has no name for the key, as for an air conditioner's settings).
  std::vector<std::pair<const char*, const char*>> keys;
};

// Every named list, in the order the help shows them.
const std::vector<KeyList>& keyLists();

// The names of a named list's keys, LIRC's where `lircNames` and it has
// one; *notes says which keys keep irhost's name for want of LIRC's ("" for
// none).
std::vector<std::string> listedKeyNames(const KeyList& list, bool lircNames, std::string* notes);

// Whether `names` can be learned as the keys of a remote: each a name a
// command can have, none twice. False with the reason in *error.
bool checkKeyNames(const std::vector<std::string>& names, std::string* error);

// The names for `--keys WHAT`: a named list ("tv"), a file of names one a
// line (blank lines and blanks around a name left out; a WHAT with a dot or
// a folder in it, and no comma, is always taken for a file), or names
// parted by commas ("Power,VolumeUp"). A named list wins over a file of that name in
// the current folder (write ./tv for the file). With `lircNames`, a named
// list's keys are LIRC's names where it has one. False with the reason in
// *error when the file cannot be read, a name cannot be a command's name,
// or a name comes twice; *notes gets what the user should know (keys that
// keep irhost's name for want of a LIRC one).
bool keyNames(const std::string& what, bool lircNames, std::vector<std::string>* names,
              std::string* notes, std::string* error);

#endif  // TARVEX_TOOLS_IRHOST_COMMANDS_KEY_LISTS_H_
