// An air conditioner's code made from its family and settings: the one way
// irhost encode and the page's form make one, so that both take the same
// words and say the same when a setting does not fit.
#ifndef TARVEX_TOOLS_IRHOST_CODES_AIRCON_CODE_H_
#define TARVEX_TOOLS_IRHOST_CODES_AIRCON_CODE_H_

#include <cstdint>
#include <string>
#include <vector>

#include "irsignal/aircon.h"

// Makes the Pronto code `family`'s remote sends for `settings` (each text
// "NAME=VALUE" words, blanks or commas between), the rest as in `base` (a
// press's bytes) where that is given, else as the family's own starting
// state. The state written in `state`. False with the sentence that says
// why (naming what the family takes where a setting does not fit).
bool makeAirConCode(const std::string& family, const std::vector<std::string>& settings,
                    const std::vector<uint8_t>* base, irsignal::AirConState* state,
                    std::string* pronto, std::string* error);

#endif  // TARVEX_TOOLS_IRHOST_CODES_AIRCON_CODE_H_
