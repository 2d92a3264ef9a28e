// Exporting a remote file's codes to the files other IR systems read: a
// LIRC lircd.conf, a Flipper Zero .ir file, or a Pronto list.
// The file is read through the format module as the plug-in reads it; the
// codes must be Pronto learned codes, and whatever cannot be written as it
// is is said in a note.
#ifndef TARVEX_TOOLS_IRHOST_TRANSFER_EXPORT_CODES_H_
#define TARVEX_TOOLS_IRHOST_TRANSFER_EXPORT_CODES_H_

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "files/stored_remotes.h"

enum class ExportFormat {
  kLirc,     // every remote, described by bits where LIRC sends it so, else raw codes
  kFlipper,  // one remote: parsed signals where a code is exactly a protocol's message, else raw
  kPronto,   // one remote: a "NAME CODE" line per code
};

// The format called `name` ("lirc", "flipper", "pronto"); false for another.
bool exportFormatFromName(std::string_view name, ExportFormat* format);

// Why an export has nothing to write.
enum class ExportRefusal {
  kNone,
  kNoRemotes,      // the file holds no remote
  kNoSuchRemote,   // the file has no remote of the name asked for
  kChooseARemote,  // a one-remote format, and the file has several; the error ends
                   // "choose one", and the caller says how
};

struct ExportResult {
  ExportRefusal refusal = ExportRefusal::kNone;
  std::string error;               // set with a refusal: nothing to write, and why
  std::string text;                // the file's text (LF line ends)
  std::vector<std::string> notes;  // "REMOTE COMMAND: what happened to it"
  size_t remotes = 0;              // remotes written
  size_t codes = 0;                // codes written
  size_t leftOut = 0;              // codes (or commands without one) not written
};

// Exports the remote called `remote` of `file` (the first of that name), or
// every remote when `remote` is empty; a Flipper file and a Pronto list hold
// one remote, so without `remote` the file must have exactly one. A
// command's further codes are written as commands of their own, named by
// the rule of name_rules.h ("WatchTV", "WatchTV_2"); a command without
// codes and a code that is not a Pronto learned code are left out. Each
// such case, and what a format cannot hold (see the writers: a LIRC raw
// code repeats whole, a Flipper raw signal has no repeat part), is a note.
// `fileName` is for the messages. `lircRawCodes` writes a lircd.conf of
// raw codes alone, as irhost wrote it before it described codes by bits.
ExportResult exportCodes(const StoredRemotes& file, const std::string& fileName,
                         const std::string& remote, ExportFormat format,
                         bool lircRawCodes = false);

// "Exported 3 remotes, 14 codes (lircd.conf); 1 left out".
std::string exportSummary(const ExportResult& result, ExportFormat format);

#endif  // TARVEX_TOOLS_IRHOST_TRANSFER_EXPORT_CODES_H_
