#pragma once

#include <string_view>

// Reads a whole text as a floating-point number with the process-wide decimal separator:
//   leading spaces, one optional "+" or "-", digits with at most one separator (either run
//   of digits may be empty, and the separator alone reads as 0), an optional exponent "E" or
//   "e" with an optional sign and digits (none reads as 0), then trailing spaces.
// Exponent digits are taken while the exponent stays below 500; a digit after that fails.
// The value is found in extended precision and then rounded to double; a nonzero value too
// small for a double (1e-400) reads as 0 with its sign.
//
// A value beyond the double range but within extended precision raises EOverflow "Floating
// point overflow"; one beyond even that (a number written with thousands of digits), and
// every other refusal, raises EConvertError "'<text>' is not a valid floating point value", the
// text quoted as VisibleName shows it. No thousands separators; a character outside ASCII, other
// than the separator, can never be part of a number, so a text holding one is refused.
// This is the window's conversion, for the cells a run reads.
double StrToFloat(std::string_view text);

// The same reading for texts from outside the window (a file's cells, a pasted block, the
// batch mode's matrix), with one rule for a number's size however it is written: its exponent
// is read whole, a value too large for a double (1e400, 1e99999999999999999999, a million
// digits) raises EOverflow, and a nonzero value too small for one (1e-400, 1e-5000) reads as 0
// with its sign. It reads every number StrToFloat reads as StrToFloat does.
double StrToFloatUnbounded(std::string_view text);
