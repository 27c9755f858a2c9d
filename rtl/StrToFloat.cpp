#include "StrToFloat.h"

#include "DecimalSeparator.h"
#include "Exceptions.h"
#include "Utf8.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <string>

namespace {

[[noreturn]] void FailFloat(std::string_view text) {
    throw EConvertError("'" + std::string(text) + "' is not a valid floating point value");
}

bool IsDigit(char32_t c) {
    return c >= U'0' && c <= U'9';
}

// The smallest magnitude that rounds to infinity as a double: DBL_MAX plus half its last
// unit. Anything below it rounds to a finite double.
constexpr long double DoubleOverflowThreshold = 0x1.fffffffffffff8p1023L;

// The correctly rounded extended value of digits × 10^exponent. The C library reads it;
// the text handed over holds nothing locale-dependent, only digits and an exponent.
long double ExtendedValue(const std::string& digits, long long exponent, std::string_view text) {
    const size_t firstNonZero = digits.find_first_not_of('0');
    if (firstNonZero == std::string::npos)
        return 0.0L;
    const std::string number = digits.substr(firstNonZero) + "e" + std::to_string(exponent);
    errno = 0;
    const long double value = std::strtold(number.c_str(), nullptr);
    if (std::isinf(value))
        FailFloat(text); // too large even for extended precision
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
