// Pronto's predefined formats: a table of the four this reads and writes,
// each with its first word, its carrier word, how many pairs it counts and
// where its parameters go.
#include "irsignal/pronto_predefined.h"

#include <cstdio>
#include <vector>

#include "irsignal/pronto.h"

namespace irsignal {
namespace {

// One row ties a first word to a protocol, and both directions work from it: reading finds the row
// by word, writing by protocol. A new format needs a row here and its own case in both switches
// below, since their default branch lays the parameters out as NEC.
struct PredefinedFormat {
  uint32_t word;         // the first word
  const char* name;      // for messages
  Protocol protocol;     // the message it stands for
  uint32_t carrierWord;  // written; ignored when read
  uint32_t pairs;        // the repeat part's pair count (the once part's is 0)
};

const PredefinedFormat kFormats[] = {
    {kProntoRc5, "RC5", Protocol::kRc5, 0x0073, 1},
    {kProntoRc5x, "RC5x", Protocol::kRc5x, 0x0073, 2},
    {kProntoRc6, "RC6", Protocol::kRc6, 0x0073, 1},
    {kProntoNec1, "NEC", Protocol::kNec1, 0x006C, 1},
};

// Null for a word without a row, which includes the learned words 0000 and 0100; the caller words
// its error for those separately.
const PredefinedFormat* formatOfWord(uint32_t word) {
  for (const PredefinedFormat& format : kFormats) {
    if (format.word == word) return &format;
  }
  return nullptr;
}

const PredefinedFormat* formatOfProtocol(Protocol protocol) {
  for (const PredefinedFormat& format : kFormats) {
    if (format.protocol == protocol) return &format;
  }
  return nullptr;
}

// Returns false whatever the arguments, so a caller can report and leave in one statement; a null
// `error` just drops the text.
bool fail(std::string* error, std::string text) {
  if (error != nullptr) *error = std::move(text);
  return false;
}

// The mask keeps the result at exactly four digits, so it fits the buffer, but it also cuts larger
// values silently; callers must range-check first.
std::string hexWord(uint32_t word) {
  char text[8];
  std::snprintf(text, sizeof text, "%04X", static_cast<unsigned>(word & 0xFFFF));
  return text;
}

}  // namespace

bool readPredefinedPronto(std::string_view text, Message* message, std::string* error) {
  std::vector<uint16_t> words;
  // The size test also turns away empty text and makes words[0] to words[3] safe to read below.
  if (!prontoWords(text, &words) || words.size() < 4) {
    return fail(error, "not Pronto words: a group is not four hex digits, or fewer than four");
  }
  const PredefinedFormat* format = formatOfWord(words[0]);
  if (format == nullptr) {
    if (words[0] == kProntoUnmodulated) {
      return fail(error,
                  "a learned code without a carrier (0100), which the transceiver cannot send");
    }
    if (words[0] == kProntoLearned) return fail(error, "a learned code, not a predefined one");
    return fail(error, "Pronto format " + hexWord(words[0]) +
                           " is not read here (only learned codes and 5000 RC5, 5001 RC5x, "
                           "6000 RC6, 900A NEC)");
  }
  // Fixing the size here is what lets the switch index without checks: one pair gives 6 words, up
  // to words[5], and two pairs give 8, up to words[7].
  if (words[2] != 0 || words[3] != format->pairs || words.size() != 4 + 2 * format->pairs) {
    return fail(error, std::string("a Pronto ") + format->name + " code (" + hexWord(format->word) +
                           ") has the pair counts 0000 " + hexWord(format->pairs) + " and " +
                           std::to_string(2 * format->pairs) + " parameter words");
  }
  // Filled locally and copied out only after the range check, so a failed read leaves `*message`
  // as it was.
  Message out;
  out.protocol = format->protocol;
  switch (format->word) {
    case kProntoRc5:
    case kProntoRc6:
      out.params.d = words[4];
      out.params.f = words[5];
      break;
    case kProntoRc5x:
      out.params.d = words[4];
      out.params.s = words[5];
      out.params.f = words[6];
      if (words[7] != 0) {
        return fail(error, "a Pronto RC5x code (5001) ends in 0000, not " + hexWord(words[7]));
      }
      break;
    default:  // kProntoNec1
      // Two bytes to a word: 04FB 08F7 gives D = 4, S = 251 and F = 8, and the low byte F7 passes
      // because 0xFF - 8 = 0xF7.
      out.params.d = words[4] >> 8;
      out.params.s = words[4] & 0xFF;
      out.params.f = words[5] >> 8;
      if ((words[5] & 0xFF) != 0xFF - out.params.f) {
        return fail(error, "a Pronto NEC code (900A) whose function word " + hexWord(words[5]) +
                               " does not end in the complement of its first byte");
      }
      break;
  }
  // Needed because a parameter that takes a whole word can be anything up to 0xFFFF, whatever the
  // protocol allows.
  const Params& max = protocolInfo(out.protocol).maxima;
  if (out.params.d > max.d || out.params.s > max.s || out.params.f > max.f) {
    return fail(error, std::string("a Pronto ") + format->name + " code whose parameters " +
                           describe(out) + " are out of its range");
  }
  *message = out;
  return true;
}

// Parses to a message, then lets encode() render it; `*signal` is replaced only when both steps
// succeed.
bool predefinedProntoToSignal(std::string_view text, Signal* signal, std::string* error) {
  Message message;
  if (!readPredefinedPronto(text, &message, error)) return false;
  Signal rendered;
  if (!encode(message, &rendered)) return fail(error, "the protocol table does not render it");
  *signal = std::move(rendered);
  return true;
}

bool messageToPredefinedPronto(const Message& message, std::string* text, std::string* error) {
  const PredefinedFormat* format = formatOfProtocol(message.protocol);
  if (format == nullptr) {
    return fail(error, std::string(protocolInfo(message.protocol).name) +
                           " has no predefined Pronto format (only RC5, RC5x, RC6 and NEC1)");
  }
  const Params& p = message.params;
  // Refused rather than dropped, as the text would read back with a toggle of 0.
  if (p.t != 0) return fail(error, "a predefined Pronto format cannot hold a toggle of 1");
  const Params& max = protocolInfo(message.protocol).maxima;
  // Has to come before the packing: in the NEC layout an S above 0xFF would run into D's bits, and
  // hexWord() would cut an oversized word without notice.
  if (p.d > max.d || p.s > max.s || p.f > max.f) {
    return fail(error, describe(message) + " is out of " + protocolInfo(message.protocol).name +
                           "'s range");
  }
  // Each case must append exactly 2 × pairs words, or readPredefinedPronto() would reject the
  // result for its length.
  std::vector<uint32_t> words = {format->word, format->carrierWord, 0, format->pairs};
  switch (format->word) {
    case kProntoRc5:
    case kProntoRc6:
      words.insert(words.end(), {p.d, p.f});
      break;
    case kProntoRc5x:
      words.insert(words.end(), {p.d, p.s, p.f, 0});
      break;
    default:  // kProntoNec1
      // D = 4, S = 251, F = 8 become 04FB 08F7, so the whole code reads "900A 006C 0000 0001 04FB
      // 08F7".
      words.insert(words.end(), {p.d << 8 | p.s, p.f << 8 | (0xFF - p.f)});
      break;
  }
  std::string out;
  for (uint32_t word : words) out += (out.empty() ? "" : " ") + hexWord(word);
  *text = std::move(out);
  return true;
}

}  // namespace irsignal
