// How well and how fast `irhost decode` names what real remotes send, measured
// on the shared corpus's captures.tsv (raw captures of real remotes, each with
// what the Flipper's and IRremoteESP8266's decoders say of it) against the
// decoding issue's targets: the share of captures named, agreement with the
// two other decoders, and the cost per code of a whole `irhost decode`
// process on the corpus's codes. It runs irhost as a user does, one process
// on a list of Pronto codes, so `--irhost=PATH` measures any build of it (an
// older one for before-and-after figures). Native only.
//
//   capture_bench [--irhost=PATH] [--baseline=PATH] [--runs=N] [--details=N] [--out=FILE]
//
// --baseline runs a second irhost on the same codes, interleaved with the
// first, and prints the ratio of their cost per code. --details lists the N
// most frequent disagreements of each kind; --out keeps irhost's answers,
// one line per capture.
//
// A capture becomes a Pronto learned code as codes.tsv's were made: the
// carrier word is round(10^6 / (f × 0.241246)), each duration the nearest
// whole number of carrier periods (1 to 0xFFFF), an odd count gets a final
// space of 100 ms, and everything is the part sent once.
//
// Names differ between the three conventions, so each answer is reduced to
// a protocol family (NEC's forms, Pioneer and the Flipper's NECext and
// Samsung32 are one family; IRremoteESP8266's SAMSUNG is NECx, NIKAI has
// RCA's layout, SANYO_LC7461 is Aiwa's...), and the Flipper's address and
// command to this tool's parameters (the Flipper's RCA sends its fields least
// significant bit first; its Kaseikyo command is the function byte and a
// nibble of the subdevice).
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "bench_files.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

using Capture = bench::CorpusCapture;
using bench::prontoOf;

