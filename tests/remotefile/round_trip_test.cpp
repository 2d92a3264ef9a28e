// Save then load gives back what was saved: random lists within the
// format's rules, and a file holding every real code of the corpus.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <iostream>
#include <random>
#include <string>
#include <vector>

#include "records/dev_table.h"
#include "remotefile/file_test_util.h"
#include "remotefile/remote_file.h"
#include "support/fake_driver.h"
#include "support/os_fake.h"
#include "support/records_util.h"
#include "tarvex_irorvel.h"

namespace {

struct Command {
  std::string name;
  std::vector<std::string> codes;
};
struct Remote {
  std::string name;
  uint32_t number1;
  uint32_t number2;
  int32_t device;
  std::vector<Command> commands;
};

// What dumpList gives for the list read back from a save of `remotes`:
// device numbers outside 1 to 8 come back as 0.
std::string expectedDump(const std::vector<Remote>& remotes) {
  std::string out;
  for (const Remote& r : remotes) {
    int32_t device = r.device >= 1 && r.device <= 8 ? r.device : 0;
    out += r.name + " " + std::to_string(r.number1) + " " + std::to_string(r.number2) + " dev " +
           std::to_string(device) + "\n";
    for (const Command& c : r.commands) {
      out += " " + c.name + "=";
      for (const std::string& code : c.codes) out += "[" + code + "]";
      out += "\n";
    }
  }
  return out;
}

RemoteRecord* buildList(const std::vector<Remote>& remotes) {
  RemoteRecord* head = nullptr;
  for (const Remote& r : remotes) {
    RemoteRecord* remote = newRemote(r.name, {}, r.number1, r.number2);
    for (const Command& c : r.commands) AddCommand(newCommand(c.name, c.codes), &remote->commands);
    AddRemote(remote, &head);
    SetDevNo(remote, r.device);
  }
  return head;
}

bool beginsWithKeyword(const std::string& name) {
  auto folded = [](const std::string& s, size_t n) {
    std::string f = s.substr(0, n);
    for (char& ch : f) {
      if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
    }
    return f;
  };
  return folded(name, 12) == "DEVICENUMBER" || folded(name, 11) == "REPEATCOUNT";
}

// Random lists within the format's rules: names are one token without
// blanks, CR or LF; code texts are non-empty without CR or LF, and may hold
// spaces and tabs anywhere; neither holds NUL or 0x1A.
class ListMaker {
 public:
  explicit ListMaker(uint32_t start) : random_(start) {}

  std::vector<Remote> list() {
    std::vector<Remote> remotes(below(6));
    for (size_t i = 0; i < remotes.size(); ++i) {
      Remote& r = remotes[i];
      r.name = token() + "#" + std::to_string(i);  // one table entry per remote
      r.number1 = static_cast<uint32_t>(random_());
      r.number2 = below(4) == 0 ? 0u : static_cast<uint32_t>(random_());
      const int32_t devices[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, -1};
      r.device = devices[below(11)];
      r.commands.resize(below(8));
      for (Command& c : r.commands) {
        do {
          c.name = token();
        } while (beginsWithKeyword(c.name));
        c.codes.resize(below(5) == 0 ? 0 : 1 + below(3));
        for (std::string& code : c.codes) code = text();
      }
    }
    return remotes;
  }

  uint32_t repeatCount() {
    const uint32_t counts[] = {0, 1, 2, 17, 63, 64, 100, 0xFFFFFFFFu};
    return counts[below(8)];
  }

 private:
  uint32_t below(uint32_t n) { return static_cast<uint32_t>(random_() % n); }

  char anyByteBut(const char* excluded) {
    for (;;) {
      char c = static_cast<char>(below(256));
      if (c != '\0' && c != '\x1A' && c != '\r' && c != '\n' && !strchr(excluded, c)) return c;
    }
  }

  std::string token() {
    std::string t(1 + below(12), ' ');
    for (char& c : t) c = below(4) == 0 ? anyByteBut(" \t") : static_cast<char>('!' + below(94));
    return t;
  }

