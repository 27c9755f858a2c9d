/*
 * Converts text between UTF-8 bytes and code points. DecodeUtf8At judges the single sequence at a
 * given offset; DecodeUtf8 walks a whole text with it and puts U+FFFD in place of each byte it
 * cannot read. The encoders go the other way, the one for texts joining what the one for single
 * code points returns.
 */
#include "Utf8.h"

namespace {

constexpr char32_t ReplacementCharacter = 0xFFFD;

bool IsContinuation(unsigned char byte) {
    return (byte & 0xC0) == 0x80;
}

} // namespace

size_t DecodeUtf8At(std::string_view text, size_t at, char32_t& codePoint) {
    const auto lead = static_cast<unsigned char>(text[at]);
    size_t length = 0;
    char32_t value = 0;
    // The least value that needs this many bytes; a smaller result means an overlong form, such as
    // C0 80 for 0.
    char32_t smallest = 0;
    if (lead < 0x80) {
        length = 1;
        value = lead;
    } else if ((lead & 0xE0) == 0xC0) {
        length = 2;
        value = lead & 0x1F;
        smallest = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3;
        value = lead & 0x0F;
        smallest = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4;
        value = lead & 0x07;
        smallest = 0x10000;
    }
    // The length is checked before the loop so that a sequence cut off by the end of the text is
    // never read past it.
    bool valid = length > 0 && at + length <= text.size();
    for (size_t k = 1; valid && k < length; ++k) {
        const auto byte = static_cast<unsigned char>(text[at + k]);
        valid = IsContinuation(byte);
        // Each continuation byte adds six bits: D0 B6 gives 0x10, then 0x10 << 6 | 0x36 = 0x436.
        value = (value << 6) | (byte & 0x3F);
    }
    // Overlong forms, surrogates and values past U+10FFFF are as unreadable as a bad byte.
    valid =
        valid && value >= smallest && value <= 0x10FFFF && !(value >= 0xD800 && value <= 0xDFFF);
    if (!valid)
        return 0;
    codePoint = value;
    return length;
}

std::u32string DecodeUtf8(std::string_view text) {
    std::u32string result;
    result.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        char32_t codePoint = 0;
        const size_t length = DecodeUtf8At(text, i, codePoint);
        result.push_back(length > 0 ? codePoint : ReplacementCharacter);
        // After a failure only one byte is skipped, so a valid character right behind a bad byte
        // is still found.
        i += length > 0 ? length : 1;
    }
    return result;
}

std::string EncodeUtf8(char32_t codePoint) {
    std::string result;
    if (codePoint < 0x80) {
        result += static_cast<char>(codePoint);
    } else if (codePoint < 0x800) {
        result += static_cast<char>(0xC0 | (codePoint >> 6));
        result += static_cast<char>(0x80 | (codePoint & 0x3F));
    } else if (codePoint < 0x10000) {
        result += static_cast<char>(0xE0 | (codePoint >> 12));
        result += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
        result += static_cast<char>(0x80 | (codePoint & 0x3F));
    } else {
        result += static_cast<char>(0xF0 | (codePoint >> 18));
        result += static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F));
        result += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
        result += static_cast<char>(0x80 | (codePoint & 0x3F));
    }
    return result;
}

std::string EncodeUtf8(std::u32string_view codePoints) {
    std::string result;
    for (char32_t codePoint : codePoints)
        result += EncodeUtf8(codePoint);
    return result;
}
