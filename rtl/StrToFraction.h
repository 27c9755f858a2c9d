#pragma once

#include <optional>
#include <string>
#include <string_view>

// A fraction as a cell may hold it: an optional sign, digits, «/», digits, spaces allowed
// around each part («1/6», « 1 / 3 », «-2/7»). Textbook chains are written this way, and
// 1/3 typed as 0,333333333333 is neither the chain meant nor a label anyone reads.
struct TypedFraction {
    bool negative = false;
    std::string numerator;   // digits as typed, leading zeros kept
    std::string denominator; // digits as typed; may be all zeros, which no run takes
};

// The fraction the whole text writes, or none where it is not one (then it is read, or
// refused, as a number is). Only ASCII spaces and digits count, as for any number.
std::optional<TypedFraction> ReadFraction(std::string_view text);

// Whether the denominator is 0: such a cell is refused, naming it.
bool HasZeroDenominator(const TypedFraction& fraction);

// The double nearest numerator/denominator, ties to even, found exactly however many digits
// either has; a value below half the smallest double reads as 0 with its sign. A value too
// large for a double raises EOverflow "Floating point overflow". The denominator must not be 0.
double NearestDouble(const TypedFraction& fraction);

// The fraction as labels show it: «1/6», «−» for a sign of minus, spaces and a plus dropped,
// digits as typed.
std::string FractionLabel(const TypedFraction& fraction);
