#pragma once

#include <cstdint>
#include <string>

// A count as Russian typography writes it in a sentence: from five digits on, its digits in
// groups of three from the right, the groups kept apart by a no-break space (U+00A0), so
// that a line never breaks inside a number: «676 299 427», «10 000». Four digits stay whole,
// «4100», as Russian sets them outside tables. The no-break space, not a thin one: the
// window's Tahoma has the one and not the other, and CLDR's Russian groups digits by it too.
//
// Only for counts, how many of something: numbers that name a thing (a row, a line of a
// file, a state, a step's number) are written whole, as Russian sets «№ 12345», and so is
// every field whose text the first design fixes.
std::string GroupedDigits(uint64_t count);

// What stands between two groups.
inline constexpr const char* DigitGroupSpace = "\u00A0";
