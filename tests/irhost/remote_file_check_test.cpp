// The remote-file check: what it reports on which line, and that a file it
// finds nothing in is one that a load and a save give back.
#include "files/remote_file_check.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "support/test_files.h"

namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

std::vector<int> linesOf(const std::vector<FileProblem>& findings) {
  std::vector<int> lines;
  for (const FileProblem& p : findings) lines.push_back(p.line);
  return lines;
}

const char kClean[] =
    "Receiver 0 0\n"
    "DeviceNumber 1\n"
    "RepeatCount 5\n"
    "Power 0000 006D 0001 0000 0156 00AB\n"
    "AllOff 0000 006D 0001 0000 0156 00AB\n"
    " 0 0 0000 006D 0001 0000 0015 0E4A\n"
    "Learning\n"
    "\n"
    "TV 7 4294967295\n"
    "DeviceNumber 2\n"
    "RepeatCount 5\n"
    "power 0000 006D 0001 0000 0156 00AB\n"
    "\n";

TEST(RemoteFileCheck, FindsNothingInAFileThatComesBackAsWritten) {
  // The same expectations, line numbers included, hold for LF and for CR LF line ends, so a
  // carriage return at a line's end must reach neither the names nor the findings.
  for (const std::string& content : {std::string(kClean), crlf(kClean)}) {
    FileScan scan = scanRemoteFile(content);
    EXPECT_THAT(scan.problems, IsEmpty());
    ASSERT_EQ(scan.remotes.size(), 2u);
    EXPECT_EQ(scan.remotes[0].name, "Receiver");
    EXPECT_EQ(scan.remotes[0].line, 1);
    EXPECT_THAT(scan.remotes[0].commands, ElementsAre("Power", "AllOff", "Learning"));
    EXPECT_EQ(scan.remotes[1].name, "TV");
    EXPECT_EQ(scan.remotes[1].line, 9);
    EXPECT_THAT(scan.remotes[1].commands, ElementsAre("power"));
  }
}

TEST(RemoteFileCheck, TheExampleFileIsClean) {
  const char* source = std::getenv("TARVEX_SOURCE_DIR");
  // Returning here also keeps a null pointer out of the std::string built on the next line.
  if (source == nullptr) GTEST_SKIP() << "TARVEX_SOURCE_DIR is not set";
  // Binary mode hands over the line ends as they are on disk; text mode on Windows would turn CR
  // LF into LF before the scan saw it.
  std::ifstream in(std::string(source) + "/examples/living-room.remotes", std::ios::binary);
  ASSERT_TRUE(in) << "no examples/living-room.remotes";
  // The extra parentheses around the first iterator are needed: without them this line would
  // declare a function instead of reading the stream.
  std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  FileScan scan = scanRemoteFile(content);
  EXPECT_THAT(scan.problems, IsEmpty());
  EXPECT_EQ(scan.remotes.size(), 3u);
}

// One row for both tables below, problems and notes. The content is a std::string, not a C string,
// so that a row can hold a NUL byte.
struct ProblemCase {
  const char* what;
  std::string content;
  std::vector<int> lines;  // the lines found, in order
  // Only the first finding's text is compared, as a substring; later findings are held to their
  // line numbers alone.
  const char* words;       // what the first finding says
};

// Checks `found` (the problems or the notes of a scan) against a case.
void expectFindings(const std::vector<FileProblem>& found, const ProblemCase& c) {
  // A non-fatal check, so the text is still compared when the lines differ. The guard below keeps
  // found[0] off an empty vector.
  EXPECT_EQ(linesOf(found), c.lines);
  if (!found.empty()) {
    EXPECT_THAT(found[0].text, HasSubstr(c.words));
  }
}

