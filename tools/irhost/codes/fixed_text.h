// Numbers with a fixed count of decimals, as printf's "%.Nf" writes them,
// without printf's exact decimal expansion for every value: a listing writes
// three for each of a file's codes.
#ifndef TARVEX_TOOLS_IRHOST_CODES_FIXED_TEXT_H_
#define TARVEX_TOOLS_IRHOST_CODES_FIXED_TEXT_H_

#include <string>

// Appends `value` with `decimals` (0 to 3) digits after the point to `out`,
// the same text as snprintf "%.*f" gives. Values near a rounding tie, and
// values outside 0 to 10^12, are left to snprintf itself.
void appendFixed(std::string* out, double value, int decimals);

#endif  // TARVEX_TOOLS_IRHOST_CODES_FIXED_TEXT_H_