  std::string text() {
    size_t length = below(20) == 0 ? 2000 + below(4000) : 1 + below(80);
    std::string t(length, ' ');
    for (char& c : t) {
      uint32_t kind = below(8);
      c = kind == 0   ? ' '
          : kind == 1 ? '\t'
          : kind == 2 ? anyByteBut("")
                      : "0123456789ABCDEF"[below(16)];
    }
    return t;
  }

  std::mt19937 random_;
};

class RoundTripTest : public ::testing::Test {
 protected:
  void TearDown() override {
    CloseDevice();
    curDeviceNumber = 0;
    curRepeatCount = 0;
  }
  OsFake os;
  FakeDriver driver;
  TempFolder folder;
};

TEST_F(RoundTripTest, RandomListsComeBackAsTheyWereSaved) {
  uint32_t start = 20250611;
  if (const char* given = std::getenv("TARVEX_RANDOM_START"))
    start = std::strtoul(given, nullptr, 10);
  std::cout << "random start value: " << start << " (set TARVEX_RANDOM_START to repeat another)\n";
  ListMaker maker(start);
  std::string path = folder.file("remotes.txt");

  for (int round = 0; round < 200; ++round) {
    SCOPED_TRACE("round " + std::to_string(round) + " of random start value " +
                 std::to_string(start));
    std::vector<Remote> remotes = maker.list();
    uint32_t repeats = maker.repeatCount();
    RemoteRecord* saved = buildList(remotes);
    curRepeatCount = repeats;
    ASSERT_EQ(SaveRemotes(saved, path.c_str()), 0);
    FreeRemotes(&saved);
    curRepeatCount = 12345;
    curDeviceNumber = 0;

    RemoteRecord* loaded = LoadRemotes(path.c_str());

    EXPECT_EQ(dumpList(loaded), expectedDump(remotes));
    if (!remotes.empty()) {
      EXPECT_EQ(curRepeatCount, repeats >= 1 && repeats <= 63 ? repeats : 0u);
      int32_t last = remotes.back().device;
      EXPECT_EQ(curDeviceNumber, last >= 1 && last <= 8 ? static_cast<uint32_t>(last) : 0u);
    }
    FreeRemotes(&loaded);
    CloseDevice();
    ASSERT_EQ(devNoCount(), 0u);
    ASSERT_EQ(os.liveBlocks(), 0u);
  }
}

TEST_F(RoundTripTest, EveryRealCodeComesBackFromOneFile) {
  std::vector<CorpusCode> corpus = loadCorpus();
  if (corpus.empty()) GTEST_SKIP() << "no IR corpus at " << corpusPath() << ": skipped";
  ASSERT_EQ(corpus.size(), 3267u);

  // One remote per source file; every tenth command also carries the next
  // code as a second one.
  std::vector<Remote> remotes;
  size_t longCodes = 0;
  for (size_t i = 0; i < corpus.size(); ++i) {
    if (remotes.empty() || corpus[i].source != corpus[i - 1].source) {
      remotes.push_back({"Remote" + std::to_string(remotes.size()),
                         0,
                         0,
                         static_cast<int32_t>(remotes.size() % 9),
                         {}});
    }
    Command command{"Button" + std::to_string(i), {corpus[i].code}};
    if (i % 10 == 0 && i + 1 < corpus.size()) command.codes.push_back(corpus[i + 1].code);
    remotes.back().commands.push_back(command);
    if (corpus[i].code.size() > 2046) ++longCodes;
  }
  EXPECT_GT(longCodes, 250u);
  RemoteRecord* saved = buildList(remotes);
  std::string path = folder.file("corpus.txt");
  ASSERT_EQ(SaveRemotes(saved, path.c_str()), 0);
  FreeRemotes(&saved);

  RemoteRecord* loaded = LoadRemotes(path.c_str());

  EXPECT_EQ(dumpList(loaded), expectedDump(remotes));
  FreeRemotes(&loaded);
}

}  // namespace
