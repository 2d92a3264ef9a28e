// Reading import sources: each format by its content, names fitted and made
// unique with a note, what is skipped named with its file and line, and
// the codes as the remote file keeps them.
#include "transfer/import_sources.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "irsignal/protocols.h"
#include "transfer/name_rules.h"
#include "support/test_files.h"

namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Turns the notes into their finished lines, so a test compares file, line number and wording at
// once. The order of `sources.notes` is kept, which the `ElementsAre` checks below depend on.
std::vector<std::string> notesOf(const ImportedSources& sources) {
  std::vector<std::string> lines;
  for (const ImportNote& note : sources.notes) lines.push_back(describeImportNote(note));
  return lines;
}

// Gives the names as they stand after fitting and numbering, in the remote's own order, so a test
// also sees where a skipped command left no entry.
std::vector<std::string> commandsOf(const ImportedRemote& remote) {
  std::vector<std::string> names;
  for (const ImportedCommand& command : remote.commands) names.push_back(command.name);
  return names;
}

// Each row gives one source name and its two fitted forms. A run of blanks or control characters
// becomes one underscore, and blanks at either end are dropped. UTF-8 bytes and `+` pass
// unchanged. The string with `\x1a` is written in pieces because a hex escape takes in each hex
// digit that follows, so the `b` and `c` would otherwise join the escapes.
TEST(NameRules, MakeAnyNameOneWordThatTheRemoteFileKeeps) {
  struct Case {
    const char* given;
    const char* remote;
    // Differs from `remote` where a command name begins with DeviceNumber or RepeatCount in either
    // case: `repeatcountUp` gets a leading underscore here, yet stays as it is for a remote.
    // "Device Number" needs none, since its underscore already breaks the word, and a name that
    // has the underscore gains no second one.
    const char* command;
  } cases[] = {
      {"Power", "Power", "Power"},
      {"Vol Up", "Vol_Up", "Vol_Up"},
      {"  Input \t HDMI 1 \r\n", "Input_HDMI_1", "Input_HDMI_1"},
      {"a\x1a"
       "b\x01\x7f"
       "c",
       "a_b_c", "a_b_c"},
      {"", kUnnamed, kUnnamed},
      {" \t ", kUnnamed, kUnnamed},
      {"Lautst\xc3\xa4rke+", "Lautst\xc3\xa4rke+", "Lautst\xc3\xa4rke+"},
      {"DeviceNumber", "DeviceNumber", "_DeviceNumber"},
      {"repeatcountUp", "repeatcountUp", "_repeatcountUp"},
      {"Device Number", "Device_Number", "Device_Number"},
      {"_DeviceNumber", "_DeviceNumber", "_DeviceNumber"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.given);
    EXPECT_EQ(fitRemoteName(c.given), c.remote);
    EXPECT_EQ(fitCommandName(c.given), c.command);
  }
  // An empty answer means the name can be used. This check judges and does not repair: "Living
  // Room" is a problem here although `fitRemoteName` would turn it into a usable word.
  EXPECT_EQ(remoteNameProblem("Den"), "");
  EXPECT_NE(remoteNameProblem("Living Room"), "");
  EXPECT_NE(remoteNameProblem(""), "");
}

TEST(NameRules, LaterRepeatsOfANameTakeTheFirstSuffixNoOtherNameHas) {
  // "Power_2" of the source keeps its name; the second "Power" moves on.
  std::vector<std::string> given = {"Power", "Power", "Power_2", "Power", "Mute"};
  // The whole list goes in before the first `take`, so that a suffix can avoid names that come
  // later. With only the names taken so far to go by, the second "Power" would get "Power_2" and
  // clash with the third entry.
  UniqueNames unique(given);
  std::vector<std::string> taken;
  // Names are taken in source order: "Power" is free, the second finds _2 reserved and gets _3,
  // "Power_2" keeps its own name, and the next "Power" goes on to _4.
  for (const std::string& name : given) taken.push_back(unique.take(name));
  EXPECT_THAT(taken, ElementsAre("Power", "Power_3", "Power_2", "Power_4", "Mute"));
}

