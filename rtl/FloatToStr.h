#pragma once

#include <string>

// Writes a value the way the result field shows it: rounded to 15 significant digits, in
// fixed notation with the process-wide decimal separator and no thousands separator,
// trailing fractional zeros and a bare separator dropped, "-" before negatives, and "0" for
// both zeros. Magnitudes that fixed notation cannot show in 15 digits (from 1E15 up, and
// below 0.0001) take the exponent form: "1,5E20", "1E-7".
std::string FloatToStr(long double value);
// The same with another separator, for formats fixed whatever the user's settings (JSON),
// and with fewer significant digits (from 1 to 15) where the last ones would only be noise:
// the exponent form then starts at 10^significantDigits.
std::string FloatToStr(long double value, char32_t decimalSeparator, int significantDigits = 15);
