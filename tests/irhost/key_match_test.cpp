// Telling keys apart: the prints of codes made with the library's encoder
// (a toggle set aside, the device told from the key), captures that no
// protocol names held to a receiver's tolerance and averaged, which stored
// command a press is, what a caught key and its second press are against
// the remote, and the key names a whole remote is learned by.
#include "codes/key_match.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "codes/key_checks.h"
#include "commands/key_lists.h"
#include "irsignal/pronto.h"
#include "irsignal/protocols.h"
#include "support/test_files.h"

namespace {

using irsignal::Protocol;
using irsignal::Signal;

// Goes through the encoder and the Pronto text, so a test starts from the same kind of string a
// remote file stores. The checks are EXPECT because an ASSERT cannot be used in a function that
// returns a value.
std::string code(Protocol protocol, uint32_t d, uint32_t s, uint32_t f, uint32_t t = 0) {
  irsignal::Message message{protocol, {}};
  message.params.d = d, message.params.s = s, message.params.f = f, message.params.t = t;
  Signal signal;
  std::string text;
  EXPECT_TRUE(irsignal::encode(message, &signal));
  EXPECT_TRUE(irsignal::signalToPronto(signal, &text));
  return text;
}

// A capture no protocol names: a lead-in, then marks and spaces of made-up
// lengths, each stretched by `stretch` percent, ended by a long gap.
std::string unnamed(int stretch, uint32_t gap = 40000) {
  Signal signal{38000, 0, {}, {}};
  const uint32_t base[] = {3000, 1000, 700, 700, 700, 1600, 1600, 700, 700, 1600};
  // Multiplying before dividing keeps the whole-number arithmetic exact: 700 at 5 percent becomes
  // 73500 / 100 = 735.
  for (uint32_t us : base) signal.once.push_back(us * (100 + stretch) / 100);
  signal.once.push_back(700);
  signal.once.push_back(gap);
  std::string text;
  EXPECT_TRUE(irsignal::signalToPronto(signal, &text));
  return text;
}

// The toggle is left out of the comparison but not lost: `shown` still has T=0, and `toggleValues`
// lists the values seen, each followed by a blank. `device` leaves out both the function and the
// toggle.
TEST(KeyPrint, SetsTheToggleAsideAndTellsTheDeviceFromTheKey) {
  KeyPrint first = keyPrint(code(Protocol::kRc5, 0, 0, 12, 0));
  KeyPrint second = keyPrint(code(Protocol::kRc5, 0, 0, 12, 1));
  ASSERT_TRUE(first.named);
  EXPECT_TRUE(first.toggling);
  EXPECT_TRUE(sameKey(first, second));
  EXPECT_EQ(first.shown, "RC5 D=0 F=12 T=0");
  EXPECT_EQ(second.toggleValues, "1 ");
  EXPECT_EQ(first.device, "RC5 D=0");
  EXPECT_FALSE(sameKey(first, keyPrint(code(Protocol::kRc5, 0, 0, 13))));

  KeyPrint nec = keyPrint(code(Protocol::kNec1, 122, 133, 26));
  EXPECT_FALSE(nec.toggling);
  EXPECT_EQ(nec.device, "NEC1 D=122 S=133");
  // Two keys of one remote give the same `device` text, which is what lets a key be traced to a
  // remote that has not learned it.
  EXPECT_EQ(nec.device, keyPrint(code(Protocol::kNec1, 122, 133, 27)).device);
  EXPECT_FALSE(sameKey(nec, first));

  // A capture can be readable without a protocol naming it, so `read` and `named` are separate
  // answers.
  KeyPrint odd = keyPrint(unnamed(0));
  EXPECT_TRUE(odd.read);
  EXPECT_FALSE(odd.named);
  EXPECT_FALSE(keyPrint("not a code").read);
  // A print that could not be read equals nothing, not even its own twin. Otherwise two unreadable
  // codes would pass for one key.
  EXPECT_FALSE(sameKey(keyPrint("not a code"), keyPrint("not a code")));
}

// A fifth of difference is still within tolerance and a half is not. The final gap has a looser
// rule: 9000 against 40000 agrees, but 3000 is too short to count as a gap. Parts of different
// length do not agree at all.
TEST(KeyPrint, CapturesNoProtocolNamesAgreeWithinAReceiversTolerance) {
  struct Case {
    const char* what;
    std::string other;
    bool agree;
    const char* where;  // the start of what parts them
  };
  const std::vector<Case> cases = {
      {"the same", unnamed(0), true, ""},
      {"a fifth longer", unnamed(20), true, ""},
      {"half as long again", unnamed(50), false, "duration 1 of the once part: 2998 µs against 4497"},
      {"another lead-out", unnamed(0, 9000), true, ""},
      {"a lead-out cut below a gap", unnamed(0, 3000), false, "duration 12 of the once part"},
      {"another length", code(Protocol::kNec1, 1, 2, 3), false, "the once part of one has 12"},
  };
  Signal base;
  // The base signal also passes through Pronto text, which rounds to whole carrier periods. That
  // is why the expected message says 2998 and 4497 where the capture was built from 3000 and 4500.
  ASSERT_TRUE(irsignal::prontoToSignal(unnamed(0), &base));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Signal other;
    ASSERT_TRUE(irsignal::prontoToSignal(c.other, &other));
    std::string where;
    EXPECT_EQ(durationsAgree(base, other, &where), c.agree);
    // `rfind` from position 0 tests for a prefix. The agreeing rows have an empty prefix, so for
    // them this line demands nothing.
    EXPECT_EQ(where.rfind(c.where, 0), 0u) << where;
    std::string averaged, why;
    // Averaging must succeed for exactly the pairs that agree, so that two different keys are not
    // blended into one code.
    EXPECT_EQ(averagedCode(unnamed(0), c.other, &averaged, &why), c.agree) << why;
  }
  // The average of two agreeing presses lies between them.
  std::string averaged, why;
  ASSERT_TRUE(averagedCode(unnamed(0), unnamed(20), &averaged, &why)) << why;
  Signal mean;
  ASSERT_TRUE(irsignal::prontoToSignal(averaged, &mean));
  // The presses have 3000 and 3600 here, and 1600 and 1920 at index 5, so the means are 3300 and
  // 1760. The margin of 30 leaves room for one carrier period of rounding, about 26 µs.
  EXPECT_NEAR(mean.once[0], 3300, 30);
  EXPECT_NEAR(mean.once[5], 1760, 30);
}

