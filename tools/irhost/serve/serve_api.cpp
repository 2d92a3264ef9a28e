// The routes of the page's server. Each reads its arguments from the query
// or a JSON body, refuses what does not fit with 400 and a sentence that
// says why, and answers JSON. The reading routes name remotes and commands
// by their place in the snapshot the page has (with its version, the hash
// of the file's bytes). A change names what it acts on by what the page
// showed of it: its name and its fingerprint (findShown), whatever the file
// became meanwhile, and a new place only in the version the page showed;
// a change whose thing is no longer what the page showed, or that finds
// the file on disk changed on its way, is refused with 409 and the reason,
// and the next look at the file shows it as it is. Each change saved keeps
// a copy of the file before it for Undo (undo_copies.h).
#include "serve/serve_api.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <nlohmann/json.hpp>
#include <optional>
#include <string_view>

#include "codes/code_bounds.h"
#include "codes/code_description.h"
#include "codes/code_protocol.h"
#include "codes/encode_code.h"
#include "console.h"
#include "irsignal/text.h"
#include "transfer/export_codes.h"
#include "files/file_edits.h"
#include "files/file_kind.h"
#include "transfer/import_plan.h"
#include "transfer/import_sources.h"
#include "transfer/name_rules.h"
#include "files/remote_file_check.h"
#include "files/user_files.h"
#include "os/host_os.h"
#include "codes/same_messages.h"
#include "serve/aircon_routes.h"
#include "serve/code_view.h"
#include "serve/learn_sessions.h"
#include "serve/page_files.h"
#include "serve/serve_os.h"

using json = nlohmann::json;

HttpResponse jsonResponse(const json& value, int status) {
  HttpResponse response;
  response.status = status;
  // Names may hold bytes that are not UTF-8: they are shown with U+FFFD.
  response.body = value.dump(-1, ' ', false, json::error_handler_t::replace);
  return response;
}

// The sentence goes under "error", the key that save() and /api/play use too when their answer
// carries more than a sentence.
HttpResponse refuse(int status, const std::string& message) {
  json body;
  body["error"] = message;
  return jsonResponse(body, status);
}

HttpResponse playAnswer(const PlayReport& report, const std::string& busy) {
  int status = report.outcome == PluginOutcome::kDone   ? 200
               : report.outcome == PluginOutcome::kBusy ? 503
                                                        : 500;
  json out{{"ok", report.outcome == PluginOutcome::kDone}, {"sent", report.sent},
           {"said", report.said}};
  if (status == 503 && !busy.empty()) {
    out["error"] = busy;
  } else if (status != 200) {
    out["error"] = report.said;
  }
  return jsonResponse(out, status);
}

HttpResponse refuseShadowedRemote(const std::string& name) {
  return refuse(400, "the plug-in finds a remote by its name, and an earlier remote of the file "
                     "is named " + name + " too: rename one to send through this one");
}

namespace {

// A refusal: the status and the sentence the page shows.
struct Refusal {
  int status;
  std::string message;
};

HttpResponse refuse(const Refusal& refusal) { return ::refuse(refusal.status, refusal.message); }

// --- The request's parts. ---------------------------------------------------

std::string lowerAscii(std::string text) {
  // Through unsigned char, as tolower is undefined for a negative char, which a byte of a UTF-8
  // name can be.
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// %XX and + decoded; a broken escape is kept as it is.
std::string urlDecode(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  // "a%20b+c" gives "a b c"; "%4" at the end and "%zz" stay as they are, since both digits must be
  // there and be hex.
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '+') {
      out += ' ';
    } else if (c == '%' && i + 2 < text.size() && hexValue(text[i + 1]) >= 0 &&
               hexValue(text[i + 2]) >= 0) {
      out += static_cast<char>(hexValue(text[i + 1]) * 16 + hexValue(text[i + 2]));
      i += 2;
    } else {
      out += c;
    }
  }
  return out;
}

// The path and the query's parameters of a request target.
struct Target {
  std::string path;
  std::vector<std::pair<std::string, std::string>> query;

  // The first of several parameters with one name counts. The pointer is into query, so it ends
  // with the Target.
  const std::string* find(const std::string& name) const {
    for (const auto& [key, value] : query) {
      if (key == name) return &value;
    }
    return nullptr;
  }
  std::string get(const std::string& name) const {
    const std::string* value = find(name);
    return value == nullptr ? "" : *value;
  }
};

// "/api/commands?remote=2&limit" gives the path "/api/commands", "remote" with "2" and "limit"
// with an empty text. The text is split before it is decoded, so a value may hold %26 or %3D
// without being cut there.
Target parseTarget(const std::string& target) {
  Target parsed;
  size_t question = target.find('?');
  parsed.path = urlDecode(std::string_view(target).substr(0, question));
  if (question == std::string::npos) return parsed;
  std::string_view query = std::string_view(target).substr(question + 1);
  while (!query.empty()) {
    size_t amp = query.find('&');
    std::string_view pair = query.substr(0, amp);
    size_t equals = pair.find('=');
    parsed.query.emplace_back(urlDecode(pair.substr(0, equals)),
                              equals == std::string_view::npos ? ""
                                                               : urlDecode(pair.substr(equals + 1)));
    if (amp == std::string_view::npos) break;
    query = query.substr(amp + 1);
  }
  return parsed;
}

// A whole decimal number of at most nine digits; nullopt for anything else.
std::optional<size_t> parseIndex(const std::string& text) {
  // Nine digits stay below 1000000000, which fits a size_t of 32 bits, so the sum below needs no
  // overflow check.
  if (text.empty() || text.size() > 9) return std::nullopt;
  size_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + static_cast<size_t>(c - '0');
  }
  return value;
}

// Comparing the token without stopping at the first difference, so that
// the time an answer takes tells nothing of it.
bool sameSecret(const std::string& given, const std::string& secret) {
  // The loop reads both texts by one index, so the lengths have to agree first. An empty secret
  // matches nothing, not even an empty token.
  if (given.size() != secret.size() || secret.empty()) return false;
  unsigned char difference = 0;
  for (size_t i = 0; i < secret.size(); ++i) {
    difference |= static_cast<unsigned char>(given[i] ^ secret[i]);
  }
  return difference == 0;
}

// The host names the server answers to: it listens on the loopback address
// only, which a page reaches by these names. A browser leaves the port out
// where it is HTTP's own, 80.
bool isOwnHost(const std::string& host, uint16_t port) {
  std::string lower = lowerAscii(host);
  std::string suffix = ":" + std::to_string(port);
  for (const char* name : {"127.0.0.1", "localhost", "[::1]"}) {
    if (lower == name + suffix || (port == 80 && lower == name)) return true;
  }
  return false;
}

// An Origin is a scheme and a host: the scheme is cut off and the rest has to pass isOwnHost, so
// an https origin and the text "null" fail.
bool isOwnOrigin(const std::string& origin, uint16_t port) {
  std::string lower = lowerAscii(origin);
  const std::string scheme = "http://";
  return lower.rfind(scheme, 0) == 0 && isOwnHost(lower.substr(scheme.size()), port);
}

// --- JSON bodies. -----------------------------------------------------------

// The body as a JSON object, or a refusal.
std::optional<json> bodyObject(const HttpRequest& request, Refusal* refusal) {
  // Parsing without exceptions: broken JSON gives a discarded value, which is refused here like an
  // array or a bare number.
  json body = json::parse(request.body, nullptr, false);
  if (body.is_discarded() || !body.is_object()) {
    *refusal = {400, "the request's body is not a JSON object"};
    return std::nullopt;
  }
  return body;
}

// Like getString, it sets *value on success and *refusal otherwise, so that callers can pass the
// refusal straight on.
bool getIndex(const json& body, const char* key, size_t* value, Refusal* refusal) {
  auto it = body.find(key);
  // -1 and 2.5 are not unsigned numbers to the parser, so they are refused with the missing ones.
  // The upper bound lets the value fit a size_t of 32 bits.
  if (it == body.end() || !it->is_number_unsigned() || it->get<uint64_t>() > 1000000000ull) {
    *refusal = {400, std::string("\"") + key + "\" must be a whole number"};
    return false;
  }
  *value = static_cast<size_t>(it->get<uint64_t>());
  return true;
}

