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
      // F = 0x8B02: low byte first, no complement. 119 units: gap 40884.
      {{Protocol::kNec1F16, params(0xEE, 0x87, 0x8B02)},
       38400,
       kNec0,
       kNec1,
       "+9024 -4512 [01110111 11100001 01000000 11010001] +564 -40884",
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
  };
  return kCases;
}

}  // namespace irsignal_test
