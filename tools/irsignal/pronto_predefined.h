// Pronto's predefined formats: codes whose first word names a protocol and
// whose burst words are its parameters instead of durations (5000 RC5, 5001
// RC5x, 6000 RC6 mode 0, 900A NEC), as Pronto devices and code lists keep
// them. They are read into the protocol message they stand for, which the
// protocol table renders to the learned form the transceiver sends; and
// written from a message where the protocol has such a format.
#ifndef TARVEX_TOOLS_IRSIGNAL_PRONTO_PREDEFINED_H_
#define TARVEX_TOOLS_IRSIGNAL_PRONTO_PREDEFINED_H_

#include <cstdint>
#include <string>
#include <string_view>

#include "irsignal/protocols.h"

namespace irsignal {

// The first word of the Pronto formats this knows, learned ones included.
enum ProntoFormatWord : uint32_t {
  kProntoLearned = 0x0000,      // learned, modulated: durations (pronto.h)
  kProntoUnmodulated = 0x0100,  // learned without a carrier
  kProntoRc5 = 0x5000,          // D F
  kProntoRc5x = 0x5001,         // D S F, then 0000
  kProntoRc6 = 0x6000,          // D F (mode 0)
  kProntoNec1 = 0x900A,         // D×256+S, F×256+(255-F)
};

// Reads `text` as a code of a predefined format: the first word one of
// 5000, 5001, 6000 or 900A, the second the carrier word (which the format
// ignores: the protocol has its own), then the two pair counts and the
// parameter words they count. The message has T = 0. False, with the
// reason in `error` when that is not null, for text that is no such code:
// another first word (an unmodulated learned code 0100 among them, which
// the transceiver cannot send, and the formats this does not know), counts
// that do not fit the format, a parameter out of its protocol's range, or
// a 900A function word whose low byte is not the complement of its high.
bool readPredefinedPronto(std::string_view text, Message* message, std::string* error = nullptr);

// The same, rendered: the learned form's signal (the protocol's carrier,
// its frame once and its repeat frame).
bool predefinedProntoToSignal(std::string_view text, Signal* signal, std::string* error = nullptr);

// Writes `message` in its protocol's predefined format, upper-case words
// one space apart, with the format's own carrier word. False, with the
// reason in `error`, for a protocol that has none (only RC5, RC5x, RC6 and
// NEC1 have one) or a toggle of 1, which the formats cannot hold.
bool messageToPredefinedPronto(const Message& message, std::string* text,
                               std::string* error = nullptr);

}  // namespace irsignal

#endif  // TARVEX_TOOLS_IRSIGNAL_PRONTO_PREDEFINED_H_
