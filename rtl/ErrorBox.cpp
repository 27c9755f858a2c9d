#include "ErrorBox.h"

#include "Utf8.h"

namespace {

// Lower case for the letters a program file name is likely to hold: Latin, Latin-1 and
// Cyrillic. Everything else stays as it is.
char32_t ToLower(char32_t c) {
    if ((c >= U'A' && c <= U'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7) ||
        (c >= 0x410 && c <= 0x42F))
        return c + 0x20;
    if (c >= 0x400 && c <= 0x40F)
        return c + 0x50;
    return c;
}

} // namespace

std::string ErrorBoxText(std::string_view message) {
    std::string text(message);
    // Compared as unsigned bytes: the last byte of any non-ASCII character sorts above ".".
    if (!text.empty() && static_cast<unsigned char>(text.back()) > '.')
        text += '.';
    return text;
}

std::string ApplicationTitle(std::string_view programPath) {
    const size_t slash = programPath.find_last_of('/');
    std::string_view name =
        slash == std::string_view::npos ? programPath : programPath.substr(slash + 1);
    name = name.substr(0, name.find('.'));
    std::u32string title = DecodeUtf8(name);
    for (size_t i = 1; i < title.size(); ++i)
        title[i] = ToLower(title[i]);
    return EncodeUtf8(title);
}
