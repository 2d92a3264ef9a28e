// What a code is in protocol terms, told to people: the protocol and its
// parameters ("NEC1 D=4 S=251 F=8"), what its once and repeat parts hold
// against the protocol's frame and repeat frame, or that it is unknown and
// which protocol it comes near. decode, list and check word it alike.
#ifndef TARVEX_TOOLS_IRHOST_CODES_CODE_PROTOCOL_H_
#define TARVEX_TOOLS_IRHOST_CODES_CODE_PROTOCOL_H_

#include <string>

#include "irsignal/captures.h"
#include "irsignal/protocols.h"

// Appends the message a code sends: "NEC1 D=4 S=251 F=8" (the parameters
// its protocol has, in the order D S F T E M N); for a code of repeat frames
// alone "JVC D=3 F=9, repeat frames alone", or "NEC1 repeat frames alone,
// without the parameters" where they do not carry them whole;
// "unknown" otherwise. Written without printf: a listing writes one for
// each of a file's codes.
void appendMessageText(std::string* out, const irsignal::Decoded& decoded);

// What the two parts hold: "once: the frame; repeat: the repeat frame",
// "once: nothing; repeat: the frame 3 times", "once: the frame and 2 repeat
// frames; repeat: nothing"... Empty for a code that is unknown.
std::string partsText(const irsignal::Decoded& decoded);

// Whether the code sends what its protocol sends for a key held down: the
// frame once, then the repeat frame for as long as it is held. A code of
// one frame in the repeat part alone does the same where the protocol's
// repeat frame is its frame (the part is sent at least once).
bool sendsAsProtocol(const irsignal::Decoded& decoded);

// decode's answer for a code: the message and, in parentheses, the parts;
// for an unknown code "unknown", with the near miss where there is one.
std::string decodeLine(const irsignal::Decoded& decoded);

// decode's answer for a capture or code read frame by frame where it must
// be: decodeLine() of its one message, or its messages in order ("Pioneer
// D=165 S=90 F=11, then D=165 S=90 F=72"), each with its frames where there
// are more than one, and what was set aside or allowed for in notes.
std::string readingLine(const irsignal::Reading& reading);

// What was set aside or allowed for: "a stray pulse set aside; the lead-out
// cut short"; empty for a clean reading.
std::string readingNotes(const irsignal::Reading& reading);

// list's protocol column: the message, with the parts in parentheses only
// where the code does not send as its protocol does; "unknown" with the
// near miss in short. Appended to `out`.
void appendListColumn(std::string* out, const irsignal::Decoded& decoded);
// The same for a code read as a capture: its messages in order, an air
// conditioner's family and its settings but those that are off, and what
// was set aside.
void appendListColumn(std::string* out, const irsignal::Reading& reading);

#endif  // TARVEX_TOOLS_IRHOST_CODES_CODE_PROTOCOL_H_
