// The import's plan, saved the way irhost saves every change but with the
// plug-in's core in this process: the new file staged and loaded by
// LoadRemotes (StagedRemotes), one SaveRemotes. The saved file must be the
// one the plan expects, with every remote of the file kept, device numbers
// where they belong and the file's repeat count.
#include "transfer/import_plan.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "files/file_change.h"
#include "remotefile/remote_file.h"
#include "support/fake_driver.h"
#include "support/os_fake.h"
#include "support/records_util.h"
#include "support/test_files.h"
#include "tarvex_irorvel.h"

namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Four codes that differ in their text, so a code that ends up under the wrong command shows in
// the saved file. kCodeD also has another carrier word.
const char kCodeA[] = "0000 006D 0001 0000 0022 0BB8";
const char kCodeB[] = "0000 006D 0001 0000 0011 0BB8";
const char kCodeC[] = "0000 006D 0001 0000 0044 0BB8";
const char kCodeD[] = "0000 0068 0001 0000 0018 03D4";

// Two remotes, the second with a further code, the file's repeat count in
// every block (as a save writes it).
const std::string kFile = std::string() +
                          "Receiver 0 0\r\n"
                          "DeviceNumber 1\r\n"
                          "RepeatCount 5\r\n"
                          "Power " +
                          kCodeA +
                          "\r\n"
                          "Mute " +
                          kCodeA +
                          "\r\n"
                          "\r\n"
                          "TV 7 4\r\n"
                          "DeviceNumber 2\r\n"
                          "RepeatCount 5\r\n"
                          "Power " +
                          kCodeB +
                          "\r\n"
                          "Input " +
                          kCodeB +
                          "\r\n"
                          " 0 0 " +
                          kCodeC +
                          "\r\n"
                          "\r\n";

// What a test gives as a source, in the order the source would list it.
struct SourceRemote {
  std::string name;
  std::vector<std::pair<std::string, std::string>> commands;  // name, code
};

ImportedSources importedOf(const std::vector<SourceRemote>& remotes) {
  ImportedSources sources;
  for (const SourceRemote& remote : remotes) {
    // The reference holds until the next emplace_back, which may move the vector's elements; it is
    // used up within this round.
    ImportedRemote& imported = sources.remotes.emplace_back();
    imported.name = remote.name;
    imported.file = "src.conf";
    imported.line = 1;
    int line = 2;
    for (const auto& [name, code] : remote.commands) {
      imported.commands.push_back({name, code, "src.conf", line++, {}});
    }
  }
  return sources;
}

// The notes as the user reads them, in the plan's order.
std::vector<std::string> notesOf(const ImportPlan& plan) {
  std::vector<std::string> lines;
  for (const ImportNote& note : plan.notes) lines.push_back(describeImportNote(note));
  return lines;
}

// One action for each planned remote, in the order of the plan.
std::vector<RemoteAction> actionsOf(const ImportPlan& plan) {
  std::vector<RemoteAction> actions;
  for (const PlannedRemote& remote : plan.remotes) actions.push_back(remote.action);
  return actions;
}

class ImportPlanTest : public ::testing::Test {
 protected:
  // The core keeps its device and its current numbers in globals that outlive a test, so they are
  // reset here. Without this, one test's repeat count could show up in the file another test
  // saves. This runs while the fakes are still alive, since members are destroyed later.
  void TearDown() override {
    CloseDevice();
    curDeviceNumber = 0;
    curRepeatCount = 0;
  }

  // Saves the plan's file as irhost saves a change, with the core's
  // exports, and gives back the file as saved. `file` unset: no such file.
  std::string runImport(const std::optional<std::string>& file, const ImportPlan& plan) {
    std::string path = folder.file("remotes.txt");
    if (file) writeFile(path, *file);
    {
      StagedRemotes staged(&core);
      std::string error;
      EXPECT_TRUE(staged.load({plan.expectedText, plan.remotesAfter, plan.repeatCount}, &error))
          << error;
      EXPECT_EQ(SaveRemotes(staged.head(), path.c_str()), 0);
    }
    return readFile(path);
  }

