#pragma once

#include <string>
#include <string_view>

// A text from outside (a file's cell, its name, an argument) as a message may quote it: a
// control character, a mark that reorders text (\u202E), a character that draws nothing (the
// zero-width space \u200B, the joiners \u200C and \u200D, the word joiner \u2060, a
// byte-order mark \uFEFF inside the text, the soft hyphen \u00AD, and the like), or a byte
// that is not UTF-8 becomes a visible escape such as \x1B, \x00 or \u200B, so that nothing
// it holds can clear a terminal, disguise itself, hide in a cell that looks like a number or
// cut a message short, and a text longer than maxCharacters is cut there and ends in «…».
// (A byte-order mark that starts a file is no part of its text: the file's reader drops it.)
std::string VisibleText(std::string_view text, size_t maxCharacters = 40);

// Without the cut: for a file's name, which the user must recognise whole.
std::string VisibleName(std::string_view text);
