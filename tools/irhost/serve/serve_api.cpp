// The routes of the page's server. Each reads its arguments from the query
// or a JSON body, refuses what does not fit with 400 and a sentence that
// says why, and answers JSON. Remotes and commands are named by their place
// in the snapshot the page has (with its version); a change made against
// an older version is refused with 409, as the file changed meanwhile.
#include "serve/serve_api.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <nlohmann/json.hpp>
#include <optional>
#include <string_view>

#include "codes/code_description.h"
#include "codes/code_protocol.h"
#include "console.h"
#include "transfer/export_codes.h"
#include "files/file_edits.h"
#include "files/file_kind.h"
#include "transfer/import_plan.h"
#include "transfer/import_sources.h"
#include "transfer/name_rules.h"
#include "files/remote_file_check.h"
#include "codes/same_messages.h"
#include "serve/code_view.h"
#include "serve/page_files.h"
#include "serve/serve_os.h"

using json = nlohmann::json;

namespace {

// A refusal: the status and the sentence the page shows.
struct Refusal {
  int status;
  std::string message;
};

HttpResponse jsonResponse(const json& value, int status = 200) {
  HttpResponse response;
  response.status = status;
  // Names may hold bytes that are not UTF-8: they are shown with U+FFFD.
  response.body = value.dump(-1, ' ', false, json::error_handler_t::replace);
  return response;
}

HttpResponse refuse(int status, const std::string& message) {
  json body;
  body["error"] = message;
  return jsonResponse(body, status);
}

HttpResponse refuse(const Refusal& refusal) { return refuse(refusal.status, refusal.message); }

// --- The request's parts. ---------------------------------------------------

std::string lowerAscii(std::string text) {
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
  if (given.size() != secret.size() || secret.empty()) return false;
  unsigned char difference = 0;
  for (size_t i = 0; i < secret.size(); ++i) {
    difference |= static_cast<unsigned char>(given[i] ^ secret[i]);
  }
  return difference == 0;
}

// The host names the server answers to: it listens on the loopback address
// only, which a page reaches by these names.
bool isOwnHost(const std::string& host, uint16_t port) {
  std::string lower = lowerAscii(host);
  std::string suffix = ":" + std::to_string(port);
  for (const char* name : {"127.0.0.1", "localhost", "[::1]"}) {
    if (lower == name + suffix) return true;
  }
  return false;
}

bool isOwnOrigin(const std::string& origin, uint16_t port) {
  std::string lower = lowerAscii(origin);
  const std::string scheme = "http://";
  return lower.rfind(scheme, 0) == 0 && isOwnHost(lower.substr(scheme.size()), port);
}

// --- JSON bodies. -----------------------------------------------------------

// The body as a JSON object, or a refusal.
std::optional<json> bodyObject(const HttpRequest& request, Refusal* refusal) {
  json body = json::parse(request.body, nullptr, false);
  if (body.is_discarded() || !body.is_object()) {
    *refusal = {400, "the request's body is not a JSON object"};
    return std::nullopt;
  }
  return body;
}

bool getIndex(const json& body, const char* key, size_t* value, Refusal* refusal) {
  auto it = body.find(key);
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

bool getFlag(const json& body, const char* key) {
  auto it = body.find(key);
  return it != body.end() && it->is_boolean() && it->get<bool>();
}

// --- What the page shows. ---------------------------------------------------

std::string fileNameOf(const std::string& path) {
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
  row["line"] = command.line;
  json codes = json::array();
  for (const std::string& code : command.codes) codes.push_back(codeSummary(code));
  row["codes"] = std::move(codes);
  return row;
}

json remoteRow(const StoredRemotes& remotes, size_t index, uint32_t device) {
  const StoredRemote& remote = remotes.remotes[index];
  json row;
  row["index"] = index;
  row["name"] = remote.name;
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
  json fields = json::array();
  for (const FieldSpan& span : view.fields) {
    fields.push_back({{"label", span.label},
                      {"part", span.repeatPart ? "repeat" : "once"},
                      {"first", span.first},
                      {"last", span.last}});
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
  uint32_t bits = 0;
  int count = 0;
  size_t padding = 0;
  for (char c : text) {
    if (c == '=') {
      ++padding;
      continue;
    }
    int v = value(c);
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
    out += (u < 0x20 || u == 0x7F || std::strchr("/\\:*?\"<>|", c) != nullptr) ? '_' : c;
  }
  return out.empty() ? "remote" : out;
}

}  // namespace

HttpResponse tooLarge() {
  return refuse(413, "refused: the request is larger than the server takes");
}

size_t bodyLimitFor(const std::string& target) {
  return target.rfind("/api/import", 0) == 0 ? kMaxImportBodyBytes : kMaxBodyBytes;
}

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
    : config_(std::move(config)), plugin_(plugin), file_(config_.file) {}

std::string ServeApi::url() const {
  return "http://127.0.0.1:" + std::to_string(config_.port) + "/?token=" + config_.token;
}

std::optional<HttpResponse> ServeApi::admit(const HttpRequest& request) const {
  // The gate: another site's page (its Origin), a name that resolves to
  // this machine by another site's DNS (the Host), and anyone without the
  // token get nothing.
  if (!isOwnHost(request.host, config_.port)) {
    return refuse(403, "refused: the Host header is not this server's own (" +
                           std::to_string(config_.port) + " on 127.0.0.1 or localhost)");
  }
  if (!request.origin.empty() && !isOwnOrigin(request.origin, config_.port)) {
    return refuse(403, "refused: a request from another site's page");
  }
  Target target = parseTarget(request.target);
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
  if (get && (path == "/" || path == "/index.html" || path == "/page.js" || path == "/page.css")) {
    std::string name = path == "/" ? "index.html" : path.substr(1);
    const PageFile* page = findPageFile(name);
    if (page == nullptr) return refuse(404, "no such page file");
    HttpResponse response;
    response.body.assign(reinterpret_cast<const char*>(page->data), page->size);
    if (name == "index.html") {
      // The page's files are asked for with the token too; it is hex.
      std::string marker = "{{TOKEN}}";
      for (size_t at = response.body.find(marker); at != std::string::npos;
           at = response.body.find(marker, at)) {
        response.body.replace(at, marker.size(), config_.token);
      }
      response.contentType = "text/html; charset=utf-8";
    } else if (name == "page.js") {
      response.contentType = "text/javascript; charset=utf-8";
    } else {
      response.contentType = "text/css; charset=utf-8";
    }
    return response;
  }

  if (get && path == "/api/file") {
    bool changed = false;
    std::shared_ptr<const FileSnapshot> snapshot = file_.refresh(false, &changed);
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
      remotes.push_back(remoteRow(snapshot->remotes, i, devices[i]));
    }
    out["remotes"] = std::move(remotes);
    return jsonResponse(out);
  }

  if (get && path == "/api/version") {
    bool changed = false;
    std::shared_ptr<const FileSnapshot> snapshot = file_.refresh(false, &changed);
    return jsonResponse({{"version", snapshot->version}, {"exists", snapshot->exists}});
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
    return jsonResponse({{"version", snapshot->version},
                         {"remote", *remote},
                         {"total", commands.size()},
                         {"offset", offset},
                         {"commands", std::move(rows)}});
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
          line({{"remote", remoteRow(snapshot->remotes, cursor->remote, (*devices)[cursor->remote])}});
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
    std::shared_ptr<const FileSnapshot> snapshot = file_.current();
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

  if (get && path == "/api/learn") {
    LearnState state = plugin_->learnState();
    std::lock_guard<std::mutex> lock(learnMutex_);
    json out;
    static const char* const kPhases[] = {"idle", "waiting", "caught", "failed"};
    out["phase"] = kPhases[state.phase];
    out["id"] = state.id;
    out["elapsed"] = state.elapsedSeconds;
    out["limit"] = kLearnLimitSeconds;
    out["remote"] = learn_.id == state.id ? learn_.remote : "";
    out["command"] = learn_.id == state.id ? learn_.command : state.command;
    out["replace"] = learn_.id == state.id && learn_.replace;
    out["error"] = state.error;
    if (state.phase == LearnState::kCaught) out["code"] = codeJson(state.code);
    return jsonResponse(out);
  }

  if (!post) return refuse(404, "no such page or request: " + path);

  // --- Changes. -------------------------------------------------------------
  Refusal refusal{400, ""};
  std::optional<json> body = bodyObject(request, &refusal);
  if (!body) return refuse(refusal);

  std::shared_ptr<const FileSnapshot> snapshot = file_.current();
  const StoredRemotes& remotes = snapshot->remotes;
  auto fromPage = [&](size_t* remote, size_t* command, bool needCommand) -> bool {
    size_t version = 0;
    if (!getIndex(*body, "version", &version, &refusal)) return false;
    if (version != snapshot->version) {
      refusal = {409, "the file changed since the page showed it; the page shows it anew"};
      return false;
    }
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
  // Saves `changed`, of which the edit said `result`, through the plug-in,
  // unless the edit changes nothing, the file on disk is no longer the
  // snapshot's, or it holds lines that a save would not give back (the page
  // then offers to save all the same, as --force does). The page says what
  // the command of the same name says.
  auto save = [&](const StoredRemotes& changed, const EditResult& result) -> HttpResponse {
    std::string said = resultLine(result, fileName);
    if (!result.changes) {
      return jsonResponse({{"ok", true}, {"version", snapshot->version}, {"said", said},
                           {"note", ""}, {"changed", false}});
    }
    std::string bytes;
    ChangeBase base;
    std::string error;
    if (!readChangeBase(config_.file, &bytes, &base, &error)) return refuse(500, error);
    if (base.exists != snapshot->exists || base.hash != snapshot->hash) {
      return refuse(409, "the file changed on disk since the page showed it; nothing saved, and "
                         "the page shows it anew");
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
    PluginOutcome outcome = plugin_->save(config_.file, base, newFileOf(changed), &error);
    if (outcome == PluginOutcome::kBusy) return refuse(503, error);
    if (outcome != PluginOutcome::kDone) return refuse(500, error);
    bool fresh = false;
    std::shared_ptr<const FileSnapshot> saved = file_.refresh(true, &fresh);
    return jsonResponse({{"ok", true},
                         {"version", saved->version},
                         {"said", said},
                         {"note", result.note},
                         {"changed", true}});
  };

  size_t remote = 0;
  size_t command = 0;
  std::string error;
  EditResult result;

  if (path == "/api/play") {
    if (!fromPage(&remote, &command, true)) return refuse(refusal);
    size_t repeats = 1;
    if (body->contains("repeats") && !getIndex(*body, "repeats", &repeats, &refusal)) {
      return refuse(refusal);
    }
    if (repeats > 1000) return refuse(400, "\"repeats\" is 0 to 1000");
    const StoredRemote& block = remotes.remotes[remote];
    if (remotes.find(block.name) != static_cast<long>(remote)) {
      return refuse(400, "the plug-in finds a remote by its name, and an earlier remote of the "
                         "file is named " + block.name + " too: rename one to send this one");
    }
    PlayReport report = plugin_->play(config_.file, block.name, block.commands[command].name,
                                      static_cast<int32_t>(repeats));
    int status = report.outcome == PluginOutcome::kDone   ? 200
                 : report.outcome == PluginOutcome::kBusy ? 503
                                                          : 500;
    json out{{"ok", report.outcome == PluginOutcome::kDone}, {"sent", report.sent},
             {"said", report.said}};
    if (status != 200) out["error"] = report.said;
    return jsonResponse(out, status);
  }

  if (path == "/api/rename") {
    bool ofCommand = body->contains("command");
    if (!fromPage(&remote, &command, ofCommand)) return refuse(refusal);
    std::string name;
    if (!getString(*body, "name", &name, &refusal)) return refuse(refusal);
    StoredRemotes changed = remotes;
    bool done = ofCommand ? renameCommand(&changed, remote, command, name, &result, &error)
                          : renameRemote(&changed, remote, name, &result, &error);
    if (!done) return refuse(400, error);
    return save(changed, result);
  }

  if (path == "/api/delete") {
    bool ofCommand = body->contains("command");
    if (!fromPage(&remote, &command, ofCommand)) return refuse(refusal);
    StoredRemotes changed = remotes;
    bool done = ofCommand ? deleteCommand(&changed, remote, command, &result, &error)
                          : deleteRemote(&changed, remote, &result, &error);
    if (!done) return refuse(400, error);
    return save(changed, result);
  }

  if (path == "/api/move") {
    bool ofCommand = body->contains("command");
    if (!fromPage(&remote, &command, ofCommand)) return refuse(refusal);
    StoredRemotes changed = remotes;
    bool done = false;
    // A command goes to the end of another remote, or within its own to
    // the place given; with no place, where it is.
    size_t position = static_cast<size_t>(-1);
    if (body->contains("position") && !getIndex(*body, "position", &position, &refusal)) {
      return refuse(refusal);
    }
    if (ofCommand) {
      size_t to = 0;
      if (!getIndex(*body, "to", &to, &refusal)) return refuse(refusal);
      if (to >= remotes.remotes.size()) return refuse(404, "the file has no such remote");
      done = moveCommand(&changed, remote, command, to, position, &result, &error);
    } else {
      if (position == static_cast<size_t>(-1)) {
        return refuse(400, "\"position\" must be a whole number");
      }
      done = moveRemote(&changed, remote, position, &result, &error);
    }
    if (!done) return refuse(400, error);
    return save(changed, result);
  }

  if (path == "/api/device") {
    if (!fromPage(&remote, &command, false)) return refuse(refusal);
    size_t device = 0;
    if (!getIndex(*body, "device", &device, &refusal)) return refuse(refusal);
    StoredRemotes changed = remotes;
    if (!setDeviceNumber(&changed, remote, static_cast<uint32_t>(std::min<size_t>(device, 9)),
                         &result, &error)) {
      return refuse(400, error);
    }
    return save(changed, result);
  }

  if (path == "/api/learn") {
    std::string remoteName;
    std::string commandName;
    if (!getString(*body, "remote", &remoteName, &refusal) ||
        !getString(*body, "command", &commandName, &refusal)) {
      return refuse(refusal);
    }
    bool replace = getFlag(*body, "replace");
    // Checked now, so that nobody presses a button for a name that cannot
    // be kept.
    StoredRemotes trial = remotes;
    if (!putLearnedCode(&trial, remoteName, commandName, "0000 006D 0000 0001 0001 0001", replace,
                        &result, &error)) {
      return refuse(400, error + (replace ? "" : " (learn it again to replace its code)"));
    }
    PluginOutcome outcome = plugin_->startLearn(commandName, &error);
    if (outcome != PluginOutcome::kDone) return refuse(503, error);
    LearnState state = plugin_->learnState();
    std::lock_guard<std::mutex> lock(learnMutex_);
    learn_ = {state.id, remoteName, commandName, replace};
    return jsonResponse({{"ok", true}, {"id", state.id}, {"limit", kLearnLimitSeconds}});
  }

  if (path == "/api/learn/keep" || path == "/api/learn/discard") {
    LearnState state = plugin_->learnState();
    PendingLearn pending;
    {
      std::lock_guard<std::mutex> lock(learnMutex_);
      pending = learn_;
    }
    if (state.phase != LearnState::kCaught || pending.id != state.id) {
      return refuse(409, "there is no learned code to keep");
    }
    if (path == "/api/learn/discard") {
      plugin_->clearLearn();
      return jsonResponse({{"ok", true}, {"said", "The learned code was thrown away"}});
    }
    StoredRemotes changed = remotes;
    if (!putLearnedCode(&changed, pending.remote, pending.command, state.code, pending.replace,
                        &result, &error)) {
      return refuse(400, error);
    }
    HttpResponse response = save(changed, result);
    if (response.status == 200) plugin_->clearLearn();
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
    out["summary"] = plan.changes() ? planSummary(plan, fileName)
                                    : "Nothing to import; " + fileName + " stays as it is";
    out["saved"] = false;
    if (!getFlag(*body, "apply") || plan.refusal != PlanRefusal::kNone || !plan.changes()) {
      return jsonResponse(out);
    }
    size_t version = 0;
    if (!getIndex(*body, "version", &version, &refusal)) return refuse(refusal);
    if (version != snapshot->version || base.hash != snapshot->hash ||
        base.exists != snapshot->exists) {
      return refuse(409, "the file changed since the page showed it; nothing imported");
    }
    // What the plan expects the save to write is the changed file.
    PluginOutcome outcome = plugin_->save(
        config_.file, base, {std::move(plan.expectedText), plan.remotesAfter, plan.repeatCount},
        &error);
    if (outcome == PluginOutcome::kBusy) return refuse(503, error);
    if (outcome != PluginOutcome::kDone) return refuse(500, error);
    bool fresh = false;
    out["version"] = file_.refresh(true, &fresh)->version;
    out["saved"] = true;
    return jsonResponse(out);
  }

  return refuse(404, "no such request: " + path);
}