TEST(RemoteFileCheck, FindsEachKindOfProblemOnItsLine) {
  const ProblemCase cases[] = {
      {"remote name with a blank",
       "Living Room 0 0\nPower 0000\n\n",
       {1},
       "\"Living Room\" has a blank: the plug-in takes \"Living\""},
      {"header without numbers", "TV\nPower 0000\n\n", {1}, "lacks its two numbers"},
      {"header with one number", "TV 0\nPower 0000\n\n", {1}, "lacks its two numbers"},
      {"header numbers that change", "TV 01 -1\n\n", {1}, "not written back as they stand"},
      {"text after the header's numbers",
       "TV 0 0 spare\n\n",
       {1},
       "\"spare\" after the header's two numbers"},
      {"command names beginning with a keyword",
       "TV 0 0\nDeviceNumberUp 0000\nrepeatcountDown 0000\n\n",
       {2, 3},
       "\"DeviceNumberUp\" begins with the keyword DeviceNumber"},
      {"remote name used twice, with other device numbers",
       "TV 0 0\nDeviceNumber 1\n\nAmp 0 0\n\nTV 0 0\nDeviceNumber 2\n\n",
       {2},
       "\"TV\" is used again at line 6, and both remotes share that block's device number: "
       "this line comes back as \"DeviceNumber 2\""},
      {"remote name used twice, the earlier one without a device number",
       "TV 0 0\n\nTV 0 0\nDeviceNumber 2\n\n",
       {1},
       "this block has no DeviceNumber line, but the remote name \"TV\" is used again at line 3"},
      {"two blanks in a header", "R0  9 7\n\n", {1}, "the header comes back as \"R0 9 7\""},
      {"a blank after a header", "R0 9 7 \n\n", {1}, "the header comes back as \"R0 9 7\""},
      {"a setting's other spelling",
       "A 0 0\ndevicenumber\t03\nRepeatCount5\n\n",
       {2, 3},
       "the DeviceNumber line comes back as \"DeviceNumber 3\""},
      {"settings after a command",
       "A 0 0\nP x\nDeviceNumber 2\n\n",
       {3},
       "the DeviceNumber line stands after other lines of its block"},
      {"the repeat count before the device number",
       "A 0 0\nRepeatCount 5\nDeviceNumber 2\n\n",
       {2, 3},
       "the RepeatCount line stands after other lines"},
      {"a tab between a command and its code", "A 0 0\nP\tx\n\n", {2}, "a tab between"},
      {"a blank after a command without a code",
       "A 0 0\nStop \n\n",
       {2},
       "blanks after a command's name"},
      {"a last block without its empty line",
       "A 0 0\nP x\n",
       {2},
       "the last remote block has no empty line after it"},
      {"device numbers outside 1 to 8",
       "A 0 0\nDeviceNumber 0\n\nB 0 0\nDeviceNumber 9\nPower 0000\n\n"
       "C 0 0\nDeviceNumber -1\n\nD 0 0\nDeviceNumber 2\n\n",
       {2, 5, 9},
       "DeviceNumber 0 is outside 1 to 8"},
      {"last block's device number",
       "A 0 0\nDeviceNumber 12\n\n",
       {2, 2},
       "DeviceNumber 12 is outside 1 to 8"},
      {"repeat counts outside 1 to 63",
       "A 0 0\nRepeatCount 0\n\nB 0 0\nRepeatCount 64\n\n",
       {2, 5},
       "RepeatCount 0 is outside 1 to 63"},
      {"repeat counts that differ from the last block's",
       "A 0 0\nRepeatCount 5\n\nB 0 0\n\nC 0 0\nRepeatCount 7\n\n",
       {2, 4},
       "writes back RepeatCount 7 here"},
      {"a repeat count when the last block has none",
       "A 0 0\nRepeatCount 5\n\nB 0 0\n\n",
       {2},
       "writes back none here"},
      {"blank lines between blocks",
       "A 0 0\nP 0000\n\n\n \t\nB 0 0\nP 0000\n\n",
       {4, 5},
       "a blank line between remote blocks"},
      {"blank line before the first block",
       "\nA 0 0\n\n",
       {1},
       "a blank line between remote blocks"},
      {"setting without a number",
       "A 0 0\nDeviceNumber\n\n",
       {2},
       "a DeviceNumber line without a number"},
      {"a second device number",
       "A 0 0\nDeviceNumber 1\nDeviceNumber 2\n\n",
       {3},
       "a second DeviceNumber line in this block (the first is at line 2)"},
      {"last line without a line end", "A 0 0\nP 0000", {2}, "no line end"},
      {"further code not in the reader's form",
       "A 0 0\nP 0000 006D\n 0000 006D 0000\n\n",
       {3},
       "not in the form \" 0 0 <code>\""},
      {"further code after no command",
       "A 0 0\nDeviceNumber 1\n 0 0 0000\n\n",
       {3},
       "follows no command"},
      {"line of blanks inside a block",
       "A 0 0\n   \n\t\n\n",
       {2, 3},
       "a line of blanks inside a remote block"},
      {"NUL byte inside a line", std::string("A 0 0\nP 0000\0 0000\n\n", 20), {2}, "NUL"},
      {"carriage return inside a line", "A 0 0\nP 0000\r0000\n\n", {2}, "carriage return"},
      {"end-of-file byte with more after it", "A 0 0\n\x1a\nB 0 0\n\n", {2}, "0x1A"},
  };
  for (const ProblemCase& c : cases) {
    for (bool windowsLineEnds : {false, true}) {
      SCOPED_TRACE(std::string(c.what) + (windowsLineEnds ? " (CR LF)" : " (LF)"));
      // Only the problems are compared; notes that a row also raises go unchecked here.
      expectFindings(scanRemoteFile(windowsLineEnds ? crlf(c.content) : c.content).problems, c);
    }
  }
}

