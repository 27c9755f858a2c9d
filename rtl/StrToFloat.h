#pragma once

#include <string_view>

// Reads a whole text as a floating-point number with the process-wide decimal separator:
//   leading spaces, one optional "+" or "-", digits with at most one separator (either run
//   of digits may be empty, and the separator alone reads as 0), an optional exponent "E" or
//   "e" with an optional sign and digits (none reads as 0), then trailing spaces.
// Exponent digits are taken while the exponent stays below 500; a digit after that fails.
// The value is found in extended precision and then rounded to double.
//
// A value beyond the double range but within extended precision raises EOverflow "Floating
// point overflow"; one beyond even that (a number written with thousands of digits), and
// every other refusal, raises EConvertError "'<text>' is not a valid floating point value", the
// text quoted as VisibleName shows it. No thousands separators; a character outside ASCII, other
// than the separator, can never be part of a number, so a text holding one is refused.
double StrToFloat(std::string_view text);
