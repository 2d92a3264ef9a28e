// Export to the three formats, and export then import: each format gives
// the codes back as far as it can hold them, and says where it cannot.
#include "transfer/export_codes.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "export_round_trip.h"
#include "support/test_files.h"

namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

// Den holds the cases the tests below count on. Scene has a further code on the line that begins
// with a space, and since a command Scene_2 exists already, that code has to go out as Scene_3.
// Learning has no code and Macro has text that is not hex, so Den gives four codes and Lamp one.
// The fifth word differs between Den's codes, so a swapped code shows.
const char kFile[] =
    "Den 0 0\n"
    "Power 0000 006D 0001 0000 0022 0BB8\n"
    "Scene 0000 006D 0001 0000 0011 0BB8\n"
    " 0 0 0000 006D 0001 0000 0044 0BB8\n"
    "Scene_2 0000 006D 0001 0000 0033 0BB8\n"
    "Learning\n"
    "Macro power;mute\n"
    "\n"
    "Lamp 0 0\n"
    "On 0000 006D 0001 0000 0022 0BB8\n"
    "\n";

// Each refusal is tied to its exact wording, and a refused export must leave the text empty. An
// empty remote name asks for the whole file, which Flipper and Pronto refuse when it has two
// remotes.
TEST(ExportCodes, SaysWhyThereIsNothingToWrite) {
  StoredRemotes file = readStoredRemotes(kFile);
  StoredRemotes empty = readStoredRemotes("");
  struct Case {
    const StoredRemotes* file;
    const char* remote;
    ExportFormat format;
    ExportRefusal refusal;
    const char* error;
  } cases[] = {
      {&file, "Attic", ExportFormat::kLirc, ExportRefusal::kNoSuchRemote,
       "den.remotes has no remote Attic"},
      {&empty, "", ExportFormat::kLirc, ExportRefusal::kNoRemotes, "den.remotes has no remotes"},
      {&file, "", ExportFormat::kFlipper, ExportRefusal::kChooseARemote,
       "a Flipper .ir file holds one remote, and den.remotes has 2 (Den, Lamp): choose one"},
      {&file, "", ExportFormat::kPronto, ExportRefusal::kChooseARemote,
       "a Pronto list holds one remote, and den.remotes has 2 (Den, Lamp): choose one"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.error);
    ExportResult result = exportCodes(*c.file, "den.remotes", c.remote, c.format);
    EXPECT_EQ(result.refusal, c.refusal);
    EXPECT_EQ(result.error, c.error);
    EXPECT_EQ(result.text, "");
  }
  EXPECT_EQ(exportCodes(file, "den.remotes", "Lamp", ExportFormat::kPronto).refusal,
            ExportRefusal::kNone);
  ExportFormat format;
  EXPECT_TRUE(exportFormatFromName("flipper", &format));
  EXPECT_EQ(format, ExportFormat::kFlipper);
  EXPECT_FALSE(exportFormatFromName("csv", &format));
}

// The further code stands straight after the first code of its command, so Scene_3 comes before
// Scene_2. The number skips 2 because the file's own names are reserved first, even one that
// stands later.
TEST(ExportCodes, WritesFurtherCodesAsCommandsOfTheirOwnAndLeavesOutWhatIsNoCode) {
  ExportResult result =
      exportCodes(readStoredRemotes(kFile), "den.remotes", "Den", ExportFormat::kPronto);
  ASSERT_EQ(result.error, "");
  EXPECT_EQ(result.text,
            "Power 0000 006D 0001 0000 0022 0BB8\n"
            "Scene 0000 006D 0001 0000 0011 0BB8\n"
            "Scene_3 0000 006D 0001 0000 0044 0BB8\n"
            "Scene_2 0000 006D 0001 0000 0033 0BB8\n");
  EXPECT_THAT(
      result.notes,
      ElementsAre("Den Scene: code 2 of 2 is written as Scene_3", "Den Learning: no code: left out",
                  "Den Macro: the code is not a Pronto learned code (a group is not "
                  "four hex digits): left out"));
  // Only Learning and Macro count as left out; Scene's renamed code is among the four written.
  EXPECT_EQ(exportSummary(result, ExportFormat::kPronto),
            "Exported 1 remote, 4 codes (Pronto list); 2 left out");
}

TEST(ExportCodes, NotesWhatALircdConfCannotHoldOncePerRemote) {
  ExportResult result =
      exportCodes(readStoredRemotes(kFile), "den.remotes", "", ExportFormat::kLirc);
  EXPECT_EQ(result.remotes, 2u);
  EXPECT_EQ(result.codes, 5u);
  // Each code in kFile has one once pair and no repeat pair (words 0001 0000), so Den's four keys
  // share a single note, which spells out three names. Contains leaves room for other notes of
  // this export.
  EXPECT_THAT(result.notes,
              ::testing::Contains("Den (4 keys: Power, Scene, Scene_3, ...): no repeat part: LIRC "
                                  "sends the once part again while the key is held"));
}

// A remote file's 56 kHz and 10 kHz codes (carrier words 004A and 019F,
// 56015 and 9988 Hz) were written with those carriers, which the Flipper
// refuses in a raw signal, and with it the whole file.
TEST(ExportCodes, GivesTheFlipperCarriersItLoads) {
  // A carrier in Hz is 1000000 / (word * 0.241246): 006D is 109, which gives 38029. That one
  // passes unchanged and without a note, so the two notes expected below are for Guide and Slow
  // alone.
  const char file[] =
      "Box 0 0\n"
      "Guide 0000 004A 0002 0000 0010 0020 0010 0BB8\n"
      "Slow 0000 019F 0002 0000 0010 0020 0010 0BB8\n"
      "Middle 0000 006D 0002 0000 0010 0020 0010 0BB8\n";
  ExportResult result =
      exportCodes(readStoredRemotes(file), "box.remotes", "", ExportFormat::kFlipper);
  EXPECT_THAT(result.text, HasSubstr("name: Guide\ntype: raw\nfrequency: 56000\n"));
  EXPECT_THAT(result.text, HasSubstr("name: Slow\ntype: raw\nfrequency: 10000\n"));
  EXPECT_THAT(result.text, HasSubstr("name: Middle\ntype: raw\nfrequency: 38029\n"));
  EXPECT_THAT(result.notes,
              ElementsAre(HasSubstr("Box Guide: carrier 56015 Hz written as 56000 Hz"),
                          HasSubstr("Box Slow: carrier 9988 Hz written as 10000 Hz")));
  EXPECT_EQ(result.codes, 3u);
}

// Export then import of a hand-written file and of the project's example,
// in every format.
TEST(ExportCodes, ExportThenImportGivesTheCodesBackInEveryFormat) {
  std::vector<std::pair<std::string, std::string>> files = {{"den.remotes", kFile}};
  std::string example = sourceFile("examples/living-room.remotes");
  if (!example.empty()) files.emplace_back("living-room.remotes", readFile(example));
  for (const auto& [name, bytes] : files) {
    SCOPED_TRACE(name);
    StoredRemotes file = readStoredRemotes(bytes);
    for (ExportFormat format :
         {ExportFormat::kLirc, ExportFormat::kFlipper, ExportFormat::kPronto}) {
      expectRoundTrip(file, format);
    }
  }
  // Skipping comes last so that the hand-written file has been through every format by then,
  // whether or not the example was found.
  if (example.empty()) GTEST_SKIP() << "TARVEX_SOURCE_DIR is not set: the example was left out";
}

}  // namespace