// "Both" holds two codes and "Odd" a capture without a protocol, so the search has to go through
// every code of a command and cope with unnamed ones.
TEST(IdentifyKey, NamesTheSameCommandsElseTheNearestRemote) {
  StoredRemotes file;
  file.remotes = {
      {"Receiver", 0, 0, 0,
       {{"Power", {code(Protocol::kNec1, 122, 133, 29)}, 2, {}},
        {"VolumeUp", {code(Protocol::kNec1, 122, 133, 26)}, 3, {}},
        {"Both", {code(Protocol::kNec1, 122, 133, 29), code(Protocol::kNec1, 122, 133, 26)}, 4, {}}},
       1},
      {"TV", 0, 0, 0,
       {{"Power", {code(Protocol::kRc5, 0, 0, 12, 1)}, 7, {}},
        {"Mute", {code(Protocol::kRc5, 0, 0, 13)}, 8, {}},
        {"Odd", {unnamed(0)}, 9, {}}},
       6},
  };
  // Each match is reported, not just the first: VolumeUp, and the second code of Both. Remote,
  // command and code are indexes from 0.
  Identified volume = identifyKey(file, keyPrint(code(Protocol::kNec1, 122, 133, 26)));
  ASSERT_EQ(volume.same.size(), 2u);
  EXPECT_EQ(volume.same[0].command, 1u);
  EXPECT_EQ(volume.same[1].command, 2u);
  EXPECT_EQ(volume.same[1].code, 1u);

  // Power is stored with T=1 and pressed with T=0. It is still the same key, and `otherToggle`
  // records the difference.
  Identified power = identifyKey(file, keyPrint(code(Protocol::kRc5, 0, 0, 12, 0)));
  ASSERT_EQ(power.same.size(), 1u);
  EXPECT_EQ(power.same[0].remote, 1u);
  EXPECT_TRUE(power.same[0].otherToggle);

  Identified odd = identifyKey(file, keyPrint(unnamed(10)));
  ASSERT_EQ(odd.same.size(), 1u);
  EXPECT_EQ(odd.same[0].command, 2u);

  // No command has F=40, but Power and Mute share its device, so TV is the nearest. Odd has no
  // protocol and is not counted, which leaves 2.
  Identified unlearned = identifyKey(file, keyPrint(code(Protocol::kRc5, 0, 0, 40)));
  EXPECT_TRUE(unlearned.same.empty());
  EXPECT_EQ(unlearned.nearest, 1);
  EXPECT_TRUE(unlearned.sameDevice);
  EXPECT_EQ(unlearned.nearCommands, 2u);

  // The protocol matches Receiver but the device does not, so the remote is still named as nearest
  // with `sameDevice` false.
  Identified otherDevice = identifyKey(file, keyPrint(code(Protocol::kNec1, 4, 251, 8)));
  EXPECT_EQ(otherDevice.nearest, 0);
  EXPECT_FALSE(otherDevice.sameDevice);

  Identified stranger = identifyKey(file, keyPrint(code(Protocol::kSony12, 1, 0, 21)));
  EXPECT_TRUE(stranger.same.empty());
  // With no stored code of that protocol there is no nearest remote, and -1 says so. Check for it
  // before using `nearest` as an index.
  EXPECT_EQ(stranger.nearest, -1);

  EXPECT_EQ(usualDevice(file.remotes[0]), "NEC1 D=122 S=133");
  EXPECT_EQ(usualDevice(file.remotes[1]), "RC5 D=0");
}

