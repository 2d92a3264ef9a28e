// Pronto hex "learned" codes, the text form of modulated infrared codes that
// remote files, the simulated transceiver and most code lists use: groups of
// four hex digits, a 0000 header, the carrier word, the burst pairs sent
// once, the burst pairs of the repeat part, then the pairs in carrier periods.
// The reader needs no heap, so that plain C-like code can use it too.
#ifndef TARVEX_TOOLS_IRSIGNAL_PRONTO_H_
#define TARVEX_TOOLS_IRSIGNAL_PRONTO_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "irsignal/signal.h"

namespace irsignal {

// Why a text is not a Pronto learned code.
enum class ProntoError : uint8_t {
  kNone = 0,
  kEmpty,          // nothing but blanks and line ends
  kBadGroup,       // a group that is not exactly four hex digits, or a stray character
  kNotLearned,     // the first group is not 0000
  kNoCarrier,      // the carrier word is 0000
  kNoBursts,       // both pair counts are zero
  kWrongLength,    // the number of groups is not 4 + 2 × (once pairs + repeat pairs)
  kBufferTooSmall  // more burst words than the caller's buffer holds
};

// A short English text for `error` ("a group is not four hex digits"); never null.
const char* prontoErrorText(ProntoError error);

// The value of `word` when it is a Pronto word, a group of four hex digits
// in either case; -1 otherwise. The one place that tells a Pronto word,
// for every reader of codes and lists.
int32_t prontoWordValue(std::string_view word);

// Reads `text` as Pronto words with blanks (space, tab) and line ends (CR,
// LF) between and around them, into `words`. False at anything else (and
// `words` then holds what came before it).
bool prontoWords(std::string_view text, std::vector<uint16_t>* words);

// What the header of a learned code says, and the sum of its burst words.
struct ProntoCode {
  uint32_t carrierWord;  // the carrier period in units of 0.241246 µs, nonzero
  uint32_t onceCount;    // burst pairs sent once
  uint32_t repeatCount;  // burst pairs of the repeat part
  uint64_t periods;      // sum of all burst words, once part and repeat part
  uint64_t oncePeriods;  // sum of the once part's burst words
};

// Checks the `length` bytes at `text` as one learned code and decodes it.
// Groups are separated by blanks (space, tab); blanks and line ends (CR, LF)
// are allowed before and after the code, nowhere else. Accepts exactly:
// groups of four hex digits (either case), the first 0000, the second
// nonzero, at least one burst pair, and 4 + 2 × (once + repeat) groups.
// When `bursts` is not null the 2 × (once + repeat) burst words are stored
// there in order; a code with more than `capacity` of them gives
// kBufferTooSmall. On any error `*code` and the buffer's meaning are
// unspecified. Allocates nothing and cannot throw.
ProntoError readPronto(const char* text, size_t length, ProntoCode* code, uint16_t* bursts,
                       size_t capacity) noexcept;

// readPronto() of `text` with its burst words in `stack` (room for
// `capacity`), or for a longer code in `*heap`, read once where the text's
// length gives room enough; `*bursts` is set to where they went.
ProntoError readProntoBursts(std::string_view text, ProntoCode* code, uint16_t* stack,
                             size_t capacity, std::vector<uint16_t>* heap, const uint16_t** bursts);

// The conversions, with integer arithmetic so that every build rounds alike
// (k = 0.241246 µs, the unit of the carrier word; round halves up):
//   carrier word  w = round(10^6 / (f × k))             for f Hz
//   carrier       f = round(10^6 / (w × k))             in Hz
//   periods       p = round(d / (w × k)), at least 1,   for d µs
//                     at most 0xFFFF (longer durations are cut to that)
//   duration      d = round(p × w × k)                  in µs
// prontoCarrierWord gives 0 when f is 0 or the word would not fit 1..0xFFFF
// (below 62 Hz or above about 8 MHz).
uint32_t prontoCarrierWord(uint32_t hz);
uint32_t prontoCarrierHz(uint32_t word);
uint32_t prontoPeriods(uint32_t micros, uint32_t word);
uint32_t prontoMicros(uint32_t periods, uint32_t word);

// prontoMicros() of each of the `count` burst words at `periods`, into
// `micros`: the same numbers, in one call.
void prontoMicrosOf(const uint16_t* periods, size_t count, uint32_t word, uint32_t* micros);

// Reads a learned code into a Signal: the carrier from the word, the once
// and repeat parts from the bursts, duty cycle unknown (0). On failure
// returns false, leaves `signal` unchanged and, when `error` is not null,
// says why there.
bool prontoToSignal(std::string_view text, Signal* signal, std::string* error = nullptr);

// Writes `signal` as a learned code: upper-case groups separated by single
// spaces, no line end. Fails (false, `text` unchanged, the reason in
// `error`) when the carrier is 0 or out of range, when a part has an odd
// number of durations, when both parts are empty, or when a part has more
// than 0xFFFF pairs. A signal read from Pronto text gives that text back
// (in this spelling), and Signal → Pronto → Signal → Pronto is stable for
// carriers from 2.1 kHz up.
bool signalToPronto(const Signal& signal, std::string* text, std::string* error = nullptr);

}  // namespace irsignal

#endif  // TARVEX_TOOLS_IRSIGNAL_PRONTO_H_