  PluginApi core = [] {
    PluginApi api;
    api.LoadRemotes = &LoadRemotes;
    api.SaveRemotes = &SaveRemotes;
    api.FreeRemotes = &FreeRemotes;
    return api;
  }();
  OsFake os;
  FakeDriver driver;
  TempFolder folder;
};

// The file's blocks before its last one, and its last one (TV).
const std::string kFileHead = kFile.substr(0, kFile.find("TV 7 4"));
// Built from kFile, which is defined earlier in the same file and so is initialized before it.
// Together the two pieces give kFile again without a gap.
const std::string kFileLast = kFile.substr(kFile.find("TV 7 4"));

// A load opens the transceiver of the file's last block: new remotes go
// before it, so that an import leaves TV on the transceiver it had.
TEST_F(ImportPlanTest, NewRemotesGoBeforeTheLastBlockWithTheRepeatCountAndTheGivenDeviceNumber) {
  ImportedSources sources = importedOf({{"Fan", {{"Power", kCodeD}, {"Speed", kCodeC}}}});
  for (int32_t device : {0, 3}) {
    SCOPED_TRACE("--device " + std::to_string(device));
    ImportOptions options;
    options.device = device;
    ImportPlan plan = planImport("remotes.txt", kFile, sources, options);
    ASSERT_EQ(plan.refusal, PlanRefusal::kNone);
    EXPECT_THAT(actionsOf(plan), ElementsAre(RemoteAction::kAdd));
    std::string expected = kFileHead + "Fan 0 0\r\n" + (device == 3 ? "DeviceNumber 3\r\n" : "") +
                           "RepeatCount 5\r\nPower " + kCodeD + "\r\nSpeed " + kCodeC + "\r\n\r\n" +
                           kFileLast;
    EXPECT_EQ(plan.expectedText, expected);
    // Nothing opens Tarvex-3 as long as the last block names Tarvex-2.
    if (device == 3) {
      EXPECT_THAT(notesOf(plan),
                  ElementsAre("remotes.txt: --device 3: a load of remotes.txt does not open "
                              "Tarvex-3, so Fan cannot send through it: the "
                              "plug-in opens Tarvex, and as it loads a file the transceiver that "
                              "the file's last block (TV) names (Tarvex-2)"));
    } else {
      EXPECT_THAT(plan.notes, IsEmpty());
    }
    EXPECT_EQ(runImport(kFile, plan), expected);
    EXPECT_EQ(planSummary(plan, "remotes.txt"),
              "Imported into remotes.txt: 1 remote added; 2 commands added");
  }
}

TEST_F(ImportPlanTest, ARemoteWhoseNameTheFileHasIsKeptOutUnlessReplaced) {
  // One name the file has and one it does not, so a single plan shows that a remote kept out does
  // not hold up the others.
  ImportedSources sources = importedOf({{"TV", {{"Power", kCodeD}}}, {"Fan", {{"Power", kCodeD}}}});
  ImportPlan kept = planImport("remotes.txt", kFile, sources, {});
  EXPECT_THAT(actionsOf(kept), ElementsAre(RemoteAction::kKeep, RemoteAction::kAdd));
  EXPECT_THAT(notesOf(kept),
              ElementsAre("src.conf:1: remote TV is not imported: remotes.txt has a remote TV "
                          "already (--replace replaces its commands; --remote TV adds to them)"));
  EXPECT_EQ(runImport(kFile, kept), kept.expectedText);
  // The one command of the source's TV; Fan's command is imported and not counted here.
  EXPECT_EQ(kept.commandsKeptOut, 1u);

  // Replaced, TV keeps its place, its numbers and its device number.
  ImportOptions options;
  // The same sources again, now with permission to replace the remote of the same name.
  options.replace = true;
  ImportPlan replaced = planImport("remotes.txt", kFile, sources, options);
  EXPECT_THAT(actionsOf(replaced), ElementsAre(RemoteAction::kReplace, RemoteAction::kAdd));
  std::string tv =
      std::string("TV 7 4\r\nDeviceNumber 2\r\nRepeatCount 5\r\nPower ") + kCodeD + "\r\n\r\n";
  // TV's old commands are gone, Input and its further code included, and only the source's Power
  // is left. Fan still goes before TV, so TV remains the last block.
  EXPECT_EQ(replaced.expectedText,
            kFileHead + "Fan 0 0\r\nRepeatCount 5\r\nPower " + kCodeD + "\r\n\r\n" + tv);
  EXPECT_EQ(runImport(kFile, replaced), replaced.expectedText);

  // With --device, the replaced remote takes that number too.
  options.device = 4;
  // Still with replace set from above; the new device number goes over the 2 that TV had.
  ImportPlan moved = planImport("remotes.txt", kFile, sources, options);
  EXPECT_NE(moved.expectedText.find("TV 7 4\r\nDeviceNumber 4\r\n"), std::string::npos);
  EXPECT_EQ(runImport(kFile, moved), moved.expectedText);
}

