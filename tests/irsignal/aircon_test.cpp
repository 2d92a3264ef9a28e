// Air conditioner families both ways: each family's documented states, sent
// as its remote sends them, read back as the family, the same bytes and the
// settings they say; those settings encoded give the same bytes again; and
// the same state damaged (its checksum, a bit dropped, its last mark gone)
// is named by no one. Then what encode refuses, and why.
#include "irsignal/aircon.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "irsignal/captures.h"

namespace {

using irsignal::AirConSetting;
using irsignal::AirConState;
using irsignal::Durations;
using irsignal::Reading;
using irsignal::Signal;

std::vector<uint8_t> hexBytes(const std::string& text) {
  std::vector<uint8_t> out;
  std::string digits;
  for (char c : text) {
    if (c != ' ') digits += c;
  }
  for (size_t i = 0; i + 1 < digits.size(); i += 2) {
    out.push_back(static_cast<uint8_t>(std::stoul(digits.substr(i, 2), nullptr, 16)));
  }
  return out;
}

std::vector<AirConSetting> settingsOf(const std::string& text) {
  std::vector<AirConSetting> settings;
  std::string error;
  EXPECT_TRUE(irsignal::parseAirConSettings(text, &settings, &error)) << error;
  return settings;
}

// `d` with one bit (a mark and a space) dropped a few bits after each
// stretch's start: every section, copies too, is a bit short.
Durations bitDropped(const Durations& d) {
  Durations out;
  size_t start = 0;
  for (size_t i = 0; i < d.size(); i += 2) {
    bool startsStretch = i == 0 || d[i - 1] >= 5000;
    if (startsStretch) start = i;
    if (i == start + 6 && i + 3 < d.size() && d[i + 1] < 5000) continue;
    out.push_back(d[i]);
    if (i + 1 < d.size()) out.push_back(d[i + 1]);
  }
  return out;
}

struct Example {
  const char* family;
  const char* state;     // as sent, checksum included
  const char* settings;  // as decode says them
  int checksumBit;       // a bit the checksum covers (byte * 8 + bit); -1: none
};

// Documented states of each family, and what their remotes' makers' words
// say of them.
const Example kExamples[] = {
    // Coolix: 25 C auto (the remote's reset state), fan mode, and off.
    {"Coolix", "B24D1FE0C837", "power=on mode=auto temp=25 fan=auto0 sensor=off zonefollow=off", 8},
    {"Coolix", "B24DBF40E41B", "power=on mode=fan fan=auto sensor=off zonefollow=off", 8},
    {"Coolix", "B24D7B84E01F", "power=off", 8},
    // Gree: the reset state; cool 21 C with turbo, sleep and xfan; a real
    // remote at 26 C with the swing high.
    {"Gree", "0009205000200050",
     "power=off mode=auto temp=25 fan=auto swing=off swingv=last sleep=off turbo=off light=on "
     "xfan=off ifeel=off wifi=off display=off power2=off",
     60},
    {"Gree", "A905D050002000A0",
     "power=on mode=cool temp=21 fan=medium swing=off swingv=last sleep=on turbo=on light=off "
     "xfan=on ifeel=off wifi=off display=off power2=on",
     60},
    {"Gree", "190A6050022300F0",
     "power=on mode=cool temp=26 fan=low swing=off swingv=highest sleep=off turbo=off light=on "
     "xfan=off ifeel=off wifi=off display=outside power2=on",
     60},
    // Daikin152: a real ARC480A remote, auto at 25 C, swing on.
    {"Daikin152", "11DA2700000132007F0F0000000000C50008A0",
     "power=on mode=auto temp=25 fan=max swing=on swingh=on powerful=off quiet=off comfort=off econo=off "
     "sensor=off",
     144},
};

TEST(AirConFamilies, DocumentedStatesReadAsTheirSettingsAndEncodeBackToTheirBytes) {
  for (const Example& e : kExamples) {
    SCOPED_TRACE(std::string(e.family) + " " + e.state);
    std::vector<uint8_t> bytes = hexBytes(e.state);
    Signal sent;
    ASSERT_TRUE(irsignal::renderAirCon(e.family, bytes, &sent));

    Reading read = irsignal::readSignal(sent);
    ASSERT_NE(read.airCon.family, nullptr);
    EXPECT_STREQ(read.airCon.family, e.family);
    EXPECT_EQ(read.airCon.bytes, bytes);
    EXPECT_EQ(irsignal::airConSettingsText(read.airCon.settings), e.settings);

    AirConState encoded;
    Signal again;
    std::string error;
    ASSERT_TRUE(irsignal::encodeAirCon(e.family, settingsOf(e.settings), &encoded, &again, &error))
        << error;
    EXPECT_EQ(encoded.bytes, bytes);
    EXPECT_EQ(again, sent);

    // Damaged, the message is nobody's.
    std::vector<Signal> damaged;
    if (e.checksumBit >= 0) {
      std::vector<uint8_t> broken = bytes;
      broken[e.checksumBit / 8] ^= static_cast<uint8_t>(1u << (e.checksumBit % 8));
      damaged.emplace_back();
      ASSERT_TRUE(irsignal::renderAirCon(e.family, broken, &damaged.back()));
    }
    damaged.push_back(sent);
    damaged.back().once = bitDropped(sent.once);
    damaged.push_back(sent);
    damaged.back().once.resize(sent.once.size() - 2);  // the last mark and the lead-out
    for (size_t k = 0; k < damaged.size(); ++k) {
      SCOPED_TRACE(k == 0 && e.checksumBit >= 0 ? "checksum" : "bit dropped or lead-out gone");
      Reading r = irsignal::readSignal(damaged[k]);
      EXPECT_FALSE(r.named()) << (r.airCon.family != nullptr ? r.airCon.family : "a protocol");
    }
  }
}

TEST(AirConFamilies, EachFamilysOwnStateEncodesAndReadsBack) {
  for (const irsignal::AirConFamilyRow& row : irsignal::airConFamilyRows()) {
    SCOPED_TRACE(row.name);
    AirConState state;
    Signal signal;
    std::string error;
    ASSERT_TRUE(irsignal::encodeAirCon(row.name, {}, &state, &signal, &error)) << error;
    EXPECT_EQ(state.bytes.size(), row.bytes);
    Reading r = irsignal::readSignal(signal);
    ASSERT_NE(r.airCon.family, nullptr);
    EXPECT_STREQ(r.airCon.family, row.name);
    EXPECT_EQ(r.airCon.bytes, state.bytes);
    EXPECT_EQ(r.airCon.settings, state.settings);
  }
}

TEST(AirConEncode, WritesWhatIsGivenOverTheStateItStartsFrom) {
  AirConState state;
  Signal signal;
  std::string error;
  // A Gree remote's state as learned: heat at 23 C with the swing high.
  std::vector<uint8_t> learned = hexBytes("6C07605 00B400010");
  ASSERT_TRUE(irsignal::encodeAirCon("gree", settingsOf("temp=27 fan=high"), &state, &signal,
                                     &error, &learned))
      << error;
  EXPECT_EQ(irsignal::airConSettingsText(state.settings),
            "power=on mode=heat temp=27 fan=high swing=on swingv=highauto sleep=off turbo=off "
            "light=on xfan=off ifeel=off wifi=on display=off power2=on unnamed=5.5");
  // Byte 1 says 27 C, byte 0 the fan, and the checksum follows.
  EXPECT_EQ(state.bytes, hexBytes("7C0B605 00B400050"));

  // A button of its own is its whole message, whatever else is given.
  ASSERT_TRUE(irsignal::encodeAirCon("COOLIX", settingsOf("power=off temp=22"), &state, &signal,
                                     &error));
  EXPECT_EQ(state.bytes, hexBytes("B24D7B84E01F"));
}

TEST(AirConEncode, RefusesWhatTheFamilyDoesNotTakeAndSaysWhatItTakes) {
  const struct {
    const char* family;
    const char* settings;
    const char* error;
  } kCases[] = {
      {"Frigidaire", "power=on", "no air conditioner family named Frigidaire (the families: "},
      {"Gree", "colour=blue", "Gree has no setting colour: power off|on, mode auto|cool|dry|fan|heat, "
                              "temp 16..30, fan auto|low|medium|high"},
      {"Gree", "temp=31", "temp=31 is out of Gree's temp range 16..30"},
      {"Gree", "temp=warm", "temp=warm is not a number (Gree takes temp 16..30)"},
      {"Gree", "temp=22.5", "temp=22.5 is not a step of Gree's temp range 16..30 (in steps of 1)"},
      {"Gree", "mode=turbo", "mode=turbo is not one of Gree's mode words: auto|cool|dry|fan|heat"},
      {"Coolix", "temp=16", "temp=16 is out of Coolix's temp range 17..30"},
      {"Coolix", "mode=fan temp=22", "Coolix's fan mode has no temperature: leave out temp"},
      {"Coolix", "button=dance", "Coolix takes button as: "},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(std::string(c.family) + " " + c.settings);
    AirConState state;
    Signal signal;
    std::string error;
    EXPECT_FALSE(irsignal::encodeAirCon(c.family, settingsOf(c.settings), &state, &signal, &error));
    EXPECT_NE(error.find(c.error), std::string::npos) << error;
  }
  std::vector<AirConSetting> settings;
  std::string error;
  EXPECT_FALSE(irsignal::parseAirConSettings("mode=cool 22", &settings, &error));
  EXPECT_EQ(error, "\"22\" is not a setting (NAME=VALUE, as mode=cool)");
}

TEST(AirConEncode, FamilyNamesMatchWithoutCaseSeparatorsOrAnAcWord) {
  const char* canonical = nullptr;
  for (const char* name : {"daikin152", "DAIKIN_152", "Daikin152 AC", "daikin152ac"}) {
    EXPECT_TRUE(irsignal::isAirConFamily(name, &canonical)) << name;
    EXPECT_STREQ(canonical, "Daikin152");
  }
  EXPECT_FALSE(irsignal::isAirConFamily("Daikin15"));
}

}  // namespace
