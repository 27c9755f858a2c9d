#pragma once

#include <string>
#include <string_view>

// A text from outside (a file's cell, its name, an argument) as a message may quote it: a
// control character, a mark that reorders text (\u202E), or a byte that is not UTF-8 becomes
// a visible escape such as \x1B or \x00, so that nothing it holds can clear a terminal,
// disguise itself or cut a message short, and a text
// longer than maxCharacters is cut there and ends in «…».
std::string VisibleText(std::string_view text, size_t maxCharacters = 40);

// Without the cut: for a file's name, which the user must recognise whole.
std::string VisibleName(std::string_view text);
