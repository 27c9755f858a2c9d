#include "StrToInt.h"
#include "Exceptions.h"

#include <gtest/gtest.h>

namespace {

struct Accepted {
    const char* text;
    int32_t value;
};

TEST(StrToInt, AcceptsDecimalAndHexadecimalForms) {
    const Accepted cases[] = {
        {"4", 4},
        {"   4", 4},
        {"+4", 4},
        {"-4", -4},
        {"0", 0},
        {"-0", 0},
        {"007", 7},
        {"2147483647", 2147483647},
        {"-2147483648", INT32_MIN},
        {"$A", 10},
        {"$a", 10},
        {"xFF", 255},
        {"XfF", 255},
        {"0x10", 16},
        {"0X10", 16},
        {"-$A", -10},
        {"+0x7FFFFFFF", 2147483647},
        {"$FFFFFFFF", -1}, // all 32 bits: a two's-complement pattern
        {"$80000000", INT32_MIN},
        {"-$FFFFFFFF", 1},         // the pattern -1, negated
        {"-$80000000", INT32_MIN}, // -(-2^31) wraps back in 32 bits
        {"$000000000001", 1},      // leading zeros do not count towards the 32 bits
        {"  -0x1", -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(StrToInt(c.text), c.value) << '"' << c.text << '"';
}

TEST(StrToInt, RefusesWithTheWholeTextBetweenDoubledQuotes) {
    const char* cases[] = {
        "",
        " ",
        "4 ", // nothing may follow the digits, not even a space
        " 4 ",
        "+",
        "-",
        "+-4",
        "--4",
        "4.0",
        "1e3",
        "2147483648", // one past the decimal range
        "-2147483649",
        "99999999999999999999999",
        "$",
        "0x",
        "x",
        "$100000000", // 33 bits
        "$G",
        "0x-1",
        "$ A",
        "- 4",
        "４", // a full-width digit is not a digit
        "٤",
        "пять",
    };
    for (const char* text : cases) {
        try {
            StrToInt(text);
            ADD_FAILURE() << "accepted \"" << text << '"';
        } catch (const EConvertError& e) {
            EXPECT_EQ(e.Message, std::string("''") + text + "'' is not a valid integer value");
        }
    }
}

// A text pasted into a field may hold what a box would obey: each is named instead.
TEST(StrToInt, RefusedTextsAreQuotedVisibly) {
    const struct {
        const char* text;
        const char* message;
    } cases[] = {
        {"\t4", "''\\x094'' is not a valid integer value"},
        {"\u202E001", "''\\u202E001'' is not a valid integer value"},
        {"4\u200B", "''4\\u200B'' is not a valid integer value"},
        {"<b>4</b>", "''<b>4</b>'' is not a valid integer value"},
    };
    for (const auto& c : cases) {
        try {
            StrToInt(c.text);
            ADD_FAILURE() << "accepted \"" << c.text << '"';
        } catch (const EConvertError& e) {
            EXPECT_EQ(e.Message, c.message);
        }
    }
}

} // namespace
