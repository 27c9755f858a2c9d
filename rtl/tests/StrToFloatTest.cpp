#include "StrToFloat.h"
#include "Exceptions.h"
#include "SeparatorScope.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

struct Accepted {
    const char* separator;
    const char* text;
    double value;
};

TEST(StrToFloat, AcceptsEveryFormWithTheSeparatorInUse) {
    const Accepted cases[] = {
        {",", "0,5", 0.5},
        {",", " 0,5 ", 0.5},
        {",", "1e-1", 0.1},
        {",", "+,5", 0.5},
        {",", ",", 0.0}, // the separator alone reads as 0
        {",", "5,", 5.0},
        {",", "-2,25", -2.25},
        {",", "1E3", 1000.0},
        {",", "1e", 1.0}, // an exponent without digits counts as 0
        {",", "1e+", 1.0},
        {",", "1e-", 1.0},
        {",", "2,5e+2", 250.0},
        {",", "0,3", 0.3},
        {",", "1e-400", 0.0}, // below the double range: rounds to 0
        {",", "4,9406564584124654e-324", 4.9406564584124654e-324},
        {",", "1,7976931348623157e308", 1.7976931348623157e308},
        {",", "000000000000000000000000001", 1.0},
        {",", "0,0000000000000000000000000000000001e34", 1.0},
        {".", "0.5", 0.5},
        {".", "  .5  ", 0.5},
        {".", "1.25E-0002", 0.0125},
        {"\xd9\xab",
         "1\xd9\xab"
         "5",
         1.5}, // a non-ASCII separator (Arabic) is still the separator
    };
    for (const auto& c : cases) {
        SeparatorScope scope(c.separator);
        EXPECT_EQ(StrToFloat(c.text), c.value) << '"' << c.text << '"';
    }
}

TEST(StrToFloat, KeepsTheSignOfZero) {
    SeparatorScope scope(",");
    EXPECT_TRUE(std::signbit(StrToFloat("-0")));
    EXPECT_TRUE(std::signbit(StrToFloat("-,")));
    EXPECT_FALSE(std::signbit(StrToFloat("0")));
}

TEST(StrToFloat, RoundsOnceInExtendedPrecisionThenToDouble) {
    SeparatorScope scope(".");
    // 1 + 2^-53 + 2^-70 rounds to 1 + 2^-53 in extended precision; as a double that is a
    // tie, which rounds to even: 1. Read straight into a double, it would round up to
    // 1 + 2^-52, since it lies just above the midpoint.
    EXPECT_EQ(StrToFloat("1.000000000000000111023149495462908"), 1.0);
    EXPECT_EQ(StrToFloat("1.000000000000000111100000000000000"), 1.0 + 0x1p-52);
}

TEST(StrToFloat, RefusesWithTheCellTextInSingleQuotes) {
    struct Refused {
        const char* separator;
        const char* text;
    };
    const Refused cases[] = {
        {",", ""},
        {",", " "},
        {",", "0.5"}, // a period under a comma locale
        {".", "0,5"},
        {",", "1 000"}, // no thousands separators
        {".", "1,000.5"},
        {",", "e5"}, // an exponent needs a number before it
        {",", "+"},
        {",", "--1"},
        {",", "1,,5"},
        {",", "1e5x"}, // an exponent is digits only
        // The window's own limits: the exponent's fourth digit comes after it reached 500, or
        // the value is too large even for extended precision.
        {",", "1e5000"},
        {",", "1e0005000"},
        {",", "1e4999"},
        {",", "1e-5000"},
        {",", "1e99999999999999999999"},
        {",", "inf"},
        {",", "NaN"},
        {",", "0x10"},
        {",", "1f"},
        {",", "0,5д"}, // letters of other alphabets cannot be part of a number
        {",", "пять"},
        {",", "１"},
    };
    for (const auto& c : cases) {
        SeparatorScope scope(c.separator);
        try {
            StrToFloat(c.text);
            ADD_FAILURE() << "accepted \"" << c.text << '"';
        } catch (const EConvertError& e) {
            EXPECT_EQ(e.Message,
                      std::string("'") + c.text + "' is not a valid floating point value");
        }
    }
}