bool getString(const json& body, const char* key, std::string* value, Refusal* refusal) {
  auto it = body.find(key);
  if (it == body.end() || !it->is_string()) {
    *refusal = {400, std::string("\"") + key + "\" must be a text"};
    return false;
  }
  *value = it->get<std::string>();
  return true;
}

// The version a change was made against, as the page was given it.
bool getVersion(const json& body, std::string* version, Refusal* refusal) {
  auto it = body.find("version");
  if (it == body.end() || !it->is_string()) {
    *refusal = {400, "\"version\" must be the file's version as the page was given it"};
    return false;
  }
  *version = it->get<std::string>();
  return true;
}

// A flag left out, or one that is not a JSON boolean, counts as false: "force" given as the text
// "true" or as 1 forces nothing.
bool getFlag(const json& body, const char* key) {
  auto it = body.find(key);
  return it != body.end() && it->is_boolean() && it->get<bool>();
}

// --- What the page shows. ---------------------------------------------------

// The page's scripts and style sheet by the path they are asked for: every
// page file but the HTML (which carries the token); null for none.
const PageFile* pageAssetAt(const std::string& path) {
  if (path.size() < 2 || path[0] != '/' || path == "/index.html") return nullptr;
  return findPageFile(path.substr(1));
}

std::string fileNameOf(const std::string& path) {
  // Both separators, whatever the system: an upload's name comes from the page's side, and
  // "C:\x\tv.ir" gives "tv.ir". A path that ends in a separator gives an empty name, which the
  // import replaces.
  size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// One code as a row of the list shows it: its timing and protocol column.
json codeSummary(const std::string& code) {
  json row;
  CodeTiming timing;
  irsignal::Reading reading;
  if (!readCode(code, &timing, &reading)) {
    row["pronto"] = false;
    row["timing"] = describeCode(code);
    row["protocol"] = "";
    return row;
  }
  row["pronto"] = true;
  row["timing"] = timingText(timing);
  row["carrierHz"] = static_cast<long>(timing.carrierHz + 0.5);
  std::string protocol;
  appendListColumn(&protocol, reading);
  row["protocol"] = protocol;
  return row;
}

json commandRow(size_t index, const StoredCommand& command) {
  json row;
  row["index"] = index;
  row["name"] = command.name;
  row["fingerprint"] = commandFingerprint(command);
  row["line"] = command.line;
  json codes = json::array();
  for (const std::string& code : command.codes) codes.push_back(codeSummary(code));
  row["codes"] = std::move(codes);
  return row;
}

json remoteRow(const FileSnapshot& snapshot, size_t index, uint32_t device) {
  const StoredRemote& remote = snapshot.remotes.remotes[index];
  json row;
  row["index"] = index;
  row["name"] = remote.name;
  row["fingerprint"] = snapshot.remoteFingerprints[index];
  row["number1"] = remote.number1;
  row["number2"] = remote.number2;
  row["device"] = device;
  std::string transceiver = transceiverName(device);
  row["transceiver"] = transceiver.empty() ? "none (outside 1 to 8)" : transceiver;
  row["commands"] = remote.commands.size();
  row["line"] = remote.line;
  return row;
}

json codeJson(const std::string& text) {
  CodeView view = viewCode(text);
  json out;
  out["text"] = text;
  out["pronto"] = view.pronto;
  if (!view.pronto) {
    out["problem"] = view.problem.empty() ? describeCode(text) : view.problem;
    return out;
  }
  out["carrierHz"] = view.carrierHz;
  out["once"] = view.once;
  out["repeat"] = view.repeat;
  out["timing"] = timingText(view.timing);
  out["onceMs"] = view.timing.onceMs;
  out["repeatMs"] = view.timing.repeatMs;
  // What the code sends, read as list, learn and decode read it.
  const irsignal::Reading& reading = view.reading;
  const irsignal::Decoded& decoded = reading.decoded;
  bool one = reading.sequence.empty() && reading.airCon.family == nullptr;
  std::string message;
  if (one) {
    appendMessageText(&message, decoded);
  } else {
    appendListColumn(&message, reading);
  }
  out["message"] = message;
  out["decode"] = readingLine(reading);
  out["parts"] = partsText(decoded);
  bool known = reading.named();
  out["protocol"] = reading.airCon.family != nullptr
                        ? reading.airCon.family
                        : irsignal::protocolInfo(decoded.message.protocol).name;
  out["known"] = known;
  std::string warning;
  std::string setAside = readingNotes(reading);
  if (!known && decoded.repeatFramesOf == irsignal::Protocol::kUnknown) {
    warning = decoded.nearMiss != irsignal::Protocol::kUnknown
                  ? std::string("No protocol claims this code, but it has the frame of ") +
                        irsignal::protocolInfo(decoded.nearMiss).name +
                        ": a timing, check or range is off, as in a damaged capture. Learning "
                        "it again may give a clean one."
                  : "No protocol claims this code: it may be a remote of its own kind, or a "
                    "garbled capture.";
  } else if (known && reading.garbled()) {
    warning = "The code was read with something set aside or allowed for (" + setAside +
              "): learning it again may give a clean capture.";
  } else if (known && one && !sendsAsProtocol(decoded)) {
    warning = "This code sends something else than its protocol does for a key held down (" +
              partsText(decoded) + ").";
  }
  out["warning"] = warning;
  // An air conditioner's press: its family's state, which no protocol names.
  json airCon = airConOfCode(text);
  if (!airCon.is_null()) {
    out["message"] = out["decode"] = airCon["line"];
    out["protocol"] = airCon["family"];
    out["known"] = true;
    out["warning"] = "";
  }
  out["airCon"] = std::move(airCon);
  json fields = json::array();
  for (const FieldSpan& span : view.fields) {
    json bits = json::array();
    for (const FieldBit& bit : span.bits) bits.push_back({bit.start, bit.value ? 1 : 0});
    fields.push_back({{"label", span.label},
                      {"part", span.repeatPart ? "repeat" : "once"},
                      {"first", span.first},
                      {"last", span.last},
                      {"bits", std::move(bits)}});
  }
  out["fields"] = std::move(fields);
  return out;
}

// The base64 of JSON uploads, decoded; nullopt for text that is not base64.
std::optional<std::string> base64Decode(const std::string& text) {
  auto value = [](char c) -> int {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
  };
  std::string out;
  out.reserve(text.size() / 4 * 3);
  // The low count bits of bits wait for a whole byte. For "TWE=", 19 and 22 make 12 bits, of which
  // the upper 8 give 77 (M) and 4 stay; E (4) adds 6, and the upper 8 of those 10 give 97 (a). The
  // last 2 are dropped.
  uint32_t bits = 0;
  int count = 0;
  size_t padding = 0;
  for (char c : text) {
    if (c == '=') {
      ++padding;
      continue;
    }
    int v = value(c);
    // Padding may stand at the end alone, so a letter after "=" makes the text invalid.
    if (v < 0 || padding > 0) return std::nullopt;
    bits = (bits << 6) | static_cast<uint32_t>(v);
    count += 6;
    if (count >= 8) {
      count -= 8;
      out += static_cast<char>((bits >> count) & 0xFF);
    }
  }
  if (padding > 2) return std::nullopt;
  return out;
}

// A name fit to save a download under: the characters that file systems
// refuse are replaced.
std::string downloadName(const std::string& name) {
  std::string out;
  for (char c : name) {
    unsigned char u = static_cast<unsigned char>(c);
    // Control characters and the reserved ones become "_", so "TV/DVD" gives "TV_DVD". Bytes from
    // 0x80 up are kept, which leaves UTF-8 names whole.
    out += (u < 0x20 || u == 0x7F || std::strchr("/\\:*?\"<>|", c) != nullptr) ? '_' : c;
  }
  return out.empty() ? "remote" : out;
}


// --- What a change acts on. ---------------------------------------------------

// A remote, or a command of one, as a change names it, found in the file as
// it is now.
struct Shown {
  size_t remote = 0;
  size_t command = 0;
};

// A whole number of the body under `key`, when it is there; nullopt when it
// is not one (or missing).
std::optional<size_t> optionalIndex(const json& body, const char* key) {
  auto it = body.find(key);
  if (it == body.end() || !it->is_number_unsigned() || it->get<uint64_t>() > 1000000000ull) {
    return std::nullopt;
  }
  return static_cast<size_t>(it->get<uint64_t>());
}

size_t distance(size_t a, std::optional<size_t> b) {
  if (!b) return 0;
  return a > *b ? a - *b : *b - a;
}

// Finds what a change names, as the page showed it: the remote of the name
// "remote" (with "withCommand", its command of the name "command") whose
// fingerprint is "fingerprint" (where it is given; it must be with
// `needFingerprint`), of several such the one nearest the places the page
// had them at ("remotePlace", "commandPlace"). The file may have changed
// meanwhile: what matters is that the thing is still what the page showed.
// False with a refusal (409 and what became of it) when there is none:
// whatever now stands at its place is something the user did not choose.
bool findShown(const json& body, const FileSnapshot& snapshot, bool withCommand,
               bool needFingerprint, Shown* shown, Refusal* refusal) {
  std::string remoteName;
  std::string commandName;
  std::string fingerprint;
  if (!getString(body, "remote", &remoteName, refusal)) {
    refusal->message = "\"remote\" must be the name of a remote as the page showed it";
    return false;
  }
  if (withCommand && !getString(body, "command", &commandName, refusal)) {
    refusal->message = "\"command\" must be the name of a command as the page showed it";
    return false;
  }
  if ((needFingerprint || body.contains("fingerprint")) &&
      (!getString(body, "fingerprint", &fingerprint, refusal) || fingerprint.empty())) {
    refusal->status = 400;
    refusal->message = std::string("\"fingerprint\" must be the one the page was given for the ") +
                       (withCommand ? "command" : "remote");
    return false;
  }
  std::optional<size_t> remoteHint = optionalIndex(body, "remotePlace");
  std::optional<size_t> commandHint = optionalIndex(body, "commandPlace");
  const std::vector<StoredRemote>& remotes = snapshot.remotes.remotes;
  bool remoteSeen = false;
  bool commandSeen = false;
  bool found = false;
  std::pair<size_t, size_t> best;
  for (size_t r = 0; r < remotes.size(); ++r) {
    if (remotes[r].name != remoteName) continue;
    remoteSeen = true;
    if (!withCommand) {
      if (!fingerprint.empty() && snapshot.remoteFingerprints[r] != fingerprint) continue;
      std::pair<size_t, size_t> away{distance(r, remoteHint), 0};
      if (!found || away < best) {
        best = away;
        *shown = {r, 0};
        found = true;
      }
      continue;
    }
    const std::vector<StoredCommand>& commands = remotes[r].commands;
    for (size_t c = 0; c < commands.size(); ++c) {
      if (commands[c].name != commandName) continue;
      commandSeen = true;
      if (!fingerprint.empty() && commandFingerprint(commands[c]) != fingerprint) continue;
      std::pair<size_t, size_t> away{distance(r, remoteHint), distance(c, commandHint)};
      if (!found || away < best) {
        best = away;
        *shown = {r, c};
        found = true;
      }
    }
  }
  if (found) return true;
  const char* anew = "; nothing changed, and the page shows the file as it is now";
  if (!remoteSeen) {
    *refusal = {409, "the file has no remote " + remoteName + " now (it was renamed or deleted "
                     "since the page showed it)" + anew};
  } else if (withCommand && !commandSeen) {
    *refusal = {409, remoteName + " has no command " + commandName + " now (it was renamed, "
                     "moved or deleted since the page showed it)" + anew};
  } else {
    *refusal = {409, (withCommand ? commandName + " of " + remoteName : remoteName) +
                         " changed since the page showed it (in another tab, or by another "
                         "program)" + anew};
  }
  return false;
}

// The remote of the name under `key` (a remote a change puts something
// into), of several the one at the place under `key` + "Place". False with
// a refusal when the file has none of that name (now).
bool findRemoteNamed(const json& body, const char* key, const FileSnapshot& snapshot, size_t* at,
                     Refusal* refusal) {
  std::string name;
  if (!getString(body, key, &name, refusal)) {
    refusal->message = std::string("\"") + key + "\" must be the name of a remote of the file";
    return false;
  }
  std::optional<size_t> hint = optionalIndex(body, (std::string(key) + "Place").c_str());
  const std::vector<StoredRemote>& remotes = snapshot.remotes.remotes;
  if (hint && *hint < remotes.size() && remotes[*hint].name == name) {
    *at = *hint;
    return true;
  }
  long found = snapshot.remotes.find(name);
  if (found < 0) {
    *refusal = {409, "the file has no remote " + name + " now (it was renamed or deleted since "
                     "the page showed it); nothing changed, and the page shows the file as it is "
                     "now"};
    return false;
  }
  *at = static_cast<size_t>(found);
  return true;
}

// A code made in the page (pasted, or encoded), as the file is to hold it:
// its words in capitals, one blank between them. False with the reason
// when it is no Pronto learned code, or one no transceiver sends.
bool madeCode(std::string* code, std::string* error) {
  std::string words;
  std::string word;
  auto flush = [&] {
    if (word.empty()) return;
    if (!words.empty()) words += ' ';
    words += word;
    word.clear();
  };
  for (char c : *code) {
    if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
      flush();
    } else {
      word += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
  }
  flush();
  CodeTiming timing;
  if (words.empty() || !measureCode(words, &timing)) {
    *error = words.empty() ? "no code was given"
                           : "this is not a Pronto learned code (four hex digits a word, "
                             "starting 0000): " + describeCode(words);
    return false;
  }
  std::string bounds = codeOutOfBounds(words);
  if (!bounds.empty()) {
    *error = "no transceiver sends this code: " + bounds;
    return false;
  }
  *code = std::move(words);
  return true;
}

}  // namespace