// Two remotes of one name, an encoded and a raw one, as people write them.
const char kLirc[] =
    "# Hand-written for the tests\n"
    "begin remote\n"
    "  name  Fan\n"
    "  bits           16\n"
    "  flags SPACE_ENC|CONST_LENGTH\n"
    "  header       9000  4500\n"
    "  one           560  1690\n"
    "  zero          560   560\n"
    "  ptrail        560\n"
    "  repeat       9000  2250\n"
    "  pre_data_bits   16\n"
    "  pre_data       0x10EF\n"
    "  gap          108000\n"
    "  begin codes\n"
    "    KEY_POWER   0x00FF   # the big button\n"
    "    KEY_SPEED   0x807F\n"
    "  end codes\n"
    "end remote\n"
    "\n"
    "begin remote\n"
    "  name Fan\n"
    "  flags RAW_CODES\n"
    "  gap 40000\n"
    "  begin raw_codes\n"
    "    name KEY_LIGHT\n"
    "      900 450 900 450 900\n"
    "  end raw_codes\n"
    "end remote\n"
    "\n"
    "begin remote\n"
    "  name Odd\n"
    "  flags SPACE_ENC|GRAY\n"
    "  bits 8\n"
    "  one 500 1500\n"
    "  zero 500 500\n"
    "  gap 50000\n"
    "  begin codes\n"
    "    KEY_1 0x01\n"
    "  end codes\n"
    "end remote\n";

// The three codes are KEY_POWER and KEY_SPEED of the first Fan and KEY_LIGHT of the second. The
// one skip is the remote Odd, refused as a whole for a flag the reader does not know.
TEST(SourceReader, ReadsEveryRemoteOfALircdConfWithItsKeysAsProntoCodes) {
  // Both passes must give identical names, codes and line numbers, so the expectations are written
  // once for the plain text and for what `crlf` makes of it.
  for (const std::string& text : {std::string(kLirc), crlf(kLirc)}) {
    SourceReader reader;
    SourceCount count = reader.add("conf/fan.conf", text);
    // The progress line comes from the count that `add` returns, before `finish` has put the
    // remotes together. It therefore says nothing of renames, which appear in `totalLine` further
    // down.
    EXPECT_EQ(progressLine(count), "conf/fan.conf: lircd.conf, 2 remotes, 3 codes, 1 skipped");
    ImportedSources sources = reader.finish();
    ASSERT_THAT(sources.errors, IsEmpty());
    // Stops the test on a wrong count, because the lines below index into the vector.
    ASSERT_EQ(sources.remotes.size(), 2u);
    EXPECT_EQ(sources.remotes[0].name, "Fan");
    EXPECT_THAT(commandsOf(sources.remotes[0]), ElementsAre("KEY_POWER", "KEY_SPEED"));
    EXPECT_EQ(sources.remotes[1].name, "Fan_2");
    EXPECT_EQ(sources.remotes[1].line, 20);
    // LIRC sends the raw code and its gap, and the same again for a repeat.
    EXPECT_EQ(sources.remotes[1].commands[0].code,
              "0000 006D 0003 0003 0022 0011 0022 0011 0022 05F1 "
              "0022 0011 0022 0011 0022 05F1");
    EXPECT_EQ(sources.remotes[1].commands[0].line, 25);
    // The reader's own notes, and what the import does about them.
    EXPECT_THAT(notesOf(sources),
                ElementsAre("conf/fan.conf:20: remote Fan: a remote of this name is already on "
                            "line 2",
                            "conf/fan.conf:20: remote Fan is imported as Fan_2: an earlier "
                            "source remote has that name",
                            "conf/fan.conf:30: remote Odd: skipped (1 key): line 32: unknown "
                            "flag \"GRAY\"",
                            "conf/fan.conf:32: remote Odd: unknown flag \"GRAY\""));
    EXPECT_EQ(totalLine(sources), "1 file: 2 remotes, 3 codes; 1 skipped, 1 renamed");
  }
}

