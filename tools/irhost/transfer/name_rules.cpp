// The naming rule of import and export (see name_rules.h).
#include "transfer/name_rules.h"

#include "remotefile/format.h"

namespace {

// A byte that cannot stand in a name of the remote file.
bool isUnfit(unsigned char c) { return c == ' ' || c == '\t' || c < 0x20 || c == 0x7F; }

std::string fitName(std::string_view name) {
  std::string fit;
  fit.reserve(name.size());
  bool gap = false;
  for (char c : name) {
    if (isUnfit(static_cast<unsigned char>(c))) {
      // A run before the first kept byte leaves no gap, and one at the end writes nothing, since
      // the '_' waits for the next fit byte: " a \t b " gives "a_b".
      gap = !fit.empty();
      continue;
    }
    if (gap) fit += '_';
    gap = false;
    fit += c;
  }
  return fit.empty() ? std::string(kUnnamed) : fit;
}

}  // namespace

std::string fitRemoteName(std::string_view name) { return fitName(name); }

std::string fitCommandName(std::string_view name) {
  std::string fit = fitName(name);
  // Tested after fitting, since dropping leading blanks can bring a keyword to the front: "
  // RepeatCount" becomes "_RepeatCount".
  if (settingOf(fit.data(), fit.size()) != kNoSetting) fit.insert(0, "_");
  return fit;
}

namespace {

std::string nameProblem(std::string_view name, const char* what) {
  if (name.empty()) return std::string("a ") + what + " name cannot be empty";
  for (char c : name) {
    if (isUnfit(static_cast<unsigned char>(c))) {
      return std::string("a ") + what + " name is one word without blanks or control characters";
    }
  }
  return "";
}

}  // namespace

std::string remoteNameProblem(std::string_view name) { return nameProblem(name, "remote"); }

std::string commandNameProblem(std::string_view name) {
  std::string problem = nameProblem(name, "command");
  // Asked only of a name that passed the first check, so an earlier reason is kept.
  if (problem.empty() && settingOf(name.data(), name.size()) != kNoSetting) {
    problem = "a command name cannot begin with DeviceNumber or RepeatCount (in any letter case)";
  }
  return problem;
}

UniqueNames::UniqueNames(const std::vector<std::string>& reserved)
    : reserved_(reserved.begin(), reserved.end()) {
  // Reserved names are not taken yet, so the first take() of one returns it unchanged.
  taken_.reserve(reserved.size());
}

std::string UniqueNames::take(const std::string& name) {
  std::string result = name;
  for (int n = 2; taken_.count(result) != 0; ++n) {
    result = name + "_" + std::to_string(n);
    // Going back to `name`, which is taken, keeps the loop running: with "Power" and "Power_2"
    // reserved, a second "Power" passes over "Power_2" and gets "Power_3".
    if (reserved_.count(result) != 0) result = name;  // held back for the name itself
  }
  taken_.insert(result);
  return result;
}
