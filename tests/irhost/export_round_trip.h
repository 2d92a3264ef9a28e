// Export then import, held to what each format promises: the check shared
// by the export tests on hand-written files and on the real codes of the
// shared corpus.
#ifndef TARVEX_TESTS_IRHOST_EXPORT_ROUND_TRIP_H_
#define TARVEX_TESTS_IRHOST_EXPORT_ROUND_TRIP_H_

#include <cstddef>
#include <map>
#include <string>

#include "transfer/export_codes.h"
#include "irsignal/signal.h"
#include "files/stored_remotes.h"

// Exports each remote of `file` on its own to `format`, imports the text
// again and checks every code that was exported (GoogleTest failures):
//   pronto   the same code, in the library's spelling;
//   flipper  a parsed signal: the same protocol message; a raw one: the
//            same durations, its repeat part after its once part;
//   lirc     the same carrier, and the once part (or, without one, the
//            repeat part) with the same durations within a carrier period,
//            except that a space that ends a frame may come back as the
//            longer gap the remote shares, which the export then notes.
// Also that the import reads the export without a note. Returns the number
// of codes compared.
size_t expectRoundTrip(const StoredRemotes& file, ExportFormat format);

// The signal of a Pronto learned code; a GoogleTest failure when it is none.
irsignal::Signal signalOf(const std::string& code);

// The keys an export to lircd.conf renamed, by the notes it gave ("REMOTE
// KEY: written as NAME"): the name written to the command's name.
std::map<std::string, std::string> renamedByExport(const ExportResult& exported);

#endif  // TARVEX_TESTS_IRHOST_EXPORT_ROUND_TRIP_H_