const char kFlipper[] =
    "Filetype: IR signals file\n"
    "Version: 1\n"
    "# \n"
    "name: Power\n"
    "type: parsed\n"
    "protocol: NEC\n"
    "address: 04 00 00 00\n"
    "command: 08 00 00 00\n"
    "# \n"
    "name: Vol up\n"
    "type: raw\n"
    "frequency: 38000\n"
    "duty_cycle: 0.330000\n"
    "data: 9000 4500 560 560 560 1690 560\n"
    "# \n"
    "name: Power\n"
    "type: parsed\n"
    "protocol: Samsung32\n"
    "address: 07 00 00 00\n"
    "command: 02 00 00 00\n"
    "# \n"
    "name: DeviceNumber1\n"
    "type: raw\n"
    "frequency: 38000\n"
    "duty_cycle: 0.33\n"
    "data: 500 500 500 5000000\n"
    "# \n"
    "name: Broken\n"
    "type: parsed\n"
    "protocol: Nope\n"
    "address: 00 00 00 00\n"
    "command: 00 00 00 00\n";

// The file has no name for the remote, so the path supplies it: the folders and the ".ir" are
// dropped and the blanks become underscores. Of the five signals, "Broken" fails on its protocol
// and leaves four codes.
TEST(SourceReader, ReadsAFlipperFileAsOneRemoteNamedAfterTheFile) {
  SourceReader reader;
  SourceCount count = reader.add("some/dir/Living Room TV.ir", crlf(kFlipper));
  EXPECT_EQ(progressLine(count),
            "some/dir/Living Room TV.ir: Flipper .ir, 1 remote, 4 codes, 1 skipped");
  ImportedSources sources = reader.finish();
  ASSERT_EQ(sources.remotes.size(), 1u);
  const ImportedRemote& remote = sources.remotes[0];
  EXPECT_EQ(remote.name, "Living_Room_TV");
  // The two Power entries have different protocols, but only the name counts for uniqueness, so
  // the Samsung32 one becomes Power_2.
  EXPECT_THAT(commandsOf(remote), ElementsAre("Power", "Vol_up", "Power_2", "_DeviceNumber1"));
  // NEC D=4 F=8: the frame once, the repeat frame for each repeat, at the
  // protocol's carrier; the raw signal's odd end gets its 100 ms space.
  EXPECT_THAT(remote.commands[0].code, ::testing::StartsWith("0000 006C 0022 0002 015A 00AD"));
  // Seven durations need an eighth to fill four pairs. The added space is 0EDB, or 3803 units of
  // about 26.3 µs, which is 100 ms. The repeat count is 0000, so a raw signal is put in the once
  // part alone.
  EXPECT_EQ(remote.commands[1].code, "0000 006D 0004 0000 0156 00AB 0015 0015 0015 0040 0015 0EDB");
  // A word holds at most FFFF, or 65535 units. At this carrier that is 1723296 µs, the figure in
  // the note below, so the 5000000 µs space is cut to it and the signal is kept.
  EXPECT_EQ(remote.commands[3].code, "0000 006D 0002 0000 0013 0013 0013 FFFF");
  EXPECT_THAT(
      notesOf(sources),
      ElementsAre(
          "some/dir/Living Room TV.ir:10: command \"Vol up\" is imported as Vol_up: a name in "
          "the remote file is one word without blanks",
          "some/dir/Living Room TV.ir:16: a second command Power in remote Living_Room_TV is "
          "imported as Power_2",
          "some/dir/Living Room TV.ir:22: \"DeviceNumber1\": a duration of 5000000 us is longer "
          "than a Pronto code holds at 38000 Hz: cut to 1723296 us",
          "some/dir/Living Room TV.ir:22: command \"DeviceNumber1\" is imported as "
          "_DeviceNumber1: the remote file would read a line beginning with that name as a "
          "setting",
          ::testing::StartsWith("some/dir/Living Room TV.ir:30: \"Broken\" is skipped: ")));
}

