// What the page shows of one code: its marks and spaces in microseconds,
// once part and repeat part, its timing, what it sends read as a capture
// (the whole-capture reading that list, learn and decode give), and where
// the decoded fields (D, S, F...) lie among its durations, so that the
// waveform can label them over their bits.
#ifndef TARVEX_TOOLS_IRHOST_SERVE_CODE_VIEW_H_
#define TARVEX_TOOLS_IRHOST_SERVE_CODE_VIEW_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "codes/code_description.h"
#include "irsignal/captures.h"
#include "irsignal/protocols.h"

// A decoded field over the durations of one part: from the mark that starts
// its first bit to the space that ends its last, as indices into that part
// (marks at even indices).
// Each of its bits is at the index of the duration where the bit starts,
// with its value as sent (a field sent inverted, as RC5's seventh function
// bit, gives the inverted value), in the order sent.
struct FieldBit {
  size_t start = 0;
  bool value = false;
};

struct FieldSpan {
  std::string label;  // "D=122"
  bool repeatPart = false;
  size_t first = 0;
  size_t last = 0;
  std::vector<FieldBit> bits;
};

struct CodeView {
  bool pronto = false;  // false: not a Pronto learned code (`problem` says why)
  std::string problem;
  uint32_t carrierHz = 0;
  std::vector<uint32_t> once;    // µs, mark first
  std::vector<uint32_t> repeat;  // µs
  CodeTiming timing;
  irsignal::Reading reading;  // readSignal of the code
  std::vector<FieldSpan> fields;
};

// Reads `text` and works out everything above. Never fails: a text that is
// not a code gives pronto false.
CodeView viewCode(const std::string& text);

// Where each parameter of `message` lies in the frames its protocol sends:
// for the first frame (`repeat` false) or the repeat frame, found by
// rendering the message again with each bit of each parameter flipped and
// seeing which duration changes first. Empty for kUnknown.
std::vector<FieldSpan> fieldSpans(const irsignal::Message& message, bool repeat);

#endif  // TARVEX_TOOLS_IRHOST_SERVE_CODE_VIEW_H_
