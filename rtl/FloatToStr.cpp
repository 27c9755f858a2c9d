#include "FloatToStr.h"

#include "DecimalSeparator.h"
#include "Utf8.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

constexpr int SignificantDigits = 15;

struct Decimal {
    std::string digits; // no trailing zeros, at least one digit
    int exponent;       // of the first digit: value = d.ddd × 10^exponent
};

Decimal RoundToSignificantDigits(long double magnitude) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.*Le", SignificantDigits - 1, magnitude);
    // buffer holds "d.dddddddddddddde±x..."
    std::string digits;
    const char* p = buffer;
    for (; *p != 'e'; ++p)
        if (*p != '.')
            digits += *p;
    const int exponent = std::atoi(p + 1);
    digits.erase(digits.find_last_not_of('0') + 1);
    return {digits, exponent};
}

} // namespace

std::string FloatToStr(long double value) {
    if (std::isnan(value))
        return "NAN";
    if (std::isinf(value))
        return value < 0 ? "-INF" : "INF";
    if (value == 0)
        return "0";

    const std::string separator = EncodeUtf8(DecimalSeparator());
    const Decimal decimal = RoundToSignificantDigits(std::fabs(value));
    const std::string& digits = decimal.digits;
    const int exponent = decimal.exponent;
    std::string text = value < 0 ? "-" : "";

    if (exponent < -4 || exponent >= SignificantDigits) {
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