// A cell opened from a file may hold what a box or a terminal would obey: each is named.
TEST(StrToFloat, RefusedTextsAreQuotedVisibly) {
    SeparatorScope scope(",");
    const struct {
        const char* text;
        const char* message;
    } cases[] = {
        {"\t1", "'\\x091' is not a valid floating point value"},
        {"1\t", "'1\\x09' is not a valid floating point value"},
        {"\xff", "'\\xFF' is not a valid floating point value"}, // not even UTF-8
        {"0,5\x1b[2J", "'0,5\\x1B[2J' is not a valid floating point value"},
        {"\uFEFF1", "'\\uFEFF1' is not a valid floating point value"},
    };
    for (const auto& c : cases) {
        try {
            StrToFloat(c.text);
            ADD_FAILURE() << "accepted \"" << c.text << '"';
        } catch (const EConvertError& e) {
            EXPECT_EQ(e.Message, c.message);
        }
    }
}

// Beyond the double range, within what the window's conversion reads, is an overflow.
TEST(StrToFloat, ValuesBeyondTheDoubleRangeOverflow) {
    SeparatorScope scope(",");
    for (const char* text : {"1e309", "-1e309", "1e499", "1,8e308", "17976931348623159e292"}) {
        try {
            StrToFloat(text);
            ADD_FAILURE() << "accepted " << text;
        } catch (const EOverflow& e) {
            EXPECT_EQ(e.Message, "Floating point overflow");
        }
    }
    // Just below half a unit past the largest double still rounds down to it.
    EXPECT_EQ(StrToFloat("17976931348623158e292"), 1.7976931348623157e308);
    // Too small for a double, within extended precision, reads as 0.
    EXPECT_EQ(StrToFloat("1e-400"), 0.0);
    EXPECT_TRUE(std::signbit(StrToFloat("-1e-400")));
}

// An outside text's number too large is too large however it is written: beyond extended
// precision too, with an exponent of any number of digits, or with a million digits.
TEST(StrToFloatUnbounded, ValuesBeyondTheDoubleRangeOverflow) {
    SeparatorScope scope(",");
    const std::string million(1000000, '9');
    const std::string texts[] = {
        "1e309",
        "-1e309",
        "1e499",
        "1,8e308",
        "17976931348623159e292",
        "1e4999",
        "1e5000",
        "1e0005000",
        "1e99999999999999999999",
        "-1e99999999999999999999",
        "1e+99999999999999999999999999999999999999",
        million,
        "1" + std::string(1000000, '0') + ",5",
        million + "e-999690", // 10^310 less a little
        "0," + std::string(1000, '0') + "1e1310",
    };
    for (const std::string& text : texts) {
        try {
            StrToFloatUnbounded(text);
            ADD_FAILURE() << "accepted " << text.substr(0, 60);
        } catch (const EOverflow& e) {
            EXPECT_EQ(e.Message, "Floating point overflow");
        } catch (const EConvertError& e) {
            ADD_FAILURE() << e.Message.substr(0, 60);
        }
    }
    EXPECT_EQ(StrToFloatUnbounded("17976931348623158e292"), 1.7976931348623157e308);
}

// A nonzero value too small for a double reads as 0, as the rounding to double gives it,
// however small it is written; where its digits bring it back into range, it is that value.
// Every text the window's conversion reads, this reads alike.
TEST(StrToFloatUnbounded, ValuesBelowTheDoubleRangeReadAsZero) {
    SeparatorScope scope(",");
    const struct {
        std::string text;
        double value;
    } cases[] = {
        {"1e-400", 0.0},
        {"1e-5000", 0.0},
        {"1e-0005000", 0.0},
        {"-1e-5000", -0.0},
        {"1e-99999999999999999999", 0.0},
        {"2e-324", 0.0},                     // below half the smallest double
        {"3e-324", 4.9406564584124654e-324}, // above it
        {"4,9e-324", 4.9406564584124654e-324},
        {"0," + std::string(1000000, '0') + "1", 0.0},
        {"0," + std::string(1000000, '0') + "1e1000001", 1.0},
        {"1" + std::string(1000000, '0') + "e-1000000", 1.0},
        {"25" + std::string(999998, '0') + "e-1000000", 0.25},
        {"0,5", 0.5},
        {"-1,25e-3", -0.00125},
    };
    for (const auto& c : cases) {
        try {
            const double value = StrToFloatUnbounded(c.text);
            EXPECT_EQ(value, c.value) << c.text.substr(0, 60);
            EXPECT_EQ(std::signbit(value), std::signbit(c.value)) << c.text.substr(0, 60);
        } catch (const Exception& e) {
            ADD_FAILURE() << c.text.substr(0, 60) << ": " << e.Message.substr(0, 60);
        }
        try {
            EXPECT_EQ(StrToFloat(c.text), c.value) << c.text.substr(0, 60);
        } catch (const EConvertError&) {
        }
    }
}

} // namespace