HttpResponse tooLarge() {
  return refuse(413, "refused: the request is larger than the server takes");
}

// Goes by the start of the raw target, so "/api/import?x=1" has the larger limit too. Connection
// and handle() both ask here, so that they agree on what is too large.
size_t bodyLimitFor(const std::string& target) {
  return target.rfind("/api/import", 0) == 0 ? kMaxImportBodyBytes : kMaxBodyBytes;
}

// Two hex digits for each byte, so the token needs no escaping in an address or in the page. An
// empty text means that the random source failed, and runServe does not serve then.
std::string newToken(size_t bytes) {
  std::vector<unsigned char> random(bytes);
  if (!serve_os::randomBytes(random.data(), random.size())) return "";
  static const char kHex[] = "0123456789abcdef";
  std::string token;
  for (unsigned char b : random) {
    token += kHex[b >> 4];
    token += kHex[b & 15];
  }
  return token;
}

ServeApi::ServeApi(ServeConfig config, ServePlugin* plugin)
    : config_(std::move(config)),
      plugin_(plugin),
      file_(config_.file),
      undo_(config_.file),
      sessions_(std::make_unique<LearnSessions>(
          config_.file, config_.asRemotes, plugin, &presses_,
          [this] { file_.refresh(FileCheck::kContent, true); })) {
  // A server starts with no learn of its own.
  plugin_->clearLearn();
}

ServeApi::~ServeApi() = default;

// The token is in the query because a browser that opens an address sends no header of ours;
// admit() takes it from either place.
std::string ServeApi::url() const {
  return "http://127.0.0.1:" + std::to_string(config_.port) + "/?token=" + config_.token;
}

std::string ServeApi::openingPage() const {
  // The address is hex and digits: nothing in it needs escaping.
  std::string address = url();
  return "<!doctype html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">\n"
         "<meta http-equiv=\"refresh\" content=\"0;url=" + address + "\">\n"
         "<meta name=\"referrer\" content=\"no-referrer\">\n"
         "<title>Remote manager</title></head>\n"
         "<body><p><a href=\"" + address + "\">Open the remote manager</a></p></body></html>\n";
}

