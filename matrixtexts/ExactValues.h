#pragma once

#include "DecimalSeparator.h"
#include "FloatToStr.h"

#include <string>

// An exact value of the chain (its mean, an absorption probability) as the window and the
// batch mode write it: to 12 significant digits. A typed 0,999 is stored as the binary
// 0,99899999999999999911…, and the digits past the 12th describe that storage, not the chain
// the user typed: with 15 the exact mean would read 999,999999999999 instead of 1000.
inline std::string ExactValueText(long double value, char32_t separator = DecimalSeparator()) {
    return FloatToStr(value, separator, 12);
}
