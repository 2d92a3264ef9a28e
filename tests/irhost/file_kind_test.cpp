// What kind of file of codes a file is: the one decision every command
// makes, strict where a remote file and a Pronto list overlap (a command
// named like a Pronto word, a name on the line before its code), a Flipper
// file by its header however its lines are broken, a remote file whose
// lines end with CR alone, and the files that two kinds fit or none does.
#include "files/file_kind.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "support/test_files.h"

namespace {

std::string example(const char* name) { return readFile(sourceFile("examples/" + std::string(name))); }

// A remote file with a command of each name, one code each.
std::string remoteFileWith(std::initializer_list<const char*> names) {
  // Lines end with CR LF and a blank line closes the block; the CR test below compares against
  // this text byte for byte.
  std::string text = "Lamp 0 0\r\n";
  for (const char* name : names) text += std::string(name) + " 0000 006D 0000 0001 0010 0020\r\n";
  return text + "\r\n";
}

std::string withoutLineFeeds(std::string text) {
  text.erase(std::remove(text.begin(), text.end(), '\n'), text.end());
  return text;
}

// One word for the verdict, or for kTwoFit the kinds joined with + in the order finding.fits lists
// them. The table below therefore fixes that order too: flipper+remotes would not match
// remotes+flipper.
std::string verdictOf(const KindFinding& finding) {
  switch (finding.verdict) {
    case KindFinding::kEmpty:
      return "empty";
    case KindFinding::kKnown:
      return kindWord(finding.kind);
    case KindFinding::kNoneFits:
      return "none";
    case KindFinding::kTwoFit:
      break;
  }
  std::string fits;
  for (FileKind kind : finding.fits) fits += std::string(fits.empty() ? "" : "+") + kindWord(kind);
  return fits;
}

TEST(FindFileKind, TellsEachKindApartWhereTheirLinesLookAlike) {
  if (example("living-room.remotes").empty()) GTEST_SKIP() << "TARVEX_SOURCE_DIR is not set";
  std::string fade = example("living-room.remotes");
  // Fade is four hex digits, so its line could pass for the start of a code. The newline in the
  // search keeps the match to the start of a line. If the example had no Mute, find would give
  // npos and replace would throw.
  fade.replace(fade.find("\nMute "), 6, "\nFade ");
  struct Case {
    const char* what;
    std::string text;
    const char* verdict;
  };
  // BEEF, C100, 1234 and 0000 are command names that also read as Pronto words, yet the file must
  // still come out as a remote file alone. Near the end stand texts where two readings hold and
  // both kinds are expected rather than one picked: after "TV 0 0", the line "0000 006D ..." is
  // either a command named 0000 or a code that starts with 0000.
  const Case cases[] = {
      {"nothing", "", "empty"},
      {"blank lines", "\r\n \r\n", "empty"},
      {"the example remote file", example("living-room.remotes"), "remotes"},
      {"a command named Fade", fade, "remotes"},
      {"commands named like Pronto words", remoteFileWith({"BEEF", "C100", "1234", "0000"}),
       "remotes"},
      {"a remote file of LF lines", "Lamp 0 0\nOn 0000 006D 0000 0001 0010 0020\n\n", "remotes"},
      {"a remote file with lines a save changes (a header with its numbers)",
       "A 0 0\nDeviceNumber\nKey 0000 006D 0000 0001 0010 0020\n", "remotes"},
      {"the example Flipper file", example("Soundbar.ir"), "flipper"},
      {"a Flipper file whose file type stands on the next line",
       "Filetype: \nIR signals file\nVersion: 1\n#\nname: Power\ntype: parsed\nprotocol: NEC\n"
       "address: 07 00 00 00\ncommand: 02 00 00 00\n",
       "flipper"},
      {"the example lircd.conf", example("fan-and-lamp.lircd.conf"), "lirc"},
      {"the example Pronto list", example("Projector.txt"), "pronto"},
      {"a Pronto list with each name on the line before its code",
       "Power\n0000 006D 0000 0001 0010 0020\nMute\n0000 006D 0000 0001 0011 0021\n", "pronto"},
      {"a list of codes without names",
       "0000 006D 0000 0001 0010 0020\n0000 006D 0000 0001 0011 0021\n", "pronto"},
      {"a remote named like a Flipper header, with its numbers",
       "Filetype: 0 0\r\nOn 0000 006D 0000 0001 0010 0020\r\n\r\n", "flipper+remotes"},
      {"a header, then a command named like the first word of a code",
       "TV 0 0\r\n0000 006D 0000 0001 0010 0020\r\n\r\n", "remotes+pronto"},
      {"a title, then a name on the line before its code",
       "Codes\nPower\n0000 006D 0000 0001 0010 0020\n", "remotes+pronto"},
      {"text with no code", "Power is the red button\nMute the blue one\n", "none"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    KindFinding finding = findFileKind(c.text);
    EXPECT_EQ(verdictOf(finding), c.verdict);
    EXPECT_FALSE(finding.crOnly);
  }
}

TEST(FindFileKind, ReadsARemoteFileWhoseLinesEndWithCrAloneAndSaysSo) {
  // With the line feeds gone, each line ends with a bare CR, the blank last line included. asCrLf
  // has to give back the original text exactly.
  std::string text = withoutLineFeeds(remoteFileWith({"On", "BEEF"}));
  KindFinding finding = findFileKind(text);
  EXPECT_TRUE(finding.is(FileKind::kRemotes));
  EXPECT_TRUE(finding.crOnly);
  EXPECT_EQ(asCrLf(text), remoteFileWith({"On", "BEEF"}));
  EXPECT_NE(notARemoteFile("old.remotes", finding).find("old.remotes is a remote file whose lines "
                                                        "end with CR alone"),
            std::string::npos);
}

TEST(FindFileKind, TakesTheKindGivenAndWordsWhatItFound) {
  FileKind pronto = FileKind::kPronto;
  // Left to its content this text is a remote file; the kind passed in wins over that, and chosen
  // records that the caller decided.
  KindFinding chosen = findFileKind(remoteFileWith({"On"}), &pronto);
  EXPECT_TRUE(chosen.is(FileKind::kPronto));
  EXPECT_TRUE(chosen.chosen);

  KindFinding two = findFileKind("Codes\nPower\n0000 006D 0000 0001 0010 0020\n");
  EXPECT_EQ(kindUnclear(two),
            "it could be read as a remote file or as a Pronto list: give --as remotes or --as "
            "pronto to say which");
  EXPECT_EQ(notARemoteFile("codes.txt", two), "codes.txt: " + kindUnclear(two));
  // The header alone is enough to make this a Flipper file: the text holds no signal.
  EXPECT_EQ(notARemoteFile("tv.ir", findFileKind("Filetype: IR signals file\nVersion: 1\n")),
            "tv.ir is a Flipper .ir file, not a remote file: irhost import tv.ir --into "
            "FILE.remotes brings its codes into one, and irhost decode tv.ir says what they send");
  // An empty message means the file can be used as a remote file. An empty text gets one too,
  // although its verdict is kEmpty and not kKnown.
  EXPECT_EQ(notARemoteFile("lr.remotes", findFileKind(remoteFileWith({"On"}))), "");
  EXPECT_EQ(notARemoteFile("new.remotes", findFileKind("")), "");
}

}  // namespace
