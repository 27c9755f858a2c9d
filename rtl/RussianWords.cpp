#include "RussianWords.h"

#include "GroupedDigits.h"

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
