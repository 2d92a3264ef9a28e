// Air conditioner families both ways: each family's documented states, sent
// as its remote sends them, read back as the family, the same bytes and the
// settings they say; those settings encoded give the same bytes again; and
// the same state damaged (its checksum, a bit dropped, its last mark gone)
// is not read as the family. Then what encode refuses, and why.
#include "irsignal/aircon.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "irsignal/captures.h"
#include "support/test_files.h"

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

// Each family's documented states (the makers' reset states and buttons of
// their own, as other decoders document them) and states real remotes sent
// (each named alike by IRremoteESP8266), with what decode says of them.
// Bits that no setting names are told as unnamed=byte.bit.
const Example kExamples[] = {
    // Airton: a real remote's heat at 25 C.
    {"Airton", "D3110C0900145E", "power=on mode=heat temp=25 fan=auto swingv=off turbo=off econo=off sleep=off health=off light=off notautoon=on heaton=on", 8},
    {"Airwell", "9810000080", "powertoggle=on mode=cool temp=23 fan=high", -1},
    {"Airwell", "2012000080", "powertoggle=off mode=heat temp=24 fan=low", -1},
    // Coolix: 25 C auto (the remote's reset state), fan mode, off, turbo.
    // Amcor: cool at 27 C and at 24 C, the fan on auto.
    {"Amcor", "0141360000300012", "power=on mode=cool temp=27 fan=auto max=off vent=off", 8},
    {"Amcor", "014130000030000C", "power=on mode=cool temp=24 fan=auto max=off vent=off", 8},
    {"Bosch144", "B24D1FE0C837 B24D1FE0C837 D56500 00003A", "mode=auto temp=25 fan=#50 quiet=off", 136},
    {"Coolix", "B24D1FE0C837", "power=on mode=auto temp=25 fan=auto0 sensor=off zonefollow=off", 8},
    {"Coolix", "B24DBF40E41B", "power=on mode=fan fan=auto sensor=off zonefollow=off", 8},
    {"Coolix", "B24D7B84E01F", "power=off", 8},
    {"Coolix", "B54AF50AA25D", "button=turbo", 8},
    // Daikin128: a real remote's cool at 26 C; Daikin64's known good state.
    {"Coolix48", "B24DBF40035F", "code=B24DBF40035F", -1},
    {"Daikin128", "16122019472226AD A10000000000000B", "powertoggle=on mode=cool temp=26 fan=auto swingv=on sleep=off econo=off light=off ontimer=off offtimer=off unnamed=2.5+3.0+3.3+3.4+4.0+4.1+4.2+4.6+5.1+5.5", 64},
    {"Daikin64", "164220071616167C", "powertoggle=on mode=cool temp=16 fan=medium swingv=off sleep=off ontimer=off offtimer=off", 8},
    // Daikin312: a real remote's cool at 27 C, the fan quiet.
    {"Daikin312",
     "11DA27000200000000 0E00001100500000000083 11DA2700003936 00B00000066000 00C300005A", "power=on mode=cool temp=27 fan=quiet swingv=#0 swingh=#0 powerful=off quiet=off econo=off eye=off purify=off mold=off clean=off freshair=off unnamed=4.0+4.1+6.6+7.4+7.6+8.6+9.1+10.7+11.2+12.0+12.5+12.7+13.1+13.2+13.4+14.2+14.4+14.5+14.6+18.6+18.7+35.1+36.7+37.5+37.6",
     200},
    // CoronaAC: the documented example (heat at 23 C, timers off) and the
    // setting sent alone.
    {"CoronaAC", "2861 3D 19E6 37C8 2861 6D FF00 FF00 2861 CD FF00 FF00", "power=on mode=heat temp=23 fan=low swingvtoggle=off econo=on powerbutton=on", 24},
    {"CoronaAC", "2861 9D 19E6 37C8", "message=short power=on mode=heat temp=23 fan=low swingvtoggle=off econo=on powerbutton=on", 24},
    {"Daikin152", "11DA2700000132007F0F0000000000C50008A0",
     "power=on mode=auto temp=25 fan=max swing=on swingh=on powerful=off quiet=off comfort=off "
     "econo=off sensor=off",
     144},
    {"Daikin152", "11DA270000402C007F0F0000000000C5400819",
     "power=off mode=heat temp=22 fan=max swing=on swingh=on powerful=off quiet=off comfort=off "
     "econo=off sensor=off unnamed=16.6",
     144},
    // Daikin176: one unit's state, and the same for unit 1.
    {"Daikin176", "11DA17180400 1E 11DA17180073002100001E36002022",
     "power=on mode=cool temp=24 fan=high swingh=off altmode=7 modebutton=off id=0", 168},
    {"Daikin176", "11DA17190400 1F 11DA17190073002100001E36002023",
     "power=on mode=cool temp=24 fan=high swingh=off altmode=7 modebutton=off id=1", 168},
    {"Electra", "C37FE000A000200000000005E7",
     "power=off mode=cool temp=23 fan=auto swingv=off swingh=off turbo=off quiet=off ifeel=off "
     "clean=off light=#5",
     96},
    {"Fujitsu", "1463001010FE0930610000000000204F",
     "power=on turnon=on mode=auto temp=22 fan=auto swing=off clean=off filter=off "
     "outsidequiet=off",
     120},
    {"Fujitsu", "146300101009F6", "button=econo", 48},
    {"Fujitsu", "146300101002FD", "power=off", 48},
    {"Goodweather", "00FF00FF00FF38C727D8D52A",
     "power=off mode=cool temp=23 fan=high swing=off airflow=on sleep=off turbo=off light=off "
     "button=power",
     8},
    // Gree: the reset state; cool 21 C with turbo, sleep and xfan; a real
    // remote at 26 C with the swing high; one in dry mode.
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
    {"Gree", "5A09405001400010",
     "power=on mode=dry temp=25 fan=low swing=on swingv=auto sleep=off turbo=off light=off "
     "xfan=off ifeel=off wifi=on display=off power2=on unnamed=5.5",
     60},
    {"HaierYRW02", "A6B2E00040A0002000000000053D",
     "power=on mode=cool temp=27 fan=auto swingv=middle swingh=auto turbo=off quiet=off sleep=off "
     "health=off lock=off fahrenheit=off button=power",
     104},
    {"Kelvinator", "09012050002000600901207000000040",
     "power=on mode=cool temp=17 fan=auto swing=off swingv=off swingh=off quiet=off turbo=off "
     "light=on ion=off xfan=off basicfan=0 unnamed=5.5",
     60},
    // Kelon: cool at 27 C, the fan on auto.
    {"Kelon", "830600920000", "powertoggle=off mode=cool temp=27 fan=auto swingvtoggle=off sleep=off drygrade=0 supercool=off supercool1=off smart=off timer=off timerhours=0 timerhalfhour=off", -1},
    {"LGAC", "880094D0", "power=on mode=cool temp=24 fan=max", 28},
    {"LGAC", "88C00510", "power=off mode=cool temp=#0 fan=auto", 28},
    {"LG2AC", "880614B0", "power=on mode=#6 temp=16 fan=max", 28},
    // Midea: a setting in Fahrenheit, and a button of its own.
    {"Midea", "A1826EFFFF635E7D9100009C",
     "power=on mode=auto temp=76 fan=auto sleep=off fahrenheit=on", 40},
    {"Midea", "A201FFFFFF7C5DFE00000083", "button=swingv", 40},
    // MitsubishiAC: a real remote's cool at 26 C, off; heat at 22.5 C from
    // its known good state.
    {"MitsubishiAC", "23CB26010000180A3679000000000000 00E6", "power=off mode=cool temp=26 fan=low swingv=swing swingh=middle swingvleft=auto isee=off ecocool=off direct=off absence=off isave10c=off naturalflow=off clock=0 startclock=0 stopclock=0 timer=0 weekly=off unnamed=8.1+8.2", 136},
    {"MitsubishiAC", "23CB260100200816304067000000000000 2A", "power=on mode=heat temp=22.5 fan=auto swingv=auto swingh=middle swingvleft=auto isee=off ecocool=off direct=off absence=off isave10c=off naturalflow=off clock=103 startclock=0 stopclock=0 timer=0 weekly=off", 136},
    {"Mitsubishi136", "23CB26210040C2C704 0000BF3D38FBFFFF", "power=on mode=heat temp=29 fan=max swingv=auto", 40},
    // Mirage: a real remote's cool at 25 C, the clock at 14:16; its starting
    // state.
    {"Mirage", "567500002001000000000000161426", "power=on mode=cool temp=25 fan=auto swingv=off turbo=off sleep=off light=off unnamed=5.0+8.2+8.3+10.2+10.3+12.1+12.2+12.4+13.2+13.4", 8},
    {"Mirage", "566C0000201A00000C000C00000042", "power=on mode=cool temp=16 fan=auto swingv=auto turbo=off sleep=off light=off", 8},
    {"Mitsubishi112", "23CB26010024080712000000045E",
     "power=on mode=auto temp=24 fan=min swingv=high swingh=maxleft", 104},
    {"MitsubishiHeavy152", "AD513CE51A09F608F704FB20DF24DB00FF817E",
     "power=on mode=cool temp=25 fan=max swingv=highest swingh=right 3d=off clean=off filter=off "
     "night=off silent=off unnamed=13.5+17.0+17.7",
     48},
    {"Neoclima", "000000000000001A0020A5DF",
     "power=on mode=cool temp=16 fan=auto swing=off swingh=on sleep=off turbo=off econo=off "
     "light=off hold=off eye=off ion=off 8cheat=off fresh=off follow=off fahrenheit=off "
     "button=power",
     88},
    {"PanasonicAC32", "6262020290903636",
     "powertoggle=on mode=cool temp=17 fan=max swingv=highest swingh=off", 8},
    // SamsungAC: two sections, and three where a timer section is sent.
    {"Rhoss", "AA05600020405400000000C3", "power=off mode=cool temp=21 fan=auto swing=off", 8},
    {"SamsungAC", "02920F000000F001D2AE71504BF0",
     "power=on mode=heat temp=21 fan=high swing=v special=off quiet=off sleep=off display=on "
     "ion=off beep=off clean=off",
     12},
    {"SamsungAC", "02920F000000F001D20F000000000102AF718011F0",
     "power=on mode=cool temp=24 fan=auto swing=v special=off quiet=off sleep=off display=on "
     "ion=off beep=off clean=off sections=3",
     12},
    // SanyoAC's own state; SanyoAC88 at 22 C; a real SanyoAC152 remote's
    // power button.
    {"SanyoAC", "6A6D51001045000033", "power=off mode=heat temp=17 fan=auto swingv=uppermiddle sleep=off beep=on sensor=remote sensortemp=21 offtimer=off offhours=0", 8},
    {"SanyoAC88", "AA55A016000000000000 00", "power=on mode=cool temp=22 fan=auto swingv=off turbo=off sleep=off filter=off hour=0 minute=0 second=0 starttimer=off stoptimer=off", -1},
    {"SanyoAC152", "40001480AD8220E8230030440217000000005C", "code=40001480AD8220E8230030440217000000005C", -1},
    {"SharpAC", "AA5ACF10CB1152000F8000E051",
     "power=on mode=cool temp=26 fan=high swing=toggle ion=off clean=off waspower=off "
     "special=off timer=off timertype=off timerhours=0 model=off model2=off timerset=off "
     "button=power",
     100},
    {"TCL112", "23CB26010024030900000000C80D",
     "power=on mode=cool temp=22 fan=auto swingv=off swingh=right econo=off quiet=on light=off "
     "health=off turbo=off unnamed=12.3+12.7",
     104},
    {"TechnibelAC", "18010114 0000EA", "power=off mode=cool temp=20 fan=low swing=off sleep=off fahrenheit=off timer=off timerhours=0 fanchange=off tempchange=off timerchange=off", 8},
    {"Teco", "4907005002",
     "power=on mode=cool temp=23 fan=auto swing=on sleep=off humid=off light=off save=off "
     "timer=off",
     -1},
    // HitachiAC and HitachiAC1: read from each byte's least significant bit.
    {"HitachiAC", "01103040BF01FE111201042000010000008000000000000001000035", "power=on mode=cool temp=16 fan=auto swingv=off swingh=off unnamed=9.0+9.3+14.1+14.2+15.1+15.2", 216},
    {"HitachiAC1", "4D75B28A0F8621000000000C1D", "power=on powertoggle=on mode=cool temp=23 fan=auto swingv=off swingh=off swingtoggle=off sleep=off offtimer=0 ontimer=0 model=b", 96},
    {"HitachiAC424",
     "01100040BFFF00CC33926D13EC5CA300FF00FF00FF00FF00FF53ACF10E00FF00FF807F03FC01FE887700FF00FFFF00FF00FF00FF00",
     "power=on mode=cool temp=23 fan=auto button=power", 104},
    {"HitachiAC344",
     "01100040BFFF00CC339867 13EC6897 00FF00FF00FF00FF00FF13ECF10E00FF00FF807F03FC20DF00FF00FF",
     "power=on mode=cool temp=26 fan=min swingv=on swingh=middle button=power", 104},
    {"HitachiAC2",
     "01100040BFFF00CC33926D13EC5CA300FF00FF00FF00FF00FF53ACF10E00FF00FF807F03FC01FE887700FF00FFFF00FF00FF00FF00",
     "power=on mode=cool temp=23 fan=auto button=power", 104},
    // HitachiAC264, HitachiAC296 and HitachiAC3: the remotes' own starting
    // states.
    {"HitachiAC264", "01100040BFFF00CC33926D13EC5CA300FF00FF00FF00FF00FF53ACC13E00FF00FF", "power=off mode=cool temp=23 fan=auto button=power", 104},
    {"HitachiAC296", "01100040BFFF00CC33926D43BC609F00FF00FF00FF00FF00FF56A9F10E00FF00FF00FF03FC",
     "power=on mode=heat temp=24 fan=auto humidity=0 offtimer=0 ontimer=0", 104},
    {"HitachiAC3", "01100040BFFF00E81789760BF43FC015EA00FF00FF4BB4", "message=setting", 104},
    {"HitachiAC3", "01100040BFFF00E81789760BF43FC015EA00FF00FF4BB418E700FF", "message=timer", 104},
    {"HitachiAC3", "01100040BFFF00E81789760BF43FC0", "message=cancel", 104},
    // HaierAC: heat at 25 C, the swing changing, timers set; HaierAC176: cool
    // at 24 C; HaierAC160 as the remote starts.
    {"HaierAC", "A596EACF326D6D5454", "button=tempup mode=heat temp=25 fan=high swingv=change sleep=on health=on hour=10 minute=15 ontimer=on offtimer=on onhour=13 onminute=20 offhour=18 offminute=45", 64},
    {"HaierAC176", "A686000040A0002000000000053 1B70000000000 00B7", "power=on mode=cool temp=24 fan=auto swingv=#6 swingh=middle turbo=off quiet=off sleep=off health=off lock=off fahrenheit=off button=power model=a", 168},
    {"HaierAC160", "A690000240A0002000000000053DB500000000B5", "power=on mode=cool temp=25 fan=auto swingv=off turbo=off quiet=off sleep=off health=on clean=off auxheat=off lock=off fahrenheit=off button=power", 152},
    {"PanasonicAC", "0220E00400000006 0220E004003032 80AF000006600000800006 83", "power=off mode=cool temp=25 fan=auto swingv=auto swingh=off quiet=off powerful=off ion=off ontimer=off offtimer=off unnamed=19.3+20.7+23.0+25.1+25.2", 208},
    {"PanasonicAC32", "86863535", "code=3586", -1},
    {"Argo", "ACF500BD0200000000200A02", "power=on mode=cool temp=24 fan=high flap=0 max=off night=off ifeel=off roomtemp=25", 80},
    // Carrier's three: a real remote's 32 bits (sent as they are, inverted,
    // as they are), a 40-bit message, and heat at 30 C, the fan low.
    {"CarrierAC", "B335ABE24CCA541D", "code=B335ABE2", 0},
    {"CarrierAC40", "F03212C0F4", "code=F03212C0F4", -1},
    // Delonghi: the remote's reset state, and a real remote's cool at 90 F,
    // its on timer at 6:13.
    {"Delonghi", "5301000000000054", "power=off mode=cool temp=18 fan=auto fahrenheit=off turbo=off sleep=off ontimer=off onhours=0 onmins=0 offtimer=off offhours=0 offmins=0", 8},
    {"Delonghi", "53FB010D0D000069", "power=on mode=cool temp=90 fan=low fahrenheit=on turbo=off sleep=off ontimer=on onhours=6 onmins=13 offtimer=off offhours=0 offmins=0", 8},
    // York: the remote's known good state (heat at 24 C, temperature down).
    {"York", "0810070240080318016000000000ECF5F2", "power=on mode=heat temp=24 fan=auto swingv=off key=tempdown offtimer=0 ontimer=0", 72},
    // BluestarHeavy: the state its sender documents.
    {"BluestarHeavy", "2A0020D005A005A00080BA0223", "code=2A0020D005A005A00080BA0223", -1},
    // ClimaButler: a real remote's message (its 52 bits 8000000058802).
    {"ClimaButler", "80000000588020", "code=80000000588020", -1},
    // Eurom: the state its sender documents (cool at 19 C, on, the fan
    // low).
    {"Eurom", "18273180000000800080101D", "power=on mode=cool temp=19 fan=low swing=off sleep=off fahrenheit=off ontimer=0 offtimer=0", 20},
    // TCL96: a made-up state, each of its four spaces sent.
    {"TCL96", "0123456789ABCDEF1B2D3C4E", "code=0123456789ABCDEF1B2D3C4E", -1},
    {"CarrierAC64", "84555E2E10004040", "power=on mode=heat temp=30 fan=low swingv=on sleep=off ontimer=off onhours=4 offtimer=off offhours=4", 20},
    {"ToshibaAC", "F20D03FC0160010060", "power=on mode=cool temp=23 fan=auto filter=off", 64},
    {"ToshibaAC", "F20D03FC0160070066", "power=off temp=23 fan=auto filter=off", 64},
    // Trotec: cool at 20 C, the fan medium, asleep; Trotec3550's own state.
    {"Trotec", "12342982000000 00AB", "power=on mode=cool temp=20 fan=medium sleep=on timer=off timerhours=0", 16},
    {"Trotec3550", "556000 0D00001088 5A", "power=off mode=auto temp=22 fan=low swingv=off timer=off timerhours=0 celsius=on tempf=72", 8},
    // VestelAC: the remote's own setting, and a clock message.
    {"Truma", "81E7E6FFFFFF50", "power=off mode=fan temp=16 fan=high", 8},
    {"Voltas", "3328881A3B3B3B110040", "power=on mode=cool temp=26 fan=high swingv=off swingh=on swinghchange=off turbo=off sleep=off econo=off wifi=on light=off tempset=off", 8},
    {"VestelAC", "01F2FE01900DF0", "power=on mode=auto temp=25 fan=autoheat swing=off special=off ion=off", 12},
    {"VestelAC", "01D20F00000000", "message=time hour=0 minute=0 timer=off ontimer=off onhour=0 ontenmins=0 offtimer=off offhour=0 offtenmins=0", 12},
    {"Whirlpool", "83060082000080000000000000020006000008000E",
     "powertoggle=off mode=cool temp=24 fan=auto swing=off sleep=off super=off light=on "
     "j191=on button=mode",
     104},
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
    // (A shorter message whole inside it may still be named: Kelvinator's
    // halves are Gree's messages, SamsungAC's first two sections a message
    // of their own.)
    for (size_t k = 0; k < damaged.size(); ++k) {
      SCOPED_TRACE(k == 0 && e.checksumBit >= 0 ? "checksum" : "bit dropped or lead-out gone");
      Reading r = irsignal::readSignal(damaged[k]);
      bool same = r.airCon.family != nullptr && std::string(r.airCon.family) == e.family &&
                  r.airCon.bytes.size() == bytes.size();
      EXPECT_FALSE(same) << irsignal::airConSettingsText(r.airCon.settings);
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

// The guide's table lists every family with the settings it takes.
TEST(AirConFamilies, AreListedInTheGuideWithTheirSettings) {
  std::string guide = readFile(sourceFile("docs/protocols.md"));
  ASSERT_FALSE(guide.empty()) << "docs/protocols.md cannot be read";
  for (const irsignal::AirConFamilyRow& row : irsignal::airConFamilyRows()) {
    std::string settings = row.settings;
    for (char& c : settings) c = c == '|' ? '/' : c;
    EXPECT_NE(guide.find("| **" + std::string(row.name) + "** | "), std::string::npos) << row.name;
    EXPECT_NE(guide.find(" | " + settings + " |"), std::string::npos) << row.name;
  }
}

}  // namespace
