#include "FloatToStr.h"

#include "DecimalSeparator.h"
#include "Utf8.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace {

struct Decimal {
    std::string digits; // no trailing zeros, at least one digit
    int exponent;       // of the first digit: value = d.ddd × 10^exponent
};

// to_chars rounds correctly and, unlike printf, ignores the C library's locale: Qt sets
// that from the environment at start, and a Russian one would put its comma in the digits.
Decimal RoundToSignificantDigits(long double magnitude, int significantDigits) {
    char buffer[64];
    const std::to_chars_result end =
        std::to_chars(buffer, buffer + sizeof buffer, magnitude, std::chars_format::scientific,
                      significantDigits - 1);
    // buffer holds "d.dddddddddddddde±x..."
    const char* exponentMark = std::find(buffer, end.ptr, 'e');
    std::string digits;
    for (const char* p = buffer; p != exponentMark; ++p)
        if (*p != '.')
            digits += *p;
    int exponent = 0;
    const char* exponentStart = exponentMark + 1 + (exponentMark[1] == '+');
    std::from_chars(exponentStart, end.ptr, exponent);
    digits.erase(digits.find_last_not_of('0') + 1);
    return {digits, exponent};
}

} // namespace

std::string FloatToStr(long double value) {
    return FloatToStr(value, DecimalSeparator());
}

std::string FloatToStr(long double value, char32_t decimalSeparator, int significantDigits) {
    if (std::isnan(value))
        return "NAN";
    if (std::isinf(value))
        return value < 0 ? "-INF" : "INF";
    if (value == 0)
        return "0";

    const std::string separator = EncodeUtf8(decimalSeparator);
    const Decimal decimal = RoundToSignificantDigits(std::fabs(value), significantDigits);
    const std::string& digits = decimal.digits;
    const int exponent = decimal.exponent;
    std::string text = value < 0 ? "-" : "";

    if (exponent < -4 || exponent >= significantDigits) {
        text += digits.substr(0, 1);
        if (digits.size() > 1)
            text += separator + digits.substr(1);
        text += "E" + std::to_string(exponent);
    } else if (exponent < 0) {
        text += "0" + separator + std::string(-exponent - 1, '0') + digits;
    } else {
        const size_t integerDigits = exponent + 1;
        if (digits.size() <= integerDigits) {
            text += digits + std::string(integerDigits - digits.size(), '0');
        } else {
            text += digits.substr(0, integerDigits) + separator + digits.substr(integerDigits);
        }
    }
    return text;
}
