#pragma once

#include <cstdint>
#include <string>

// The form of a noun that follows a count in Russian: one for 1, 21, 101 (but not 11, 111),
// few for 2–4, 22–24 (but not 12–14), many for the rest, 0 and 5–20 among them.
const char* CountForm(uint64_t count, const char* one, const char* few, const char* many);

// A number as the panel writes it: a negative one with the minus sign U+2212, as a typeset
// text writes it, not the hyphen; a zero rounded from a small negative number without a sign.
std::string SignedText(std::string number);
