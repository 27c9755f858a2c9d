#pragma once

#include <string>
#include <string_view>

// Texts travel through the program as UTF-8; the conversions look at them code point by
// code point. A byte that starts no valid sequence decodes as U+FFFD, so no input is lost
// or read past its end.
std::u32string DecodeUtf8(std::string_view text);
// The code point whose sequence starts at text[at], and the sequence's length; 0, with
// codePoint untouched, where no valid sequence starts there.
size_t DecodeUtf8At(std::string_view text, size_t at, char32_t& codePoint);
std::string EncodeUtf8(std::u32string_view codePoints);
std::string EncodeUtf8(char32_t codePoint);
