// Recognising a source by its content: each format with the comments,
// byte order marks and capitals people leave in, and text that is none.
#include "irsignal/detect.h"

#include <gtest/gtest.h>

#include <string>

namespace irsignal {
namespace {

TEST(Detect, TellsEachFormatByItsContent) {
  struct Case {
    std::string text;
    SourceFormat format;
  } cases[] = {
      {"#\n# contributed by someone\n#\n\nbegin remote\n  name TV\n", SourceFormat::kLircConf},
      {"\xEF\xBB\xBF\r\n  BEGIN\tREMOTE\r\n", SourceFormat::kLircConf},
      // A comment that lost its '#': LIRC passes over such lines.
      {"emote accompanying product: TV-123\nbegin remote\n", SourceFormat::kLircConf},
      // The file type's value slipped onto the next line: read leniently.
      {"Filetype: \nIR signals file\nVersion: 1\n", SourceFormat::kFlipperIr},
      {"Filetype: IR signals file\nVersion: 1\n#\nname: Power\n", SourceFormat::kFlipperIr},
      {"Filetype: IR library file\nVersion: 1\n", SourceFormat::kFlipperIr},
      {"Power 0000 006D 0001 0000 0156 00AB\nMute 0000 006D 0001 0000 0156 00AC\n",
       SourceFormat::kProntoList},
      {"Amplifier\n\nPower\n0000 006D 0002 0000\n0156 00AB 0015 0E4A\n", SourceFormat::kProntoList},
      {"0000 006D 0001 0000 0156 00AB", SourceFormat::kProntoList},
      // Hex words, but no code whose pair counts match it.
      {"Call 0800 1234 5678 9999 today\n", SourceFormat::kUnknown},
      {"name: Power\ntype: raw\n", SourceFormat::kUnknown},
      {"  begin codes\n  KEY_POWER 0x1\n", SourceFormat::kUnknown},
      {"", SourceFormat::kUnknown},
      {std::string("\x00\x01\xFF\xFE", 4), SourceFormat::kUnknown},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(detectFormat(c.text), c.format);
  }
  EXPECT_STREQ(formatName(SourceFormat::kLircConf), "lircd.conf");
  EXPECT_STREQ(formatName(SourceFormat::kUnknown), "unknown");
}

}  // namespace
}  // namespace irsignal