// Each protocol with a toggle calls for a second press until it is listed in the last argument, as
// RC5 is in the F=20 check. An unnamed capture calls for one as well, even with no remote to
// compare against.
TEST(KeyChecks, AskForASecondPressWhereOneTellsMoreAndJudgeIt) {
  StoredRemote tv{"TV", 0, 0, 0,
                  {{"Power", {code(Protocol::kRc5, 0, 0, 12)}, 2, {}},
                   {"Mute", {code(Protocol::kRc5, 0, 0, 13)}, 3, {}}},
                  1};
  KeyCheck same = checkKey(&tv, "Up", code(Protocol::kRc5, 0, 0, 13, 1), {});
  EXPECT_EQ(same.sameAs, "Mute");
  EXPECT_EQ(same.sameText.rfind("Up sends what Mute sends (RC5 D=0 F=13 T=1), learned already "
                                "(line 3)", 0),
            0u);
  EXPECT_EQ(same.second, KeyCheck::Second::kToggle);
  EXPECT_EQ(checkKey(&tv, "Mute", code(Protocol::kRc5, 0, 0, 13), {}).sameAs, "")
      << "a key learned again is not its own duplicate";
  EXPECT_EQ(checkKey(&tv, "Up", code(Protocol::kRc5, 0, 0, 20), {"RC5"}).second,
            KeyCheck::Second::kNone);
  // NEC1 has no toggle, so a second press would tell nothing more. The key is questioned for its
  // device instead, since the stored ones are all RC5 D=0.
  KeyCheck other = checkKey(&tv, "Input", code(Protocol::kNec1, 4, 251, 8), {});
  EXPECT_EQ(other.otherDeviceText,
            "Input is NEC1 D=4 S=251, where the keys before are RC5 D=0: another remote in your "
            "hand?");
  EXPECT_EQ(other.second, KeyCheck::Second::kNone);
  EXPECT_EQ(checkKey(nullptr, "Odd", unnamed(0), {}).second, KeyCheck::Second::kUnnamed);

  struct Case {
    std::string first, second;
    SecondPress::Verdict verdict;
  };
  // The verdict follows from the two codes: a named first press compares key and toggle, an
  // unnamed one compares durations. A named press followed by an unnamed one counts as another
  // key, not as a poor match.
  const std::vector<Case> cases = {
      {code(Protocol::kRc5, 0, 0, 20, 0), code(Protocol::kRc5, 0, 0, 20, 1),
       SecondPress::Verdict::kToggles},
      {code(Protocol::kRc5, 0, 0, 20, 0), code(Protocol::kRc5, 0, 0, 20, 0),
       SecondPress::Verdict::kSameToggle},
      {code(Protocol::kRc5, 0, 0, 20, 0), code(Protocol::kRc5, 0, 0, 21, 1),
       SecondPress::Verdict::kOtherKey},
      {code(Protocol::kRc5, 0, 0, 20, 0), unnamed(0), SecondPress::Verdict::kOtherKey},
      {unnamed(0), unnamed(5), SecondPress::Verdict::kAgree},
      {unnamed(0), unnamed(60), SecondPress::Verdict::kDiffer},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.verdict));
    KeyCheck first = checkKey(&tv, "Up", c.first, {});
    SecondPress press = checkSecondPress(first, "Up", c.first, c.second);
    EXPECT_EQ(press.verdict, c.verdict) << press.text;
    // Only the two verdicts that leave the key in doubt ask again. An equal toggle does not, and
    // an averaged code exists for agreeing unnamed presses alone.
    EXPECT_EQ(press.ask(), c.verdict == SecondPress::Verdict::kOtherKey ||
                               c.verdict == SecondPress::Verdict::kDiffer);
    EXPECT_EQ(press.averaged.empty(), c.verdict != SecondPress::Verdict::kAgree);
  }
}

