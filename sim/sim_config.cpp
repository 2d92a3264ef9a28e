// Parsing the simulated driver's settings. Numbers are read by hand: the
// C runtimes of the two platforms disagree on the details.
#include "sim_config.h"

#include "sim_os.h"

namespace sim {

namespace {

// The names configFromEnvironment asks for, each behind kPrefix. CONFIG is not among them because
// it is read on its own, before these. A key that applyKey knows but this list lacks can be set
// from a file, not by its own variable.
const char* const kKeys[] = {
    "DEVICES",         "DRIVER_VERSION", "INTERFACE_VERSION", "LOG",
    "LEARN_QUEUE",     "LEARN_DELAY_MS", "FAIL_DRVINFO",      "OPEN_ERROR",
    "OPEN_RESULT_ZERO", "TRANSMIT_FAIL", "LEARN_FAIL",        "LEARN_IGNORE_ABORT_MS",
    "LEARN_NO_NUL"};

const char kPrefix[] = "TARVEX_SIM_";

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

std::string trim(const std::string& s) {
  size_t b = 0;
  size_t e = s.size();
  while (b < e && isBlank(s[b])) ++b;
  while (e > b && isBlank(s[e - 1])) --e;
  return s.substr(b, e - b);
}

std::string upper(std::string s) {
  for (char& c : s) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return s;
}

// Gives -1 for a digit outside the base as well: 'a' is 10 in base 16 but is refused in base 10.
int digitValue(char c, uint32_t base) {
  int d = -1;
  if (c >= '0' && c <= '9') d = c - '0';
  if (c >= 'a' && c <= 'f') d = c - 'a' + 10;
  if (c >= 'A' && c <= 'F') d = c - 'A' + 10;
  return d >= 0 && static_cast<uint32_t>(d) < base ? d : -1;
}

// An unsigned number of at most `max`: decimal, or hex after 0x (always hex
// when `hex` is set, with or without 0x).
bool parseNumber(const std::string& text, bool hex, uint64_t max, uint64_t* out) {
  std::string s = trim(text);
  uint32_t base = hex ? 16 : 10;
  size_t i = 0;
  // Asks for at least one character after the prefix. A bare "0x" keeps its base and fails at the
  // x.
  if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
    base = 16;
    i = 2;
  }
  if (i == s.size()) return false;
  uint64_t value = 0;
  for (; i < s.size(); ++i) {
    int d = digitValue(s[i], base);
    if (d < 0) return false;
    value = value * base + static_cast<uint64_t>(d);
    // Checked after each digit, so that the next multiplication starts from at most `max`. Even
    // for the largest limit passed here, UINT64_MAX / 16, value * 16 + 15 still fits in 64 bits.
    if (value > max) return false;
  }
  *out = value;
  return true;
}

bool parseU32(const std::string& text, bool hex, uint32_t* out) {
  uint64_t v = 0;
  if (!parseNumber(text, hex, 0xFFFFFFFFu, &v)) return false;
  *out = static_cast<uint32_t>(v);
  return true;
}

bool parseFlag(const std::string& text, bool* out) {
  std::string s = upper(trim(text));
  if (s == "1" || s == "YES" || s == "ON" || s == "TRUE") {
    *out = true;
  } else if (s == "0" || s == "NO" || s == "OFF" || s == "FALSE") {
    *out = false;
  } else {
    return false;
  }
  return true;
}

// Empty parts are dropped, so "a, ,b," gives a and b, and blank text gives an empty list.
std::vector<std::string> splitCommas(const std::string& text) {
  std::vector<std::string> parts;
  size_t start = 0;
  for (;;) {
    size_t comma = text.find(',', start);
    std::string part = trim(text.substr(start, comma == std::string::npos ? std::string::npos
                                                                           : comma - start));
    if (!part.empty()) parts.push_back(part);
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  return parts;
}

// The set is built aside and stored only when every part is a number other than 0. With "1,x" the
// call fails and `*out` keeps its old value.
bool parseCallSet(const std::string& text, CallSet* out) {
  CallSet set;
  if (upper(trim(text)) == "ALL") {
    set.all = true;
  } else {
    for (const std::string& part : splitCommas(text)) {
      uint64_t call = 0;
      if (!parseNumber(part, false, UINT64_MAX / 16, &call) || call == 0) return false;
      set.calls.push_back(call);
    }
  }
  *out = set;
  return true;
}

}  // namespace

bool CallSet::has(uint64_t call) const {
  if (all) return true;
  for (uint64_t c : calls) {
    if (c == call) return true;
  }
  return false;
}

// Off wins over a path, and an empty result stands for no log.
std::string logFile(const Config& config) {
  if (config.logOff) return std::string();
  if (!config.logPath.empty()) return config.logPath;
  return tempFolder() + "tarvexdrv-transmit.log";
}

// Environment variables and file lines both come through here, so a key may be in either case and
// with or without the prefix. The result is false for an unknown key or a refused value; a refused
// number, flag or call set leaves its setting as it was.
bool applyKey(Config* config, const std::string& rawKey, const char* rawValue) {
  std::string key = upper(trim(rawKey));
  if (key.compare(0, sizeof kPrefix - 1, kPrefix) == 0) key = key.substr(sizeof kPrefix - 1);
  std::string value = rawValue == nullptr ? std::string() : trim(rawValue);
  const Config defaults;
  Config& c = *config;

  // applyFile skips CONFIG lines, so these two functions call each other one level deep at most.
  if (key == "CONFIG") return value.empty() || applyFile(config, value);
  if (key == "DEVICES") {
    // Null restores the default devices, while an empty text means no devices at all.
    c.devices = rawValue == nullptr ? defaults.devices : splitCommas(value);
    return true;
  }
  if (key == "LOG") {
    // Upper case serves the comparison alone; the path keeps its letters. An empty value clears
    // both fields, which brings logFile back to the file in the temporary folder.
    c.logOff = upper(value) == "OFF";
    c.logPath = c.logOff ? std::string() : value;
    return true;
  }
  if (key == "LEARN_QUEUE") {
    c.learnQueue = value;
    return true;
  }

  // The rest take numbers, flags or call sets; empty means the default.
  bool empty = value.empty();
  if (key == "DRIVER_VERSION") {
    // The comma expression stores the default and yields true, so both arms of the conditional are
    // the result to return. The settings below use the same form.
    return empty ? (c.driverVersion = defaults.driverVersion, true)
                 : parseU32(value, false, &c.driverVersion);
  }
  if (key == "INTERFACE_VERSION") {
    return empty ? (c.interfaceVersion = defaults.interfaceVersion, true)
                 : parseU32(value, false, &c.interfaceVersion);
  }
  if (key == "LEARN_DELAY_MS") {
    return empty ? (c.learnDelayMs = defaults.learnDelayMs, true)
                 : parseU32(value, false, &c.learnDelayMs);
  }
  if (key == "LEARN_IGNORE_ABORT_MS") {
    return empty ? (c.learnIgnoreAbortMs = 0, true)
                 : parseU32(value, false, &c.learnIgnoreAbortMs);
  }
  if (key == "OPEN_ERROR") {
    if (empty || upper(value) == "OFF") {
      c.openError = 0;
      return true;
    }
    // Read as hex even without a prefix: 20000001 and 0x20000001 give the same code.
    return parseU32(value, true, &c.openError);
  }
  if (key == "FAIL_DRVINFO") {
    return empty ? (c.failDrvInfo = CallSet(), true) : parseCallSet(value, &c.failDrvInfo);
  }
  if (key == "TRANSMIT_FAIL") {
    return empty ? (c.transmitFail = CallSet(), true) : parseCallSet(value, &c.transmitFail);
  }
  bool* flag = key == "OPEN_RESULT_ZERO" ? &c.openResultZero
               : key == "LEARN_FAIL"     ? &c.learnFail
               : key == "LEARN_NO_NUL"   ? &c.learnNoNul
                                         : nullptr;
  if (flag == nullptr) return false;
  return empty ? (*flag = false, true) : parseFlag(value, flag);
}

// False means that the file could not be read. Lines with an unknown key or a refused value are
// passed over and the rest still apply; when a key comes twice, the later accepted line wins.
bool applyFile(Config* config, const std::string& path) {
  std::string text;
  if (!readFile(path, &text)) return false;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    // Trimming also removes the CR of a CR LF line end.
    std::string line = trim(text.substr(start, end - start));
    start = end + 1;
    if (line.empty() || line[0] == '#') continue;
    // Splits at the first '=', so a value may hold more of them. A '#' further along the line is
    // part of the value too.
    size_t eq = line.find('=');
    if (eq == std::string::npos) continue;
    std::string key = trim(line.substr(0, eq));
    if (upper(key) == "CONFIG" || upper(key) == "TARVEX_SIM_CONFIG") continue;  // no nesting
    std::string value = line.substr(eq + 1);
    applyKey(config, key, value.c_str());
  }
  return true;
}

// Later steps override earlier ones: the defaults, then the file, then the single variables. With
// DRIVER_VERSION=2640 in the file and TARVEX_SIM_DRIVER_VERSION=2500 in the environment, the
// result is 2500. A variable with a refused value leaves what the file set.
Config configFromEnvironment() {
  Config config;
  std::string value;
  if (getEnv("TARVEX_SIM_CONFIG", &value) && !value.empty()) applyFile(&config, value);
  for (const char* key : kKeys) {
    if (getEnv((std::string(kPrefix) + key).c_str(), &value)) applyKey(&config, key, value.c_str());
  }
  return config;
}

}  // namespace sim
