// Every air conditioner family, each defined in its own file: a family is
// added here by one line and one declaration. A capture is tried against
// them in this order; where two families could read the same message, the
// stricter comes first.
#include "irsignal/aircon/families.h"

namespace irsignal::aircon {

extern const Family kAirwell;
extern const Family kCoolix;
extern const Family kDaikin;
extern const Family kDaikin152;
extern const Family kDaikin160;
extern const Family kDaikin176;
extern const Family kDaikin2;
extern const Family kDaikin216;
extern const Family kElectra;
extern const Family kFujitsu;
extern const Family kFujitsuButtons;
extern const Family kGoodweather;
extern const Family kGree;
extern const Family kHaierYrw02;
extern const Family kLgAc;
extern const Family kLg2Ac;
extern const Family kMidea;
extern const Family kMitsubishi112;
extern const Family kKelvinator;
extern const Family kMitsubishiHeavy152;
extern const Family kMitsubishiHeavy88;
extern const Family kNeoclima;
extern const Family kPanasonic32;
extern const Family kSamsung;
extern const Family kSamsungExtended;
extern const Family kSharp;
extern const Family kTcl112;
extern const Family kTeco;
extern const Family kTeknopoint;
extern const Family kToshiba;
extern const Family kToshibaLong;
extern const Family kToshibaShort;
extern const Family kTranscold;
extern const Family kWhirlpool;
extern const Family kHitachi;
extern const Family kHitachi1;
extern const Family kHitachi2;
extern const Family kHitachi3;
extern const Family kHitachi3Timer;
extern const Family kHitachi3Mode;
extern const Family kHitachi3Temp;
extern const Family kHitachi3Cancel;
extern const Family kHitachi264;
extern const Family kHitachi296;
extern const Family kHitachi344;
extern const Family kHitachi424;
extern const Family kArgo;
extern const Family kHaier;
extern const Family kHaier176;
extern const Family kHaier160;
extern const Family kPanasonic;
extern const Family kPanasonicShort;
extern const Family kPanasonic32Button;
extern const Family kCarrier;
extern const Family kCarrier40;
extern const Family kCarrier64;
extern const Family kDaikin128;
extern const Family kDaikin64;
extern const Family kDaikin312;
extern const Family kMitsubishiAc;
extern const Family kMitsubishi136;
extern const Family kMirage;
extern const Family kCorona;
extern const Family kCoronaShort;
extern const Family kTechnibel;
extern const Family kTrotec;
extern const Family kTrotec3550;
extern const Family kVestel;
extern const Family kVestelTime;
extern const Family kAmcor;
extern const Family kTruma;
extern const Family kVoltas;
extern const Family kCoolix48;
extern const Family kBosch144;
extern const Family kSanyo;
extern const Family kSanyo88;
extern const Family kSanyo152;
extern const Family kKelon;
extern const Family kAirton;
extern const Family kRhoss;
extern const Family kTcl96;
extern const Family kDelonghi;
extern const Family kYork;
extern const Family kBluestarHeavy;
extern const Family kClimaButler;
extern const Family kEurom;

namespace {

const Family* const kFamilies[] = {
    &kDaikin, &kDaikin2, &kDaikin216, &kDaikin176, &kDaikin152, &kDaikin160,  &kTcl112,   &kMitsubishiHeavy88, &kGree,      &kHaierYrw02,
    &kElectra,   &kCoolix,     &kTranscold, &kMidea,            &kWhirlpool, &kNeoclima,
    &kFujitsu, &kFujitsuButtons, &kSharp, &kGoodweather, &kSamsung, &kSamsungExtended,
    &kTeco, &kLgAc, &kLg2Ac, &kPanasonic32, &kAirwell, &kToshiba, &kToshibaLong, &kToshibaShort,
    &kTeknopoint, &kMitsubishi112, &kMitsubishiHeavy152, &kKelvinator,
    &kHitachi, &kHitachi1, &kHitachi424, &kHitachi2, &kHitachi344, &kHitachi264, &kHitachi296,
    &kHitachi3, &kHitachi3Timer, &kHitachi3Mode, &kHitachi3Temp, &kHitachi3Cancel,
    &kArgo,
    &kHaier,
    &kHaier176,
    &kHaier160,
    &kPanasonic,
    &kPanasonicShort,
    &kPanasonic32Button,
    &kCarrier,
    &kCarrier40,
    &kCarrier64,
    &kDaikin128,
    &kDaikin64,
    &kDaikin312,
    &kMitsubishiAc,
    &kMitsubishi136,
    &kMirage,
    &kCorona,
    &kCoronaShort,
    &kTechnibel,
    &kTrotec,
    &kTrotec3550,
    &kVestel,
    &kVestelTime,
    &kAmcor,
    &kTruma,
    &kVoltas,
    &kCoolix48,
    &kBosch144,
    &kSanyo,
    &kSanyo88,
    &kSanyo152,
    &kKelon,
    &kAirton,
    &kRhoss,
    &kTcl96,
    &kDelonghi,
    &kYork,
    &kBluestarHeavy,
    &kClimaButler,
    &kEurom,
};

}  // namespace

std::span<const Family* const> families() { return kFamilies; }

}  // namespace irsignal::aircon
