// IRP notation, the text in which the protocol table gives each protocol:
// its carrier and time unit, its bit patterns, its frames and what repeats,
// the values it computes (checksums) and its parameters with their ranges
// and defaults. `{38.4k,564}<1,-1|1,-3>(16,-8,D:8,S:8,F:8,~F:8,1,^108m,
// (16,-4,1,^108m)*)[D:0..255,S:0..255=255-D,F:0..255]` is NEC1. The reader
// turns such a text into a tree that the protocol engine compiles, and the
// writer turns the tree back into the same text, so that a test can hold the
// engine's reading of each row to the row.
//
// The notation as read here: a general form `{carrier k, unit, msb|lsb,
// duty %}` (a unit in µs, or `Np` carrier periods); a bit form `<...|...>` of
// 2, 4 or 16 symbols, each a list of durations; an IR stream `( ... )` with a
// repeat mark `*`, `+` or a count; inside it durations (`16` units, `-8` a
// space, `4500u` µs, `-13.8m` ms, `^108m` the end of the frame 108 ms after
// its start), bit fields `[~]X:width[:shift]` (a negative width sends the
// field in the other bit order), assignments `T=1-T`, variations
// `[T=0][T=8]` (first frame, repeats), nested streams and streams with a bit
// form of their own; then definitions `{C=...}` and the parameter form
// `[D:0..255=default,T@:0..1=0]`. Expressions take numbers, names, `( )`,
// unary `- ~ ! #` (bit count), `* / % + - << >> & ^ |`, and bit fields
// `X:w:s` and `X::s`. Written without blanks, which the reader skips.
#ifndef TARVEX_TOOLS_IRSIGNAL_IRP_H_
#define TARVEX_TOOLS_IRSIGNAL_IRP_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace irsignal::irp {

// An expression node; `a`, `b`, `c` index Protocol::expressions (-1: none).
struct Expression {
  enum Kind : uint8_t {
    kNumber,      // value; text as written
    kName,        // text
    kParens,      // (a)
    kNegate,      // -a
    kNot,         // ~a
    kLogicalNot,  // !a
    kBitCount,    // #a
    kMultiply,
    kDivide,
    kModulo,
    kAdd,
    kSubtract,
    kShiftLeft,
    kShiftRight,
    kAnd,
    kXor,
    kOr,
    kBitField,    // a:b or a:b:c (width b, shift c)
    kShiftField,  // a::b
  };
  Kind kind = kNumber;
  int64_t value = 0;
  std::string text;
  int a = -1, b = -1, c = -1;
};

// A duration: a number of units, or of µs (u), ms (m) or carrier periods (p).
struct Duration {
  double amount = 0;   // positive; its sign is in `space`
  char suffix = 0;     // 0, 'u', 'm' or 'p'
  std::string text;    // the number as written, without sign and suffix
  bool space = false;  // written with a minus: a gap
};

struct BitForm {
  std::vector<std::vector<Duration>> symbols;  // each a list of durations
};

struct Stream;

// One item of an IR stream.
struct Item {
  enum Kind : uint8_t {
    kDuration,    // duration
    kExtent,      // ^duration
    kBitField,    // [~]expression:width[:shift]
    kAssignment,  // name=expression
    kVariation,   // [items][items]...
    kStream,      // a nested stream (with a bit form when hasBitForm)
  };
  Kind kind = kDuration;
  Duration duration;
  bool complement = false;
  int value = -1;    // expression: the field's value, or what is assigned
  int width = -1;    // expression (a negative number sends the other bit order)
  int shift = -1;    // expression, -1 for none
  std::string name;  // assigned variable
  std::vector<std::vector<Item>> variants;  // of a variation
  int stream = -1;                          // index in Protocol::streams
};

struct Stream {
  std::vector<Item> items;
  char repeat = 0;  // 0 once, '*' zero or more, '+' one or more, '#' `count` times
  int count = 1;
  std::string countText;
  int bitForm = -1;  // index in Protocol::bitForms of its own bit form, -1 none
};

struct Definition {
  std::string name;
  int value = -1;  // expression
};

struct Parameter {
  std::string name;
  bool persistent = false;  // `@`: kept from one press to the next (a toggle)
  int64_t min = 0, max = 0;
  std::string minText, maxText;
  int defaultValue = -1;  // expression, -1 for none
};

struct Protocol {
  // General form.
  double carrierHz = 0;
  bool hasCarrier = false;
  double unit = 1;  // µs, or carrier periods when unitInPeriods
  bool unitInPeriods = false;
  bool msb = false;
  int dutyCycle = 0;                 // percent, 0 when not given
  std::vector<std::string> general;  // the form's entries as written, for writing

  int bitForm = 0;  // the top bit form
  int stream = 0;   // the top stream
  std::vector<BitForm> bitForms;
  std::vector<Stream> streams;
  std::vector<Expression> expressions;
  bool hasDefinitions = false;  // a definitions block, perhaps empty
  std::vector<Definition> definitions;
  std::vector<Parameter> parameters;
};

// Reads `text`. False, with the reason and where in `error`, when it is not
// IRP as described above, or nests parentheses, variations and unary
// operators more than 32 levels deep.
bool parse(std::string_view text, Protocol* protocol, std::string* error);

// The text of a protocol as parse() reads it, without blanks.
std::string write(const Protocol& protocol);

}  // namespace irsignal::irp

#endif  // TARVEX_TOOLS_IRSIGNAL_IRP_H_