// The list mixes the accepted ways of writing a line: a name with or without a colon, lower-case
// digits, doubled blanks, and a code with no name at all.
TEST(SourceReader, ReadsAProntoListWithPredefinedCodesInTheirLearnedForm) {
  SourceReader reader;
  SourceCount count = reader.add("projector.txt",
                                 "// projector, from the manual\n"
                                 "Power 0000 006d 0001 0000 0022 0bb8\n"
                                 "Mute: 5000 0000 0000 0001 0001 0002\n"
                                 "0000  006D 0001 0000 0022 0BB8\n"
                                 "Menu 900A 006D 0000 0001 10EF 0DF2\n"
                                 "Dark 0100 006D 0001 0000 0022 0BB8\n"
                                 "Other 7000 0000 0000 0001 0001 0002\n");
  EXPECT_EQ(progressLine(count), "projector.txt: Pronto list, 1 remote, 4 codes, 2 skipped");
  ImportedSources sources = reader.finish();
  ASSERT_EQ(sources.remotes.size(), 1u);
  EXPECT_EQ(sources.remotes[0].name, "projector");
  // The code without a name is called "3" for being the third command, not for its line, which is
  // 4.
  EXPECT_THAT(commandsOf(sources.remotes[0]), ElementsAre("Power", "Mute", "3", "Menu"));
  // Codes are kept in one spelling: upper case, one space between words.
  EXPECT_EQ(sources.remotes[0].commands[0].code, "0000 006D 0001 0000 0022 0BB8");
  EXPECT_EQ(sources.remotes[0].commands[2].code, "0000 006D 0001 0000 0022 0BB8");
  // The predefined codes, as the learned codes they stand for.
  irsignal::Decoded mute, menu;
  // Commands 1 and 3 were given as 5000 and 900A, so decoding them shows that the learned form
  // still carries the same key. For Menu, 10EF gives D=16 and S=239, and 0DF2 gives F=13 followed
  // by its complement.
  ASSERT_TRUE(irsignal::decodePronto(sources.remotes[0].commands[1].code, &mute));
  ASSERT_TRUE(irsignal::decodePronto(sources.remotes[0].commands[3].code, &menu));
  EXPECT_EQ(irsignal::describe(mute.message), "RC5 D=1 F=2 T=0");
  EXPECT_EQ(irsignal::describe(menu.message), "NEC1 D=16 S=239 F=13");
  EXPECT_THAT(notesOf(sources),
              ElementsAre("projector.txt:3: 2 codes of Pronto's predefined formats (5000 RC5, 5001 "
                          "RC5x, 6000 RC6, 900A NEC) imported as the learned codes they stand for",
                          "projector.txt:6: \"Dark\" is skipped: a learned code without a carrier "
                          "(0100), which the transceiver cannot send",
                          ::testing::StartsWith("projector.txt:7: \"Other\" is skipped: Pronto "
                                                "format 7000 is not read here")));
}

// The comment lines alone pass 100 KB and contain no code, so the format can be known only from
// the very last line. Settling on the first lines would report an unknown format.
TEST(SourceReader, FindsAListWhoseFirstCodeComesAfterLongText) {
  // Detection asks a long source's first lines first, then all of it.
  std::string notes;
  while (notes.size() < 100 * 1024) notes += "# a note on the codes below, far too long\n";
  SourceReader reader;
  SourceCount count = reader.add("late.txt", notes + "Power 0000 006D 0001 0000 0022 0BB8\n");
  EXPECT_EQ(count.format, irsignal::SourceFormat::kProntoList);
  EXPECT_EQ(count.codes, 1u);
}

// A refused source does not stop the reader: `add` reports `failed`, the next source can still be
// added, and `finish` returns the errors in the order of the sources. The second text does start
// with "Filetype:", so the kind named after it has to be checked too.
TEST(SourceReader, RefusesASourceOfNoKnownFormatOrAnotherFlipperKind) {
  SourceReader reader;
  EXPECT_TRUE(reader.add("notes.txt", "Power is the red button\n").failed);
  EXPECT_TRUE(reader.add("remote.sub", "Filetype: Flipper SubGhz Key File\nVersion: 1\n").failed);
  ImportedSources sources = reader.finish();
  EXPECT_THAT(sources.remotes, IsEmpty());
  ASSERT_EQ(sources.errors.size(), 2u);
  EXPECT_EQ(describeImportNote(sources.errors[0]),
            "notes.txt: not a remote file, a lircd.conf, a Flipper .ir file or a Pronto list that "
            "can be read");
  // A refused source keeps its entry in `sources`, which is why it can still be given a progress
  // line.
  EXPECT_EQ(progressLine(sources.sources[0]), "notes.txt: not read");
}

