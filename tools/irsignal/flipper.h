// Flipper Zero infrared files (.ir): "Filetype: IR signals file", "Version: 1",
// then one block per signal, `name:` first, either `type: raw` (frequency,
// duty_cycle, data: durations in µs, marks first) or `type: parsed`
// (protocol, address, command: four hex bytes each, least significant
// first). The reader takes files as people write them; the writer writes
// parsed blocks where a signal is exactly a message of a Flipper protocol.
#ifndef TARVEX_TOOLS_IRSIGNAL_FLIPPER_H_
#define TARVEX_TOOLS_IRSIGNAL_FLIPPER_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "irsignal/protocols.h"
#include "irsignal/signal.h"
#include "irsignal/text.h"

namespace irsignal {

// A `type: parsed` signal as the file gives it.
struct FlipperParsed {
  std::string protocol;  // "NEC", "SIRC20"...
  uint32_t address = 0;
  uint32_t command = 0;

  bool operator==(const FlipperParsed& o) const {
    return protocol == o.protocol && address == o.address && command == o.command;
  }
};

struct FlipperSignal {
  std::string name;
  Signal signal;
  int line = 0;           // of its `name:` line, when read from a file
  bool parsed = false;    // a `type: parsed` signal, rendered from `message`
  FlipperParsed message;  // when `parsed`
};

// A signal the reader skipped, or a line it could not place.
struct FlipperProblem {
  int line = 0;      // the offending line (1-based)
  std::string name;  // the signal's name; "" outside a signal
  std::string text;  // what is wrong, for people
};

struct FlipperFile {
  std::vector<FlipperSignal> signals;  // in file order; names may repeat
  std::vector<FlipperProblem> problems;
};

// The Flipper's protocol names and the messages they are, as one table in
// flipper.cpp reads them both ways: NEC (NEC1 with S = 255 - D), NECext
// (NEC1 where the command's high byte complements its low one, else
// NEC1-f16), NEC42 and NEC42ext (Aiwa), Samsung32 (NECx2 with S = D), RC5
// and RC5X (RC5, the latter with F from 64), RC6, SIRC, SIRC15 and SIRC20
// (Sony12, Sony15, Sony20), Kaseikyo (Panasonic for the vendor 0x2002,
// Kaseikyo for vendors whose X nibble is 0), RCA (its fields least
// significant bit first) and Pioneer. The address and the command are the
// file's four little-endian bytes each.
//
// The message a parsed signal reads as; false (the reason in `error`) for
// an unknown protocol, a value out of range, or a message no protocol of
// this library sends.
bool flipperToMessage(const FlipperParsed& parsed, Message* message, std::string* error);

// The Flipper form of `message`, when there is one that renders to the same
// message as decode() names it (false otherwise, e.g. for a toggle of 1 or a
// protocol whose frames no Flipper name sends). A message of a row whose
// frames are another's (Apple's, Tivo's and NEC1-rnc's are NEC1-f16's) is
// written by that one's name: what the Flipper sends for it decodes as it,
// within the tolerances (Tivo's gaps become NEC's 108 ms periods).
bool messageToFlipper(const Message& message, FlipperParsed* parsed);

// The Flipper's names that stand for one protocol of this library each,
// their address and command its device (and subdevice) and function: NEC,
// NEC42, Samsung32 (whose S is D unless given), SIRC, SIRC15, SIRC20. For
// tools that take a protocol by name; false for any other name.
bool flipperProtocolAlias(std::string_view name, Protocol* protocol, bool* subdeviceIsDevice);
// Those names, ", " between them.
std::string flipperProtocolAliases();

// Reads the text of an .ir file (a UTF-8 byte order mark before it is
// ignored). Lines end in LF, CR LF or CR; blanks around
// keys and values, blank lines and `#` comment lines anywhere are ignored;
// keys are read in any case. A block starts at `name:` and runs to the next
// one. Returns false, with the line and the reason in `error`, only when
// the text is not an IR signals file of version 1 (the header; "IR library
// file" is read alike, and so is a file type whose value stands alone on
// the next line, with a problem that says so). Otherwise every signal that
// reads is in `file->signals`, and every one that does not (no or two
// types, a missing, repeated or unknown field, a value out of range or not
// a number, an unknown protocol) is skipped and named in `file->problems`,
// as are lines outside any signal.
//
// Raw signals keep their durations: all of `data` is the once part, and the
// repeat part is empty (the file says nothing of what repeats). An odd
// number of durations (the file's data ends on a mark) gets a final space of
// 100 ms. Frequency must be 1 kHz to 1 MHz; duty_cycle, a fraction from 0 to
// 1, becomes a percentage (0, unknown, when the line is missing); each
// duration must be 1 µs to 10 s. Parsed signals are rendered by encode()
// from the message above, with its protocol's carrier. `progress` hears
// how far the reading has come.
bool readFlipper(std::string_view text, FlipperFile* file, FlipperProblem* error,
                 const ReadProgress& progress = {});

// The raw signals the Flipper loads: a carrier of 10 to 56 kHz and at most
// 1024 durations. It refuses a file that holds any other.
constexpr uint32_t kFlipperMinRawHz = 10000;
constexpr uint32_t kFlipperMaxRawHz = 56000;
constexpr size_t kFlipperMaxRawDurations = 1024;

// What the writer did to a signal it could not write as it was given.
struct FlipperWriteNote {
  std::string name;      // the signal's name, as given
  bool leftOut = false;  // not written at all; otherwise written changed
  std::string text;      // what and why, for people
};

// Writes an .ir file of `signals`: a parsed block for a signal that decodes
// with its once part exactly the first frame and its repeat part exactly
// one repeat frame, to a message that has a Flipper form; a raw block
// otherwise (its carrier, duty cycle (0.33 when unknown), and the once part
// followed by the repeat part). Names lose line ends. A raw block holds what
// the Flipper loads, so that one signal cannot make it refuse the file:
// a carrier outside 10 to 56 kHz is written as the nearer of the two, and
// of more than 1024 durations only the once part is written where that fits
// (each a note). Signals with no durations or no carrier, and raw signals
// whose once part alone is longer, are left out. Every such case is a note
// in `notes` when that is not null.
std::string writeFlipper(const std::vector<FlipperSignal>& signals,
                         std::vector<FlipperWriteNote>* notes = nullptr);

}  // namespace irsignal

#endif  // TARVEX_TOOLS_IRSIGNAL_FLIPPER_H_
