#pragma once

#include <string>

// A number as the panel writes it: a negative one with the minus sign U+2212, as a typeset
// text writes it, not the hyphen; a zero rounded from a small negative number without a sign.
std::string SignedText(std::string number);
