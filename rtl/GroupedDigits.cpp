/*
 * Splits a count's decimal digits into groups of three, counted from the right.
 */
#include "GroupedDigits.h"

std::string GroupedDigits(uint64_t count) {
    const std::string digits = std::to_string(count);
    constexpr size_t WholeUpTo = 4;
    if (digits.size() <= WholeUpTo)
        return digits;
    std::string grouped;
    for (size_t at = 0; at < digits.size(); ++at) {
        // At the start of 123456 six digits remain, so at > 0 prevents a leading space.
        if (at > 0 && (digits.size() - at) % 3 == 0)
            grouped += DigitGroupSpace;
        grouped += digits[at];
    }
    return grouped;
}
