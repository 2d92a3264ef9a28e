// Recognising what a source file holds by its content rather than its name:
// people save LIRC remotes as lircd.conf, *.conf, *.lircd or with no ending
// at all, and Pronto lists as .txt, .csv or anything else.
#ifndef TARVEX_TOOLS_IRSIGNAL_DETECT_H_
#define TARVEX_TOOLS_IRSIGNAL_DETECT_H_

#include <string_view>

namespace irsignal {

enum class SourceFormat {
  kUnknown,
  kLircConf,    // LIRC remote definitions: "begin remote" first, after comments
  kFlipperIr,   // Flipper Zero: "Filetype: IR signals file" (or IR library file) first
  kProntoList,  // at least one whole Pronto code, with or without names
};

// Tells which of the formats `text` is in. A UTF-8 byte order mark, blank
// lines and comment lines ('#') before the first line that says are passed
// over: a Flipper file's first line starts "Filetype:", and a lircd.conf
// has a "begin remote" line before any line of codes (LIRC passes over
// lines of text before it). A Pronto list needs a code whose pair counts
// match its length, so that text which merely holds four-digit hex words is
// not taken for one.
SourceFormat detectFormat(std::string_view text);

// "lircd.conf", "Flipper .ir", "Pronto list" or "unknown".
const char* formatName(SourceFormat format);

}  // namespace irsignal

#endif  // TARVEX_TOOLS_IRSIGNAL_DETECT_H_
