#include "VisibleText.h"

#include "Utf8.h"

#include <cstdio>
#include <limits>

namespace {

std::string Escaped(const char* format, unsigned value) {
    char escape[16];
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

// Characters that draw nothing, so that a cell holding one looks like the number around it:
// the zero-width space, joiners and word joiner a web page or a word processor leaves, the
// byte-order mark in the middle of a text, the soft hyphen, the invisible operators and
// formatting marks, the Hangul fillers and the tags. (The variation selectors are left as
// they are: they change how the character before them is drawn, an emoji's in a name.)
bool IsInvisible(char32_t codePoint) {
    return codePoint == 0x00AD || codePoint == 0x034F || codePoint == 0x115F ||
           codePoint == 0x1160 || codePoint == 0x180E ||
           (codePoint >= 0x200B && codePoint <= 0x200D) ||
           (codePoint >= 0x2060 && codePoint <= 0x2064) ||
           (codePoint >= 0x206A && codePoint <= 0x206F) || codePoint == 0x3164 ||
           codePoint == 0xFEFF || codePoint == 0xFFA0 ||
           (codePoint >= 0xFFF9 && codePoint <= 0xFFFB) ||
           (codePoint >= 0xE0000 && codePoint <= 0xE007F);
}

} // namespace

std::string VisibleText(std::string_view text, size_t maxCharacters) {
    std::string visible;
    size_t characters = 0;
    for (size_t at = 0; at < text.size(); ++characters) {
        if (characters == maxCharacters)
            return visible + "…";
        char32_t codePoint = 0;
        const size_t length = DecodeUtf8At(text, at, codePoint);
        if (length == 0)
            visible += Escaped("\\x%02X", static_cast<unsigned char>(text[at]));
        else if (IsControl(codePoint) || IsInvisible(codePoint))
            visible += Escaped(codePoint < 0x80      ? "\\x%02X"
                               : codePoint < 0x10000 ? "\\u%04X"
                                                     : "\\U%08X",
                               codePoint);
        else
            visible += text.substr(at, length);
        at += length > 0 ? length : 1;
    }
    return visible;
}

std::string VisibleName(std::string_view text) {
    return VisibleText(text, std::numeric_limits<size_t>::max());
}
