/*
 * Returns words made of plain characters unchanged and single-quotes the rest, an empty word
 * becoming ''.
 */
#include "ShellWord.h"

#include <algorithm>

std::string ShellWord(const std::string& word) {
    const auto plain = [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return byte >= 0x80 || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
               (c >= '0' && c <= '9') ||
               std::string_view("._-/+,=:@%").find(c) != std::string_view::npos;
    };
    if (!word.empty() && std::all_of(word.begin(), word.end(), plain))
        return word;
    std::string quoted = "'";
    // Single quotes allow no escapes inside, so a quote closes them, adds \' and reopens: it's
    // becomes 'it'\''s'.
    for (const char c : word)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}
