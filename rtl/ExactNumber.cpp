/*
 * Turns a number's text into a reduced GMP rational without passing through floating point.
 * ExactNumber tries the fraction form first and hands the text to ExactDecimal only when
 * ReadFraction finds none. Both paths build the magnitude from digit strings and apply the sign
 * last; text they cannot take gives an empty result, not an exception.
 */
#include "ExactNumber.h"

#include "DecimalSeparator.h"
#include "StrToFraction.h"
#include "Utf8.h"

#include <string>

namespace {

bool IsDigit(char32_t c) {
    return c >= U'0' && c <= U'9';
}

// Past this a power of ten would take megabytes; the window's run reads exponents below 500.
constexpr long LongestExponent = 100000;

mpz_class PowerOfTen(unsigned long exponent) {
    mpz_class power;
    mpz_ui_pow_ui(power.get_mpz_t(), 10, exponent);
    return power;
}

// The grammar StrToFloat reads, each part kept whole.
std::optional<mpq_class> ExactDecimal(std::string_view text) {
    const std::u32string c = DecodeUtf8(text);
    const char32_t separator = DecimalSeparator();
    size_t i = 0;
    while (i < c.size() && c[i] == U' ')
        ++i;
    bool negative = false;
    if (i < c.size() && (c[i] == U'+' || c[i] == U'-')) {
        negative = c[i] == U'-';
        ++i;
    }
    std::string digits;
    long fractionDigits = 0;
    bool sawSeparator = false;
    for (; i < c.size() && IsDigit(c[i]); ++i)
        digits += static_cast<char>(c[i]);
    if (i < c.size() && c[i] == separator) {
        sawSeparator = true;
        for (++i; i < c.size() && IsDigit(c[i]); ++i, ++fractionDigits)
            digits += static_cast<char>(c[i]);
    }
    // A separator alone passes and reads as 0, as in StrToFloat.
    if (digits.empty() && !sawSeparator)
        return std::nullopt;
    long exponent = 0;
    if (i < c.size() && (c[i] == U'E' || c[i] == U'e')) {
        ++i;
        bool negativeExponent = false;
        if (i < c.size() && (c[i] == U'+' || c[i] == U'-')) {
            negativeExponent = c[i] == U'-';
            ++i;
        }
        for (; i < c.size() && IsDigit(c[i]); ++i) {
            exponent = exponent * 10 + static_cast<long>(c[i] - U'0');
            // Checked after each digit, so the exponent cannot overflow however many digits
            // follow.
            if (exponent > LongestExponent)
                return std::nullopt;
        }
        if (negativeExponent)
            exponent = -exponent;
    }
    while (i < c.size() && c[i] == U' ')
        ++i;
    if (i != c.size())
        return std::nullopt;
    // The digits were joined without their separator, so the scale makes up for it: «12,5e-1»
    // gives 125 and -1 - 1 = -2, hence 125/100 = 5/4.
    const long scale = exponent - fractionDigits;
    // A long fraction part lowers the scale even with no exponent written, so the sum needs its
    // own bound.
    if (scale > LongestExponent || scale < -2 * LongestExponent)
        return std::nullopt;
    mpq_class value(digits.empty() ? mpz_class(0) : mpz_class(digits, 10));
    if (scale >= 0)
        value *= PowerOfTen(static_cast<unsigned long>(scale));
    else
        value /= PowerOfTen(static_cast<unsigned long>(-scale));
    value.canonicalize();
    return negative ? mpq_class(-value) : value;
}

} // namespace

std::optional<mpq_class> ExactNumber(std::string_view text) {
    if (const std::optional<TypedFraction> fraction = ReadFraction(text)) {
        // The zero test must come before canonicalize, which would divide by zero.
        if (HasZeroDenominator(*fraction))
            return std::nullopt;
        // The two-part constructor does not reduce, and GMP's rational arithmetic expects
        // canonical operands: 6/4 becomes 3/2.
        mpq_class value(mpz_class(fraction->numerator, 10), mpz_class(fraction->denominator, 10));
        value.canonicalize();
        return fraction->negative ? mpq_class(-value) : value;
    }
    return ExactDecimal(text);
}
