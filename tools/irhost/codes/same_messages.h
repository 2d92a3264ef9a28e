// What check notes of the protocol messages commands send: commands of one
// remote that send the same message (a learned code saved twice under two
// names, or two keys of a remote that do the same), and codes that only come
// near a protocol. They are no problem of the file, which comes back as
// written all the same.
#ifndef TARVEX_TOOLS_IRHOST_CODES_SAME_MESSAGES_H_
#define TARVEX_TOOLS_IRHOST_CODES_SAME_MESSAGES_H_

#include <vector>

#include "files/remote_file_check.h"
#include "files/stored_remotes.h"

// A note at each command whose codes all send the messages an earlier
// command of the same remote block sends, in the same order (sameKey of
// key_match.h); a toggle (T) that differs does not make another message,
// and the note says so. Commands with a code no protocol names are left
// out. In line order.
std::vector<FileProblem> sameMessageNotes(const StoredRemotes& remotes);

// A note at each code that no protocol names but whose frames' layout is a
// protocol's, a duration, a check or a value being off: often a capture
// damaged by noise, worth learning again. In line order.
std::vector<FileProblem> nearMissNotes(const StoredRemotes& remotes);

#endif  // TARVEX_TOOLS_IRHOST_CODES_SAME_MESSAGES_H_
