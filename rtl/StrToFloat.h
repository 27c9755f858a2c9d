#pragma once

#include <string_view>

// Reads a whole text as a floating-point number with the process-wide decimal separator:
//   leading spaces, one optional "+" or "-", digits with at most one separator (either run
//   of digits may be empty, and the separator alone reads as 0), an optional exponent "E" or
//   "e" with an optional sign and digits (none reads as 0), then trailing spaces.
// The value is found in extended precision and then rounded to double.
//
// A value too large for a double, however it is written (1e400, 1e99999999999999999999, a
// million digits), raises EOverflow "Floating point overflow"; a nonzero value too small for
// one (1e-400, 1e-5000) reads as 0 with its sign, as the rounding to double gives it. Every
// other refusal raises EConvertError "'<text>' is not a valid floating point value", the text
// quoted as VisibleName shows it. No thousands separators; a character outside ASCII, other
// than the separator, can never be part of a number, so a text holding one is refused.
double StrToFloat(std::string_view text);