// Runs `program decode -` with standard input from `input` and its output
// into `output`. The seconds of cpu it took; -1 when it could not be run.
double runDecode(const std::string& program, const fs::path& input, const fs::path& output) {
  std::vector<std::string> argv = {program, "decode", "-"};
  std::vector<char*> args;
  for (std::string& arg : argv) args.push_back(arg.data());
  args.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, input.c_str(), O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t child = -1;
  int spawned = posix_spawn(&child, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return -1;
  int status = 0;
  rusage usage{};
  if (wait4(child, &status, 0, &usage) != child || !WIFEXITED(status)) return -1;
  return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
}

std::vector<std::string> readLines(const fs::path& path) {
  std::vector<std::string> lines;
  std::istringstream in(bench::readFile(path));
  std::string line;
  while (std::getline(in, line)) lines.push_back(line);
  return lines;
}

// --- Answers reduced to families and parameters ---------------------------

// A protocol family: the messages that one frame layout carries, whatever
// the convention calls them.
std::string familyOfIrhost(const std::string& name) {
  static const std::map<std::string, std::string> kFamilies = {
      {"NEC1", "NEC"},
      {"NEC2", "NEC"},
      {"NEC1-f16", "NEC"},
      {"NEC2-f16", "NEC"},
      {"NECx1", "NEC"},
      {"NECx2", "NEC"},
      {"NECx-f16", "NEC"},
      {"NEC1-rnc", "NEC"},
      {"48-NEC1", "NEC"},
      {"48-NEC2", "NEC"},
      {"Pioneer", "NEC"},
      {"Pioneer-2Part", "NEC"},
      {"Apple", "NEC"},
      {"Roku", "NEC"},
      {"Tivo", "NEC"},
      {"Anthem", "NEC"},
      {"Aiwa", "Aiwa"},
      {"Aiwa2", "Aiwa"},
      {"RC5", "RC5"},
      {"RC5x", "RC5"},
      {"RC6", "RC6"},
      {"RC6-6-20", "RC6"},
      {"RC6-6-28", "RC6"},
      {"MCE", "RC6"},
      {"RC6-6-32", "RC6"},
      {"StreamZap", "RC5"},
      {"Sony12", "Sony"},
      {"Sony15", "Sony"},
      {"Sony20", "Sony"},
      {"Sony8", "Sony"},
      {"JVC", "JVC"},
      {"Kaseikyo", "Kaseikyo"},
      {"Panasonic", "Kaseikyo"},
      {"Panasonic2", "Kaseikyo"},
      {"Denon-K", "Kaseikyo"},
      {"JVC-48", "Kaseikyo"},
      {"Fujitsu", "Kaseikyo"},
      {"Fujitsu-56", "Kaseikyo"},
      {"Mitsubishi-K", "Kaseikyo"},
      {"Teac-K", "Kaseikyo"},
      {"SharpDVD", "Kaseikyo"},
      {"Kaseikyo56", "Kaseikyo"},
      {"JVC-56", "Kaseikyo"},
      {"Sharp", "Sharp"},
      {"Denon", "Sharp"},
      {"RCA", "RCA"},
      {"RCA-38", "RCA"},
      {"RCA-Old", "RCA"},
      {"Samsung36", "Samsung36"},
      {"Mitsubishi", "Mitsubishi"},
      {"XMP", "XMP"},
      {"XMP-1", "XMP"},
      {"XMP-2", "XMP"},
      {"G.I.Cable", "G.I.Cable"},
      {"RC-MM-12", "RC-MM"},
      {"RC-MM-24", "RC-MM"},
      {"RC-MM-32", "RC-MM"},
      {"Nokia", "RC-MM"},
      {"Nokia12", "RC-MM"},
      {"Nokia32", "RC-MM"},
      {"Symphony", "Symphony"},
      {"Bose", "Bose"},
      {"Thomson7", "Thomson"},
      {"ScAtl-6", "Emerson"},
      {"Sampo", "Emerson"},
      {"Audiovox", "Proton"},
      {"Metz19", "Metz"},
      {"Dish_Network", "Dish"},
      {"MilesTag2-Shot", "MilesTag2"},
      {"MilesTag2-Msg", "MilesTag2"},
  };
  auto found = kFamilies.find(name);
  return found != kFamilies.end() ? found->second : name;
}

std::string familyOfEsp(const std::string& answer) {
  std::istringstream words(answer);
  std::string name, bits;
  words >> name >> bits;
  int count = bits.rfind("bits=", 0) == 0 ? std::atoi(bits.c_str() + 5) : 0;
  if (name == "DENON") return count == 48 ? "Kaseikyo" : "Sharp";
  if (name == "LG") return count == 32 ? "NEC" : "LG";
  static const std::map<std::string, std::string> kFamilies = {
      {"NEC", "NEC"},
      {"NEC_LIKE", "NEC"},
      {"SAMSUNG", "NEC"},
      {"PIONEER", "NEC"},
      {"EPSON", "NEC"},
      {"SONY", "Sony"},
      {"RC5", "RC5"},
      {"RC5X", "RC5"},
      {"RC6", "RC6"},
      {"PANASONIC", "Kaseikyo"},
      {"SHARP", "Sharp"},
      {"JVC", "JVC"},
      {"MITSUBISHI", "Mitsubishi"},
      {"SAMSUNG36", "Samsung36"},
      {"NIKAI", "RCA"},
      {"AIWA_RC_T501", "Aiwa"},
      {"SANYO_LC7461", "Aiwa"},
      {"XMP", "XMP"},
      {"GICABLE", "G.I.Cable"},
      {"RCMM", "RC-MM"},
      {"SYMPHONY", "Symphony"},
      {"BOSE", "Bose"},
      {"SHERWOOD", "NEC"},
      {"SONY_38K", "Sony"},
      {"MITSUBISHI2", "Proton"},
      {"METZ", "Metz"},
      {"DISH", "Dish"},
      {"LUTRON", "Lutron"},
      {"MULTIBRACKETS", "Multibrackets"},
      {"ELITESCREENS", "EliteScreens"},
      {"DOSHISHA", "Doshisha"},
      {"ZEPEAL", "Zepeal"},
      {"INAX", "Inax"},
      {"MAGIQUEST", "MagiQuest"},
      {"LEGOPF", "LEGO-PF"},
      {"WOWWEE", "WowWee"},
      {"GORENJE", "Gorenje"},
      {"TOTO", "Toto"},
      {"ARRIS", "Arris"},
      {"MILESTAG2", "MilesTag2"},
      {"WHYNTER", "Whynter"},
      {"DAIKIN152", "Daikin AC"},
      {"DAIKIN160", "Daikin AC"},
      {"DAIKIN", "Daikin AC"},
      {"TEKNOPOINT", "TCL AC"},
      {"TCL112AC", "TCL AC"},
      {"GREE", "Gree AC"},
      {"KELVINATOR", "Gree AC"},
      {"HAIER_AC_YRW02", "Haier AC"},
      {"ELECTRA_AC", "Electra AC"},
      {"MITSUBISHI_HEAVY_88", "Mitsubishi Heavy AC"},
      {"COOLIX", "Coolix AC"},
      {"MIDEA", "Midea AC"},
      {"WHIRLPOOL_AC", "Whirlpool AC"},
      {"TRANSCOLD", "Transcold AC"},
  };
  auto found = kFamilies.find(name);
  return found != kFamilies.end() ? found->second : name;
}

// The families this tool's names reach, for "the protocols both know".
std::set<std::string> irhostFamilies() {
  std::set<std::string> families;
  for (const char* name : {"NEC1",         "Aiwa",           "RC5",
                           "RC6",          "Sony12",         "JVC",
                           "Kaseikyo",     "Sharp",          "RCA",
                           "Samsung36",    "Mitsubishi",     "XMP",
                           "G.I.Cable",    "RC-MM-12",       "Symphony",
                           "Bose",         "Proton",         "Metz19",
                           "Dish_Network", "Lutron",         "Multibrackets",
                           "EliteScreens", "Doshisha",       "Zepeal",
                           "Inax",         "MagiQuest",      "LEGO-PF",
                           "WowWee",       "Gorenje",        "Toto",
                           "Arris",        "MilesTag2-Shot", "Whynter",
                           "Daikin AC",    "TCL AC",         "Gree AC",
                           "Haier AC",     "Electra AC",     "Mitsubishi Heavy AC",
                           "Coolix AC"}) {
    families.insert(familyOfIrhost(name));
  }
  return families;
}

// An irhost answer: the protocol of its first message, and each message's
// parameters ("NEC1 D=4 S=251 F=8 (...)", "Pioneer D=165 S=90 F=11, then
// D=165 S=90 F=72": a message without a name has its predecessor's).
struct Named {
  std::string protocol;                // "" for unknown
  std::map<std::string, long> params;  // the first message's
  std::vector<std::pair<std::string, std::map<std::string, long>>> messages;
};

Named parseIrhost(const std::string& line) {
  Named named;
  if (line.rfind("unknown", 0) == 0 || line.rfind("not a Pronto", 0) == 0 || line.empty()) {
    return named;
  }
  std::istringstream words(line);
  std::string word, protocol;
  std::map<std::string, long> params;
  int depth = 0;
  auto flush = [&]() {
    if (!params.empty() || !protocol.empty()) named.messages.emplace_back(protocol, params);
    params.clear();
    protocol.clear();
  };
  if (line.find(" AC ") != std::string::npos && line.find(" AC ") < line.find(' ') + 4) {
    // An air conditioner's family: its two first words.
    named.protocol = line.substr(0, line.find(" AC ") + 3);
    named.messages.emplace_back(named.protocol, params);
    return named;
  }
  while (words >> word) {
    for (char c : word) depth += c == '(' ? 1 : c == ')' ? -1 : 0;
    if (word.front() == '(' || depth > 0 || word.back() == ')' ||
        word.find(')') != std::string::npos) {
      continue;
    }
    if (word == "then") continue;
    bool ends = word.back() == ',';
    if (ends) word.pop_back();
    size_t equals = word.find('=');
    if (equals == std::string::npos || equals == 0) {
      if (!params.empty()) break;
      protocol = word;
    } else {
      params.emplace(word.substr(0, equals), std::strtol(word.c_str() + equals + 1, nullptr, 10));
    }
    if (ends) flush();
  }
  flush();
  if (named.messages.empty()) return named;
  named.protocol = named.messages.front().first;
  named.params = named.messages.front().second;
  return named;
}

unsigned reversedBits(unsigned value, int width) {
  unsigned r = 0;
  for (int i = 0; i < width; ++i) r |= ((value >> i) & 1u) << (width - 1 - i);
  return r;
}

// The Flipper's first message: its family, and its command as this tool's
// F (-1 where it cannot be told).
struct FlipperSays {
  std::string protocol;
  std::string family;
  long f = -1;
};

FlipperSays parseFlipper(const std::string& answer) {
  FlipperSays says;
  std::istringstream words(answer.substr(0, answer.find(';')));
  std::string address, command;
  words >> says.protocol >> address >> command;
  static const std::map<std::string, std::string> kFamilies = {
      {"NEC", "NEC"},           {"NECext", "NEC"},    {"Samsung32", "NEC"}, {"Pioneer", "NEC"},
      {"NEC42", "Aiwa"},        {"NEC42ext", "Aiwa"}, {"RC5", "RC5"},       {"RC5X", "RC5"},
      {"RC6", "RC6"},           {"SIRC", "Sony"},     {"SIRC15", "Sony"},   {"SIRC20", "Sony"},
      {"Kaseikyo", "Kaseikyo"}, {"RCA", "RCA"}};
  auto found = kFamilies.find(says.protocol);
  says.family = found != kFamilies.end() ? found->second : says.protocol;
  unsigned long c = std::strtoul(command.c_str(), nullptr, 16);
  if (says.protocol == "NECext" || says.protocol == "NEC42ext") {
    // A 16-bit command whose high byte complements the low one is the plain
    // form's function; anything else is the 16-bit function itself.
    says.f = static_cast<long>((c >> 8) == (~c & 0xFF) ? c & 0xFF : c);
  } else if (says.protocol == "RC5X") {
    says.f = static_cast<long>(c + 64);
  } else if (says.protocol == "RCA") {
    says.f = static_cast<long>(reversedBits(static_cast<unsigned>(c), 8));
  } else if (says.protocol == "Kaseikyo") {
    says.f = static_cast<long>(((c >> 4) & 0x3F) |
                               (std::strtoul(address.c_str(), nullptr, 16) >> 24 << 6));
  } else {
    says.f = static_cast<long>(c);
  }
  return says;
}

// --- Measuring -------------------------------------------------------------

struct Tally {
  std::map<std::string, int> counts;
  std::map<std::string, std::string> example;
  void add(const std::string& what, const std::string& id) {
    if (++counts[what] == 1) example[what] = id;
  }
  void print(const char* title, int limit) const {
    if (counts.empty() || limit <= 0) return;
    std::vector<std::pair<int, std::string>> sorted;
    for (const auto& [what, count] : counts) sorted.emplace_back(-count, what);
    std::sort(sorted.begin(), sorted.end());
    std::printf("\n%s:\n", title);
    for (int i = 0; i < limit && i < static_cast<int>(sorted.size()); ++i) {
      const std::string& what = sorted[static_cast<size_t>(i)].second;
      std::printf("  %5d  %s  (e.g. %s)\n", -sorted[static_cast<size_t>(i)].first, what.c_str(),
                  example.at(what).c_str());
    }
  }
};

double percent(long part, long whole) { return whole == 0 ? 0 : 100.0 * part / whole; }

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values.empty() ? 0 : values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  std::string irhost = (bench::ownFolder() / "irhost").string();
  std::string baseline, outPath;
  int runs = 5, details = 0;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg.rfind("--irhost=", 0) == 0) {
      irhost = arg.substr(9);
    } else if (arg.rfind("--baseline=", 0) == 0) {
      baseline = arg.substr(11);
    } else if (arg.rfind("--runs=", 0) == 0) {
      runs = std::max(1, std::atoi(arg.c_str() + 7));
    } else if (arg.rfind("--details=", 0) == 0) {
      details = std::atoi(arg.c_str() + 10);
    } else if (arg.rfind("--out=", 0) == 0) {
      outPath = arg.substr(6);
    } else {
      std::fprintf(stderr,
                   "usage: capture_bench [--irhost=PATH] [--baseline=PATH] [--runs=N] "
                   "[--details=N] [--out=FILE]\n");
      return 2;
    }
  }
  fs::path corpus = bench::sourceDir() / ".." / "shared" / "ir-corpus";
  std::vector<Capture> captures = bench::corpusCaptures(corpus / "captures.tsv");
  if (captures.empty()) {
    std::printf("capture_bench: skipped: %s is not there\n",
                (corpus / "captures.tsv").string().c_str());
    return 0;
  }
  fs::path work = fs::temp_directory_path() / ("capture-bench-" + std::to_string(getpid()));
  fs::create_directories(work);
  {
    std::ofstream codes(work / "captures.txt", std::ios::binary);
    for (const Capture& c : captures) codes << prontoOf(c) << '\n';
  }
  double cpu = runDecode(irhost, work / "captures.txt", work / "answers.txt");
  std::vector<std::string> answers = readLines(work / "answers.txt");
  if (cpu < 0 || answers.size() != captures.size()) {
    std::fprintf(stderr, "capture_bench: %s decode gave %zu lines for %zu captures\n",
                 irhost.c_str(), answers.size(), captures.size());
    fs::remove_all(work);
    return 1;
  }
  if (!outPath.empty())
    fs::copy_file(work / "answers.txt", outPath, fs::copy_options::overwrite_existing);

  const std::set<std::string> ours = irhostFamilies();
  long named = 0, espNamed = 0, flipperNamed = 0, flipperAgrees = 0, shared = 0, sameFamily = 0;
  Tally unnamed, flipperDiffers, espDiffers;
  for (size_t i = 0; i < captures.size(); ++i) {
    const Capture& c = captures[i];
    Named n = parseIrhost(answers[i]);
    bool isNamed = !n.protocol.empty();
    named += isNamed;
    bool espNames = c.esp.rfind("UNKNOWN", 0) != 0;
    espNamed += espNames;
    if (!isNamed) {
      unnamed.add(espNames ? c.esp.substr(0, c.esp.find(" value")) : "(IRremoteESP8266 neither)",
                  c.id);
    }
    if (c.flipper != "unknown") {
      ++flipperNamed;
      // Agreement: irhost names that message among the messages it finds.
      FlipperSays says = parseFlipper(c.flipper);
      bool agrees = false;
      std::string protocol;
      for (const auto& [name, params] : n.messages) {
        if (!name.empty()) protocol = name;
        // The Flipper's Kaseikyo command is the frame's fifth byte, which
        // Fujitsu's layout calls S; its first Pioneer message is
        // Pioneer-2Part's F0; its NECext command of an Apple frame is the
        // third and fourth bytes, C | F << 1 and PairID (C a parity bit).
        auto at = [&params](const char* key) {
          auto found = params.find(key);
          return found == params.end() ? -1L : found->second;
        };
        long f = protocol == "Fujitsu" ? at("S") : protocol == "Pioneer-2Part" ? at("F0") : at("F");
        if (protocol == "Apple" && f >= 0 && at("PairID") >= 0) {
          f = f << 1 | at("PairID") << 8 | (says.f & 1);
        }
        agrees = agrees || (familyOfIrhost(protocol) == says.family && f >= 0 && f == says.f);
      }
      flipperAgrees += agrees;
      if (!agrees)
        flipperDiffers.add(says.protocol + " / " + (isNamed ? n.protocol : "unknown"), c.id);
    }
    if (isNamed && espNames) {
      std::string theirs = familyOfEsp(c.esp);
      std::string mine = familyOfIrhost(n.protocol);
      if (ours.count(theirs) != 0 && ours.count(mine) != 0) {
        ++shared;
        sameFamily += theirs == mine;
        if (theirs != mine)
          espDiffers.add(c.esp.substr(0, c.esp.find(' ')) + " / " + n.protocol, c.id);
      }
    }
  }
  long total = static_cast<long>(captures.size());
  std::printf("%s decode on captures.tsv: %ld captures\n", irhost.c_str(), total);
  std::printf(
      "  named by irhost:            %5ld  %5.1f %%   (target: >= 90 %% and more than "
      "IRremoteESP8266)\n",
      named, percent(named, total));
  std::printf("  named by IRremoteESP8266:   %5ld  %5.1f %%\n", espNamed, percent(espNamed, total));
  std::printf("  named by the Flipper:       %5ld  %5.1f %%\n", flipperNamed,
              percent(flipperNamed, total));
  std::printf(
      "  where the Flipper names a message, irhost the same family and command:\n"
      "                              %5ld of %ld  %5.1f %%   (target: >= 99 %%)\n",
      flipperAgrees, flipperNamed, percent(flipperAgrees, flipperNamed));
  std::printf(
      "  where both name a protocol both know, IRremoteESP8266 the same family:\n"
      "                              %5ld of %ld  %5.1f %%   (target: >= 97 %%)\n",
      sameFamily, shared, percent(sameFamily, shared));
  unnamed.print("Not named, by what IRremoteESP8266 says", details);
  flipperDiffers.print("The Flipper otherwise (Flipper / irhost)", details);
  espDiffers.print("IRremoteESP8266 otherwise (IRremoteESP8266 / irhost)", details);

  // Speed: the corpus's codes 20 times over, one irhost decode process.
  std::vector<bench::CorpusCode> codes = bench::corpusCodes();
  if (!codes.empty()) {
    {
      std::ofstream list(work / "codes.txt", std::ios::binary);
      for (int round = 0; round < 20; ++round) {
        for (const bench::CorpusCode& code : codes) list << code.pronto << '\n';
      }
    }
    long count = static_cast<long>(codes.size()) * 20;
    std::vector<double> mine, theirs;
    for (int run = 0; run < runs; ++run) {
      mine.push_back(runDecode(irhost, work / "codes.txt", work / "decoded.txt"));
      if (!baseline.empty()) {
        theirs.push_back(runDecode(baseline, work / "codes.txt", work / "decoded.txt"));
      }
    }
    double perCode = median(mine) / static_cast<double>(count) * 1e6;
    std::printf("\nSpeed: %ld corpus codes (%zu x 20) in one irhost decode, median of %d runs:\n",
                count, codes.size(), runs);
    std::printf("  %.3f s cpu, %.2f us per code   (target: no slower than before, about 7 us)\n",
                median(mine), perCode);
    if (!baseline.empty()) {
      double before = median(theirs) / static_cast<double>(count) * 1e6;
      std::printf("  %s: %.3f s cpu, %.2f us per code; ratio %.2f   (target: under 1)\n",
                  baseline.c_str(), median(theirs), before, perCode / before);
    }
  }
  fs::remove_all(work);
  return 0;
}
