// The named key lists and the reading of a user's own, as key_lists.h says.
#include "commands/key_lists.h"

#include <unordered_set>

#include "console.h"
#include "files/user_files.h"
#include "transfer/name_rules.h"

namespace {

using Keys = std::vector<std::pair<const char*, const char*>>;

// The digits as a remote's number keys show them.
const Keys kDigits = {{"1", "KEY_1"}, {"2", "KEY_2"}, {"3", "KEY_3"}, {"4", "KEY_4"},
                      {"5", "KEY_5"}, {"6", "KEY_6"}, {"7", "KEY_7"}, {"8", "KEY_8"},
                      {"9", "KEY_9"}, {"0", "KEY_0"}};
const Keys kArrows = {{"Up", "KEY_UP"},     {"Down", "KEY_DOWN"}, {"Left", "KEY_LEFT"},
                      {"Right", "KEY_RIGHT"}, {"OK", "KEY_OK"}};
const Keys kColours = {{"Red", "KEY_RED"},
                       {"Green", "KEY_GREEN"},
                       {"Yellow", "KEY_YELLOW"},
                       {"Blue", "KEY_BLUE"}};
const Keys kTransport = {{"Play", "KEY_PLAY"},       {"Pause", "KEY_PAUSE"},
                         {"Stop", "KEY_STOP"},       {"Rewind", "KEY_REWIND"},
                         {"FastForward", "KEY_FASTFORWARD"}};

Keys joined(std::initializer_list<Keys> parts) {
  Keys all;
  for (const Keys& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

}  // namespace

const std::vector<KeyList>& keyLists() {
  static const std::vector<KeyList> lists = {
      {"tv", "a TV's keys",
       joined({{{"Power", "KEY_POWER"}},
               kDigits,
               {{"ChannelUp", "KEY_CHANNELUP"},
                {"ChannelDown", "KEY_CHANNELDOWN"},
                {"LastChannel", "KEY_LAST"},
                {"VolumeUp", "KEY_VOLUMEUP"},
                {"VolumeDown", "KEY_VOLUMEDOWN"},
                {"Mute", "KEY_MUTE"},
                {"Input", "KEY_SWITCHVIDEOMODE"},
                {"Menu", "KEY_MENU"}},
               kArrows,
               {{"Back", "KEY_BACK"},
                {"Exit", "KEY_EXIT"},
                {"Info", "KEY_INFO"},
                {"Guide", "KEY_EPG"},
                {"Text", "KEY_TEXT"},
                {"Subtitle", "KEY_SUBTITLE"}},
               kColours,
               kTransport,
               {{"Record", "KEY_RECORD"}}})},
      {"receiver", "an AV receiver's or amplifier's keys",
       joined({{{"Power", "KEY_POWER"},
                {"VolumeUp", "KEY_VOLUMEUP"},
                {"VolumeDown", "KEY_VOLUMEDOWN"},
                {"Mute", "KEY_MUTE"},
                {"InputTV", "KEY_TV"},
                {"InputSat", "KEY_SAT"},
                {"InputDVD", "KEY_DVD"},
                {"InputCD", "KEY_CD"},
                {"InputTuner", "KEY_TUNER"},
                {"InputAux", "KEY_AUX"},
                {"SoundMode", "KEY_SOUND"},
                {"Bass", "KEY_BASSBOOST"},
                {"Menu", "KEY_MENU"}},
               kArrows,
               {{"Back", "KEY_BACK"},
                {"Setup", "KEY_SETUP"},
                {"Sleep", "KEY_SLEEP"},
                {"Dimmer", nullptr}}})},
      {"player", "a disc or media player's keys",
       joined({{{"Power", "KEY_POWER"}, {"Eject", "KEY_EJECTCD"}},
               kTransport,
               {{"Previous", "KEY_PREVIOUS"}, {"Next", "KEY_NEXT"}, {"Menu", "KEY_MENU"},
                {"TopMenu", "KEY_TITLE"}, {"PopupMenu", "KEY_CONTEXT_MENU"}},
               kArrows,
               {{"Back", "KEY_BACK"},
                {"Home", "KEY_HOMEPAGE"},
                {"Info", "KEY_INFO"},
                {"Subtitle", "KEY_SUBTITLE"},
                {"Audio", "KEY_AUDIO"},
                {"Angle", "KEY_ANGLE"},
                {"Repeat", "KEY_MEDIA_REPEAT"}},
               kColours,
               kDigits})},
      {"ac", "an air conditioner's keys",
       {{"Power", "KEY_POWER"},
        {"Mode", "KEY_MODE"},
        {"Cool", nullptr},
        {"Heat", nullptr},
        {"Dry", nullptr},
        {"FanOnly", nullptr},
        {"TempUp", nullptr},
        {"TempDown", nullptr},
        {"FanSpeed", nullptr},
        {"Swing", nullptr},
        {"Timer", nullptr},
        {"Sleep", "KEY_SLEEP"}}},
  };
  return lists;
}

namespace {

// The names of a file of one a line, or of a list parted by commas.
std::vector<std::string> splitNames(const std::string& text, char separator) {
  std::vector<std::string> names;
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find(separator, start);
    if (end == std::string::npos) end = text.size();
    size_t first = text.find_first_not_of(" \t\r", start);
    size_t last = text.find_last_not_of(" \t\r", end == 0 ? 0 : end - 1);
    if (first != std::string::npos && first < end && last != std::string::npos && last >= first) {
      names.push_back(text.substr(first, last - first + 1));
    }
    start = end + 1;
  }
  return names;
}

}  // namespace

bool keyNames(const std::string& what, bool lircNames, std::vector<std::string>* names,
              std::string* notes, std::string* error) {
  names->clear();
  notes->clear();
  const KeyList* list = nullptr;
  for (const KeyList& l : keyLists()) {
    if (what == l.name) list = &l;
  }
  host::PathState state;
  std::string reason;
  if (list != nullptr) {
    *names = listedKeyNames(*list, lircNames, notes);
  } else if (what.find(',') == std::string::npos &&
             (isPlainFile(what, false, &state, &reason) ||
              what.find_first_of("./\\") != std::string::npos)) {
    // A name with a dot or a folder in it is taken for a file, so that a
    // file name mistyped is not learned as a key.
    std::string text;
    if (!readUserFile(what, &text, error)) return false;
    *names = splitNames(text, '\n');
    if (names->empty()) {
      *error = what + " holds no key name";
      return false;
    }
  } else {
    *names = splitNames(what, ',');
    if (names->empty()) {
      *error = "--keys names no key";
      return false;
    }
  }
  return checkKeyNames(*names, error);
}

std::vector<std::string> listedKeyNames(const KeyList& list, bool lircNames, std::string* notes) {
  std::vector<std::string> names;
  std::string kept;
  for (const auto& key : list.keys) {
    bool lirc = lircNames && key.second != nullptr;
    names.push_back(lirc ? key.second : key.first);
    if (lircNames && key.second == nullptr) kept += (kept.empty() ? "" : ", ") + std::string(key.first);
  }
  notes->clear();
  if (!kept.empty()) {
    *notes = "LIRC's key names have no name for " + kept + ", which keep" +
             (kept.find(',') == std::string::npos ? "s" : "") + " irhost's";
  }
  return names;
}

bool checkKeyNames(const std::vector<std::string>& names, std::string* error) {
  if (names.empty()) {
    *error = "no key is named";
    return false;
  }
  std::unordered_set<std::string> seen;
  for (const std::string& name : names) {
    std::string problem = commandNameProblem(name);
    if (!problem.empty()) {
      *error = problem + ": " + quotedText(name);
      return false;
    }
    if (!seen.insert(name).second) {
      *error = "the key " + shownName(name) + " is named twice";
      return false;
    }
  }
  return true;
}
