// The remote-to-device table: which transceiver sends each remote's codes,
// kept outside the records and keyed by the remote's name (byte for byte).
// Device number 0 means none assigned (the first transceiver); 1 to 8 name
// device slots 0 to 7. Any 32-bit number is stored as given.
//
// The table holds any number of names. Entries keep the order of a fixed
// table: a new name takes the lowest free entry, and a name occurs in one
// entry only.
#ifndef TARVEX_RECORDS_DEV_TABLE_H_
#define TARVEX_RECORDS_DEV_TABLE_H_

#include <cstddef>
#include <cstdint>

#include "tarvex_irorvel.h"

// Sets the device number of the remote's name, entering the name (a copy)
// when it is new. Traces "SetDevNo(%s,%d)\n". When no memory can be had for
// a new entry (the quit request is posted), nothing is stored.
void SetDevNo(RemoteRecord* remote, int32_t number);

// The device number of the remote's name, or 0 when the name has no entry.
// Traces "GetDevNo(%s)=%d\n" or "GetDevNo(%s)=NOT FOUND\n".
int32_t GetDevNo(RemoteRecord* remote);

// The same number without a trace line, for a writer that measures what it
// will write before it writes it.
int32_t devNoOf(const RemoteRecord* remote);

// Removes the remote's name from the table. No trace.
void ClearDevNo(RemoteRecord* remote);

// For tests and checks: the number of names in the table, and the name in
// entry `index` (null for a free entry or an index past the end).
size_t devNoCount();
const char* devNoEntryName(size_t index);

#endif  // TARVEX_RECORDS_DEV_TABLE_H_