// Another remote file is read as the plug-in reads it, but for its codes
// that cannot be sent, which are skipped with a note as a Pronto list's are;
// its kind is found by the one decision, so that a command named like a
// Pronto word, or lines that end with CR alone, read as they are meant.
TEST(SourceReader, ReadsARemoteFileSkippingTheCodesThatCannotBeSent) {
  const std::string text =
      "Den 0 0\r\nDeviceNumber 2\r\nBEEF 0000 006D 0000 0001 0010 0020\r\n"
      "NoCarrier 0000 0000 0000 0001 0010 0020\r\nNoPairs 0000 006D 0000 0000\r\n"
      "Two 0000 006D 0000 0001 0011 0021\r\n 0 0 zz\r\n\r\n";
  for (bool crOnly : {false, true}) {
    SCOPED_TRACE(crOnly ? "CR alone" : "CR LF");
    std::string bytes = text;
    // Taking the LF out of each CR LF leaves CR as the sole line end. The line numbers expected in
    // the notes are the same for both passes.
    if (crOnly) bytes.erase(std::remove(bytes.begin(), bytes.end(), '\n'), bytes.end());
    SourceReader reader;
    SourceCount count = reader.add("den.remotes", bytes);
    EXPECT_TRUE(count.remoteFile);
    EXPECT_EQ(count.codes, 1u);
    EXPECT_EQ(count.skipped, 3u);
    ImportedSources sources = reader.finish();
    ASSERT_EQ(sources.remotes.size(), 1u);
    EXPECT_EQ(sources.remotes[0].device, 2u);
    EXPECT_THAT(commandsOf(sources.remotes[0]), ElementsAre("BEEF"));
    EXPECT_THAT(notesOf(sources),
                ElementsAre("den.remotes:4: \"NoCarrier\" is skipped: the carrier word is 0000",
                            "den.remotes:5: \"NoPairs\" is skipped: the code has no burst pair",
                            "den.remotes:7: \"Two\" is skipped: code 2: a group is not four hex "
                            "digits"));
  }
}

// The text can be a remote file with remote Codes and command Power, or a Pronto list with a code
// on its last line. Guessing could import the wrong thing, so the error names the option that
// settles it.
TEST(SourceReader, RefusesASourceThatTwoKindsFitUnlessTheKindIsGiven) {
  const std::string text = "Codes\nPower\n0000 006D 0000 0001 0010 0020\n";
  SourceReader unsure;
  EXPECT_TRUE(unsure.add("codes.txt", text).failed);
  EXPECT_THAT(unsure.finish().errors.front().text,
              ::testing::HasSubstr("give --as remotes or --as pronto"));
  FileKind pronto = FileKind::kPronto;
  // The same text with the kind handed in: the choice between the two is skipped and the one code
  // is read.
  SourceReader told("", &pronto);
  SourceCount count = told.add("codes.txt", text);
  EXPECT_EQ(count.format, irsignal::SourceFormat::kProntoList);
  EXPECT_EQ(count.codes, 1u);
}

// With a name given, the remotes of the sources are merged, so the two Fans need no Fan_2. Command
// names must then be unique across sources: tv.ir already used Power and Power_2, which leaves
// Power_3 for extra.txt.
TEST(SourceReader, PutsEveryCommandOfEverySourceIntoTheRemoteNamedByTheOption) {
  SourceReader reader("Den");
  reader.add("fan.conf", kLirc);
  reader.add("tv.ir", kFlipper);
  reader.add("extra.txt", "Power 0000 006D 0001 0000 0022 0BB8\n");
  ImportedSources sources = reader.finish();
  ASSERT_EQ(sources.remotes.size(), 1u);
  EXPECT_EQ(sources.remotes[0].name, "Den");
  EXPECT_THAT(commandsOf(sources.remotes[0]),
              ElementsAre("KEY_POWER", "KEY_SPEED", "KEY_LIGHT", "Power", "Vol_up", "Power_2",
                          "_DeviceNumber1", "Power_3"));
  std::vector<std::string> notes = notesOf(sources);
  // `Contains` looks for single notes, since the notes of the three sources are already checked in
  // full by the tests above.
  EXPECT_THAT(notes, ::testing::Contains("fan.conf:2: remote Fan goes into Den"));
  EXPECT_THAT(notes, ::testing::Contains("extra.txt:1: a second command Power in remote Den is "
                                         "imported as Power_3"));
  // The codes are 3 + 4 + 1. The skips are Odd and Broken, and the renames are Vol_up, Power_2,
  // _DeviceNumber1 and Power_3.
  EXPECT_EQ(totalLine(sources), "3 files: 1 remote, 8 codes; 2 skipped, 4 renamed");
}

}  // namespace
