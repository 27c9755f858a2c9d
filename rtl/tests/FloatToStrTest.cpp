/*
 * Checks how floating-point values are written as text: rounding to 15 or fewer significant
 * digits, the choice between plain and exponent form, the decimal separator, and the names of
 * infinities and NaN. The separator comes either from the shared setting, which SeparatorScope
 * replaces and then restores, or from an argument.
 */
#include "FloatToStr.h"
#include "SeparatorScope.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

struct Formatted {
    long double value;
    const char* text;
};

TEST(FloatToStr, WritesFifteenSignificantDigitsWithTheSeparatorInUse) {
    // The plain form holds from 0.0001 up to values that round to at most 15 digits before the
    // separator; outside that the exponent form takes over, so 0.00001 gives "1E-5". Trailing
    // zeros are dropped, and negative zero loses its sign.
    const Formatted cases[] = {
        {3371.0L / 100, "33,71"},
        {3649.0L / 100, "36,49"},
        {435.0L / 10, "43,5"},
        {40122.0L / 1000, "40,122"},
        {22, "22"},
        {1, "1"},
        {0.0L, "0"},
        {-0.0L, "0"},
        {-2.5L, "-2,5"},
        {1.0L / 3, "0,333333333333333"},
        {2.0L / 3, "0,666666666666667"},         // rounded, not cut
        {123456789012345.6L, "123456789012346"}, // 15 digits, all before the separator
        {999999999999999.4L, "999999999999999"},
        {999999999999999.6L, "1E15"}, // rounding carries into a 16th digit
        {1e15L, "1E15"},
        {1.5e20L, "1,5E20"},
        {-1.5e20L, "-1,5E20"},
        {0.0001L, "0,0001"},
        {0.00012345L, "0,00012345"},
        {0.00001L, "1E-5"},
        {1e-7L, "1E-7"},
        {1.25e-7L, "1,25E-7"},
        {100, "100"},
        {1000000, "1000000"}, // no thousands separator
        {2147483647, "2147483647"},
        {39.000000000000001L, "39"},
    };
    SeparatorScope scope(",");
    for (const auto& c : cases)
        EXPECT_EQ(FloatToStr(c.value), c.text) << static_cast<double>(c.value);
}

TEST(FloatToStr, UsesWhicheverSeparatorIsSet) {
    {
        SeparatorScope scope(".");
        EXPECT_EQ(FloatToStr(33.71L), "33.71");
    }
    {
        SeparatorScope scope("\xd9\xab");
        // The literal is split because a hexadecimal escape takes every hexadecimal digit after
        // it: unsplit, the 5 would join \xab.
        EXPECT_EQ(FloatToStr(1.5L), "1\xd9\xab"
                                    "5");
    }
}

TEST(FloatToStr, WritesFewerDigitsWhereTheLastOnesAreNoise) {
    const struct {
        long double value;
        const char* text;
    } cases[] = {
        // The exact means of chains whose typed entries binary doubles cannot hold: a state
        // kept with 0,999 and with 0,9999, and 199/0,9.
        {999.999999999999L, "1000"},
        {10000.0000000011L, "10000"},
        {221.111111111112L, "221,111111111"},
        {0.666666666666667L, "0,666666666667"},
        {999999999999.4L, "999999999999"},
        {999999999999.5L, "1E12"}, // rounds up to 13 digits: the exponent form
        {0.00012345678901234L, "0,000123456789012"},
    };
    // Separator and digit count are passed here, so no scope is needed. With 12 digits the
    // exponent form starts at 1E12 instead of 1E15.
    for (const auto& c : cases)
        EXPECT_EQ(FloatToStr(c.value, U',', 12), c.text) << static_cast<double>(c.value);
}

TEST(FloatToStr, NamesValuesThatAreNotNumbers) {
    EXPECT_EQ(FloatToStr(INFINITY), "INF");
    EXPECT_EQ(FloatToStr(-INFINITY), "-INF");
    EXPECT_EQ(FloatToStr(NAN), "NAN");
}

} // namespace
