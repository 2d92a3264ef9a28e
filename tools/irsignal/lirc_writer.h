// Writing signals as a lircd.conf that LIRC reads and sends as they are:
// remotes described by bits (header, one, zero, repeat code, gap, as
// irrecord writes them) where LIRC sends every key of one back within a
// carrier period, raw_codes remotes with their carrier for the rest. What
// such a file cannot hold is said in a note per key or remote rather than
// lost in silence.
#ifndef TARVEX_TOOLS_IRSIGNAL_LIRC_WRITER_H_
#define TARVEX_TOOLS_IRSIGNAL_LIRC_WRITER_H_

#include <string>
#include <vector>

#include "irsignal/lirc.h"
#include "irsignal/signal.h"

namespace irsignal {

struct LircExportKey {
  std::string name;
  Signal signal;
};

struct LircExportRemote {
  std::string name;
  std::vector<LircExportKey> keys;
};

// Writes `remotes` as one lircd.conf and returns its text (LF line ends).
//
// A key whose signal is exactly a protocol message that LIRC sends by bits
// (lirc_layouts.h: the NEC forms, RC5, RC6, Sony, ...) goes into a remote
// of that description, with the keys of the same description and carrier;
// its code is the bits it sends, and the bits all its keys share at the
// front are pre_data. Such a remote is written only with the keys that
// LIRC's rendering of it (renderLircCode, tested against irsimsend) sends
// as they are, every duration of once and repeat part within one period
// of the carrier; the others are written as raw codes. `rawOnly` writes
// every key as a raw code.
//
// A raw_codes remote has one carrier, one duty cycle, one gap and one
// min_repeat for all its keys, and a raw code has no repeat part of its
// own: for each repeat LIRC sends the whole code again. So:
// - a key's raw code is its once sequence without the final space; the
//   final spaces become the remote's gap: as they are when the keys share
//   one, as a constant length (CONST_LENGTH) when code and final space add
//   up to the same for every key, else the longest of them (with a note);
// - when the once sequence is the repeat sequence sent k times (k >= 1),
//   the raw code is one repeat and min_repeat is k - 1: LIRC then sends the
//   same once and repeat, and reading the file gives the signal back;
// - otherwise the repeat sequence is not written: LIRC repeats the whole
//   once sequence (a note says so); a signal with an empty once sequence is
//   written as its repeat sequence;
// - keys that differ in carrier, duty cycle or min_repeat go to remotes of
//   their own.
// Remotes after the first that one given remote makes are named after it
// with "_2", "_3", ... added (a note says so). Names are made fit for
// LIRC: blanks and control characters become '_', a leading '#' gets a '_'
// before it, an empty name becomes "unnamed", and a name already used in
// its remote (or, for remotes, in the file), in any letter case since LIRC
// finds names so, gets "_2", "_3", ... added. A key that cannot be written
// (no durations, a duration of 0, which LIRC refuses, one over 2147483647
// us, or durations not in mark and space pairs) is left out. Every such
// change is a note in `*notes` (optional), with line 0 and the names as
// given. Never fails.
std::string writeLirc(const std::vector<LircExportRemote>& remotes,
                      std::vector<LircNote>* notes = nullptr, bool rawOnly = false);

}  // namespace irsignal

#endif  // TARVEX_TOOLS_IRSIGNAL_LIRC_WRITER_H_
