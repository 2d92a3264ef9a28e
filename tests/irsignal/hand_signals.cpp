// The hand-worked signals: each ^ gap is the frame period less the frame's
// length, added up by hand.
#include "irsignal/hand_signals.h"

#include <cstdlib>
#include <sstream>

namespace irsignal_test {

using irsignal::Durations;
using irsignal::Protocol;

// Expands a hand-written sequence: "+N" a mark and "-N" a space of N µs,
// "[0110]" bits as the given zero and one durations, and neighbours of the
// same kind added up, as they go on the air.
Durations expand(const std::string& text, const std::vector<int>& zero,
                 const std::vector<int>& one) {
  Durations out;
  auto put = [&out](int signedUs) {
    bool isMark = signedUs > 0;
    uint32_t us = static_cast<uint32_t>(isMark ? signedUs : -signedUs);
    if (!out.empty() && (out.size() % 2 == 1) == isMark) {
      out.back() += us;
    } else {
      out.push_back(us);
    }
  };
  bool inBits = false;
  std::string token;
  std::istringstream words(text);
  while (words >> token) {
    for (size_t i = 0; i < token.size(); ++i) {
      char c = token[i];
      if (c == '[') {
        inBits = true;
      } else if (c == ']') {
        inBits = false;
      } else if (inBits) {
        for (int d : c == '1' ? one : zero) put(d);
      } else {
        put(std::atoi(token.c_str() + i));
        break;
      }
    }
  }
  return out;
}

// Worked out by hand from each protocol's frame: bits in sending order
// (least significant first unless the protocol says msb), complements and
// checksums computed by hand, and each ^ gap as the frame period less the
// frame's length.
const std::vector<int> kNec0 = {564, -564}, kNec1 = {564, -1692};
const std::vector<int> kRc50 = {889, -889}, kRc51 = {-889, 889};
const std::vector<int> kRc60 = {-444, 444}, kRc61 = {444, -444};
const std::vector<int> kSony0 = {600, -600}, kSony1 = {1200, -600};
const std::vector<int> kSharp0 = {264, -792}, kSharp1 = {264, -1848};

const std::vector<HandCase>& handCases() {
  static const std::vector<HandCase> kCases = {
      // 121 units of 564 µs before the gap: 108000 - 68244 = 39756.
      {{Protocol::kNec1, params(4, 251, 8)},
       38400,
       kNec0,
       kNec1,
       "+9024 -4512 [00100000 11011111 00010000 11101111] +564 -39756",
       "+9024 -2256 +564 -96156"},
      {{Protocol::kNec2, params(4, 251, 8)},
       38400,
       kNec0,
       kNec1,
       "+9024 -4512 [00100000 11011111 00010000 11101111] +564 -39756",
       "="},
      // F = 0x8B03: low byte first, no complement (and not Apple's parity,
      // though Apple's D and S). 121 units: gap 39756.
      {{Protocol::kNec1F16, params(0xEE, 0x87, 0x8B03)},
       38400,
       kNec0,
       kNec1,
       "+9024 -4512 [01110111 11100001 11000000 11010001] +564 -39756",
       "+9024 -2256 +564 -96156"},
      {{Protocol::kNec2F16, params(0xEE, 0x87, 0x8B02)},
       38400,
       kNec0,
       kNec1,
       "+9024 -4512 [01110111 11100001 01000000 11010001] +564 -40884",
       "="},
      // 109 units: gap 46524; the repeat sends bit 0 of ~D (0), 19 units.
      {{Protocol::kNecx1, params(7, 7, 2)},
       38400,
       kNec0,
       kNec1,
       "+4512 -4512 [11100000 11100000 01000000 10111111] +564 -46524",
       "+4512 -4512 [0] +564 -97284"},
      {{Protocol::kNecx2, params(7, 7, 2)},
       38400,
       kNec0,
       kNec1,
       "+4512 -4512 [11100000 11100000 01000000 10111111] +564 -46524",
       "="},
      // 48 bits: NEC1's and E, ~E; 169 units of 564 us before the gap: 108000 -
      // 95316 = 12684.
      {{Protocol::kNec1E, params(1, 0xFE, 3, 0, 3)},
       38400,
       kNec0,
       kNec1,
       "+9024 -4512 [10000000 01111111 11000000 00111111 11000000 00111111] +564 -12684",
       "+9024 -2256 +564 -96156"},
      {{Protocol::kNec2E, params(1, 0xFE, 3, 0, 3)},
       38400,
       kNec0,
       kNec1,
       "+9024 -4512 [10000000 01111111 11000000 00111111 11000000 00111111] +564 -12684",
       "="},
      // 42 bits: D, 5 bits of S, ~D, ~S, F, ~F; plain gaps of 42 and 165 units.
      {{Protocol::kAiwa, params(0x6E, 3, 0x0C)},
       38123,
       {550, -550},
       {550, -1650},
       "+8800 -4400 [01110110 11000 10001001 00111 00110000 11001111] +550 -23100",
       "+8800 -4400 +550 -90750"},
      // As real Pioneer remotes send it: a unit of 530 us, 26.2 ms after each
      // frame.
      {{Protocol::kPioneer, params(0xAF, 0x50, 0x36)},
       40000,
       {530, -530},
       {530, -1590},
       "+8480 -4240 [11110101 00001010 01101100 10010011] +530 -26200",
       "="},
      // msb: ~F bit 6 (F = 53: 1), T, D = 00101, F = 110101; 27 units, gap 89997.
      {{Protocol::kRc5, params(5, 0, 53, 1)},
       36000,
       kRc50,
       kRc51,
       "+889 [1 1 00101 110101] -89997",
       "="},
      // F = 16: the field bit ~F:1:6 is 1; F = 80 (64 + 16): it is 0. The last
      // bit, 0, ends on a space that runs into the gap.
      {{Protocol::kRc5, params(8, 0, 16, 0)},
       36000,
       kRc50,
       kRc51,
       "+889 [1 0 01000 010000] -89997",
       "="},
      {{Protocol::kRc5, params(8, 0, 80, 0)},
       36000,
       kRc50,
       kRc51,
       "+889 [0 0 01000 010000] -89997",
       "="},
      // ~S bit 6 (S = 70: 0), T, D = 01010, -4, S = 000110, F = 100001; 43 units.
      {{Protocol::kRc5x, params(10, 70, 33, 0)},
       36000,
       kRc50,
       kRc51,
       "+889 [0 0 01010] -3556 [000110 100001] -75773",
       "="},
      // Leader, start bit 1, mode 000, a double-length toggle 0, D, F; 52 units.
      {{Protocol::kRc6, params(4, 0, 12, 0)},
       36000,
       kRc60,
       kRc61,
       "+2664 -888 [1 000] -888 +888 [00000100 00001100] -83912",
       "="},
      {{Protocol::kRc6620, params(1, 5, 0x30, 1)},
       36000,
       kRc60,
       kRc61,
       "+2664 -888 [1 110] +888 -888 [00000001 0101 00110000] -100000",
       "="},
      // Mode 6, the fixed double-length trailer, OEM 128, S, T, D:7, F; 84 units.
      {{Protocol::kMce, params(4, 12, 13, 1)},
       36000,
       kRc60,
       kRc61,
       "+2664 -888 [1 110] -888 +888 [10000000 00001100 1 0000100 00001101] -69704",
       "="},
      // F:7 then D; the last bit's space runs into the gap: 19800 µs, gap 25200.
      {{Protocol::kSony12, params(1, 0, 21)},
       40000,
       kSony0,
       kSony1,
       "+2400 -600 [1010100 10000] -25200",
       "="},
      {{Protocol::kSony15, params(151, 0, 18)},
       40000,
       kSony0,
       kSony1,
       "+2400 -600 [0100100 11101001] -19800",
       "="},
      {{Protocol::kSony20, params(16, 8, 48)},
       40000,
       kSony0,
       kSony1,
       "+2400 -600 [0000110 00001 00010000] -15600",
       "="},
      // 36363 µs then ^59.08m; the repeat has no lead-in, 23715 µs then ^46.42m.
      {{Protocol::kJvc, params(3, 0, 0x17)},
       37900,
       {527, -527},
       {527, -1581},
       "+8432 -4216 [11000000 11101000] +527 -22717",
       "[11000000 11101000] +527 -22705"},
      // M=3 N=1: X = 2; chk = 2^0x15^0x40^0x50 = 0x07, C = 7.
      {{Protocol::kKaseikyo, params(2, 0x15, 0x40, 0, 5, 3, 1)},
       37000,
       {432, -432},
       {432, -1296},
       "+3456 -1728 [11000000 10000000 0100 0100 10101000 00000010 1010 1110] +432 -74736",
       "="},
      // 0x80 ^ 0x00 ^ 0x3D = 0xBD.
      {{Protocol::kPanasonic, params(0x80, 0, 0x3D)},
       37000,
       {432, -432},
       {432, -1296},
       "+3456 -1728 [01000000 00000100 00000001 00000000 10111100 10111101] +432 -74736",
       "="},
      // 19272 µs then ^67m; the repeat: ~F with 2:2, then the frame again.
      {{Protocol::kSharp, params(1, 0, 2)},
       38000,
       kSharp0,
       kSharp1,
       "[10000 01000000 10] +264 -47728",
       "[10000 10111111 01] +264 -41392 [10000 01000000 10] +264 -47728"},
      {{Protocol::kDenon, params(1, 0, 2)},
       38000,
       kSharp0,
       kSharp1,
       "[10000 01000000 00] +264 -48784",
       "[10000 10111111 11] +264 -40336 [10000 01000000 00] +264 -48784"},
      // msb: D, F, ~D, ~F, then a plain 16-unit gap; RCA as real remotes send
      // it, with a unit of 500 us.
      {{Protocol::kRca, params(15, 0, 0x54)},
       58000,
       {500, -1000},
       {500, -2000},
       "+4000 -4000 [1111 01010100 0000 10101011] +500 -8000",
       "="},
      {{Protocol::kRca38, params(15, 0, 0x54)},
       38700,
       {460, -920},
       {460, -1840},
       "+3680 -3680 [1111 01010100 0000 10101011] +460 -7360",
       "="},
      // RCA's frame after a lead-in mark of 40 units, with a trailer of two;
      // the repeats with RCA's lead-in.
      {{Protocol::kRcaOld, params(12, 0, 0x3B)},
       58000,
       {460, -920},
       {460, -1840},
       "+18400 -3680 [1100 00111011 0011 11000100] +920 -7360",
       "+3680 -3680 [1100 00111011 0011 11000100] +920 -7360"},
      // 72280 µs then ^108m.
      {{Protocol::kSamsung36, params(7, 11, 0x3C, 0, 1)},
       37900,
       {560, -560},
       {560, -1680},
       "+4500 -4500 [11100000 11010000] +560 -5040 [1000 00111100 11000011] +560 -35720",
       "="},
      {{Protocol::kMitsubishi, params(0x47, 0, 0x12)},
       32600,
       {300, -900},
       {300, -2100},
       "[11100010 01001000] +300 -24000",
       "="},
      // Mode 6, T = 1 (double length), then 28 bits: D, S, F:12; the last bit,
      // 0, ends on a mark.
      {{Protocol::kRc6628, params(0x12, 0x34, 0xABC, 1)},
       36000,
       kRc60,
       kRc61,
       "+2664 -888 [1 110] +888 -888 [00010010 00110100 101010111100] -100000",
       "="},
      // Bytes 0x14 0x63, then 0:4 and E:4, D, S, F, each lsb first.
      {{Protocol::kFujitsu, params(0x86, 0x86, 5)},
       37000,
       {432, -432},
       {432, -1296},
       "+3456 -1728 [00101000 11000110 0000 0000 01100001 01100001 10100000] +432 -47520",
       "="},
      // Bytes 0x43 0x53, X, D, S, F, then T = 0 + 4 + 0 + 0 + 7 = 11.
      {{Protocol::kTeacK, withMore(params(0, 4, 0x70), 1)},
       37000,
       {432, -432},
       {432, -1296},
       "+3456 -1728 [11000010 11001010 1000 0000 00100000 00001110 11010000] +432 -43200",
       "+3456 -3456 +432 -43200"},
      // Bytes 0x23 0xCB, X = 6, D, S, F, then T = -4 - 3 - 6 - 5 + 15 = -3,
      // 1101 in four bits; each lsb first.
      {{Protocol::kMitsubishiK, params(0x12, 0x34, 0x56)},
       37000,
       {432, -432},
       {432, -1296},
       "+3456 -1728 [11000100 11010011 0110 01001000 00101100 01101010 1011] +432 -43200",
       "="},
      // F lsb first, D, C = -(5 + 0xC + 0x3) = -20, 1100 in four bits.
      {{Protocol::kGICable, params(5, 0, 0x3C)},
       38700,
       {490, -2205},
       {490, -4410},
       "+8820 -4410 [00111100 1010 0011] +490 -41160",
       "+8820 -2205 +490 -87220"},
      // Nibbles, each a 210 us mark and a space of 760 + 136 x its value (1449
      // for 5): S:4:4, C1, S:4, 15, OEM, D | S:4:4, C2, T, S:4, F. C1 =
      // -(0x34 + 3 + 15 + 0x44 + 4 + 0x12 + 1) = -161, 15 in four bits; C2 =
      // -(0x34 + 3 + T + 0x5678 + 0x567 + 0x56 + 5) = -23665 - T: 15 with
      // T = 0 in the first frame, 7 with T = 8 in the repeats.
      {{Protocol::kXmp, withMore(params(0x12, 0x34, 0x5678), 68)},
       38000,
       {},
       {},
       "+210 -1168 +210 -2800 +210 -1304 +210 -2800 +210 -1304 +210 -1304 +210 -896 +210 -1032 "
       "+210 -13800 +210 -1168 +210 -2800 +210 -760 +210 -1304 +210 -1449 +210 -1576 +210 -1712 "
       "+210 -1848 +210 -80400",
       "+210 -1168 +210 -2800 +210 -1304 +210 -2800 +210 -1304 +210 -1304 +210 -896 +210 -1032 "
       "+210 -13800 +210 -1168 +210 -1712 +210 -1848 +210 -1304 +210 -1449 +210 -1576 +210 -1712 "
       "+210 -1848 +210 -80400"},
      // Two bits a symbol, msb: D 01 01, F 10 10 00 11, C = 7*2 + 5*2 + 3*0 + 3
      // = 27: 10 11. Symbols 0 to 3: 1,-1 1,-2 2,-1 2,-2 (600 us).
      {{Protocol::kDirecTV, params(5, 0, 0xA3)},
       38000,
       {},
       {},
       "+6000 -1200 +600 -1200 +600 -1200 +1200 -600 +1200 -600 +600 -600 +1200 -1200 +1200 -600 "
       "+1200 -1200 +600 -30000",
       "+3000 -1200 +600 -1200 +600 -1200 +1200 -600 +1200 -600 +600 -600 +1200 -1200 +1200 -600 "
       "+1200 -1200 +600 -30000"},
      // Two bits a symbol, msb: 166 us and a space of 277, 444, 611 or 777.
      // D 10 01, F 01 01 10 10: 5020 us, then ^28m.
      {{Protocol::kRcMm12, params(9, 0, 0x5A)},
       36000,
       {},
       {},
       "+416 -277 +166 -611 +166 -444 +166 -444 +166 -444 +166 -611 +166 -611 +166 -22980",
       "="},
      // D 00 01 00 10, F 00 11 01 00 01 01 01 10: 8178 us.
      {{Protocol::kRcMm24, params(0x12, 0, 0x3456)},
       36000,
       {},
       {},
       "+416 -277 +166 -277 +166 -444 +166 -277 +166 -611 +166 -277 +166 -777 +166 -444 +166 -277 "
       "+166 -444 +166 -444 +166 -444 +166 -611 +166 -19822",
       "="},
      // D 10 10 10 11, S 11 00 11 01, F 00 01 00 10 00 11 01 00: 11784 us.
      {{Protocol::kRcMm32, params(0xAB, 0xCD, 0x1234)},
       36000,
       {},
       {},
       "+416 -277 +166 -611 +166 -611 +166 -611 +166 -777 +166 -777 +166 -277 +166 -777 +166 -444 "
       "+166 -277 +166 -444 +166 -277 +166 -611 +166 -277 +166 -777 +166 -444 +166 -277 +166 "
       "-16216",
       "="},
      // D:4 of 0x13 lsb first, T, D's bit 4, F lsb first: 48000 us, then ^80m.
      {{Protocol::kThomson, params(0x13, 0, 0x2A, 1)},
       33000,
       {500, -2000},
       {500, -4500},
       "[1100 1 1 010101] +500 -32000",
       "="},
      // msb: 1, T, D:3, F:6; spaces of 31 and 47 units of 158 us.
      {{Protocol::kRecs80, params(5, 0, 0x2B, 0)},
       38000,
       {158, -4898},
       {158, -7426},
       "[1 0 101 101011] +158 -45000",
       "="},
      {{Protocol::kPanasonicOld, params(0x15, 0, 0x2C)},
       57600,
       {833, -833},
       {833, -2499},
       "+3332 -3332 [10101 001101 01010 110010] +833 -44000",
       "="},
      // No carrier; marks of 44 us.
      {{Protocol::kJerrold, params(0, 0, 0x13)},
       0,
       {44, -7500},
       {44, -11500},
       "[11001] +44 -23500",
       "="},
      {{Protocol::kBose, params(0, 0, 0x4C)},
       38000,
       {500, -500},
       {500, -1500},
       "+1000 -1500 [01001100 10110011] +500 -50000",
       "="},
      // 37000 us, then ^63m.
      {{Protocol::kProton, params(0x21, 0, 0x84)},
       38500,
       {500, -500},
       {500, -1500},
       "+8000 -4000 [10000100] +500 -4000 [00100001] +500 -26000",
       "="},
      // Pulse width, msb; the 16-unit gap runs on from the last bit's space.
      {{Protocol::kSymphony, params(0, 0, 0xD81)},
       38000,
       {420, -1260},
       {1260, -420},
       "[110110000001] -6720",
       "="},
      // Bi-phase, msb: "1,-1", D:7, S:6, T (0 in the first frame, 1 in the
      // repeats), 0, F:7.
      {{Protocol::kCanalSat, params(0x35, 0x2A, 0x4B)},
       55500,
       {-250, 250},
       {250, -250},
       "+250 -250 [0110101 101010 0 0 1001011] -89000",
       "+250 -250 [0110101 101010 1 0 1001011] -89000"},
      // The same at 320 us, F:6 and its low bit complemented: 100101 0.
      {{Protocol::kCanalSatLD, params(0x35, 0x2A, 0x25)},
       56000,
       {-320, 320},
       {320, -320},
       "+320 -320 [0110101 101010 0 0 100101 0] -85000",
       "+320 -320 [0110101 101010 1 0 100101 0] -85000"},
      // A lead-in of its own, then F msb first, S and D lsb first, each frame
      // closed by the lead-in's pulse.
      {{Protocol::kDish, params(12, 5, 23)},
       57600,
       {400, -2800},
       {400, -1600},
       "+400 -6000 [010111 10100 00110] +400 -6000",
       "[010111 10100 00110] +400 -6000"},
      // Bi-phase after a mark of two units: F msb first, then a one.
      {{Protocol::kTPlusA, params(0, 0, 0x5A)},
       38000,
       {498, -498},
       {-498, 498},
       "+498 -2490 +996 [01011010 1] -103000",
       "="},
      // A bit is a mark or a space of one unit: eight ones, X msb first,
      // then four zeros, which the last zero of X runs into.
      {{Protocol::kLutron, withMore(params(0, 0, 0), 0x123456)},
       40000,
       {-2300},
       {2300},
       "[11111111 000100100011010001010110 0000]",
       "="},
      // D and F lsb first, T msb first; the frame twice, then its short form.
      {{Protocol::kDyson, params(0x45, 0, 0x1A, 2)},
       38000,
       {780, -780},
       {780, -1560},
       "+2340 -780 [1010001 010110 10] +780 -100000 +2340 -780 [1010001 010110 10] +780 -60000",
       "+2340 -780 [1] +780 -60000"},
      // F = 0x12: ~F:4:4 = 14, then ~F:4 = 13, each lsb first.
      {{Protocol::kNec1Rnc, params(4, 251, 0x12)},
       38400,
       {564, -564},
       {564, -1692},
       "+9024 -4512 [00100000 11011111 01001000 0111 1011] +564 -39756",
       "+9024 -2256 +564 -96156"},
      // NECx's lead-in, E free (not ~F); sent once: no repeat frame.
      {{Protocol::kNecxF16, params(7, 7, 2, 0, 0x55)},
       38400,
       {564, -564},
       {564, -1692},
       "+4512 -4512 [11100000 11100000 01000000 10101010] +564 -49908",
       ""},
      // S = 135; C = 1 - (6 + 4 + 2 + 4) % 2 = 1, then F:7 and PairID, lsb first.
      {{Protocol::kApple, withMore(params(238, 0, 5), 0x9C)},
       38400,
       {564, -564},
       {564, -1692},
       "+9024 -4512 [01110111 11100001 11010000 00111001] +564 -38628",
       "+9024 -2256 +564 -96156"},
      // F:7 then 0, ~F:7 then 1; the repeats send F + 128 and its complement.
      {{Protocol::kRoku, params(0x12, 0xED, 0x25)},
       38000,
       {564, -564},
       {564, -1692},
       "+9024 -4512 [01001000 10110111 10100100 01011011] +564 -39756",
       "+9024 -4512 [01001000 10110111 10100101 01011010] +564 -39756"},
      // D = 133, S = 48, F, U and ~F:4:4, lsb first; plain gaps of 78 and 173 units.
      {{Protocol::kTivo, withMore(params(133, 48, 0x3C), 5)},
       38400,
       {564, -564},
       {564, -1692},
       "+9024 -4512 [10100001 00001100 00111100 1010 0011] +564 -43992",
       "+9024 -2256 +564 -97572"},
      // The first message, then the second, which repeats; ^90m each.
      {{Protocol::kPioneer2Part, withMore(params(0xA5, 0, 0x1C), 0xA5, 0x5B)},
       40000,
       {564, -564},
       {564, -1692},
       "+9024 -4512 [10100101 01011010 11011010 00100101] +564 -21756 +9024 -4512 [10100101 "
       "01011010 "
       "00111000 11000111] +564 -21756",
       "+9024 -4512 [10100101 01011010 00111000 11000111] +564 -21756"},
      // Aiwa's frame, repeated whole.
      {{Protocol::kAiwa2, params(0x6E, 3, 0x0C)},
       38000,
       {550, -550},
       {550, -1650},
       "+8800 -4400 [01110110 11000 10001001 00111 00110000 11001111] +550 -23100",
       "="},
      // No lead-in: D:3 and F:7 lsb first, spaces of 751 and 1821 us.
      {{Protocol::kAkai, params(5, 0, 0x29)},
       38000,
       {289, -751},
       {289, -1821},
       "[101 1001010] +289 -9261",
       "="},
      // Bi-phase, msb: T = 1 and C = 0 in the first frame, T = 0 and C = 12 after.
      {{Protocol::kAmino, params(5, 0, 0x3C)},
       37300,
       {-268, 268},
       {268, -268},
       "+1876 -1608 +804 [0101 1 1 01 00000000 00111100 1111 0000] -79000",
       "+1876 -1608 +804 [0101 1 0 01 00000000 00111100 1111 1100] -79000"},
      // Proton's frame at 40 kHz, a plain gap of 40 units.
      {{Protocol::kAudiovox, params(0x21, 0, 0x84)},
       40000,
       {500, -500},
       {500, -1500},
       "+8000 -4000 [10000100] +500 -4000 [00100001] +500 -20000",
       "="},
      // The start frame of ten ones, then the frame that repeats (sent once at least).
      {{Protocol::kBlaupunkt, params(3, 0, 0x15)},
       30300,
       {-512, 512},
       {512, -512},
       "+512 -2560 [1111111111] -22528 +512 -2560 [1 101010 110] -120832",
       "+512 -2560 [1 101010 110] -120832"},
      // Bytes 84 50, 0:4, D, S:4, F:12, then (D*16)^S^(F*16)^(F>>4) = 0x17, each lsb first.
      {{Protocol::kDenonK, params(3, 5, 0x123)},
       37000,
       {432, -432},
       {432, -1296},
       "+3456 -1728 [00101010 01001100 0000 1100 1010 110001001000 11101000] +432 -74736",
       "="},
      // A lead-in of its own, then F, S and D msb first, each frame closed by a mark.
      {{Protocol::kDishplayer, params(2, 0x13, 0x2A)},
       38400,
       {535, -2675},
       {535, -1605},
       "+535 -5885 [101010 10011 10] +535 -5885",
       "[101010 10011 10] +535 -5885"},
      // No carrier; msb: D, ~D, a 2,-2 pulse, F, ~F.
      {{Protocol::kElan, params(0x5A, 0, 0x33)},
       0,
       {398, -398},
       {398, -796},
       "+1194 -796 [01011010 10100101] +796 -796 [00110011 11001100] +398 -14180",
       "="},
      // D, F, ~D, ~F lsb first, a plain 39-unit gap.
      {{Protocol::kEmerson, params(0x15, 0, 0x2A)},
       36700,
       {872, -872},
       {872, -2616},
       "+3488 -3488 [101010 010101 010101 101010] +872 -34008",
       "="},
      // RC6's leader, mode 6, the double trailer 0, a constant of 44 bits, F, 0:4.
      {{Protocol::kEntone, params(0, 0, 0x5C)},
       36000,
       {-444, 444},
       {444, -444},
       "+2664 -888 [1 110] -888 +888 [11100110000000111001011011111111111111111111 01011100 0000] "
       "-131000",
       "="},
      // Two bits a symbol, lsb: D 2 0 1 0, T1 1, OBC 1 1 2, T2 2, S 0 1 3 0; symbols 2,-1 1,-2 1,-1
      // 2,-2 of 577 us.
      {{Protocol::kEpson, withMore(params(0x12, 0x34, 0), 0x25, 1, 2)},
       38400,
       {},
       {},
       "+2308 -577 +577 -577 +1154 -577 +577 -1154 +1154 -577 +577 -1154 +577 -1154 +577 -1154 "
       "+577 "
       "-577 +577 -577 +1154 -577 +577 -1154 +1154 -1154 +1154 -577 +577 -75000",
       "="},
      // D:3, S:1, F:8 lsb first and 80 units, twice.
      {{Protocol::kF12, params(5, 1, 0x9C)},
       37900,
       {422, -1266},
       {1266, -422},
       "[101 1 00111001] -33760 [101 1 00111001] -33760",
       "="},
      // Fujitsu's frame with X before F.
      {{Protocol::kFujitsu56, withMore(params(0x86, 0x86, 5), 0x33)},
       37000,
       {432, -432},
       {432, -1296},
       "+3456 -1728 [00101000 11000110 0000 0000 01100001 01100001 11001100 10100000] +432 -47520",
       "="},
      // D = 6: its bit 2 goes only into the check bits C0..C3 = 1111.
      {{Protocol::kGI4DTV, params(6, 0, 0x2D)},
       37300,
       {992, -992},
       {992, -2976},
       "+4960 -1984 [101101 01 1111] +992 -59520",
       "="},
      // Two bits a symbol, msb, of T, F and D (1 10100111 0110101), after 806,-2960,1346 us.
      {{Protocol::kGrundig16, params(0x35, 0, 0xA7, 1)},
       35700,
       {},
       {},
       "+806 -2960 +1346 -578 +578 -1734 +578 -1734 +578 -578 +578 -2312 +1156 -578 +578 -1734 "
       "+578 "
       "-1156 +578 -1156 +578 -578 +578 -1734 +578 -1734 +578 -578 +578 -1734 +578 -578 +578 "
       "-57800",
       "="},
      // Grundig16's frame at 30.3 kHz.
      {{Protocol::kGrundig1630, params(0x35, 0, 0xA7, 1)},
       30300,
       {},
       {},
       "+806 -2960 +1346 -578 +578 -1734 +578 -1734 +578 -578 +578 -2312 +1156 -578 +578 -1734 "
       "+578 "
       "-1156 +578 -1156 +578 -578 +578 -1734 +578 -1734 +578 -578 +578 -1734 +578 -578 +578 "
       "-57800",
       "="},
      // Two bits a symbol, msb: D, S, T (0, then 1 in the repeats), F:7 and ~F:1.
      {{Protocol::kHumax4Phase, params(0x15, 0x2A, 0x33)},
       56000,
       {},
       {},
       "+210 -210 -315 +105 -315 +105 -315 +105 +105 -315 +105 -315 +105 -315 -210 +210 -315 +105 "
       "+105 -315 -315 +105 +105 -315 -89960",
       "+210 -210 -315 +105 -315 +105 -315 +105 +105 -315 +105 -315 +105 -315 -315 +105 -315 +105 "
       "+105 -315 -315 +105 +105 -315 -89960"},
      // Bytes 3 1, D, S, F and D^S^F, lsb first.
      {{Protocol::kJvc48, params(0x12, 0x34, 0x56)},
       37000,
       {432, -432},
       {432, -1296},
       "+3456 -1728 [11000000 10000000 01001000 00101100 01101010 00001110] +432 -74736",
       "="},
      // Bytes 3 1, D, S, X, F and D^S^X^F.
      {{Protocol::kJvc56, withMore(params(0x12, 0x34, 0x56), 0x78)},
       37000,
       {432, -432},
       {432, -1296},
       "+3456 -1728 [11000000 10000000 01001000 00101100 00011110 01101010 00010000] +432 -74736",
       "="},
      // Bytes 2 32, D, S, X, F and D^S^X^F.
      {{Protocol::kPanasonic2, withMore(params(0x12, 0x34, 0x56), 0x78)},
       37000,
       {432, -432},
       {432, -1296},
       "+3456 -1728 [01000000 00000100 01001000 00101100 00011110 01101010 00010000] +432 -74736",
       "="},
      // M, N, H = 2, D:4, S, E, F, G, lsb first.
      {{Protocol::kKaseikyo56, withMore(params(3, 0x12, 0x34, 0, 0x78, 3, 1), 0x56)},
       37000,
       {432, -432},
       {432, -1296},
       "+3456 -1728 [11000000 10000000 0100 1100 01001000 00011110 00101100 01101010] +432 -74736",
       "="},
      // The frame, then F alone, which repeats (sent once at least).
      {{Protocol::kKathrein, params(5, 0, 0x3A)},
       38000,
       {540, -540},
       {540, -1620},
       "+8640 -4320 [1010 0101 01011100 10100011] +540 -52620 +8640 -4320 [01011100] +540 -78540",
       "+8640 -4320 [01011100] +540 -78540"},
      // msb: D, F, a pulse after 8 units, a plain gap of 46.
      {{Protocol::kKonka, params(0x12, 0, 0x34)},
       38000,
       {500, -1500},
       {500, -2500},
       "+3000 -3000 [00010010 00110100] +500 -4000 +500 -23000",
       "="},
      // Units of 127 us: D, ~D, F, ~F lsb first.
      {{Protocol::kLogitech, params(5, 0, 0x3A)},
       38000,
       {381, -508},
       {381, -1016},
       "+3937 -4572 [1010 0101 01011100 10100011] +381 -50000",
       "="},
      // No lead-in: D:3, F:7 lsb first.
      {{Protocol::kMatsui, params(5, 0, 0x29)},
       38000,
       {525, -525},
       {525, -1575},
       "[101 1001010] +525 -14225",
       "="},
      // msb: T, D, ~D, F, ~F, units of 106 us.
      {{Protocol::kMetz19, params(5, 0, 0x2A)},
       37900,
       {424, -954},
       {424, -1696},
       "+848 -2332 [0 101 010 101010 010101] +424 -125000",
       "="},
      // Carrier periods: 6 and 10, 16, 22 or 28 for two bits, msb.
      {{Protocol::kNokia, params(0x12, 0x34, 0x56)},
       36000,
       {},
       {},
       "+417 -278 +167 -278 +167 -444 +167 -278 +167 -611 +167 -278 +167 -778 +167 -444 +167 -278 "
       "+167 -444 +167 -444 +167 -444 +167 -611 +167 -91802",
       "="},
      // D:4 and F.
      {{Protocol::kNokia12, params(5, 0, 0x3A)},
       36000,
       {},
       {},
       "+417 -278 +167 -444 +167 -444 +167 -278 +167 -778 +167 -611 +167 -611 +167 -94970",
       "="},
      // D, S, T, X:7, F.
      {{Protocol::kNokia32, withMore(params(0x12, 0x34, 0x78), 0x5A)},
       36000,
       {},
       {},
       "+417 -278 +167 -278 +167 -444 +167 -278 +167 -611 +167 -278 +167 -778 +167 -444 +167 -278 "
       "+167 -444 +167 -444 +167 -611 +167 -611 +167 -444 +167 -778 +167 -611 +167 -278 +167 "
       "-88856",
       "="},
      // No carrier, units of 15 us: 0, D, F lsb first between two pulses.
      {{Protocol::kRevox, params(5, 0, 0x2A)},
       0,
       {15, -135},
       {15, -285},
       "+15 -435 [0 1010 010101] +15 -435 +15 -100285",
       "="},
      // D, F, S, ~F lsb first.
      {{Protocol::kSampo, params(0x15, 0x0A, 0x2A)},
       38400,
       {833, -833},
       {833, -2499},
       "+3332 -3332 [101010 010101 010100 101010] +833 -32487",
       "="},
      // NECx's lead-in, D:6, S:6, F.
      {{Protocol::kSamsung20, params(0x15, 0x2A, 0x5C)},
       38400,
       {564, -564},
       {564, -1692},
       "+4512 -4512 [101010 010101 00111010] +564 -56572",
       "="},
      // Emerson's frame at 57.6 kHz, units of 846 us.
      {{Protocol::kScAtl6, params(0x15, 0, 0x2A)},
       57600,
       {846, -846},
       {846, -2538},
       "+3384 -3384 [101010 010101 010101 101010] +846 -33840",
       "="},
      // Two bits a symbol (1000, 0100, 0010 or 0001 in units of 310 us), msb: 3, D, F, S, E, C = 5.
      {{Protocol::kSejin138, params(0x12, 0x56, 0x34)},
       38800,
       {},
       {},
       "+930 -930 +310 +310 -930 -310 +310 -620 +310 -930 -620 +310 -310 +310 -930 -930 +310 -310 "
       "+310 -620 +310 -930 -310 +310 -620 -310 +310 -620 -310 +310 -620 -620 +310 -310 +310 -930 "
       "+310 -930 -310 +310 -620 -310 +310 -620 -23870",
       "="},
      // Bytes 170 90, 15:4, D, S, F, E = 1, C = 0, lsb first.
      {{Protocol::kSharpDvd, params(5, 0x12, 0x34, 0, 1)},
       38000,
       {400, -400},
       {400, -1200},
       "+3200 -1600 [01010101 01011010 1111 1010 01001000 00101100 1000 0000] +400 -19200",
       "="},
      // F:8 after Sony's lead-in; sent once.
      {{Protocol::kSony8, params(0, 0, 0xA5)},
       40000,
       {600, -600},
       {1200, -600},
       "+2400 -600 [10100101] -30000",
       ""},
      // RC5's frame with D:6: ~F:1:6 (1), T, D, F.
      {{Protocol::kStreamZap, params(0x25, 0, 0x1A, 1)},
       36000,
       {889, -889},
       {-889, 889},
       "+889 [1 1 100101 011010] -88219",
       "="},
      // D:4, T, F:7 lsb first.
      {{Protocol::kThomson7, params(5, 0, 0x55, 1)},
       33000,
       {500, -2000},
       {500, -4500},
       "[1010 1 1010101] +500 -32000",
       "="},
      // msb: 1, T, D:3, F:6, marks of 700 us.
      {{Protocol::kVelleman, params(5, 0, 0x2B)},
       38000,
       {700, -5060},
       {700, -7590},
       "[1 0 101 101011] +700 -55000",
       "="},
      // ~F:5 lsb first.
      {{Protocol::kViewstar, params(0, 0, 0x15)},
       50500,
       {337, -2696},
       {337, -1685},
       "[01010] +337 -5729",
       "="},
      // Two bits a symbol, msb: D, F, C = 1^2^3^4 = 4.
      {{Protocol::kXiaomi, params(0x12, 0, 0x34)},
       36000,
       {},
       {},
       "+1000 -580 +580 -580 +580 -870 +580 -580 +580 -1160 +580 -580 +580 -1450 +580 -870 +580 "
       "-580 "
       "+580 -870 +580 -580 +580 -13920",
       "="},
      // XMP with F in the high byte of its 16 bits (0x5600).
      {{Protocol::kXmp1, withMore(params(0x12, 0x34, 0x56), 68)},
       38000,
       {},
       {},
       "+210 -1168 +210 -2800 +210 -1304 +210 -2800 +210 -1304 +210 -1304 +210 -896 +210 -1032 "
       "+210 "
       "-13800 +210 -1168 +210 -2664 +210 -760 +210 -1304 +210 -1449 +210 -1576 +210 -760 +210 "
       "-760 "
       "+210 -80400",
       "+210 -1168 +210 -2800 +210 -1304 +210 -2800 +210 -1304 +210 -1304 +210 -896 +210 -1032 "
       "+210 "
       "-13800 +210 -1168 +210 -1576 +210 -1848 +210 -1304 +210 -1449 +210 -1576 +210 -760 +210 "
       "-760 "
       "+210 -80400"},
      // XMP with F in the low byte (0x0056).
      {{Protocol::kXmp2, withMore(params(0x12, 0x34, 0x56), 68)},
       38000,
       {},
       {},
       "+210 -1168 +210 -2800 +210 -1304 +210 -2800 +210 -1304 +210 -1304 +210 -896 +210 -1032 "
       "+210 "
       "-13800 +210 -1168 +210 -2664 +210 -760 +210 -1304 +210 -760 +210 -760 +210 -1449 +210 "
       "-1576 "
       "+210 -80400",
       "+210 -1168 +210 -2800 +210 -1304 +210 -2800 +210 -1304 +210 -1304 +210 -896 +210 -1032 "
       "+210 "
       "-13800 +210 -1168 +210 -1576 +210 -1848 +210 -1304 +210 -760 +210 -760 +210 -1449 +210 "
       "-1576 "
       "+210 -80400"},
      // F:2, D:3, C = F*4 + D + 3 = 9, lsb first.
      {{Protocol::kSomfy, params(2, 0, 1)},
       35700,
       {308, -881},
       {669, -520},
       "+2072 -484 [10 010 1001] -2300",
       "="},
      // No carrier, units of 10 us: D:5, F:6 lsb first between pulses.
      {{Protocol::kBarco, params(0x15, 0, 0x2A)},
       0,
       {10, -50},
       {10, -150},
       "+10 -250 [10101 010101] +10 -250 +10 -120000",
       "="},
      // F twice, in carrier periods: 16 and 175 (a 1); sent once.
      {{Protocol::kCanon, params(0, 0, 1)}, 33000, {485, -7273}, {485, -5303}, "[1 1]", ""},
      // Three frames, D, S, Unit:2, F:6 and C = 0x57 lsb first: twice 25 ms apart, then a gap of
      // 100
      // units.
      {{Protocol::kAnthem, withMore(params(0x12, 0x34, 0x23), 1)},
       38000,
       {605, -605},
       {605, -1815},
       "+8000 -4000 [01001000 00101100 10110001 11101010] +605 -25000 +8000 -4000 [01001000 "
       "00101100 "
       "10110001 11101010] +605 -25000 +8000 -4000 [01001000 00101100 10110001 11101010] +605 "
       "-60500",
       "="},
      // RC6 mode 6, the double trailer T = 1, OEM1, OEM2, D, F.
      {{Protocol::kRc6632, withMore(params(0x56, 0, 0x78, 1), 0x12, 0x34)},
       36000,
       {-444, 444},
       {444, -444},
       "+2664 -888 [1 110] +888 -888 [00010010 00110100 01010110 01111000] -69704",
       "="},
      // A zero bit, the lead-in, F:32 msb first; sent once.
      {{Protocol::kWhynter, params(0, 0, 0x87654321)},
       38000,
       {750, -750},
       {750, -2250},
       "[0] +3000 -3000 [10000111011001010100001100100001] +750 -50000",
       ""},
      // NEC's timing at 560 us, 24 bits msb first.
      {{Protocol::kInax, params(0x5C, 0, 0x32CD)},
       38000,
       {560, -560},
       {560, -1680},
       "+8960 -4480 [01011100 0011001011001101] +560 -40000",
       "="},
      // The fixed 0x800B3048, then F, msb first.
      {{Protocol::kDoshisha, params(0, 0, 0xC0)},
       38000,
       {420, -452},
       {420, -1310},
       "+3412 -1722 [10000000000010110011000001001000 11000000] +420 -100000",
       "="},
      // A bit is a mark or a space of 5 ms, msb, after a mark of three.
      {{Protocol::kMultibrackets, params(0, 0, 0x87)},
       38000,
       {-5000},
       {5000},
       "+15000 [10000111] -30000",
       "="},
      // 0x6C, then F, msb first.
      {{Protocol::kZepeal, params(0, 0, 0x82)},
       38000,
       {420, -1300},
       {1300, -420},
       "+2330 -3380 [01101100 10000010] +420 -6750",
       "="},
      // 32 bits msb, a short mark a one; no lead-in (STOP).
      {{Protocol::kEliteScreens, params(0, 0, 0xFEA3387)},
       38000,
       {1214, -470},
       {470, -1214},
       "[00001111111010100011001110000111] -29200",
       "="},
      // Sony's timing, msb: 0, the player D:7, F:6.
      {{Protocol::kMilesTag2Shot, params(0x27, 0, 0x3A)},
       38000,
       {600, -600},
       {1200, -600},
       "+2400 -600 [0 0100111 111010] -32000",
       "="},
      // 1, the message D:7, F, then 0xE8.
      {{Protocol::kMilesTag2Msg, params(5, 0, 0x12)},
       38000,
       {600, -600},
       {1200, -600},
       "+2400 -600 [1 0000101 00010010 11101000] -32000",
       "="},
      // Bi-phase, msb, after 8,-6 and a mark of 2: 0001 0000, R, F:19, C = 14.
      {{Protocol::kArris, withMore(params(0, 0, 0x85), 0)},
       38000,
       {-320, 320},
       {320, -320},
       "+2560 -1920 +640 [0001 0000 0 0000000000010000101 1110] -77184",
       "="},
      // lsb: the prefix 0x802 in 15 bits, F, and its bytes' XOR 0x26.
      {{Protocol::kToto, params(0, 0, 0x1234)},
       38000,
       {600, -516},
       {600, -1634},
       "+6197 -2754 [010000000001000 0010110001001000 01100100] +600 -38000",
       "="},
      // No lead-in, F msb first.
      {{Protocol::kGorenje, params(0, 0, 0xA5)},
       38000,
       {1300, -1700},
       {1300, -5700},
       "[10100101] +1300 -100000",
       "="},
      // F:11 msb first (0x186: forward).
      {{Protocol::kWowWee, params(0, 0, 0x186)},
       38000,
       {912, -723},
       {912, -3259},
       "+6684 -723 [00110000110] +912 -100000",
       "="},
      // msb: T, E, D:2, F, and the check 15^nibbles = 2.
      {{Protocol::kLegoPf, params(1, 0, 0x48)},
       38000,
       {158, -263},
       {158, -553},
       "+158 -1026 [0 0 01 01001000 0010] +158 -70762",
       "="},
      // Eight zeros, the wand D:32, the magnitude F:16, msb first.
      {{Protocol::kMagiQuest, params(0x234C2602, 0, 0x0217)},
       36000,
       {280, -850},
       {580, -600},
       "[00000000 00100011010011000010011000000010 0000001000010111] -100000",
       "="},
  };
  return kCases;
}

}  // namespace irsignal_test
