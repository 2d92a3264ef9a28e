// Lists of Pronto hex codes as people publish them: "NAME CODE" a line, a
// name on a line of its own with the code on the lines below, or codes
// alone, named by their place in the list. The reader only finds the codes
// and their names; what a code means is for the Pronto reader to say.
#ifndef TARVEX_TOOLS_IRSIGNAL_PRONTO_LIST_H_
#define TARVEX_TOOLS_IRSIGNAL_PRONTO_LIST_H_

#include <string>
#include <string_view>
#include <vector>

#include "irsignal/text.h"

namespace irsignal {

struct ProntoListEntry {
  std::string name;
  std::string code;  // the code's words as written, one space between them
  int line = 0;      // 1-based line of the code's first word
  bool named = true;  // false: the list gives no name, and `name` is its place
};

struct ProntoListNote {
  int line = 0;
  std::string text;
};

struct ProntoList {
  std::vector<ProntoListEntry> entries;  // in list order
  std::vector<ProntoListNote> notes;     // text that is neither a name nor a code
};

// Reads a Pronto list. A code is a run of words of four hex digits at the
// end of a line; what stands before it on the line (separators ':', '=',
// ',', ';' and quotes around it taken off) is its name; a line without
// such words names the code that follows (blank lines between are
// allowed); a code without a name is named by its place in the list ("1",
// "2", ...). A line of hex words alone goes on the code before it while that
// code holds fewer words than its pair counts (its third and fourth words)
// ask for, so a code can run over several lines. A name in double quotes at
// the start of a line is a name whatever it holds. Lines that start with
// '#' or "//" are comments; line ends are LF, CR LF or CR. A line of text
// followed by no code is left out with a note. Never fails. `progress`
// hears how far the reading has come.
ProntoList readProntoList(std::string_view text, const ReadProgress& progress = {});

// Writes one "NAME CODE" line per entry (LF line ends), the code's words
// separated by single spaces; an entry without code words is left out. A
// name is written in double quotes where the plain line would not read
// back as written (a name that is empty, starts a comment, ends in a
// separator or in words of four hex digits the code's counts cannot tell
// apart, ...). Quotes in a name become apostrophes, and line breaks and
// tabs spaces.
std::string writeProntoList(const std::vector<ProntoListEntry>& entries);

}  // namespace irsignal

#endif  // TARVEX_TOOLS_IRSIGNAL_PRONTO_LIST_H_
