#pragma once

#include <gmpxx.h>

#include <optional>
#include <string_view>

// The rational number a cell's text writes, exactly: a fraction (see StrToFraction) as its
// numerator over its denominator, a decimal as StrToFloat reads it (the process-wide
// separator, an optional exponent) as its digits times a power of ten, so that «0,3» is 3/10
// and «1e-1» is 1/10, not the doubles nearest them. None where the text is no number, a
// fraction's denominator is 0, or an exponent is too long to hold as a power of ten (no text
// the window's run takes has one).
std::optional<mpq_class> ExactNumber(std::string_view text);