// Two ways to end with nothing to do: the remote is kept out because of its name, or its one
// command clashes with a command already in the remote it should join.
TEST_F(ImportPlanTest, NothingImportedLeavesNothingToSave) {
  ImportedSources sources = importedOf({{"TV", {{"Power", kCodeD}}}});
  ImportPlan plan = planImport("remotes.txt", kFile, sources, {});
  EXPECT_FALSE(plan.changes());
  // Without changes the expected text is the file as it was, byte for byte.
  EXPECT_EQ(plan.expectedText, kFile);
  ImportOptions merge;
  merge.remote = "TV";
  EXPECT_FALSE(planImport("remotes.txt", kFile, sources, merge).changes());
}

TEST_F(ImportPlanTest, CommandsGoIntoTheRemoteNamedByTheOptionAndClashesAreKeptOrReplaced) {
  ImportedSources sources =
      importedOf({{"TV", {{"Input", kCodeD}, {"Guide", kCodeD}, {"Power", kCodeC}}}});
  ImportOptions options;
  options.remote = "TV";
  ImportPlan kept = planImport("remotes.txt", kFile, sources, options);
  EXPECT_THAT(actionsOf(kept), ElementsAre(RemoteAction::kMerge));
  EXPECT_THAT(notesOf(kept),
              ElementsAre("src.conf:2: command Input is not imported: remote TV of remotes.txt "
                          "has it already (--replace replaces its code)",
                          "src.conf:4: command Power is not imported: remote TV of remotes.txt "
                          "has it already (--replace replaces its code)"));
  EXPECT_EQ(kept.expectedText, kFile.substr(0, kFile.size() - 2) + "Guide " + kCodeD + "\r\n\r\n");
  EXPECT_EQ(runImport(kFile, kept), kept.expectedText);

  // Replaced in place, its further code gone with it; --device moves TV.
  options.replace = true;
  options.device = 8;
  ImportPlan replaced = planImport("remotes.txt", kFile, sources, options);
  EXPECT_EQ(replaced.commandsReplaced, 2u);
  EXPECT_EQ(replaced.expectedText, kFile.substr(0, kFile.find("TV 7 4")) +
                                       "TV 7 4\r\nDeviceNumber 8\r\nRepeatCount 5\r\nPower " +
                                       kCodeC + "\r\nInput " + kCodeD + "\r\nGuide " + kCodeD +
                                       "\r\n\r\n");
  EXPECT_EQ(runImport(kFile, replaced), replaced.expectedText);
  EXPECT_EQ(planSummary(replaced, "remotes.txt"),
            "Imported into remotes.txt: 0 remotes added; 1 command added, 2 replaced");
  // Which says plainly that TV's own commands change transceiver too.
  EXPECT_THAT(replaced.devicesChanged, ElementsAre("TV"));
  EXPECT_THAT(notesOf(replaced),
              ElementsAre("remotes.txt:7: remote TV's device number changes from 2 (Tarvex-2) to "
                          "8 (Tarvex-8): the commands it has already send through Tarvex-8 then "
                          "too"));
  // Into the file's first remote, whose transceiver then opens no more.
  options.remote = "Receiver";
  options.device = 3;
  ImportPlan first =
      planImport("remotes.txt", kFile, importedOf({{"Receiver", {{"Guide", kCodeD}}}}), options);
  EXPECT_THAT(first.devicesChanged, ElementsAre("Receiver"));
  EXPECT_THAT(notesOf(first),
              ElementsAre("remotes.txt:1: remote Receiver's device number changes from 1 "
                          "(Tarvex) to 3 (Tarvex-3): the commands it has already send through "
                          "Tarvex-3 then too",
                          "remotes.txt: --device 3: a load of remotes.txt does not open Tarvex-3, "
                          "so Receiver cannot send through it, the commands the file has "
                          "already as well as the imported ones: the plug-in opens Tarvex, and "
                          "as it loads a file the transceiver that the file's last block (TV) "
                          "names (Tarvex-2)"));
}

