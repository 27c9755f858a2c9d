/*
 * Checks which Russian noun form follows a number. CountForm chooses among three forms from an
 * integer; WithNoun starts from a number already written as text, joins the noun to it, and takes
 * a fourth form for fractions.
 */
#include "RussianWords.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// 111 ends in 11 and takes the third form although its last digit is 1; 101 ends in 01 and takes
// the first.
TEST(CountForm, TakesTheFormTheLastTwoDigitsCallFor) {
    const struct {
        std::string form;
        std::vector<uint64_t> counts;
    } cases[] = {
        // 1, 21, 101, … but not 11, 111.
        {"строка", {1, 21, 31, 101, 201, 1001, 18446744073709551601u}},
        // 2–4, 22–24, … but not 12–14.
        {"строки", {2, 3, 4, 22, 23, 24, 102, 122, 1073741824}},
        {"строк",
         {0, 5, 9, 10, 11, 12, 13, 14, 15, 19, 20, 25, 100, 111, 112, 114, 211, 4194305,
          18446744073709551615u}},
    };
    for (const auto& c : cases)
        for (const uint64_t count : c.counts)
            EXPECT_EQ(CountForm(count, "строка", "строки", "строк"), c.form) << count;
}

// Group spaces must not hide the last digits: 10 001 still ends in 01. 33,71 takes рубля, though
// 71 alone would take рубль, and 1E-7 counts as a fraction without any separator.
TEST(WithNoun, TakesTheGenitiveSingularAfterAFractionAndTheCountsFormAfterAWholeNumber) {
    const struct {
        std::string number;
        std::string written;
    } cases[] = {
        {"22", "22 рубля"},
        {"21", "21 рубль"},
        {"11", "11 рублей"},
        {"39", "39 рублей"},
        {"0", "0 рублей"},
        {"676\u00A0299\u00A0427", "676\u00A0299\u00A0427 рублей"},
        {"10\u00A0001", "10\u00A0001 рубль"},
        // A fraction, with either separator, whatever its last digit.
        {"33,71", "33,71 рубля"},
        {"33.71", "33.71 рубля"},
        {"36,49", "36,49 рубля"},
        {"43,5", "43,5 рубля"},
        {"1,1", "1,1 рубля"},
        {"0,25", "0,25 рубля"},
        {"22,3333333333333", "22,3333333333333 рубля"},
        {"1E-7", "1E-7 рубля"},
        {"-3,5", "-3,5 рубля"},
        {"-1", "-1 рубль"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(WithNoun(c.number, "рубль", "рубля", "рублей", "рубля"), c.written) << c.number;
    // The caller's forms in the case its sentence needs: after «из».
    EXPECT_EQ(WithNoun("2,5", "опыта", "опытов", "опытов", "опыта"), "2,5 опыта");
    // The second and third forms are the same here, since after «из» both 2 and 5 call for the
    // genitive plural.
    EXPECT_EQ(WithNoun("2", "опыта", "опытов", "опытов", "опыта"), "2 опытов");
}

} // namespace
