/*
 * Checks how whole counts are written out: digits grouped in threes by a no-break space, alone and
 * then before a Russian noun in the form the count calls for. Expected texts are typed with
 * underscores, which Spaced turns into that space before they are compared.
 */
#include "GroupedDigits.h"
#include "RussianWords.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// "_" stands for the no-break space between groups.
std::string Spaced(std::string text) {
    // The search resumes where it last replaced; the character put there is no underscore, so the
    // loop ends.
    for (size_t at = text.find('_'); at != std::string::npos; at = text.find('_', at))
        text.replace(at, 1, "\u00A0");
    return text;
}

TEST(GroupedDigits, GroupsThreeDigitsFromTheRightFromFiveDigitsOn) {
    const struct {
        uint64_t count;
        const char* written;
    } cases[] = {
        {0, "0"},
        {7, "7"},
        {999, "999"},
        {1000, "1000"},
        {4100, "4100"},
        {9999, "9999"},
        {10000, "10_000"},
        {99999, "99_999"},
        {100000, "100_000"},
        {1000000, "1_000_000"},
        {32535126, "32_535_126"},
        {676299427, "676_299_427"},
        {2147483647, "2_147_483_647"},
        {18446744073709551615u, "18_446_744_073_709_551_615"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GroupedDigits(c.count), Spaced(c.written)) << c.count;
}

// The space holds a number on one line: an ordinary space would let it break between groups.
TEST(GroupedDigits, KeepsTheGroupsOnOneLine) {
    EXPECT_EQ(std::string(DigitGroupSpace), "\xC2\xA0");
    EXPECT_EQ(GroupedDigits(12345).find(' '), std::string::npos);
}

TEST(Counted, GroupsTheCountBeforeItsNoun) {
    EXPECT_EQ(Counted(676299427, "рубль", "рубля", "рублей"), Spaced("676_299_427 рублей"));
    // The count ends in 41, so it takes the form for one, however large it is.
    EXPECT_EQ(Counted(2147483641, "опыт", "опыта", "опытов"), Spaced("2_147_483_641 опыт"));
    EXPECT_EQ(Counted(1022, "переход", "перехода", "переходов"), "1022 перехода");
}

} // namespace
