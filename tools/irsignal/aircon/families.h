// The list of air conditioner families, in the order a capture is tried
// against them (families.cpp holds it).
#ifndef TARVEX_TOOLS_IRSIGNAL_AIRCON_FAMILIES_H_
#define TARVEX_TOOLS_IRSIGNAL_AIRCON_FAMILIES_H_

#include <span>

#include "irsignal/aircon/family.h"

namespace irsignal::aircon {

std::span<const Family* const> families();

}  // namespace irsignal::aircon

#endif  // TARVEX_TOOLS_IRSIGNAL_AIRCON_FAMILIES_H_
