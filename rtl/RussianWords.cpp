/*
 * Picks the Russian noun form that agrees with a number and joins the two with an ordinary space.
 * CountForm decides from the last two digits; Counted gives it the count itself, while WithNoun
 * recovers those digits from text already written.
 */
#include "RussianWords.h"

#include "GroupedDigits.h"

#include <string_view>

const char* CountForm(uint64_t count, const char* one, const char* few, const char* many) {
    const uint64_t lastTwo = count % 100;
    const uint64_t last = count % 10;
    if (last == 1 && lastTwo != 11)
        return one;
    if (last >= 2 && last <= 4 && (lastTwo < 12 || lastTwo > 14))
        return few;
    return many;
}

std::string Counted(uint64_t count, const char* one, const char* few, const char* many) {
    return GroupedDigits(count) + " " + CountForm(count, one, few, many);
}

std::string WithNoun(const std::string& number, const char* one, const char* few, const char* many,
                     const char* fraction) {
    // Digits, a sign and the groups' no-break spaces make a whole number; anything else (a
    // separator, an exponent) a fraction.
    std::string_view rest = number;
    if (!rest.empty() && rest.front() == '-')
        rest.remove_prefix(1);
    uint64_t lastTwo = 0;
    bool digits = false;
    while (!rest.empty()) {
        if (rest.front() >= '0' && rest.front() <= '9') {
            // Keeping only the remainder by 100 lets a number of any length pass without overflow:
            // 1234 runs through 1, 12, 23 and 34, which takes few.
            lastTwo = (lastTwo * 10 + static_cast<uint64_t>(rest.front() - '0')) % 100;
            digits = true;
            rest.remove_prefix(1);
        } else if (rest.starts_with(DigitGroupSpace)) {
            rest.remove_prefix(std::string_view(DigitGroupSpace).size());
        } else {
            return number + " " + fraction;
        }
    }
    // Text with no digit at all, empty or a bare "-", takes many.
    return number + " " + (digits ? CountForm(lastTwo, one, few, many) : many);
}