TEST_F(ImportPlanTest, OfANameUsedTwiceTheFirstRemoteTakesTheCommandsAndBothShareADevice) {
  // Neither block has a RepeatCount line, and none may appear in the saved file.
  std::string file = std::string("TV 0 0\r\nDeviceNumber 2\r\nPower ") + kCodeA +
                     "\r\n\r\nTV 0 0\r\nDeviceNumber 3\r\nPower " + kCodeB + "\r\n\r\n";
  ImportedSources sources = importedOf({{"TV", {{"Mute", kCodeC}}}});
  ImportOptions options;
  options.remote = "TV";
  options.force = true;  // the check reports the two device numbers
  ImportPlan plan = planImport("remotes.txt", file, sources, options);
  // The plug-in keeps one device number per name: the later block's.
  std::string expected = std::string("TV 0 0\r\nDeviceNumber 3\r\nPower ") + kCodeA + "\r\nMute " +
                         kCodeC + "\r\n\r\nTV 0 0\r\nDeviceNumber 3\r\nPower " + kCodeB +
                         "\r\n\r\n";
  // Mute goes into the first block, the one a search by name finds, while DeviceNumber 3 appears
  // in both.
  EXPECT_EQ(plan.expectedText, expected);
  EXPECT_EQ(runImport(file, plan), expected);
}

TEST_F(ImportPlanTest, AMissingOrEmptyFileGetsTheImportedRemotesAlone) {
  ImportedSources sources = importedOf({{"Fan", {{"Power", kCodeD}}}, {"Lamp", {{"On", kCodeA}}}});
  // The device number goes to each imported remote, here both Fan and Lamp.
  ImportOptions options;
  options.device = 2;
  ImportPlan plan = planImport("new.txt", "", sources, options);
  // There is no earlier block to go before and no repeat count to carry over, so the remotes
  // follow in source order without a RepeatCount line.
  std::string expected = std::string("Fan 0 0\r\nDeviceNumber 2\r\nPower ") + kCodeD +
                         "\r\n\r\nLamp 0 0\r\nDeviceNumber 2\r\nOn " + kCodeA + "\r\n\r\n";
  EXPECT_EQ(plan.expectedText, expected);
  EXPECT_THAT(plan.notes, IsEmpty());  // the last block opens Tarvex-2
  // One plan for two starting points, no file and a file of no bytes. In both the run loads no
  // list, and the save must write the same text.
  EXPECT_EQ(runImport(std::nullopt, plan), expected);
  EXPECT_EQ(runImport(std::string(), plan), expected);
}

// The staging file's extra last block takes a name that no remote (nor
// command) has, and keeps the file's repeat count: the plug-in's table of
// device numbers and its repeat count come out as the file has them.
TEST_F(ImportPlanTest, TheExtraBlockTakesANameNoRemoteHas) {
  std::string file = std::string("irhost-change-end 0 0\r\nDeviceNumber 2\r\nRepeatCount 5\r\n") +
                     "irhost-change-end_2 " + kCodeA + "\r\n\r\n";
  ImportPlan plan = planImport("remotes.txt", file, importedOf({{"Fan", {{"Power", kCodeD}}}}), {});
  EXPECT_EQ(runImport(file, plan), plan.expectedText);
  EXPECT_NE(plan.expectedText.find("irhost-change-end 0 0\r\nDeviceNumber 2\r\nRepeatCount 5"),
            std::string::npos);
}

// A staged text whose blocks are not what it says is refused, not saved.
TEST_F(ImportPlanTest, StagingRefusesATextThatDoesNotLoadAsItSays) {
  StagedRemotes staged(&core);
  std::string error;
  EXPECT_FALSE(staged.load({kFile, 3, 5}, &error));
  EXPECT_EQ(error, "the plug-in did not load the changed remotes as written");
  EXPECT_EQ(staged.head(), nullptr);
}

