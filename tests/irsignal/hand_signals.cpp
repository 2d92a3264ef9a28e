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
      // 42 bits: D, 5 bits of S, ~D, ~S, F, ~F; plain gaps of 42 and 165 units.
      {{Protocol::kAiwa, params(0x6E, 3, 0x0C)},
       38123,
       {550, -550},
       {550, -1650},
       "+8800 -4400 [01110110 11000 10001001 00111 00110000 11001111] +550 -23100",
       "+8800 -4400 +550 -90750"},
      {{Protocol::kPioneer, params(0xAF, 0x50, 0x36)},
       40000,
       kNec0,
       kNec1,
       "+9024 -4512 [11110101 00001010 01101100 10010011] +564 -39756",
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
      // msb: D, F, ~D, ~F, then a plain 16-unit gap.
      {{Protocol::kRca, params(15, 0, 0x54)},
       58000,
       {460, -920},
       {460, -1840},
       "+3680 -3680 [1111 01010100 0000 10101011] +460 -7360",
       "="},
      {{Protocol::kRca38, params(15, 0, 0x54)},
       38700,
       {460, -920},
       {460, -1840},
       "+3680 -3680 [1111 01010100 0000 10101011] +460 -7360",
       "="},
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
  };
  return kCases;
}

}  // namespace irsignal_test
