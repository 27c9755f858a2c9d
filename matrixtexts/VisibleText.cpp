#include "VisibleText.h"

#include "Utf8.h"

#include <cstdio>
#include <limits>

namespace {

std::string Escaped(const char* format, unsigned value) {
    char escape[8];
    std::snprintf(escape, sizeof escape, format, value);
    return escape;
}

// C0 and C1 controls, and the marks that break a line or reorder the text around them:
// a right-to-left override could show a file's name backwards.
bool IsControl(char32_t codePoint) {
    return codePoint < 0x20 || (codePoint >= 0x7F && codePoint < 0xA0) || codePoint == 0x061C ||
           codePoint == 0x200E || codePoint == 0x200F ||
           (codePoint >= 0x2028 && codePoint <= 0x202E) ||
           (codePoint >= 0x2066 && codePoint <= 0x2069);
}

} // namespace

std::string VisibleText(std::string_view text, size_t maxCharacters) {
    std::string visible;
    size_t characters = 0;
    for (size_t at = 0; at < text.size(); ++characters) {
        // Tested only while text remains, so a text of exactly maxCharacters gets no "…"; an
        // escape counts as one character.
        if (characters == maxCharacters)
            return visible + "…";
        char32_t codePoint = 0;
        const size_t length = DecodeUtf8At(text, at, codePoint);
        if (length == 0)
            visible += Escaped("\\x%02X", static_cast<unsigned char>(text[at]));
        else if (IsControl(codePoint))
            visible += Escaped(codePoint < 0x80 ? "\\x%02X" : "\\u%04X", codePoint);
        else
            visible += text.substr(at, length);
        // A byte that does not decode is passed alone, so the loop still advances and decoding
        // resumes at the next byte.
        at += length > 0 ? length : 1;
    }
    return visible;
}

std::string VisibleName(std::string_view text) {
    return VisibleText(text, std::numeric_limits<size_t>::max());
}
