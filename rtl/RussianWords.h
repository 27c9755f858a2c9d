#pragma once

#include <cstdint>
#include <string>

// The form of a noun that follows a count in Russian: one for 1, 21, 101 (but not 11, 111),
// few for 2–4, 22–24 (but not 12–14), many for the rest, 0 and 5–20 among them. The caller
// gives the three forms in the case the sentence needs: «1 строка, 2 строки, 5 строк» after
// «в нём», «из 1 строки, из 2 строк, из 5 строк» after «из».
const char* CountForm(uint64_t count, const char* one, const char* few, const char* many);

// The count and its noun in that form: «21 строка», «из 22 строк», the count's digits grouped
// from five on (GroupedDigits): «за 676 299 427 переходов».
std::string Counted(uint64_t count, const char* one, const char* few, const char* many);

// The form of a noun after a number as written, in the result's format or grouped: a whole
// number takes its CountForm («22 рубля», «1\u00A0000 рублей»), and a number with a fraction
// («33,71», «0,5», «1E-7») the genitive singular `fraction`, whatever its last digit: «33,71
// рубля», «0,5 рубля», «2,25 рубля». The number's text and the noun, a space between.
std::string WithNoun(const std::string& number, const char* one, const char* few, const char* many,
                     const char* fraction);
