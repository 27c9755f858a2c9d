/*
 * Gives a negative number its typographic minus, or drops the sign when nothing but zeros follows.
 */
#include "SignedText.h"

std::string SignedText(std::string number) {
    if (number.empty() || number.front() != '-')
        return number;
    if (number.find_first_not_of("-0,.") == std::string::npos)
        return number.substr(1); // -0, -0,0: rounded to zero
    return "\u2212" + number.substr(1);
}
