// Pronto lists: the ways people write names and codes, codes over several
// lines, codes without names, and the writer's lists read back.
#include "irsignal/pronto_list.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

namespace irsignal {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Checks that names and Pronto codes are found in loosely written text, and that lists from
// writeProntoList survive readProntoList. The sample code here is the smallest used: its third and
// fourth words count the pairs, 1 + 0, so it is whole at 4 + 2 x 1 = 6 words. The cases lean on
// that sum to tell where a code starts, whether it goes on to the next line, and which words
// belong to a name. Entries and notes carry line numbers counted from 1.
const char kCode[] = "0000 006D 0001 0000 0156 00AB";

// Entries come first and notes after them, whatever their lines, so an expected list without notes
// also proves that there were none.
std::vector<std::string> describe(const ProntoList& list) {
  std::vector<std::string> lines;
  for (const ProntoListEntry& entry : list.entries) {
    lines.push_back(std::to_string(entry.line) + " [" + entry.name + "] " + entry.code);
  }
  for (const ProntoListNote& note : list.notes) {
    lines.push_back("note " + std::to_string(note.line) + ": " + note.text);
  }
  return lines;
}

// In "FADE 0000 006D 0001 ..." a code starting at FADE would have the counts 006D and 0001, 110
// pairs or 224 words, but only seven are there. Starting at 0000, the six words fit exactly.
TEST(ProntoList, ReadsANameAndACodeOnALineAsPeopleWriteThem) {
  struct Case {
    const char* line;
    const char* name;
    const char* code;
  } cases[] = {
      {"Power 0000 006D 0001 0000 0156 00AB", "Power", kCode},
      {"  Volume Up\t0000 006D 0001 0000 0156 00AB  ", "Volume Up", kCode},
      {"Mute: 0000 006D 0001 0000 0156 00AB", "Mute", kCode},
      {"Input = 0000 006D 0001 0000 0156 00AB", "Input", kCode},
      {"\"Channel +\",\"0000 006D 0001 0000 0156 00AB\"", "Channel +", kCode},
      {"Input: HDMI 1;0000 006D 0001 0000 0156 00AB", "Input: HDMI 1", kCode},
      // A name that ends in words of four hex digits: the pair counts say
      // where the code starts.
      {"FADE 0000 006D 0001 0000 0156 00AB", "FADE", kCode},
      {"Input 0001 0000 006D 0001 0000 0156 00AB", "Input 0001", kCode},
      {"\"0001\" 0000 006D 0001 0000 0156 00AB", "0001", kCode},
      {"power 0000 006d 0001 0000 0156 00ab", "power", "0000 006d 0001 0000 0156 00ab"},
      // Not a whole code: the whole run of hex words is taken, for the
      // Pronto reader to refuse.
      {"Bad 0000 006D 0003 0000 0156", "Bad", "0000 006D 0003 0000 0156"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    ProntoList list = readProntoList(c.line);
    // Must stop the test on failure, as entries[0] is read next.
    ASSERT_EQ(list.entries.size(), 1u);
    EXPECT_EQ(list.entries[0].name, c.name);
    EXPECT_EQ(list.entries[0].code, c.code);
    EXPECT_EQ(list.entries[0].line, 1);
    EXPECT_THAT(list.notes, IsEmpty());
  }
}

// A name may stand above its code with blank lines between, and serves one code only: the third
// code does not inherit "Power Off". Counts 0002 0000 call for eight words, so the first code
// takes four more from the next line. Comment and blank lines still count as lines.
TEST(ProntoList, ReadsNamesOnTheirOwnLineAndCodesOverSeveralLines) {
  ProntoList list = readProntoList(
      "Codes for the amplifier\n"
      "# from the maker's sheet\n"
      "Power On\n"
      "0000 006D 0002 0000\n"
      "  0156 00AB 0015 0E4A\n"
      "\n"
      "Power Off\n"
      "\n"
      "0000 006D 0001 0000 0156 00AB\n"
      "// no name for this one\n"
      "0000 006D 0001 0000 0156 00AC\n"
      "Sleep\n");
  EXPECT_THAT(describe(list),
              ElementsAre("4 [Power On] 0000 006D 0002 0000 0156 00AB 0015 0E4A",
                          "9 [Power Off] 0000 006D 0001 0000 0156 00AB",
                          "11 [3] 0000 006D 0001 0000 0156 00AC",
                          "note 1: text without a code below it: \"Codes for the amplifier\"",
                          "note 12: text without a code below it: \"Sleep\""));
}

TEST(ProntoList, NamesCodesWithoutNamesByTheirPlace) {
  ProntoList list = readProntoList(
      "0000 006D 0001 0000 0156 00AB\r\n"
      "0000 006D 0001 0000\r\n"
      "0156 00AC\r\n"
      "0000 006D 0002 0000 0156 00AD\r\n"  // two words short
      "0000 006D 0001 0000 0156 00AE\r"    // a whole code: not the missing words
      "0000 006D 0001 0000 0156 00AF");
  EXPECT_THAT(
      describe(list),
      ElementsAre("1 [1] 0000 006D 0001 0000 0156 00AB", "2 [2] 0000 006D 0001 0000 0156 00AC",
                  "4 [3] 0000 006D 0002 0000 0156 00AD", "5 [4] 0000 006D 0001 0000 0156 00AE",
                  "6 [5] 0000 006D 0001 0000 0156 00AF"));
}

// The names are ones that could be misread if written bare, such as "#1" as a comment or "0001" as
// part of the code. The empty name must come back empty, not as its place, 5.
TEST(ProntoList, WritesListsThatReadBackAsWritten) {
  std::vector<ProntoListEntry> entries = {
      {"Power", kCode, 0},
      {"Volume Up", kCode, 0},
      {"FADE", kCode, 0},
      {"#1", kCode, 0},
      {"", kCode, 0},
      {" padded ", kCode, 0},
      {"Input: HDMI", kCode, 0},
      {"0001", kCode, 0},
      {"say \"hi\"\tnow", "0000  006D\n0001 0000 0156 00AB", 0},
  };
  std::string text = writeProntoList(entries);
  // The inner find gives the end of the first line and the outer one that of the second, so
  // exactly two lines are compared. They show that plain names are written without quotes.
  EXPECT_EQ(text.substr(0, text.find('\n', text.find('\n') + 1) + 1),
            "Power 0000 006D 0001 0000 0156 00AB\n"
            "Volume Up 0000 006D 0001 0000 0156 00AB\n");
  ProntoList list = readProntoList(text);
  ASSERT_EQ(list.entries.size(), entries.size());
  for (size_t i = 0; i < entries.size(); ++i) {
    SCOPED_TRACE(entries[i].name);
    // Only the last name changes: its double quotes become single ones and its tab a space.
    EXPECT_EQ(list.entries[i].name, i + 1 < entries.size() ? entries[i].name : "say 'hi' now");
    EXPECT_EQ(list.entries[i].code, kCode);
    // The line break inside the last code must be gone, or its entry would take two lines.
    EXPECT_EQ(list.entries[i].line, static_cast<int>(i + 1));
  }
  EXPECT_THAT(list.notes, IsEmpty());
}

}  // namespace
}  // namespace irsignal
