// The code of an air conditioner's setting, for encode and the page.
#include "codes/aircon_code.h"

#include "irsignal/pronto.h"

bool makeAirConCode(const std::string& family, const std::vector<std::string>& settings,
                    const std::vector<uint8_t>* base, irsignal::AirConState* state,
                    std::string* pronto, std::string* error) {
  irsignal::Signal signal;
  const char* canonical = nullptr;
  if (!irsignal::isAirConFamily(family, &canonical)) {
    // Refused by the encoder, in its words, which name the families.
    return irsignal::encodeAirCon(family, {}, state, &signal, error);
  }
  std::vector<irsignal::AirConSetting> parsed;
  for (const std::string& text : settings) {
    if (!irsignal::parseAirConSettings(text, &parsed, error)) {
      *error += " (" + std::string(canonical) + " takes " + irsignal::airConSettingsHelp(family) +
                ")";
      return false;
    }
  }
  if (!irsignal::encodeAirCon(family, parsed, state, &signal, error, base)) return false;
  if (!irsignal::signalToPronto(signal, pronto, error)) {
    *error = std::string(state->family) + " cannot be written as a Pronto code: " + *error;
    return false;
  }
  return true;
}
