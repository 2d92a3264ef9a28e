// How many of the shared corpus's air conditioner captures (ac-captures.tsv)
// irhost names, against IRremoteESP8266's verdict on each, and whether the
// settings it reads agree with what the button's name says where the name
// says one ("Cool_22", "Off", "Fan_high"). One table, by IRremoteESP8266's
// family: captures, named by it, named by irhost (and as which), and of
// those whose name states a setting, how many agree and disagree. The
// captures are a check, never a fit: nothing here changes what is read.
//
//   aircon_bench [--corpus=DIR] [--details=N]
//
// A last column counts the air conditioners' states whose settings, encoded
// again from the family's own starting state, give the same bytes (every
// bit that varies is a setting). --details lists up to N captures whose
// settings disagree with their button's name, N that IRremoteESP8266 names
// and irhost does not, and N states not encoded back.
//
// A capture is read as `irhost decode` reads it: made a Pronto learned code
// as capture_bench makes one, then read by irsignal::readCode. Last, the
// cost of reading them: µs per capture, the median of 5 passes.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "bench_files.h"
#include "irsignal/captures.h"
#include "irsignal/protocols.h"

namespace {

namespace fs = std::filesystem;

using Capture = bench::CorpusCapture;
using bench::prontoOf;

// What a button's name says of the setting: each part "" where it says
// nothing of it.
struct Stated {
  std::string power, mode, fan;
  int temp = 0;
  bool any() const { return !power.empty() || !mode.empty() || !fan.empty() || temp != 0; }
};

// The name cut into words at anything but a letter or a digit, and between
// letters and digits ("Cool22" is "cool" "22"), in lower case.
std::vector<std::string> wordsOf(const std::string& name) {
  std::vector<std::string> words;
  std::string word;
  auto kind = [](char c) { return std::isdigit(static_cast<unsigned char>(c)) ? 1 : std::isalpha(static_cast<unsigned char>(c)) ? 2 : 0; };
  for (size_t i = 0; i <= name.size(); ++i) {
    char c = i < name.size() ? name[i] : ' ';
    if (!word.empty() && kind(c) != kind(word.back())) {
      words.push_back(word);
      word.clear();
    }
    if (kind(c) != 0) word += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  return words;
}

const std::string* speedWord(const std::string& w) {
  static const std::map<std::string, std::string> kSpeeds = {
      {"low", "low"},   {"lo", "low"},        {"min", "low"},   {"1", "low"},
      {"med", "medium"}, {"mid", "medium"},   {"medium", "medium"}, {"middle", "medium"},
      {"2", "medium"},  {"high", "high"},     {"hi", "high"},   {"max", "high"},
      {"3", "high"},    {"auto", "auto"}};
  auto it = kSpeeds.find(w);
  return it == kSpeeds.end() ? nullptr : &it->second;
}

Stated statedBy(const std::string& button) {
  std::vector<std::string> w = wordsOf(button);
  Stated s;
  auto has = [&](const char* word) { return std::find(w.begin(), w.end(), word) != w.end(); };
  bool power = has("power") || has("pwr");
  if ((w.size() == 1 && w[0] == "off") || (power && has("off")) || has("poweroff")) s.power = "off";
  if ((w.size() == 1 && w[0] == "on") || (power && has("on")) || has("poweron")) s.power = "on";
  for (size_t i = 0; i < w.size(); ++i) {
    const std::string& x = w[i];
    if (x == "cool" || x == "cold" || x == "cooling") s.mode = "cool";
    if (x == "heat" || x == "hot" || x == "heating") s.mode = "heat";
    if (x == "dry" || x == "dh" || x == "dehum" || x == "dehumidify") s.mode = "dry";
    // "Auto" says the mode only where nothing else is named with it
    // ("3D_Auto", "Auto_clean" are other settings').
    bool plain = true;
    for (const std::string& y : w) {
      plain = plain && (y == "auto" || y == "mode" || y == "c" ||
                        std::isdigit(static_cast<unsigned char>(y[0])));
    }
    if (x == "auto" && plain) s.mode = "auto";
    // A lone "Fan" may be the fan's button: only "fan mode" and "fan only"
    // say the mode.
    bool next = i + 1 < w.size();
    if (x == "fan" && next && (w[i + 1] == "mode" || w[i + 1] == "only")) s.mode = "fan";
    if (x == "mode" && next && w[i + 1] == "fan") s.mode = "fan";
    bool speedAfter = i + 2 < w.size() && w[i + 2] == "speed";  // "Fan_3speed": a kind of fan
    if ((x == "fan" || x == "speed") && i + 1 < w.size() && speedWord(w[i + 1]) != nullptr &&
        !speedAfter) {
      s.fan = *speedWord(w[i + 1]);
    }
    if (std::isdigit(static_cast<unsigned char>(x[0]))) {
      int v = std::atoi(x.c_str());
      bool afterFan = i > 0 && (w[i - 1] == "fan" || w[i - 1] == "speed");
      bool hours = i + 1 < w.size() && (w[i + 1] == "h" || w[i + 1] == "hr" || w[i + 1] == "hour");
      if (v >= 16 && v <= 32 && !afterFan && !hours) s.temp = v;
    }
  }
  return s;
}

// A family's fan word as one of auto, low, medium, high (or "" for others).
std::string speedClass(const std::string& word) {
  if (word == "auto" || word == "auto0") return "auto";
  if (word == "min" || word == "low" || word == "1") return "low";
  if (word == "medium" || word == "med" || word == "2" || word == "lowmedium") return "medium";
  if (word == "high" || word == "max" || word == "3" || word == "4" || word == "5") return "high";
  return "";
}

std::string settingOf(const irsignal::AirConState& a, const char* name) {
  for (const irsignal::AirConSetting& s : a.settings) {
    if (s.name == name) return s.value;
  }
  return "";
}

// Whether the settings read agree with what the name states: -1 no, 1 yes,
// 0 where they have nothing in common to compare.
int agreement(const Stated& stated, const irsignal::AirConState& a, std::string* why) {
  int compared = 0;
  bool off = settingOf(a, "power") == "off";
  auto check = [&](const char* what, const std::string& want, const std::string& got) {
    if (want.empty() || got.empty()) return true;
    ++compared;
    if (want == got) return true;
    *why += std::string(what) + " " + got + " not " + want + "; ";
    return false;
  };
  bool ok = check("power", stated.power, settingOf(a, "power"));
  if (!off) {
    ok = check("mode", stated.mode, settingOf(a, "mode")) && ok;
    std::string temp = settingOf(a, "temp");
    if (stated.temp != 0 && !temp.empty()) {
      ok = check("temp", std::to_string(stated.temp),
                 std::to_string(static_cast<int>(std::atof(temp.c_str())))) &&
           ok;
    }
    ok = check("fan", stated.fan, speedClass(settingOf(a, "fan"))) && ok;
  }
  return compared == 0 ? 0 : ok ? 1 : -1;
}

struct Row {
  size_t captures = 0, espNamed = 0, named = 0, stated = 0, agree = 0, disagree = 0;
  size_t states = 0, encodedBack = 0;  // air conditioners' states, and those its settings give again
  std::map<std::string, size_t> as;  // what irhost named them
};

}  // namespace

int main(int argc, char** argv) {
  fs::path corpus = bench::sourceDir() / ".." / "shared" / "ir-corpus";
  size_t details = 0;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a.rfind("--corpus=", 0) == 0) {
      corpus = a.substr(9);
    } else if (a.rfind("--details=", 0) == 0) {
      details = std::strtoul(a.c_str() + 10, nullptr, 10);
    } else {
      std::fprintf(stderr, "usage: aircon_bench [--corpus=DIR] [--details=N]\n");
      return 2;
    }
  }
  std::vector<Capture> captures = bench::corpusCaptures(corpus / "ac-captures.tsv");
  if (captures.empty()) {
    std::printf("aircon_bench: no %s; nothing to measure\n",
                (corpus / "ac-captures.tsv").string().c_str());
    return 0;
  }
  std::map<std::string, Row> rows;
  Row total;
  std::vector<std::string> disagreements, missed, unencoded;
  for (const Capture& c : captures) {
    std::string esp = c.esp.substr(0, c.esp.find(' '));
    Row& row = rows[esp];
    irsignal::Reading reading;
    std::string error;
    bool read = irsignal::readCode(prontoOf(c), &reading, &error);
    bool named = read && reading.named();
    std::string as = !named                           ? ""
                     : reading.airCon.family != nullptr ? reading.airCon.family
                                                        : irsignal::protocolInfo(reading.decoded.message.protocol).name;
    for (Row* r : {&row, &total}) {
      ++r->captures;
      if (esp != "UNKNOWN") ++r->espNamed;
      if (named) {
        ++r->named;
        ++r->as[as];
      }
    }
    if (!named && esp != "UNKNOWN" && missed.size() < details) {
      missed.push_back(c.id + " " + c.source + " " + c.button + ": " + c.esp.substr(0, 60));
    }
    if (named && reading.airCon.family != nullptr) {
      // The settings read, encoded again from the family's own state, give
      // the same bytes where every bit that varies is a setting.
      irsignal::AirConState again;
      irsignal::Signal signal;
      std::string why;
      bool back = irsignal::encodeAirCon(reading.airCon.family, reading.airCon.settings, &again,
                                         &signal, &why) &&
                  again.bytes == reading.airCon.bytes;
      for (Row* r : {&row, &total}) {
        ++r->states;
        r->encodedBack += back;
      }
      if (!back && unencoded.size() < details) {
        std::string hex;
        for (uint8_t b : reading.airCon.bytes) {
          char h[4];
          std::snprintf(h, sizeof h, "%02X", b);
          hex += h;
        }
        std::string got;
        for (uint8_t b : again.bytes) {
          char h[4];
          std::snprintf(h, sizeof h, "%02X", b);
          got += h;
        }
        unencoded.push_back(c.id + " " + reading.airCon.family + " " + hex + " gives " + got +
                            " " + why);
      }
    }
    Stated stated = statedBy(c.button);
    if (!named || reading.airCon.family == nullptr || !stated.any()) continue;
    std::string why;
    int agrees = agreement(stated, reading.airCon, &why);
    if (agrees == 0) continue;
    for (Row* r : {&row, &total}) {
      ++r->stated;
      ++(agrees > 0 ? r->agree : r->disagree);
    }
    if (agrees < 0 && disagreements.size() < details) {
      disagreements.push_back(c.id + " " + c.button + ": " + why + "(" +
                              irsignal::airConSettingsText(reading.airCon.settings) + ")");
    }
  }
  std::printf("%-22s %8s %8s %8s %8s %8s %8s %8s  %s\n", "IRremoteESP8266", "captures",
              "it names", "irhost", "stated", "agree", "disagree", "enc.back", "irhost names them");
  auto print = [](const std::string& name, const Row& r) {
    std::string as;
    for (const auto& [family, count] : r.as) {
      as += (as.empty() ? "" : ", ") + family + (count != r.named ? " " + std::to_string(count) : "");
    }
    std::string back = r.states == 0 ? "" : std::to_string(r.encodedBack) + "/" + std::to_string(r.states);
    std::printf("%-22s %8zu %8zu %8zu %8zu %8zu %8zu %8s  %s\n", name.c_str(), r.captures,
                r.espNamed, r.named, r.stated, r.agree, r.disagree, back.c_str(),
                as.size() > 60 ? "(several)" : as.c_str());
  };
  for (const auto& [name, row] : rows) print(name, row);
  print("all", total);
  for (const std::string& d : disagreements) std::printf("disagrees: %s\n", d.c_str());
  for (const std::string& m : missed) std::printf("not named: %s\n", m.c_str());
  for (const std::string& u : unencoded) std::printf("not encoded back: %s\n", u.c_str());

  std::vector<std::string> codes;
  for (const Capture& c : captures) codes.push_back(prontoOf(c));
  std::vector<double> passes;
  for (int pass = 0; pass < 5; ++pass) {
    auto start = std::chrono::steady_clock::now();
    for (const std::string& code : codes) {
      irsignal::Reading reading;
      std::string error;
      irsignal::readCode(code, &reading, &error);
    }
    std::chrono::duration<double, std::micro> took = std::chrono::steady_clock::now() - start;
    passes.push_back(took.count() / static_cast<double>(codes.size()));
  }
  std::sort(passes.begin(), passes.end());
  std::printf("\nReading: %zu captures, %.2f us per capture (median of 5 passes)\n", codes.size(),
              passes[2]);
  return 0;
}
