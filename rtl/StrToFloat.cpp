#include "StrToFloat.h"

#include "DecimalSeparator.h"
#include "Exceptions.h"
#include "Utf8.h"
#include "VisibleText.h"

#include <algorithm>
#include <charconv>
#include <limits>
#include <string>

namespace {

[[noreturn]] void FailFloat(std::string_view text) {
    throw EConvertError("'" + VisibleName(text) + "' is not a valid floating point value");
}

bool IsDigit(char32_t c) {
    return c >= U'0' && c <= U'9';
}

// The smallest magnitude that rounds to infinity as a double: DBL_MAX plus half its last
// unit. Anything below it rounds to a finite double.
constexpr long double DoubleOverflowThreshold = 0x1.fffffffffffff8p1023L;

// Where a number's first significant digit stands decides its range before any digit is
// converted, where the exponent is read whole: a value of 10^310 or more is beyond every
// double (DBL_MAX is 1,8·10^308), and one below 10^-330 is below half the smallest one
// (4,9·10^-324), which rounds to 0.
constexpr long long BeyondEveryDouble = 310;
constexpr long long BelowEveryDouble = -330;

// An exponent read whole, however many digits it has, is held at this bound once past it:
// far beyond both limits above, and far from overflowing when the digits' count is added.
constexpr long long LargestExponent = 1'000'000'000'000'000LL;

// The window's conversion takes an exponent's digits only while it stays below this.
constexpr long long WindowExponentLimit = 500;

// The magnitude of digits × 10^exponent, correctly rounded in extended precision; below
// extended precision's range it is 0. Beyond that range the window's conversion finds no
// number; with `wholeExponent` it is infinite, too large for a double like any other. from_chars
// reads it without looking at the C library's locale.
long double Magnitude(const std::string& digits, long long exponent, std::string_view text,
                      bool wholeExponent) {
    const size_t firstNonZero = digits.find_first_not_of('0');
    if (firstNonZero == std::string::npos)
        return 0.0L;
    // The value lies in [10^(top - 1), 10^top).
    const long long top = exponent + static_cast<long long>(digits.size() - firstNonZero);
    constexpr long double Infinite = std::numeric_limits<long double>::infinity();
    if (wholeExponent && top > BeyondEveryDouble)
        return Infinite;
    if (wholeExponent && top < BelowEveryDouble)
        return 0.0L;
    const std::string number = digits.substr(firstNonZero) + "e" + std::to_string(exponent);
    long double value = 0.0L;
    const std::from_chars_result read =
        std::from_chars(number.data(), number.data() + number.size(), value);
    if (read.ec == std::errc::result_out_of_range) {
        if (top < 0)
            return 0.0L;
        if (wholeExponent)
            return Infinite;
        FailFloat(text); // too large even for extended precision
    }
    return value;
}

double ReadFloat(std::string_view text, bool wholeExponent) {
    const std::u32string c = DecodeUtf8(text);
    const char32_t separator = DecimalSeparator();
    for (char32_t codePoint : c)
        if (codePoint >= 0x80 && codePoint != separator)
            FailFloat(text);

    size_t i = 0;
    while (i < c.size() && c[i] == U' ')
        ++i;
    bool negative = false;
    if (i < c.size() && (c[i] == U'+' || c[i] == U'-')) {
        negative = c[i] == U'-';
        ++i;
    }
    std::string digits;
    long long fractionDigits = 0;
    bool sawSeparator = false;
    for (; i < c.size() && IsDigit(c[i]); ++i)
        digits += static_cast<char>(c[i]);
    if (i < c.size() && c[i] == separator) {
        sawSeparator = true;
        for (++i; i < c.size() && IsDigit(c[i]); ++i) {
            digits += static_cast<char>(c[i]);
            ++fractionDigits;
        }
    }
    if (digits.empty() && !sawSeparator)
        FailFloat(text);

    long long exponent = 0;
    if (i < c.size() && (c[i] == U'E' || c[i] == U'e')) {
        ++i;
        bool negativeExponent = false;
        if (i < c.size() && (c[i] == U'+' || c[i] == U'-')) {
            negativeExponent = c[i] == U'-';
            ++i;
        }
        for (; i < c.size() && IsDigit(c[i]) && (wholeExponent || exponent < WindowExponentLimit);
             ++i)
            exponent = std::min(exponent * 10 + (c[i] - U'0'), LargestExponent);
        if (negativeExponent)
            exponent = -exponent;
    }
    while (i < c.size() && c[i] == U' ')
        ++i;
    if (i != c.size())
        FailFloat(text);

    const long double magnitude = Magnitude(digits, exponent - fractionDigits, text, wholeExponent);
    if (magnitude >= DoubleOverflowThreshold)
        throw EOverflow("Floating point overflow");
    const auto value = static_cast<double>(magnitude);
    return negative ? -value : value;
}

} // namespace

double StrToFloat(std::string_view text) {
    return ReadFloat(text, false);
}

double StrToFloatUnbounded(std::string_view text) {
    return ReadFloat(text, true);
}
