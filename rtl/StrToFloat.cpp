#include "StrToFloat.h"

#include "DecimalSeparator.h"
#include "Exceptions.h"
#include "Utf8.h"
#include "VisibleText.h"

#include <charconv>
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

// The correctly rounded extended value of digits × 10^exponent. from_chars reads it without
// looking at the C library's locale.
long double ExtendedValue(const std::string& digits, long long exponent, std::string_view text) {
    const size_t firstNonZero = digits.find_first_not_of('0');
    if (firstNonZero == std::string::npos)
        return 0.0L;
    const std::string significant = digits.substr(firstNonZero);
    const std::string number = significant + "e" + std::to_string(exponent);
    long double value = 0.0L;
    const std::from_chars_result read =
        std::from_chars(number.data(), number.data() + number.size(), value);
    if (read.ec == std::errc::result_out_of_range) {
        // Out of range one way or the other: below the smallest extended value it is 0.
        const long long decimalExponent = exponent + static_cast<long long>(significant.size());
        if (decimalExponent < 0)
            return 0.0L;
        FailFloat(text); // too large even for extended precision
    }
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
        for (; i < c.size() && IsDigit(c[i]) && exponent < 500; ++i)
            exponent = exponent * 10 + (c[i] - U'0');
        if (negativeExponent)
            exponent = -exponent;
    }
    while (i < c.size() && c[i] == U' ')
        ++i;
    if (i != c.size())
        FailFloat(text);

    const long double magnitude = ExtendedValue(digits, exponent - fractionDigits, text);
    if (magnitude >= DoubleOverflowThreshold)
        throw EOverflow("Floating point overflow");
    const auto value = static_cast<double>(magnitude);
    return negative ? -value : value;
}
