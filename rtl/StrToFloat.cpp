#include "StrToFloat.h"

#include "DecimalSeparator.h"
#include "Exceptions.h"
#include "Utf8.h"
#include "VisibleText.h"

#include <algorithm>
#include <charconv>
#include <optional>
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
// converted: a value of 10^310 or more is beyond every double (DBL_MAX is 1,8·10^308), and
// one below 10^-330 is below half the smallest one (4,9·10^-324), which rounds to 0.
constexpr long long BeyondEveryDouble = 310;
constexpr long long BelowEveryDouble = -330;

// An exponent is read whole, however many digits it has, held at this bound once past it:
// far beyond both limits above, and far from overflowing when the digits' count is added.
constexpr long long LargestExponent = 1'000'000'000'000'000LL;

// The magnitude of digits × 10^exponent, correctly rounded in extended precision, or nothing
// where it is too large for a double. from_chars reads it without looking at the C library's
// locale.
std::optional<long double> ExtendedValue(const std::string& digits, long long exponent) {
    const size_t firstNonZero = digits.find_first_not_of('0');
    if (firstNonZero == std::string::npos)
        return 0.0L;
    // The value lies in [10^(top - 1), 10^top).
    const auto significantDigits = static_cast<long long>(digits.size() - firstNonZero);
    const long long top = exponent + significantDigits;
    if (top > BeyondEveryDouble)
        return std::nullopt;
    if (top < BelowEveryDouble)
        return 0.0L;
    const std::string number = digits.substr(firstNonZero) + "e" + std::to_string(exponent);
    long double value = 0.0L;
    const std::from_chars_result read =
        std::from_chars(number.data(), number.data() + number.size(), value);
    // Within those limits an extended value neither overflows nor underflows to nothing.
    if (read.ec != std::errc())
        return top > 0 ? std::nullopt : std::optional(0.0L);
    return value;
}

} // namespace

double StrToFloat(std::string_view text) {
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
        for (; i < c.size() && IsDigit(c[i]); ++i)
            exponent = std::min(exponent * 10 + (c[i] - U'0'), LargestExponent);
        if (negativeExponent)
            exponent = -exponent;
    }
    while (i < c.size() && c[i] == U' ')
        ++i;
    if (i != c.size())
        FailFloat(text);

    const std::optional<long double> magnitude = ExtendedValue(digits, exponent - fractionDigits);
    if (!magnitude || *magnitude >= DoubleOverflowThreshold)
        throw EOverflow("Floating point overflow");
    const auto value = static_cast<double>(*magnitude);
    return negative ? -value : value;
}