// The first argument is tried as a list name, a file or names set apart by commas, and the flag
// asks for LIRC's names. A name LIRC lacks, such as Cool, keeps its own spelling and is mentioned
// in `notes`.
TEST(KeyNames, ComeFromANamedListAFileOrTheCommandLine) {
  std::vector<std::string> names;
  std::string notes, error;
  ASSERT_TRUE(keyNames("tv", false, &names, &notes, &error)) << error;
  EXPECT_EQ(names.front(), "Power");
  EXPECT_EQ(notes, "");
  ASSERT_TRUE(keyNames("tv", true, &names, &notes, &error)) << error;
  EXPECT_EQ(names.front(), "KEY_POWER");
  ASSERT_TRUE(keyNames("ac", true, &names, &notes, &error)) << error;
  EXPECT_EQ(names[1], "KEY_MODE");
  EXPECT_EQ(names[2], "Cool");
  EXPECT_NE(notes.find("LIRC's key names have no name for Cool, Heat"), std::string::npos);
  for (const KeyList& list : keyLists()) {
    SCOPED_TRACE(list.name);
    EXPECT_TRUE(keyNames(list.name, false, &names, &notes, &error)) << error;
    EXPECT_TRUE(keyNames(list.name, true, &names, &notes, &error)) << error;
  }

  // Blanks around a name and an empty entry after the last comma are dropped. The exact comparison
  // also shows that `names` is replaced on each call, not added to.
  ASSERT_TRUE(keyNames(" Power , VolumeUp,", false, &names, &notes, &error)) << error;
  EXPECT_EQ(names, (std::vector<std::string>{"Power", "VolumeUp"}));
  ASSERT_TRUE(keyNames("Power", false, &names, &notes, &error)) << error;
  EXPECT_EQ(names, (std::vector<std::string>{"Power"}));

  TempFolder folder;
  std::string list = folder.file("keys.txt");
  // Covers both line ends, an empty line, blanks around a name and a last line without an end.
  writeFile(list, "Power\r\n\r\n  Mute \nInputHDMI1");
  ASSERT_TRUE(keyNames(list, false, &names, &notes, &error)) << error;
  EXPECT_EQ(names, (std::vector<std::string>{"Power", "Mute", "InputHDMI1"}));

  struct Refused {
    std::string what;
    const char* error;
  };
  // A reserved beginning is refused here, whereas an import adds an underscore to such a name. A
  // repeated name is refused too, not numbered.
  const std::vector<Refused> refused = {
      {"Power,Mute,Power", "the key Power is named twice"},
      {"Power,RepeatCountUp", "cannot begin with DeviceNumber or RepeatCount"},
      {folder.file("none.txt"), "no such file"},
      {",", "--keys names no key"},
  };
  for (const Refused& r : refused) {
    SCOPED_TRACE(r.what);
    EXPECT_FALSE(keyNames(r.what, false, &names, &notes, &error));
    EXPECT_NE(error.find(r.error), std::string::npos) << error;
  }
}

}  // namespace