void ServeApi::collectLearnLocked() {
  if (learn_.id == 0 || learn_.ended) return;
  LearnState state = plugin_->learnState();
  if (state.id != learn_.id || state.phase == LearnState::kWaiting) return;
  learn_.ended = true;
  plugin_->clearLearn();
  if (learn_.cancelled || state.phase == LearnState::kIdle) return;
  TabLearn ended = learn_;
  ended.phase = state.phase == LearnState::kCaught ? LearnState::kCaught : LearnState::kFailed;
  ended.code = state.code;
  ended.error = state.phase == LearnState::kCaught ? "" : state.error;
  results_[ended.tab] = ended;
  // A tab that never came back for its code gives way to newer ones.
  constexpr size_t kMaxResults = 16;
  while (results_.size() > kMaxResults) {
    auto oldest = results_.begin();
    for (auto it = results_.begin(); it != results_.end(); ++it) {
      if (it->second.id < oldest->second.id) oldest = it;
    }
    results_.erase(oldest);
  }
}

std::optional<HttpResponse> ServeApi::admit(const HttpRequest& request) const {
  // The gate: another site's page (its Origin), a name that resolves to
  // this machine by another site's DNS (the Host), and anyone without the
  // token get nothing.
  if (!request.repeated.empty()) {
    return refuse(400, "refused: the request has more than one " + request.repeated + " header");
  }
  if (!isOwnHost(request.host, config_.port)) {
    return refuse(403, "refused: the Host header is not this server's own (" +
                           std::to_string(config_.port) + " on 127.0.0.1 or localhost)");
  }
  if (!request.origin.empty() && !isOwnOrigin(request.origin, config_.port)) {
    return refuse(403, "refused: a request from another site's page");
  }
  Target target = parseTarget(request.target);
  // The page's scripts hold nothing of the user's file and no secret, and
  // the browser fetches a script's imports without the token: this
  // machine's own pages get them without it.
  if (request.method == "GET" && pageAssetAt(target.path) != nullptr) return std::nullopt;
  const std::string& given = request.token.empty() ? target.get("token") : request.token;
  if (!sameSecret(given, config_.token)) {
    return refuse(
        403, "refused: the token is missing or wrong; open the address that irhost serve printed");
  }
  return std::nullopt;
}

HttpResponse ServeApi::handle(const HttpRequest& request) {
  std::optional<HttpResponse> refused = admit(request);
  if (refused) return *refused;
  if (request.body.size() > bodyLimitFor(request.target)) return tooLarge();
  try {
    // The end of a learn is taken at whatever request comes first, so that
    // a tab closed meanwhile keeps no other tab's learn waiting.
    {
      std::lock_guard<std::mutex> lock(learnMutex_);
      collectLearnLocked();
    }
    sessions_->advance();
    return route(request);
  } catch (const std::exception& e) {
    return refuse(400, std::string("the request could not be read: ") + e.what());
  }
}

