// How a signal no protocol names is built, as protocol analysers show it:
// its coding (pulse distance, pulse width, bi-phase), its header and
// trailer, how many bits its first frame holds and their value read in
// both bit orders, and how many of its frames send the same. It names
// nothing: it tells what to look for.
#ifndef TARVEX_TOOLS_IRSIGNAL_STRUCTURE_H_
#define TARVEX_TOOLS_IRSIGNAL_STRUCTURE_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace irsignal {

struct Structure {
  enum Coding : uint8_t {
    kNone,           // nothing to tell (no frame of two bits or more)
    kPulseDistance,  // marks alike, the space tells the bit
    kPulseWidth,     // spaces alike, the mark tells the bit
    kBiphase,        // every duration one or two units, as bi-phase sends
    kOther,          // durations of more than two lengths
  };
  Coding coding = kNone;
  uint32_t headerMark = 0, headerSpace = 0;  // 0: none
  // A 0 and a 1 (pulse distance, pulse width), µs; the unit for bi-phase.
  uint32_t zeroMark = 0, zeroSpace = 0, oneMark = 0, oneSpace = 0;
  uint32_t unit = 0;
  uint32_t trailerMark = 0;  // the mark that ends the frame; 0: none
  uint32_t bits = 0;
  std::vector<uint8_t> air;  // the bits in the order sent, 0 or 1
  uint32_t frames = 0;       // frames of the signal
  uint32_t alike = 0;        // of them, frames that send the same durations as the first
  uint32_t lengths = 0;      // kOther: how many lengths of duration
};

// The structure of the first frame of `n` durations (marks first), frames
// being cut at spaces of 5 ms or more.
Structure structureOf(const uint32_t* d, size_t n);

// "pulse distance, header 9000 4500, 32 bits, lsb first 0x..., msb first
// 0x..., 0 = 560 560, 1 = 560 1690, trailer 560, 3 frames alike"; "" for
// kNone. Up to 64 bits in hexadecimal, more as bytes.
std::string describeStructure(const Structure& s);

}  // namespace irsignal

#endif  // TARVEX_TOOLS_IRSIGNAL_STRUCTURE_H_
