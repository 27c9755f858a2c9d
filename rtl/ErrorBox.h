#pragma once

#include <string>
#include <string_view>

// How the application's error box words an error; the window only shows it.

// The error's message, with "." appended when its last character sorts above "." (a letter
// or a digit, say); a message that ends in ".", a space or another character at or below
// "." is shown as it is.
std::string ErrorBoxText(std::string_view message);

// The application's title, the box's caption: the program file's name without its folder,
// cut at its first ".", with every character after the first in lower case.
std::string ApplicationTitle(std::string_view programPath);
