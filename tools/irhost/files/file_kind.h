// What kind of file of codes a user's file is: a remote file, a Flipper .ir
// file, a lircd.conf or a Pronto list. One decision, by content alone, that
// every command and the page make alike, strict where the kinds overlap (a
// remote file's command lines are also a Pronto list's "NAME CODE" lines):
// where two kinds fit, or none fits well, it says so rather than guess, and
// the user chooses with --as. The sentences that tell a user what a file is
// are worded here too.
#ifndef TARVEX_TOOLS_IRHOST_FILES_FILE_KIND_H_
#define TARVEX_TOOLS_IRHOST_FILES_FILE_KIND_H_

#include <string>
#include <string_view>
#include <vector>

#include "irsignal/pronto_list.h"

enum class FileKind { kRemotes, kFlipper, kLirc, kPronto };

struct KindFinding {
  enum Verdict {
    kEmpty,     // nothing but blanks: a remote file with no remotes, or a new one
    kKnown,     // `kind`
    kTwoFit,    // `fits` holds the kinds that fit equally well
    kNoneFits,  // no kind reads it
  };
  Verdict verdict = kNoneFits;
  FileKind kind = FileKind::kRemotes;
  std::vector<FileKind> fits;
  // Its lines end with CR alone (as some old editors save): the kind is
  // that of the text with each CR taken for a line end (asCrLf below),
  // which the plug-in, reading LF and CR LF, does not do.
  bool crOnly = false;
  bool chosen = false;  // the kind was given (--as), not found

  bool is(FileKind k) const { return verdict == kKnown && kind == k; }
};

// Decides what `bytes` are. The kinds, strictly:
//   - a remote file when the plug-in's rules read it as a save writes it
//     back (irhost check finds no problem) and it has a remote;
//   - a Flipper file by its header ("Filetype:" first, however its value
//     is broken onto the next line), a lircd.conf by its "begin remote";
//   - a Pronto list when every code of it has its name in the list, every
//     code reads, and no line is left over.
// A file that begins with a block's header with its two numbers ("TV 0
// 0"), whose next line is no code without a name, is a remote file without
// a look at the rest (where no Flipper or LIRC header says otherwise): no
// Pronto list begins so. Else one kind that fits strictly is the answer;
// two are kTwoFit. Where none does, the loose readings decide: a file that
// begins with a block's header and has a code is a remote file, text in
// which the Pronto list's reader finds a whole code is a Pronto list; both
// at once are kTwoFit, but for a header with its two numbers, which is a
// remote file's. `choose`, when set, is taken as the kind without a look.
// Never fails. Where it reads `bytes` as a Pronto list and finds one, the
// list goes to *list (when given), so that it need not be read again;
// `progress` hears how far that reading has come.
KindFinding findFileKind(std::string_view bytes, const FileKind* choose = nullptr,
                         irsignal::ProntoList* list = nullptr,
                         const irsignal::ReadProgress& progress = {});

// "remotes", "flipper", "lirc", "pronto" (the --as values) and back.
const char* kindWord(FileKind kind);
bool kindFromWord(const std::string& word, FileKind* kind);

// "a remote file", "a Flipper .ir file", "a lircd.conf file", "a Pronto list".
const char* kindName(FileKind kind);

// The text of `bytes` whose lines end with CR alone, with CR LF in their
// place: what a reader of LF or CR LF lines takes it for.
std::string asCrLf(std::string_view bytes);

// Why a file found to be `finding` (kTwoFit or kNoneFits) is not read as
// one kind, to follow "FILE: ": "it could be read as a remote file or as a
// Pronto list: give --as remotes or --as pronto to say which", or "not a
// remote file, a lircd.conf, a Flipper .ir file or a Pronto list that can
// be read". `chooser` names the option ("--as"), "" where none can be given.
std::string kindUnclear(const KindFinding& finding, const std::string& chooser = "--as");

// Why a command that reads remote files does not read `file` (as the user
// named it), found to be `finding`, and what does: "FILE is a Flipper .ir
// file, not a remote file: irhost import FILE --into FILE.remotes brings
// its codes into one, and irhost decode FILE says what they send"; a
// remote file whose lines end with CR alone is told to be one, with how
// to mend it; one that two kinds fit as kindUnclear says. "" where the
// file is a remote file that the plug-in reads as it is, empty, or text of
// no kind, which the plug-in reads as a remote file all the same (and
// check shows what of it would not come back).
std::string notARemoteFile(const std::string& file, const KindFinding& finding);

// The start of a file that decides its kind for a command that reads the
// file in pieces: its first MiB, cut at a line end. Every kind shows
// itself there as in the whole, but for a remote file whose first fault
// lies further on (which is still read as a remote file, with its faults).
constexpr size_t kKindDecidingBytes = 1024 * 1024;

// Reads the start of the plain file at `path` and decides whether it is
// read as a remote file (`choose` as findFileKind takes it). False with
// the reason in `why`: "PATH: REASON" when it cannot be read (and
// *unreadable set), else notARemoteFile's sentence.
bool readsAsRemoteFile(const std::string& path, const FileKind* choose, std::string* why,
                       bool* unreadable);

#endif  // TARVEX_TOOLS_IRHOST_FILES_FILE_KIND_H_
