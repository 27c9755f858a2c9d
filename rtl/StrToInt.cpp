/*
 * Reads the text in one pass: leading spaces, a sign, a base prefix, then digits to the very end,
 * so even a trailing space is refused. The magnitude is built unsigned and the sign applied last.
 */
#include "StrToInt.h"

#include "Exceptions.h"
#include "VisibleText.h"

#include <string>

namespace {

[[noreturn]] void FailInteger(std::string_view text) {
    throw EConvertError("''" + VisibleName(text) + "'' is not a valid integer value");
}

int DigitValue(char c, int base) {
    // 99 exceeds both bases, so a character that is no digit gives -1, as does "a" in base 10.
    int value = 99;
    if (c >= '0' && c <= '9')
        value = c - '0';
    else if (c >= 'a' && c <= 'f')
        value = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F')
        value = c - 'A' + 10;
    return value < base ? value : -1;
}

} // namespace

int32_t StrToInt(std::string_view text) {
    size_t i = 0;
    while (i < text.size() && text[i] == ' ')
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    int base = 10;
    if (i < text.size() && (text[i] == '$' || text[i] == 'x' || text[i] == 'X')) {
        base = 16;
        i += 1;
    } else if (i + 1 < text.size() && text[i] == '0' &&
               (text[i + 1] == 'x' || text[i + 1] == 'X')) {
        base = 16;
        i += 2;
    }
    // Refuses an empty text and a sign or prefix with no digit after it, such as "-" or "0x".
    if (i == text.size())
        FailInteger(text);

    // The largest magnitude each form may reach; checked after every digit, so no number
    // of digits can overflow the accumulator.
    const uint64_t limit = base == 16 ? 0xFFFFFFFFull : (negative ? 0x80000000ull : 0x7FFFFFFFull);
    uint64_t magnitude = 0;
    for (; i < text.size(); ++i) {
        const int digit = DigitValue(text[i], base);
        if (digit < 0)
            FailInteger(text);
        magnitude = magnitude * base + digit;
        if (magnitude > limit)
            FailInteger(text);
    }
    const auto pattern = static_cast<uint32_t>(magnitude);
    // Negating the unsigned pattern avoids signed overflow: "-2147483648" keeps 0x80000000, the
    // lowest int32_t. Hexadecimal fills all 32 bits, so "$FFFFFFFF" gives -1.
    return static_cast<int32_t>(negative ? 0u - pattern : pattern);
}
