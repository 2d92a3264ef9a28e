// Reading the sources of an import: LIRC remote definitions (lircd.conf),
// Flipper Zero .ir files and Pronto lists, each recognised by its content,
// into named remotes of named commands whose codes are Pronto learned codes
// (what the plug-in's transceiver sends). Whatever is skipped, renamed or
// changed on the way is a note with its file and line.
#ifndef TARVEX_TOOLS_IRHOST_TRANSFER_IMPORT_SOURCES_H_
#define TARVEX_TOOLS_IRHOST_TRANSFER_IMPORT_SOURCES_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "files/file_kind.h"
#include "irsignal/detect.h"
#include "irsignal/pronto_list.h"
#include "irsignal/signal.h"
#include "irsignal/text.h"

// Something to tell about a source: "FILE:LINE: TEXT" (or "FILE: TEXT"
// where it concerns no one line).
struct ImportNote {
  std::string file;
  int line = 0;
  std::string text;
};
std::string describeImportNote(const ImportNote& note);

struct ImportedCommand {
  std::string name;  // fit for the remote file and unique in its remote
  std::string code;  // a Pronto learned code: once and repeat part in one
  std::string file;  // where it came from
  int line = 0;
  // Further codes sent after it (a command of another remote file).
  std::vector<std::string> moreCodes;
};

struct ImportedRemote {
  std::string name;     // fit for the remote file, unique among the imported remotes
  std::string file;     // where it came from; with --remote the first source's
  int line = 0;         // of its definition; 0 when it is a whole file
  uint32_t device = 0;  // the device number a remote file's block gives it; 0 for none
  std::vector<ImportedCommand> commands;
};

// One source as the progress line tells it.
struct SourceCount {
  std::string file;
  irsignal::SourceFormat format = irsignal::SourceFormat::kUnknown;
  bool remoteFile = false;  // another remote file, merged as it is (`format` does not apply)
  bool failed = false;      // not read at all: an error says why
  size_t remotes = 0;       // remotes of the source that gave at least one code
  size_t codes = 0;         // codes imported
  size_t skipped = 0;       // keys or signals not imported (a note says why)
};

struct ImportedSources {
  std::vector<ImportedRemote> remotes;  // in source order
  // Keys and signals skipped, names changed, durations cut: by file, then
  // line.
  std::vector<ImportNote> notes;
  // Sources that could not be read at all: an import of them saves nothing.
  std::vector<ImportNote> errors;
  std::vector<SourceCount> sources;  // one per source, in order
  size_t renamed = 0;                // names changed by the naming rule

  size_t codes() const;
  size_t skipped() const;
};

// A source's name without its folders and its last extension
// ("remotes/tv.ir" gives "tv"): the remote name of a source that names none.
std::string sourceStem(std::string_view file);

// Turns a rendered signal into the code the remote file keeps for it: the
// Pronto learned code of its once and repeat part. False, with the reason
// in `why`, when there is none (no carrier, an odd part, too many pairs).
// `change` (may be null) gets a sentence when a duration is longer than a
// Pronto word holds at that carrier and was cut; else it is left empty.
bool codeOfSignal(const irsignal::Signal& signal, std::string* code, std::string* why,
                  std::string* change);

// Reads the sources of one import, one file at a time, so that the caller
// can say how far it got. A lircd.conf names its remotes; a Flipper file or
// a Pronto list is one remote named after the file (sourceStem). With a
// `--remote` name every command of every source goes into that one remote
// instead, in source order. The names are fitted by the rule of
// name_rules.h; a command name that its remote has already gets "_2" (then
// "_3", ...), and so does a remote name that an earlier source gave: nothing
// read is dropped for its name. LIRC keeps the first of two keys of one name
// itself, so its reader's note stands for the second.
class SourceReader {
 public:
  // `remote`: the --remote name, "" for none; the caller has checked it
  // with remoteNameProblem. `as`: the kind every source is read as (--as),
  // null to find each one's (findFileKind).
  explicit SourceReader(std::string remote = "", const FileKind* as = nullptr);

  // Reads one source (its name, as the user gave it, and its bytes) and
  // returns its count. A source whose kind is unclear (findFileKind), or a
  // Flipper file of another kind or version, is an error and gives
  // nothing. Another remote file is taken as the plug-in reads it: its
  // remotes with their device numbers, its commands with all their codes,
  // but for a command with a code that cannot be sent, which is skipped
  // with a note as in a Pronto list. `progress` (may be empty) hears how
  // many of the bytes have been read, now and then (a lircd.conf's keys
  // are converted as its remotes are read).
  SourceCount add(const std::string& file, std::string_view bytes,
                  const irsignal::ReadProgress& progress = {});

  // Makes the names unique and returns everything read.
  ImportedSources finish();

 private:
  void addLirc(const std::string& file, std::string_view bytes, SourceCount* count,
               const irsignal::ReadProgress& progress);
  void addFlipper(const std::string& file, std::string_view bytes, SourceCount* count,
                  const irsignal::ReadProgress& progress);
  void addProntoList(const std::string& file, std::string_view bytes, irsignal::ProntoList* read,
                     SourceCount* count, const irsignal::ReadProgress& progress);
  void addRemoteFile(const std::string& file, std::string_view bytes, SourceCount* count);
  void note(const std::string& file, int line, std::string text);

  std::string remote_;
  FileKind as_;
  bool chosen_;
  std::vector<size_t> noteSource_;  // the source of each note, for their order
  size_t source_ = 0;               // the source being read
  ImportedSources result_;          // remotes with names fitted, not yet unique
};

// "tv.conf: lircd.conf, 2 remotes, 45 codes, 3 skipped" (or "...: not
// read" for a source that failed).
std::string progressLine(const SourceCount& count);
// "4 files: 5 remotes, 120 codes; 3 skipped, 2 renamed".
std::string totalLine(const ImportedSources& sources);

#endif  // TARVEX_TOOLS_IRHOST_TRANSFER_IMPORT_SOURCES_H_