// Lines that come back byte for byte are no problem, however the plug-in
// reads them; the check notes what may surprise.
TEST(RemoteFileCheck, NotesLinesThatComeBackButReadOtherwiseThanTheyLook) {
  const ProblemCase cases[] = {
      {"command name with a blank",
       "TV 0 0\nVol Up 0000 006D 0000 0000\n\n",
       {2},
       "\"Vol Up\" has a blank: the plug-in takes \"Vol\""},
      {"remote name used twice",
       "TV 0 0\nPower 0000\n\nAmp 0 0\n\nTV 0 0\nMute 0000\n\n",
       {6},
       "\"TV\" is used twice (first at line 1)"},
  };
  for (const ProblemCase& c : cases) {
    SCOPED_TRACE(c.what);
    FileScan scan = scanRemoteFile(crlf(c.content));
    // This is the line between the two kinds: such content must raise a note and no problem, since
    // problems are what a change is refused for.
    EXPECT_THAT(scan.problems, IsEmpty());
    expectFindings(scan.notes, c);
  }
}

TEST(RemoteFileCheck, AnEndOfFileByteAtTheVeryEndLosesNothing) {
  EXPECT_THAT(scanRemoteFile("A 0 0\nP 0000\n\n\x1a").problems, IsEmpty());
}

}  // namespace

// A change refused for the file's problems shows them, but a file of
// another kind given by mistake (a problem on every line) shows the first
// twenty and a count of the rest, not thousands of lines.
TEST(RemoteFileCheck, ARefusalShowsTheFirstProblemsAndCountsTheRest) {
  struct Case {
    int remotes;
    size_t lines;
    const char* last;
  } cases[] = {{3, 3, "f:5: "}, {20, 20, "f:39: "}, {25, 21, "f: 5 more such lines"}};
  for (const Case& c : cases) {
    std::string text;
    for (int i = 0; i < c.remotes; ++i) text += "NoNumbers\r\n\r\n";
    FileScan scan = scanRemoteFile(text);
    ASSERT_GE(scan.problems.size(), static_cast<size_t>(c.remotes)) << c.remotes;
    // Cuts the list to one problem per remote, so that further findings cannot alter the counts.
    // The assertion before it ensures that resize only shortens and adds no blank entries.
    scan.problems.resize(static_cast<size_t>(c.remotes));
    std::vector<std::string> lines = problemLines("f", scan);
    // Must stop the test on failure, as back() on an empty vector is undefined.
    ASSERT_EQ(lines.size(), c.lines) << c.remotes;
    EXPECT_THAT(lines.back(), HasSubstr(c.last)) << c.remotes;
  }
}
