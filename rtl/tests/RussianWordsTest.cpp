/*
 * Checks which of three Russian noun forms goes with a count.
 */
#include "RussianWords.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(CountForm, TakesTheFormTheLastTwoDigitsCallFor) {
    const struct {
        std::string form;
        // The counts reach the top of 64 bits: 18446744073709551601 ends in 01 and takes the first
        // form, 18446744073709551615 ends in 15 and takes the third.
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

} // namespace