TEST_F(ImportPlanTest, RefusesBadOptionsUnreadSourcesAndAFileThatWouldNotComeBack) {
  ImportedSources sources = importedOf({{"Fan", {{"Power", kCodeD}}}});
  ImportOptions device;
  // The tests above use 0 for no number and go up to 8; 9 is out of range.
  device.device = 9;
  EXPECT_EQ(planImport("r.txt", kFile, sources, device).refusal, PlanRefusal::kBadOption);
  ImportOptions name;
  // Spaces separate the fields of a remote's first line, so a name with a space could not be read
  // back as one name.
  name.remote = "Living Room";
  EXPECT_EQ(planImport("r.txt", kFile, sources, name).refusal, PlanRefusal::kBadOption);
  ImportedSources unread = sources;
  // A single unread source refuses the import as a whole, although Fan was read and could have
  // been added.
  unread.errors.push_back({"x.txt", 0, "not a lircd.conf, ..."});
  EXPECT_EQ(planImport("r.txt", kFile, unread, {}).refusal, PlanRefusal::kSourceErrors);

  // A tab between a name and its code does not come back: refused, then
  // saved as a load and a save give it back with --force.
  std::string odd = std::string("TV 0 0\r\nPower\t") + kCodeA + "\r\n\r\n";
  // Without force the plan stops at the file's own problems, before it weighs the sources.
  ImportPlan refused = planImport("r.txt", odd, sources, {});
  EXPECT_EQ(refused.refusal, PlanRefusal::kFileProblems);
  // The problem is reported at the line of the Power command, the second of the file.
  EXPECT_THAT(refused.errors[0], ::testing::StartsWith("r.txt:2: "));
  // A refused plan reports no changes, so code that asks just this does not save either.
  EXPECT_FALSE(refused.changes());
  ImportOptions force;
  force.force = true;
  ImportPlan forced = planImport("r.txt", odd, sources, force);
  EXPECT_EQ(forced.refusal, PlanRefusal::kNone);
  // The expected text is already in the form a load and a save give, so the tab does not have to
  // survive for the two to match.
  EXPECT_EQ(runImport(odd, forced), forced.expectedText);
}

TEST_F(ImportPlanTest, TheExamplesImportCleanlyIntoTheExampleFile) {
  std::string living = sourceFile("examples/living-room.remotes");
  // Checked first, as nothing in this test can run without the example files.
  if (living.empty()) GTEST_SKIP() << "TARVEX_SOURCE_DIR is not set: no examples";
  SourceReader reader;
  // One reader takes a lircd.conf, a Flipper file and a Pronto list, so the remotes of the three
  // end up in one import.
  for (const char* name : {"fan-and-lamp.lircd.conf", "Soundbar.ir", "Projector.txt"}) {
    SourceCount count = reader.add(name, readFile(sourceFile(std::string("examples/") + name)));
    EXPECT_EQ(count.skipped, 0u) << name;
  }
  ImportedSources sources = reader.finish();
  EXPECT_THAT(sources.notes, IsEmpty());
  EXPECT_EQ(totalLine(sources), "3 files: 4 remotes, 21 codes");
  std::string file = readFile(living);
  ImportPlan plan = planImport("living-room.remotes", file, sources, {});
  EXPECT_THAT(plan.notes, IsEmpty());
  // Four additions and no note: none of the examples has a name the living room file uses.
  EXPECT_THAT(actionsOf(plan), ElementsAre(RemoteAction::kAdd, RemoteAction::kAdd,
                                           RemoteAction::kAdd, RemoteAction::kAdd));
  EXPECT_EQ(runImport(file, plan), plan.expectedText);
  // The file's blocks come back as they were, its last block (TV) last.
  size_t last = file.find("TV 0 0");
  // Also guards the substrings below, which would throw if the position were npos.
  ASSERT_NE(last, std::string::npos);
  EXPECT_EQ(plan.expectedText.substr(0, last), file.substr(0, last));
  // Compares the tail from TV on. If the file had 1000 bytes and TV began at 800, this would be
  // the last 200 bytes of the expected text. With the check above, the imported remotes can only
  // stand between the two.
  EXPECT_EQ(plan.expectedText.substr(plan.expectedText.size() - (file.size() - last)),
            file.substr(last));
}

}  // namespace
