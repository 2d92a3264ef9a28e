// The air-conditioner form's routes. A setting comes as the family, its
// settings as encode takes them ("power=on mode=cool temp=22") and, where
// the form was opened on a learned press, that press's bytes in hex; each
// route makes the code from them the one way encode does.
#include "serve/aircon_routes.h"

#include <cstdint>
#include <vector>

#include "codes/aircon_code.h"
#include "codes/code_description.h"
#include "codes/code_protocol.h"
#include "console.h"
#include "files/file_edits.h"
#include "irsignal/aircon.h"

using json = nlohmann::json;

namespace {

std::string hexText(const std::vector<uint8_t>& bytes) {
  static const char* const kHex = "0123456789ABCDEF";
  std::string text;
  for (uint8_t b : bytes) {
    text += kHex[b >> 4];
    text += kHex[b & 0xF];
  }
  return text;
}

// Hex digits, blanks between bytes allowed; false for anything else.
bool hexBytes(const std::string& text, std::vector<uint8_t>* bytes) {
  std::string digits;
  for (char c : text) {
    if (c == ' ') continue;
    bool hex = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
    if (!hex) return false;
    digits += c;
  }
  if (digits.size() % 2 != 0) return false;
  bytes->clear();
  for (size_t i = 0; i < digits.size(); i += 2) {
    bytes->push_back(static_cast<uint8_t>(std::stoi(digits.substr(i, 2), nullptr, 16)));
  }
  return true;
}

json settingsJson(const std::vector<irsignal::AirConSetting>& settings) {
  json list = json::array();
  for (const irsignal::AirConSetting& s : settings) list.push_back({s.name, s.value});
  return list;
}

json stateJson(const irsignal::AirConState& state) {
  return {{"family", state.family},
          {"settings", settingsJson(state.settings)},
          {"text", irsignal::airConSettingsText(state.settings)},
          {"bytes", hexText(state.bytes)}};
}

// "the setting Gree power=on mode=cool ...": what a send or a save is of.
std::string settingShown(const irsignal::AirConState& state) {
  std::string settings = irsignal::airConSettingsText(state.settings);
  return "the setting " + std::string(state.family) + (settings.empty() ? "" : " " + settings);
}

// The body's setting made into its code; false with the refusal kept in
// *refusal.
bool makeCode(AirConServer& server, irsignal::AirConState* state, std::string* code,
              HttpResponse* refusal) {
  std::string family;
  std::string settings;
  std::string baseText;
  if (!server.text("family", &family) || !server.text("settings", &settings)) {
    *refusal = server.refused();
    return false;
  }
  std::vector<uint8_t> base;
  bool based = server.text("base", &baseText) && !baseText.empty();
  if (based && !hexBytes(baseText, &base)) {
    *refusal = server.refuse(400, "\"base\" must be the bytes of a press in hex");
    return false;
  }
  std::string error;
  if (!makeAirConCode(family, {settings}, based ? &base : nullptr, state, code, &error)) {
    *refusal = server.refuse(400, error);
    return false;
  }
  return true;
}

}  // namespace

json airConFamiliesJson() {
  json families = json::array();
  for (const irsignal::AirConFamilyRow& row : irsignal::airConFamilyRows()) {
    json settings = json::array();
    for (const irsignal::AirConSettingInfo& info : irsignal::airConSettingsOf(row.name)) {
      json setting = {{"name", info.name}, {"words", info.words}, {"message", info.message}};
      if (info.hi10 >= info.lo10) {
        setting["lo"] = info.lo10 / 10.0;
        setting["hi"] = info.hi10 / 10.0;
        setting["step"] = info.step10 / 10.0;
      }
      settings.push_back(std::move(setting));
    }
    families.push_back({{"name", row.name},
                        {"remotes", row.remotes},
                        {"bytes", row.bytes},
                        {"settings", std::move(settings)}});
  }
  return {{"families", std::move(families)}};
}

json airConOfCode(const std::string& text) {
  CodeTiming timing;
  irsignal::Reading reading;
  if (!readCode(text, &timing, &reading) || reading.airCon.family == nullptr) return nullptr;
  json out = stateJson(reading.airCon);
  out["line"] = readingLine(reading);
  return out;
}

HttpResponse airConPost(const std::string& path, AirConServer& server) {
  irsignal::AirConState state;
  std::string code;
  HttpResponse refusal;

  if (path == "/api/aircon/encode") {
    if (!makeCode(server, &state, &code, &refusal)) return refusal;
    json out = stateJson(state);
    out["code"] = server.codeView(code);
    return server.answer(out, 200);
  }

  if (path == "/api/aircon/play") {
    // Sent in the place of a command of the remote (the one named, else its
    // first), through the remote's transceiver; the file is left as it is.
    size_t remote = 0;
    size_t command = 0;
    bool named = server.has("command");
    if (!server.fromPage(&remote, &command, named)) return server.refused();
    size_t repeats = 1;
    if (server.has("repeats") && !server.number("repeats", &repeats)) return server.refused();
    if (repeats > 1000) return server.refuse(400, "\"repeats\" is 0 to 1000");
    if (!makeCode(server, &state, &code, &refusal)) return refusal;
    const StoredRemotes& remotes = *server.remotes;
    const StoredRemote& block = remotes.remotes[remote];
    if (block.commands.empty()) {
      return server.refuse(400, "the remote " + block.name + " has no command yet to send it in "
                                "the place of: save the setting as one first");
    }
    if (remotes.find(block.name) != static_cast<long>(remote)) {
      return refuseShadowedRemote(block.name);
    }
    PlayReport report =
        server.plugin->playCode(server.file, block.name, block.commands[command].name, code,
                                settingShown(state), static_cast<int32_t>(repeats));
    return playAnswer(report);
  }

  if (path == "/api/aircon/save") {
    // Kept as a command of the remote named (a new one where no remote has
    // the name), as a learned code is.
    std::string remoteName;
    std::string name;
    if (!server.text("remote", &remoteName) || !server.text("name", &name)) {
      return server.refused();
    }
    if (!makeCode(server, &state, &code, &refusal)) return refusal;
    StoredRemotes changed = *server.remotes;
    std::string error;
    EditResult result;
    if (!putLearnedCode(&changed, remoteName, name, code, server.flag("replace"), &result,
                        &error)) {
      return server.refuse(400, error);
    }
    // Said as what the form made, not as a learn.
    result.said = "Made " + shownName(remoteName) + " " + shownName(name) + " of " +
                  settingShown(state);
    return server.save(changed, result);
  }

  return server.refuse(404, "no such request: " + path);
}