HttpResponse ServeApi::route(const HttpRequest& request) {
  Target target = parseTarget(request.target);
  const std::string& path = target.path;
  bool get = request.method == "GET" || request.method == "HEAD";
  bool post = request.method == "POST";
  std::string fileName = fileNameOf(config_.file);
  // What the file is read as: a remote file when it is one, or --as says so.
  const FileKind remotesKind = FileKind::kRemotes;
  const FileKind* servedAs = config_.asRemotes ? &remotesKind : nullptr;

  // The page and its files.
  const PageFile* page = path == "/" || path == "/index.html" ? findPageFile("index.html")
                                                              : pageAssetAt(path);
  if (get && page != nullptr) {
    HttpResponse response;
    response.body.assign(reinterpret_cast<const char*>(page->data), page->size);
    std::string name = page->name;
    if (name == "index.html") {
      if (config_.pageOpened) config_.pageOpened();
      // The token for the page's calls to the server; it is hex.
      std::string marker = "{{TOKEN}}";
      for (size_t at = response.body.find(marker); at != std::string::npos;
           at = response.body.find(marker, at)) {
        response.body.replace(at, marker.size(), config_.token);
      }
      response.contentType = "text/html; charset=utf-8";
    } else if (name.size() > 3 && name.compare(name.size() - 3, 3, ".js") == 0) {
      response.contentType = "text/javascript; charset=utf-8";
    } else {
      response.contentType = "text/css; charset=utf-8";
    }
    return response;
  }

  if (std::optional<HttpResponse> answer = sessions_->route(request, path, target.get("tab"))) {
    return *answer;
  }

  if (get && path == "/api/file") {
    std::shared_ptr<const FileSnapshot> snapshot = file_.refresh(FileCheck::kStamp);
    json out;
    out["file"] = fileName;
    out["path"] = config_.file;
    out["version"] = snapshot->version;
    out["exists"] = snapshot->exists;
    out["error"] = snapshot->error;
    out["repeatCount"] = snapshot->remotes.repeatCount;
    out["repeatText"] = repeatCountText(snapshot->remotes.repeatCount);
    out["commands"] = snapshot->commandCount;
    json remotes = json::array();
    std::vector<uint32_t> devices = snapshot->remotes.deviceNumbers();
    for (size_t i = 0; i < snapshot->remotes.remotes.size(); ++i) {
      remotes.push_back(remoteRow(*snapshot, i, devices[i]));
    }
    out["remotes"] = std::move(remotes);
    // What the page offers and checks before it sends: the transceivers a
    // device number can name, and the largest import request.
    json transceivers = json::array();
    for (int32_t n = 1; n <= kLastDeviceNumber; ++n) transceivers.push_back(transceiverName(n));
    out["transceivers"] = std::move(transceivers);
    out["importLimit"] = kMaxImportBodyBytes;
    // The change Undo takes back, and the version it saved (Undo is for
    // that version alone); null for none.
    std::optional<UndoStep> step = undo_.last();
    out["undo"] = step ? json{{"said", step->said}, {"version", step->after}} : json();
    return jsonResponse(out);
  }

  if (get && path == "/api/version") {
    // The page's poll: `savedHere` tells a change through this server (from
    // another tab) from one on disk.
    std::shared_ptr<const FileSnapshot> snapshot = file_.refresh(FileCheck::kStamp);
    return jsonResponse({{"version", snapshot->version},
                         {"exists", snapshot->exists},
                         {"savedHere", snapshot->savedHere}});
  }

  if (get && path == "/api/commands") {
    std::shared_ptr<const FileSnapshot> snapshot = file_.current();
    std::optional<size_t> remote = parseIndex(target.get("remote"));
    if (!remote || *remote >= snapshot->remotes.remotes.size()) {
      return refuse(400, "\"remote\" must be the place of a remote of the file");
    }
    size_t offset = parseIndex(target.get("offset")).value_or(0);
    size_t limit = std::min<size_t>(parseIndex(target.get("limit")).value_or(200), 2000);
    const std::vector<StoredCommand>& commands = snapshot->remotes.remotes[*remote].commands;
    json rows = json::array();
    for (size_t i = offset; i < commands.size() && i < offset + limit; ++i) {
      rows.push_back(commandRow(i, commands[i]));
    }
    json out = {{"version", snapshot->version},
                {"remote", *remote},
                {"total", commands.size()},
                {"offset", offset},
                {"commands", std::move(rows)}};
    // The place of the first command of an exact name, for the page to show
    // its choice again after the file changed: -1 for none.
    if (const std::string* wanted = target.find("find")) {
      const std::string& name = *wanted;
      auto at = std::find_if(commands.begin(), commands.end(),
                             [&](const StoredCommand& c) { return c.name == name; });
      out["found"] = at == commands.end() ? -1 : static_cast<int64_t>(at - commands.begin());
    }
    return jsonResponse(out);
  }

  if (get && path == "/api/search") {
    std::shared_ptr<const FileSnapshot> snapshot = file_.current();
    std::string words = lowerAscii(target.get("q"));
    size_t limit = std::min<size_t>(parseIndex(target.get("limit")).value_or(200), 2000);
    json rows = json::array();
    size_t total = 0;
    const std::vector<StoredRemote>& remotes = snapshot->remotes.remotes;
    for (size_t r = 0; r < remotes.size(); ++r) {
      bool remoteMatches = lowerAscii(remotes[r].name).find(words) != std::string::npos;
      for (size_t c = 0; c < remotes[r].commands.size(); ++c) {
        const StoredCommand& command = remotes[r].commands[c];
        bool matches = remoteMatches || lowerAscii(command.name).find(words) != std::string::npos;
        json row;
        if (!matches) {
          // The protocol column too: "nec1 f=29" finds a key by its message.
          row = commandRow(c, command);
          for (const json& code : row["codes"]) {
            if (lowerAscii(code["protocol"].get<std::string>()).find(words) != std::string::npos) {
              matches = true;
            }
          }
        }
        if (!matches) continue;
        if (++total > limit) continue;
        if (row.is_null()) row = commandRow(c, command);
        row["remote"] = r;
        row["remoteName"] = remotes[r].name;
        rows.push_back(std::move(row));
      }
    }
    return jsonResponse({{"version", snapshot->version}, {"total", total}, {"matches", rows}});
  }

  if (get && path == "/api/all") {
    // Every remote and command, one JSON object a line, made as it is sent.
    std::shared_ptr<const FileSnapshot> snapshot = file_.current();
    HttpResponse response;
    response.contentType = "application/x-ndjson";
    struct Cursor {
      size_t remote = 0;
      size_t command = 0;
      bool started = false;
    };
    auto cursor = std::make_shared<Cursor>();
    auto devices = std::make_shared<std::vector<uint32_t>>(snapshot->remotes.deviceNumbers());
    response.stream = [snapshot, cursor, devices, fileName](std::string* piece) {
      constexpr size_t kPiece = 64 * 1024;
      const std::vector<StoredRemote>& remotes = snapshot->remotes.remotes;
      auto line = [piece](const json& value) {
        *piece += value.dump(-1, ' ', false, json::error_handler_t::replace);
        *piece += '\n';
      };
      if (!cursor->started) {
        cursor->started = true;
        line({{"file", fileName},
              {"version", snapshot->version},
              {"remotes", remotes.size()},
              {"commands", snapshot->commandCount}});
      }
      while (piece->size() < kPiece && cursor->remote < remotes.size()) {
        const StoredRemote& remote = remotes[cursor->remote];
        if (cursor->command == 0) {
          line({{"remote", remoteRow(*snapshot, cursor->remote, (*devices)[cursor->remote])}});
        }
        if (cursor->command < remote.commands.size()) {
          json row = commandRow(cursor->command, remote.commands[cursor->command]);
          row["remote"] = cursor->remote;
          line(row);
          ++cursor->command;
        }
        if (cursor->command >= remote.commands.size()) {
          ++cursor->remote;
          cursor->command = 0;
        }
      }
      return cursor->remote < remotes.size();
    };
    return response;
  }

  if (get && path == "/api/code") {
    std::shared_ptr<const FileSnapshot> snapshot = file_.current();
    std::optional<size_t> remote = parseIndex(target.get("remote"));
    std::optional<size_t> command = parseIndex(target.get("command"));
    size_t code = parseIndex(target.get("code")).value_or(0);
    const std::vector<StoredRemote>& remotes = snapshot->remotes.remotes;
    if (!remote || !command || *remote >= remotes.size() ||
        *command >= remotes[*remote].commands.size() ||
        code >= remotes[*remote].commands[*command].codes.size()) {
      return refuse(404, "the file has no such code (it may have changed: reload the page)");
    }
    json out = codeJson(remotes[*remote].commands[*command].codes[code]);
    out["version"] = snapshot->version;
    out["remoteName"] = remotes[*remote].name;
    out["commandName"] = remotes[*remote].commands[*command].name;
    out["codes"] = remotes[*remote].commands[*command].codes.size();
    out["fingerprint"] = commandFingerprint(remotes[*remote].commands[*command]);
    return jsonResponse(out);
  }

  if (get && path == "/api/check") {
    std::string bytes;
    ChangeBase base;
    std::string error;
    if (!readChangeBase(config_.file, &bytes, &base, &error)) return refuse(500, error);
    FileScan scan = scanRemoteFile(bytes);
    std::vector<FileProblem> same = sameMessageNotes(readStoredRemotes(bytes));
    scan.notes.insert(scan.notes.end(), same.begin(), same.end());
    std::stable_sort(scan.notes.begin(), scan.notes.end(),
                     [](const FileProblem& a, const FileProblem& b) { return a.line < b.line; });
    auto list = [](const std::vector<FileProblem>& found) {
      json rows = json::array();
      for (const FileProblem& p : found) rows.push_back({{"line", p.line}, {"text", p.text}});
      return rows;
    };
    std::string summary =
        scan.problems.empty()
            ? fileName + ": " + counted(scan.remotes.size(), "remote", "remotes") +
                  "; every line comes back as written (a save ends each line with CR LF)"
            : fileName + ": " + counted(scan.problems.size(), "problem", "problems") +
                  ": what the file holds does not all come back as written";
    return jsonResponse(
        {{"problems", list(scan.problems)}, {"notes", list(scan.notes)}, {"summary", summary}});
  }

  if (get && path == "/api/export") {
    // What is exported is the file as it is now, however little its stamp
    // says it changed.
    std::shared_ptr<const FileSnapshot> snapshot = file_.refresh(FileCheck::kContent);
    ExportFormat format;
    std::string formatName = target.get("format");
    if (!exportFormatFromName(formatName, &format)) {
      return refuse(400, "\"format\" is lirc, flipper or pronto");
    }
    std::string remoteName;
    if (!target.get("remote").empty()) {
      std::optional<size_t> remote = parseIndex(target.get("remote"));
      if (!remote || *remote >= snapshot->remotes.remotes.size()) {
        return refuse(404, "the file has no such remote (it may have changed: reload the page)");
      }
      remoteName = snapshot->remotes.remotes[*remote].name;
    }
    ExportResult result = exportCodes(snapshot->remotes, fileName, remoteName, format);
    if (result.refusal == ExportRefusal::kChooseARemote) {
      return refuse(400, result.error + " in the list beside Download");
    }
    if (result.refusal != ExportRefusal::kNone) return refuse(400, result.error);
    std::string stem = remoteName.empty() ? sourceStem(fileName) : remoteName;
    const char* extension = format == ExportFormat::kLirc      ? ".lircd.conf"
                            : format == ExportFormat::kFlipper ? ".ir"
                                                               : ".txt";
    return jsonResponse({{"filename", downloadName(stem) + extension},
                         {"text", result.text},
                         {"notes", result.notes},
                         {"summary", exportSummary(result, format)}});
  }

  if (get && path == "/api/protocols") {
    // What the page's "Make a command" offers: each protocol with its
    // parameters, their ranges and which must be given.
    json list = json::array();
    for (const EncodableProtocol& protocol : encodableProtocols()) {
      json parameters = json::array();
      for (const EncodableParameter& p : protocol.parameters) {
        parameters.push_back(
            {{"name", p.name}, {"least", p.least}, {"most", p.most}, {"needed", p.needed}});
      }
      list.push_back({{"name", protocol.name}, {"parameters", std::move(parameters)}});
    }
    return jsonResponse({{"protocols", std::move(list)}});
  }

  if (get && path == "/api/encode") {
    // A code made in the page, before it is saved: a pasted Pronto code
    // (`pronto`), or a protocol's message from its parameters by name
    // (protocol=NEC1&D=4&F=8), as `irhost encode` makes it; shown as any
    // code of the file is.
    std::string code;
    std::string error;
    if (const std::string* pasted = target.find("pronto")) {
      code = *pasted;
    } else {
      std::string protocol = target.get("protocol");
      std::vector<std::string> arguments;
      bool known = false;
      for (const EncodableProtocol& row : encodableProtocols()) {
        if (!irsignal::equalsNoCase(row.name, protocol)) continue;
        known = true;
        for (const EncodableParameter& p : row.parameters) {
          std::string value = target.get(p.name);
          if (value.empty()) continue;
          arguments.push_back(p.positional ? value : p.name + "=" + value);
        }
      }
      if (!known) {
        for (const auto& [key, value] : target.query) {
          if (key != "protocol" && key != "token") arguments.push_back(key + "=" + value);
        }
      }
      if (!encodeCode(protocol, arguments, EncodeOptions{}, &code, &error)) {
        return refuse(400, error);
      }
    }
    if (!madeCode(&code, &error)) return refuse(400, error);
    json out = codeJson(code);
    out["text"] = code;
    return jsonResponse(out);
  }

  if (get && path == "/api/learn") {
    // The learn of the tab that asks: the one under way, or the end of its
    // last one that it has not taken yet, or none.
    std::string tab = target.get("tab");
    std::lock_guard<std::mutex> lock(learnMutex_);
    collectLearnLocked();
    json out;
    static const char* const kPhases[] = {"idle", "waiting", "caught", "failed"};
    const TabLearn* shown = nullptr;
    LearnState::Phase phase = LearnState::kIdle;
    double elapsed = 0;
    if (learn_.tab == tab && learn_.id != 0 && !learn_.ended && !learn_.cancelled) {
      shown = &learn_;
      phase = LearnState::kWaiting;
      elapsed = plugin_->learnState().elapsedSeconds;
    } else if (auto found = results_.find(tab); found != results_.end()) {
      shown = &found->second;
      phase = shown->phase;
    }
    out["phase"] = kPhases[phase];
    out["elapsed"] = elapsed;
    out["limit"] = kLearnLimitSeconds;
    out["remote"] = shown != nullptr ? shown->remote : "";
    out["command"] = shown != nullptr ? shown->command : "";
    out["replace"] = shown != nullptr && shown->replace;
    out["replacing"] = shown != nullptr ? shown->codeIndex : -1;
    out["error"] = shown != nullptr ? shown->error : "";
    if (phase == LearnState::kCaught) out["code"] = codeJson(shown->code);
    return jsonResponse(out);
  }

  if (get && path == "/api/aircon/families") return jsonResponse(airConFamiliesJson());

  if (!post) return refuse(404, "no such page or request: " + path);

  // --- Changes. -------------------------------------------------------------
  Refusal refusal{400, ""};
  std::optional<json> body = bodyObject(request, &refusal);
  if (!body) return refuse(refusal);

  std::shared_ptr<const FileSnapshot> snapshot = file_.refresh(FileCheck::kStamp);
  const StoredRemotes& remotes = snapshot->remotes;
  // A refusal of a change because the file on disk is not the one it was
  // made from; the file is read anew for the page's next look.
  auto stale = [&](const std::string& why) {
    file_.refresh(FileCheck::kContent);
    return refuse(409, why);
  };
  // A change that names places (a new place in a list) means them in the
  // file the page showed: it is refused for any other version.
  auto samePlaces = [&]() -> bool {
    std::string version;
    if (!getVersion(*body, &version, &refusal)) return false;
    if (version != snapshot->version) {
      refusal = {409, "the file changed since the page showed it; nothing changed, and the page "
                      "shows it anew"};
      return false;
    }
    return true;
  };
  // The version-and-place naming of the air conditioner's form, which
  // names the command whose press it starts from by its place in the
  // version the page showed.
  auto fromPage = [&](size_t* remote, size_t* command, bool needCommand) -> bool {
    if (!samePlaces()) return false;
    if (!getIndex(*body, "remote", remote, &refusal)) return false;
    if (*remote >= remotes.remotes.size()) {
      refusal = {404, "the file has no such remote"};
      return false;
    }
    if (!needCommand) return true;
    if (!getIndex(*body, "command", command, &refusal)) return false;
    if (*command >= remotes.remotes[*remote].commands.size()) {
      refusal = {404, "the remote has no such command"};
      return false;
    }
    return true;
  };
  Shown shown;
  auto find = [&](bool withCommand, bool needFingerprint) {
    return findShown(*body, *snapshot, withCommand, needFingerprint, &shown, &refusal);
  };
  // Hands `made` to the plug-in's save, made against the file in the state
  // `base`; the file as that save finds it under its lock is kept first as
  // a copy for Undo (unless `keepCopy` is false). On success *version is
  // the version saved and *undoNote says why Undo cannot take the change
  // back where no copy could be kept ("" otherwise); a refusal otherwise.
  auto commit = [&](const ChangeBase& base, const NewFile& made, const std::string& said,
                    bool keepCopy, std::string* version,
                    std::string* undoNote) -> std::optional<HttpResponse> {
    std::optional<std::string> copy;
    std::string why;
    BeforeChange before;
    if (keepCopy) {
      before = [&](std::string_view bytes) {
        if (copy) undo_.dropped(*copy);
        copy = undo_.keep(std::string(bytes), base.exists, &why);
      };
    }
    std::string error;
    PluginOutcome outcome = plugin_->save(config_.file, base, made, &error, before);
    if (outcome != PluginOutcome::kDone && copy) undo_.dropped(*copy);
    if (outcome == PluginOutcome::kBusy) return refuse(503, error);
    if (outcome == PluginOutcome::kStale) {
      return stale("the file changed on disk while the change was saved; nothing saved, and the "
                   "page shows it anew");
    }
    if (outcome != PluginOutcome::kDone) return refuse(500, error);
    *version = file_.refresh(FileCheck::kContent, true)->version;
    undoNote->clear();
    if (copy) {
      undo_.saved(*copy, *version, said);
    } else if (keepCopy) {
      *undoNote = "Undo cannot take this change back: no copy of the file before it could be "
                  "kept (" + why + ")";
    }
    return std::nullopt;
  };
  // Saves `changed`, of which the edit said `result`, through the plug-in,
  // unless the edit changes nothing, the file on disk is no longer the
  // snapshot's, or it holds lines that a save would not give back (the page
  // then offers to save all the same, as --force does). The page says what
  // the command of the same name says. `keepCopy` false: no copy is kept
  // for Undo (Undo's own save).
  auto save = [&](const StoredRemotes& changed, const EditResult& result,
                  bool keepCopy) -> HttpResponse {
    std::string said = resultLine(result, fileName);
    if (!result.changes) {
      return jsonResponse({{"ok", true}, {"version", snapshot->version}, {"said", said},
                           {"note", ""}, {"changed", false}});
    }
    std::string bytes;
    ChangeBase base;
    std::string error;
    if (!readChangeBase(config_.file, &bytes, &base, &error)) return refuse(500, error);
    if (fileVersion(base) != snapshot->version) {
      return stale("the file changed on disk since the page showed it; nothing saved, and the "
                   "page shows it anew");
    }
    std::string other = notARemoteFile(fileName, findFileKind(bytes, servedAs));
    if (!other.empty()) return refuse(409, other + "; nothing saved");
    if (!getFlag(*body, "force")) {
      FileScan scan = scanRemoteFile(bytes);
      if (!scan.problems.empty()) {
        json out;
        out["error"] = "saving rewrites " + fileName + ", and " +
                       counted(scan.problems.size(), "line", "lines") +
                       " of it would not come back as written (see Check); nothing saved";
        out["needsForce"] = true;
        return jsonResponse(out, 409);
      }
    }
    bytes.clear();
    std::string version;
    std::string undoNote;
    if (std::optional<HttpResponse> refused =
            commit(base, newFileOf(changed), result.said, keepCopy, &version, &undoNote)) {
      return *refused;
    }
    std::string told = result.note;
    if (!undoNote.empty()) told += (told.empty() ? "" : "; ") + undoNote;
    return jsonResponse({{"ok", true},
                         {"version", version},
                         {"said", said},
                         {"note", told},
                         {"changed", true}});
  };

  if (path.rfind("/api/aircon/", 0) == 0) {
    AirConServer server;
    server.plugin = plugin_;
    server.file = config_.file;
    server.remotes = &remotes;
    server.answer = [](const json& value, int status) { return jsonResponse(value, status); };
    server.refuse = [](int status, const std::string& message) { return refuse(status, message); };
    server.text = [&](const char* key, std::string* value) {
      return getString(*body, key, value, &refusal);
    };
    server.number = [&](const char* key, size_t* value) {
      return getIndex(*body, key, value, &refusal);
    };
    server.flag = [&](const char* key) { return getFlag(*body, key); };
    server.has = [&](const char* key) { return body->contains(key); };
    server.fromPage = fromPage;
    server.refused = [&] { return refuse(refusal); };
    server.codeView = codeJson;
    server.save = [&](const StoredRemotes& changed, const EditResult& result) {
      return save(changed, result, true);
    };
    return airConPost(path, server);
  }

  std::string error;
  EditResult result;

  if (path == "/api/play") {
    size_t repeats = 1;
    if (body->contains("repeats") && !getIndex(*body, "repeats", &repeats, &refusal)) {
      return refuse(refusal);
    }
    if (repeats > 1000) return refuse(400, "\"repeats\" is 0 to 1000");
    PlayReport report;
    if (body->contains("code")) {
      // A code made in the page and not saved yet, sent as it will be once
      // it is: from a file of the remotes' names and device numbers (so
      // that a load opens what it opens) with the code as the one command.
      std::string code;
      std::string remoteName;
      std::string commandName;
      if (!getString(*body, "code", &code, &refusal) ||
          !getString(*body, "remote", &remoteName, &refusal) ||
          !getString(*body, "command", &commandName, &refusal)) {
        return refuse(refusal);
      }
      if (!madeCode(&code, &error)) return refuse(400, error);
      StoredRemotes trial;
      trial.repeatCount = remotes.repeatCount;
      for (const StoredRemote& remote : remotes.remotes) {
        StoredRemote& block = trial.remotes.emplace_back();
        block.name = remote.name;
        block.number1 = remote.number1;
        block.number2 = remote.number2;
        block.device = remote.device;
      }
      if (!putLearnedCode(&trial, remoteName, commandName, code, false, &result, &error)) {
        return refuse(400, error);
      }
      std::string temporary = host::newTempFile("irhost-play");
      if (temporary.empty() || !writeUserFile(temporary, writeStoredRemotes(trial)).written) {
        if (!temporary.empty()) host::removeFile(temporary);
        return refuse(500, "cannot write a file to send the code from in the temporary folder");
      }
      report = plugin_->play(temporary, remoteName, commandName, static_cast<int32_t>(repeats), 0);
      host::removeFile(temporary);
    } else {
      if (!find(true, false)) return refuse(refusal);
      const StoredRemote& block = remotes.remotes[shown.remote];
      if (remotes.find(block.name) != static_cast<long>(shown.remote)) {
        return refuseShadowedRemote(block.name);
      }
      const std::string& key = block.commands[shown.command].name;
      report = plugin_->play(config_.file, block.name, key, static_cast<int32_t>(repeats),
                             presses_.next(block.name, key));
    }
    return playAnswer(report);
  }

  if (path == "/api/rename") {
    bool ofCommand = body->contains("command");
    if (!find(ofCommand, true)) return refuse(refusal);
    std::string name;
    if (!getString(*body, "name", &name, &refusal)) return refuse(refusal);
    StoredRemotes changed = remotes;
    bool done = ofCommand ? renameCommand(&changed, shown.remote, shown.command, name, &result,
                                          &error)
                          : renameRemote(&changed, shown.remote, name, &result, &error);
    if (!done) return refuse(400, error);
    return save(changed, result, true);
  }

  if (path == "/api/delete") {
    bool ofCode = body->contains("code");
    bool ofCommand = ofCode || body->contains("command");
    if (!find(ofCommand, true)) return refuse(refusal);
    StoredRemotes changed = remotes;
    bool done = false;
    if (ofCode) {
      size_t code = 0;
      if (!getIndex(*body, "code", &code, &refusal)) return refuse(refusal);
      done = deleteCode(&changed, shown.remote, shown.command, code, &result, &error);
    } else {
      done = ofCommand ? deleteCommand(&changed, shown.remote, shown.command, &result, &error)
                       : deleteRemote(&changed, shown.remote, &result, &error);
    }
    if (!done) return refuse(400, error);
    return save(changed, result, true);
  }

  if (path == "/api/move") {
    bool ofCommand = body->contains("command");
    if (!find(ofCommand, true)) return refuse(refusal);
    StoredRemotes changed = remotes;
    bool done = false;
    if (ofCommand && body->contains("to")) {
      // To the end of another remote, wherever it stands now.
      size_t to = 0;
      if (!findRemoteNamed(*body, "to", *snapshot, &to, &refusal)) return refuse(refusal);
      done = moveCommand(&changed, shown.remote, shown.command, to, static_cast<size_t>(-1),
                         &result, &error);
    } else {
      // A new place in the list the page showed.
      if (!samePlaces()) return refuse(refusal);
      size_t position = 0;
      if (!getIndex(*body, "position", &position, &refusal)) return refuse(refusal);
      done = ofCommand ? moveCommand(&changed, shown.remote, shown.command, shown.remote, position,
                                     &result, &error)
                       : moveRemote(&changed, shown.remote, position, &result, &error);
    }
    if (!done) return refuse(400, error);
    return save(changed, result, true);
  }

  if (path == "/api/copy") {
    if (!find(true, true)) return refuse(refusal);
    size_t to = 0;
    if (!findRemoteNamed(*body, "to", *snapshot, &to, &refusal)) return refuse(refusal);
    std::string name;
    if (body->contains("name") && !getString(*body, "name", &name, &refusal)) {
      return refuse(refusal);
    }
    StoredRemotes changed = remotes;
    if (!copyCommand(&changed, shown.remote, shown.command, to, name, &result, &error)) {
      return refuse(400, error);
    }
    return save(changed, result, true);
  }

  if (path == "/api/device") {
    if (!find(false, true)) return refuse(refusal);
    size_t device = 0;
    if (!getIndex(*body, "device", &device, &refusal)) return refuse(refusal);
    StoredRemotes changed = remotes;
    if (!setDeviceNumber(&changed, shown.remote, static_cast<uint32_t>(std::min<size_t>(device, 9)),
                         &result, &error)) {
      return refuse(400, error);
    }
    return save(changed, result, true);
  }

  if (path == "/api/add") {
    // A command made in the page: a pasted Pronto code, or one encoded from
    // a protocol's parameters.
    std::string remoteName;
    std::string commandName;
    std::string code;
    if (!getString(*body, "remote", &remoteName, &refusal) ||
        !getString(*body, "command", &commandName, &refusal) ||
        !getString(*body, "code", &code, &refusal)) {
      return refuse(refusal);
    }
    if (!madeCode(&code, &error)) return refuse(400, error);
    StoredRemotes changed = remotes;
    if (!putLearnedCode(&changed, remoteName, commandName, code, false, &result, &error, "",
                        "Made")) {
      return refuse(400, error);
    }
    return save(changed, result, true);
  }

  if (path == "/api/undo") {
    std::optional<UndoStep> step = undo_.last();
    if (!step) {
      return refuse(409, "nothing to undo: no change of the page's since irhost serve started "
                         "is left to take back");
    }
    std::string version;
    if (!getVersion(*body, &version, &refusal)) return refuse(refusal);
    if (snapshot->version != step->after || version != step->after) {
      return stale("the file changed since \"" + step->said +
                   "\", and undoing that would lose what changed since; nothing changed, and "
                   "the page shows the file as it is" +
                   (step->copy.empty() ? std::string()
                                       : ". The file as it was before that change is kept in " +
                                             step->copy));
    }
    StoredRemotes before;
    if (!step->copy.empty()) {
      std::string bytes;
      if (!readUserFile(step->copy, &bytes, &error)) {
        return refuse(500, "the copy kept for Undo cannot be read: " + error);
      }
      before = readStoredRemotes(bytes);
    }
    HttpResponse response = save(before, {"Undone: " + step->said, "", true}, false);
    if (response.status == 200) undo_.undone();
    return response;
  }

  // The tab a learn is asked for by; "" for a caller that names none.
  std::string tab;
  if (path.rfind("/api/learn", 0) == 0 && body->contains("tab")) {
    if (!getString(*body, "tab", &tab, &refusal)) return refuse(refusal);
    if (tab.size() > 100) return refuse(400, "\"tab\" is a name of at most 100 characters");
  }

  if (path == "/api/learn") {
    std::string remoteName;
    std::string commandName;
    if (!getString(*body, "remote", &remoteName, &refusal) ||
        !getString(*body, "command", &commandName, &refusal)) {
      return refuse(refusal);
    }
    bool replace = getFlag(*body, "replace");
    long codeIndex = -1;
    std::string replaced;
    if (body->contains("code")) {
      // One code of a command of several is to be learned anew (as the
      // page showed it, where it sends the command's fingerprint): the
      // learn remembers which, and what it held, for its keep to check.
      if (!find(true, false)) return refuse(refusal);
      size_t code = 0;
      if (!getIndex(*body, "code", &code, &refusal)) return refuse(refusal);
      const StoredCommand& held = remotes.remotes[shown.remote].commands[shown.command];
      if (code >= held.codes.size()) {
        return refuse(409, held.name + " has no code " + std::to_string(code + 1) +
                               " now; the page shows it anew");
      }
      codeIndex = static_cast<long>(code);
      replaced = held.codes[code];
    } else {
      // Checked now, so that nobody presses a button for a name that cannot
      // be kept.
      StoredRemotes trial = remotes;
      if (!putLearnedCode(&trial, remoteName, commandName, "0000 006D 0000 0001 0001 0001",
                          replace, &result, &error)) {
        return refuse(400, error + (replace ? "" : " (learn it again to replace its code)"));
      }
    }
    std::lock_guard<std::mutex> lock(learnMutex_);
    collectLearnLocked();
    PluginOutcome outcome = plugin_->startLearn(commandName, &error);
    if (outcome == PluginOutcome::kBusy && plugin_->learnState().phase != LearnState::kWaiting) {
      // A learn ended between the look above and the start: its end is
      // taken, and the start tried once more.
      collectLearnLocked();
      outcome = plugin_->startLearn(commandName, &error);
    }
    if (outcome != PluginOutcome::kDone) {
      if (outcome == PluginOutcome::kBusy && learn_.id != 0 && !learn_.ended) {
        error = learn_.cancelled
                    ? "busy: the transceiver still waits out a learn that was cancelled (at "
                      "most " + std::to_string(kLearnLimitSeconds) + " s); try again then"
                    : learn_.tab == tab ? "busy: this page already waits for a button"
                                        : "busy: another tab of this page waits for a button; "
                                          "try again when it is done";
      }
      return refuse(503, error);
    }
    // A new learn of this tab's replaces the end of its last one.
    results_.erase(tab);
    learn_ = TabLearn();
    learn_.id = plugin_->learnState().id;
    learn_.tab = tab;
    learn_.remote = remoteName;
    learn_.command = commandName;
    learn_.replace = replace;
    learn_.codeIndex = codeIndex;
    learn_.replaced = replaced;
    return jsonResponse({{"ok", true}, {"limit", kLearnLimitSeconds}});
  }

  if (path == "/api/learn/cancel") {
    // The learn stops for the page at once; the plug-in takes no order to
    // stop, so its wait runs out by itself, and what it catches is thrown
    // away.
    std::lock_guard<std::mutex> lock(learnMutex_);
    collectLearnLocked();
    bool running = learn_.tab == tab && learn_.id != 0 && !learn_.ended;
    if (running) learn_.cancelled = true;
    bool dropped = results_.erase(tab) != 0;
    return jsonResponse(
        {{"ok", true},
         {"said", running || dropped ? "The learn was cancelled; the file is left as it was"
                                     : "No learn was under way; the file is left as it was"}});
  }

  if (path == "/api/learn/keep" || path == "/api/learn/discard") {
    TabLearn ended;
    {
      std::lock_guard<std::mutex> lock(learnMutex_);
      collectLearnLocked();
      auto found = results_.find(tab);
      if (found == results_.end() || found->second.phase != LearnState::kCaught) {
        return refuse(409, "this page has no learned code to keep (it was kept or thrown away "
                           "already)");
      }
      ended = found->second;
      if (path == "/api/learn/discard") {
        results_.erase(found);
        return jsonResponse({{"ok", true}, {"said", "The learned code was thrown away"}});
      }
    }
    StoredRemotes changed = remotes;
    if (ended.codeIndex >= 0) {
      // The code that the learn was to replace, wherever it stands now.
      size_t code = static_cast<size_t>(ended.codeIndex);
      bool put = false;
      for (size_t r = 0; r < changed.remotes.size() && !put; ++r) {
        if (changed.remotes[r].name != ended.remote) continue;
        std::vector<StoredCommand>& commands = changed.remotes[r].commands;
        for (size_t c = 0; c < commands.size() && !put; ++c) {
          if (commands[c].name == ended.command && code < commands[c].codes.size() &&
              commands[c].codes[code] == ended.replaced) {
            put = replaceCode(&changed, r, c, code, ended.code, &result, &error);
          }
        }
      }
      if (!put) {
        return refuse(409, "code " + std::to_string(code + 1) + " of " + ended.remote + " " +
                               ended.command + " is not the one this learn was to replace any "
                               "more (it changed or went since the learn began); nothing saved, "
                               "and the caught code waits: throw it away, or learn again");
      }
    } else if (!putLearnedCode(&changed, ended.remote, ended.command, ended.code, ended.replace,
                               &result, &error)) {
      return refuse(400, error);
    }
    HttpResponse response = save(changed, result, true);
    if (response.status == 200) {
      std::lock_guard<std::mutex> lock(learnMutex_);
      auto found = results_.find(tab);
      if (found != results_.end() && found->second.id == ended.id) results_.erase(found);
    }
    return response;
  }

  if (path == "/api/import") {
    auto files = body->find("files");
    if (files == body->end() || !files->is_array() || files->empty() || files->size() > 100) {
      return refuse(400, "\"files\" must list 1 to 100 files, each with a name and its bytes");
    }
    ImportOptions options;
    if (body->contains("remote")) {
      if (!getString(*body, "remote", &options.remote, &refusal)) return refuse(refusal);
      if (!options.remote.empty()) {
        std::string problem = remoteNameProblem(options.remote);
        if (!problem.empty()) return refuse(400, "the remote to import into: " + problem);
      }
    }
    if (body->contains("device")) {
      size_t device = 0;
      if (!getIndex(*body, "device", &device, &refusal)) return refuse(refusal);
      if (device > 8) return refuse(400, "\"device\" is 1 to 8, or 0 for none");
      options.device = static_cast<int32_t>(device);
    }
    options.replace = getFlag(*body, "replace");
    options.force = getFlag(*body, "force");
    SourceReader reader(options.remote);
    json progress = json::array();
    for (const json& file : *files) {
      if (!file.is_object() || !file.contains("name") || !file["name"].is_string() ||
          !file.contains("data") || !file["data"].is_string()) {
        return refuse(400, "each file needs a \"name\" and its bytes in \"data\" (base64)");
      }
      std::optional<std::string> bytes = base64Decode(file["data"].get<std::string>());
      if (!bytes) return refuse(400, "a file's \"data\" is not base64");
      // Only the name: nothing is ever opened by it.
      std::string name = fileNameOf(file["name"].get<std::string>());
      progress.push_back(progressLine(reader.add(name.empty() ? "unnamed" : name, *bytes)));
    }
    ImportedSources imported = reader.finish();
    std::string bytes;
    ChangeBase base;
    if (!readChangeBase(config_.file, &bytes, &base, &error)) return refuse(500, error);
    std::string other = notARemoteFile(fileName, findFileKind(bytes, servedAs));
    if (!other.empty()) return refuse(409, other + "; nothing imported");
    ImportPlan plan = planImport(fileName, bytes, imported, options);
    json out;
    out["progress"] = std::move(progress);
    json notes = json::array();
    for (const ImportNote& n : imported.notes) notes.push_back(describeImportNote(n));
    for (const ImportNote& n : plan.notes) notes.push_back(describeImportNote(n));
    out["notes"] = std::move(notes);
    out["total"] = totalLine(imported);
    out["errors"] = plan.errors;
    out["refused"] = plan.refusal != PlanRefusal::kNone;
    out["needsForce"] = plan.refusal == PlanRefusal::kFileProblems;
    out["changes"] = plan.changes();
    out["devicesChanged"] = plan.devicesChanged;
    out["summary"] = plan.changes() ? planSummary(plan, fileName)
                                    : "Nothing to import; " + fileName + " stays as it is";
    out["saved"] = false;
    if (!getFlag(*body, "apply") || plan.refusal != PlanRefusal::kNone || !plan.changes()) {
      return jsonResponse(out);
    }
    std::string version;
    if (!getVersion(*body, &version, &refusal)) return refuse(refusal);
    if (version != snapshot->version || fileVersion(base) != snapshot->version) {
      return stale("the file changed since the page showed it; nothing imported, and the page "
                   "shows it anew");
    }
    // What the plan expects the save to write is the changed file.
    std::string undoNote;
    if (std::optional<HttpResponse> refused =
            commit(base, {std::move(plan.expectedText), plan.remotesAfter, plan.repeatCount},
                   out["summary"].get<std::string>(), true, &version, &undoNote)) {
      return *refused;
    }
    out["version"] = version;
    out["saved"] = true;
    out["note"] = undoNote;
    return jsonResponse(out);
  }

  return refuse(404, "no such request: " + path);
}
