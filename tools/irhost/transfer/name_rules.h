// The names of remotes and commands that come from other systems' files,
// made fit for the remote file: there a name is one token without blanks, a
// command's name must not begin with a setting keyword, and a remote holds
// each command name once. One rule, used alike by import and export.
#ifndef TARVEX_TOOLS_IRHOST_TRANSFER_NAME_RULES_H_
#define TARVEX_TOOLS_IRHOST_TRANSFER_NAME_RULES_H_

#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

// The name for an empty one (a name of blanks only, a Flipper signal
// without a name).
constexpr char kUnnamed[] = "unnamed";

// A name as the remote file keeps it: blanks (space, tab) and control bytes
// (below 0x20, among them NUL, CR, LF and 0x1A, and 0x7F) at either end are
// dropped, and each run of them inside becomes one '_'; an empty result is
// kUnnamed. Every other byte, UTF-8 included, stays. `fitCommandName` also
// puts a '_' before a name that begins with "DeviceNumber" or "RepeatCount"
// in any letter case, which the file would read as a setting line.
// Both give a name back unchanged when it is fit already.
std::string fitRemoteName(std::string_view name);
std::string fitCommandName(std::string_view name);

// Why `name`, given by a user, cannot be a remote's name in the remote file
// (it is empty, or holds a blank or a control byte); "" when it can. Every
// command that takes a name from its user (learn, import, the edits) asks
// this, so a name one takes, all take.
std::string remoteNameProblem(std::string_view name);
// The same for a command's name, which also must not begin with a setting
// keyword ("DeviceNumber", "RepeatCount", in any letter case).
std::string commandNameProblem(std::string_view name);

// Makes names unique within one set, keeping the first of each name: a
// later one gets "_2", or the first of "_3", "_4", ... that is neither
// taken already nor one of the names the set will hold as they are.
class UniqueNames {
 public:
  // `reserved`: every name of the set as given, so that a later "Power_2"
  // of the source keeps its name and a second "Power" moves on to "Power_3".
  explicit UniqueNames(const std::vector<std::string>& reserved = {});
  // `name` when it is free, else the next free form; the result is taken.
  std::string take(const std::string& name);
  // Takes `name` as it is (a name the set holds already).
  void hold(const std::string& name) { taken_.insert(name); }

 private:
  std::unordered_set<std::string> taken_;
  std::unordered_set<std::string> reserved_;
};

#endif  // TARVEX_TOOLS_IRHOST_TRANSFER_NAME_RULES_H_
