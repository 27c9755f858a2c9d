#include "StrToFraction.h"

#include "Exceptions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <random>
#include <string>

namespace {

std::optional<double> Read(const std::string& text) {
    const std::optional<TypedFraction> fraction = ReadFraction(text);
    if (!fraction)
        return std::nullopt;
    return NearestDouble(*fraction);
}

double Nearest(const std::string& numerator, const std::string& denominator) {
    return NearestDouble(TypedFraction{false, numerator, denominator});
}

TEST(ReadFraction, TakesASignDigitsASlashAndDigitsWithSpacesAroundEachPart) {
    struct Case {
        const char* text;
        bool negative;
        const char* numerator;
        const char* denominator;
    };
    const Case cases[] = {
        {"1/6", false, "1", "6"},
        {" 1 / 3 ", false, "1", "3"},
        {"+2/7", false, "2", "7"},
        {"-1/3", true, "1", "3"},
        {" - 1 /3", true, "1", "3"},
        {"007/010", false, "007", "010"},
        {"1/0", false, "1", "0"},
        {"0/5", false, "0", "5"},
        {"   12345678901234567890/3", false, "12345678901234567890", "3"},
    };
    for (const Case& c : cases) {
        const std::optional<TypedFraction> fraction = ReadFraction(c.text);
        ASSERT_TRUE(fraction) << c.text;
        EXPECT_EQ(fraction->negative, c.negative) << c.text;
        EXPECT_EQ(fraction->numerator, c.numerator) << c.text;
        EXPECT_EQ(fraction->denominator, c.denominator) << c.text;
    }
}

TEST(ReadFraction, FindsNoFractionInAnyOtherText) {
    for (const char* text :
         {"",         "/",     "1/",    "/3",    "1//3",  "1/3/4", "1,5/2", "1.5/2", "1/2,5",
          "1/3x",     "x1/3",  "a/b",   "1e3/2", "1/2e3", "--1/3", "+-1/3", "1\t/3", "1/\u00a03",
          "\uff11/2", "1 2/3", "1/2 3", "0,5",   "1",     "½",     "1÷3",   "1\\3"})
        EXPECT_FALSE(ReadFraction(text)) << text;
}

TEST(ReadFraction, AZeroDenominatorIsSeenHoweverManyZerosItHas) {
    for (const char* text : {"1/0", "0/0", "1/000", "-3/ 0"})
        EXPECT_TRUE(HasZeroDenominator(*ReadFraction(text))) << text;
    for (const char* text : {"1/1", "0/10", "1/0001"})
        EXPECT_FALSE(HasZeroDenominator(*ReadFraction(text))) << text;
}

// IEEE division is correctly rounded, so for integers a double holds exactly it is an
// independent reference of the nearest double.
TEST(NearestDouble, IsTheCorrectlyRoundedQuotientOfIntegersADoubleHolds) {
    const std::pair<uint64_t, uint64_t> cases[] = {
        {1, 3},
        {2, 3},
        {1, 10},
        {1, 6},
        {5, 6},
        {3, 10},
        {7, 10},
        {1, 7},
        {(1ULL << 53) - 1, 3},
        {(1ULL << 53) - 1, (1ULL << 53) - 3},
        {1, (1ULL << 53) - 1},
        {(1ULL << 52) + 1, (1ULL << 53) - 1},
        {9007199254740991ULL, 9007199254740990ULL},
        {2, 9007199254740991ULL},
        {1000000007, 998244353},
    };
    for (const auto& [p, q] : cases)
        EXPECT_EQ(Nearest(std::to_string(p), std::to_string(q)),
                  static_cast<double>(p) / static_cast<double>(q))
            << p << "/" << q;
    std::mt19937_64 random(43);
    std::uniform_int_distribution<uint64_t> below(1, 1ULL << 53);
    for (int i = 0; i < 20000; ++i) {
        const uint64_t p = below(random) >> (random() % 53);
        const uint64_t q = std::max<uint64_t>(below(random) >> (random() % 53), 1);
        ASSERT_EQ(Nearest(std::to_string(p), std::to_string(q)),
                  static_cast<double>(p) / static_cast<double>(q))
            << p << "/" << q;
    }
}

// p / 10^k is the decimal p·10^-k, which the C library reads correctly rounded: a reference
// for numerators and denominators no double holds, down into the subnormals.
TEST(NearestDouble, IsTheCorrectlyRoundedDecimalForPowersOfTen) {
    struct Case {
        std::string numerator;
        int zeros;
    };
    const Case cases[] = {
        {"123456789012345678901234567890", 3},
        {"9007199254740993", 0}, // a tie between 2^53 and 2^53 + 2, to even
        {"9007199254740995", 0}, // a tie to even upwards
        {"90071992547409930000000000000000000000000000001", 31}, // just past the tie
        {"1", 320},                                              // subnormal
        {"4940656458412465441765687928682213723651", 363},       // near the least subnormal
        {"2470328229206232720882538", 348},                      // half the least: to 0
        {"2470328229206232720882539", 348},                      // just above: the least
        {"17976931348623157", 0},
        {"1", 400},
        {"1" + std::string(300, '0'), 100},
    };
    for (const Case& c : cases) {
        const std::string& numerator = c.numerator;
        const std::string decimal = numerator + "e-" + std::to_string(c.zeros);
        EXPECT_EQ(Nearest(numerator, "1" + std::string(static_cast<size_t>(c.zeros), '0')),
                  std::strtod(decimal.c_str(), nullptr))
            << decimal;
    }
}

// The sum of two numbers written in decimal digits.
std::string Sum(const std::string& a, const std::string& b) {
    std::string sum;
    int carry = 0;
    for (size_t i = 0; i < std::max(a.size(), b.size()) || carry; ++i) {
        const int d = carry + (i < a.size() ? a[a.size() - 1 - i] - '0' : 0) +
                      (i < b.size() ? b[b.size() - 1 - i] - '0' : 0);
        sum.insert(sum.begin(), static_cast<char>('0' + d % 10));
        carry = d / 10;
    }
    return sum;
}

std::string PowerOfTwo(int exponent) {
    std::string digits = "1";
    for (int i = 0; i < exponent; ++i)
        digits = Sum(digits, digits);
    return digits;
}

TEST(NearestDouble, RoundsTiesToEvenAtBothEndsOfTheRange) {
    // 2^-1074 is the least subnormal: half of it is a tie to even, 0; 1,5 of it a tie to 2;
    // a hair above half of it, the least.
    const std::string power1075 = PowerOfTwo(1075);
    EXPECT_EQ(Nearest("1", power1075), 0.0);
    EXPECT_EQ(Nearest("3", power1075), std::ldexp(2.0, -1074));
    EXPECT_EQ(Nearest("2", power1075), std::numeric_limits<double>::denorm_min());
    std::string hairAbove = power1075; // 2^1075 - 1: it ends in 8
    hairAbove.back() = static_cast<char>(hairAbove.back() - 1);
    EXPECT_EQ(Nearest("1", hairAbove), std::numeric_limits<double>::denorm_min());
    // DBL_MAX + 2^970, half its last unit, is a tie between DBL_MAX and 2^1024, which no
    // double holds: it overflows. Written as (2·DBL_MAX + 2^971)/2, a unit less is DBL_MAX.
    const std::string largest = [] {
        char digits[400];
        std::snprintf(digits, sizeof digits, "%.0f", std::numeric_limits<double>::max());
        return std::string(digits);
    }();
    const std::string tie = Sum(Sum(largest, largest), PowerOfTwo(971));
    EXPECT_THROW(Nearest(tie, "2"), EOverflow);
    std::string below = tie; // an even number: its last digit is no 0
    below.back() = static_cast<char>(below.back() - 1);
    EXPECT_EQ(Nearest(below, "2"), std::numeric_limits<double>::max());
    EXPECT_EQ(Nearest(largest, "1"), std::numeric_limits<double>::max());
}

TEST(NearestDouble, ZeroKeepsItsSignAndTooLargeAValueOverflows) {
    EXPECT_EQ(*Read("0/7"), 0.0);
    EXPECT_FALSE(std::signbit(*Read("0/7")));
    EXPECT_TRUE(std::signbit(*Read("-0/7")));
    EXPECT_EQ(*Read("-1/4"), -0.25);
    EXPECT_TRUE(std::signbit(*Read("-1/" + std::string(400, '9'))));
    EXPECT_EQ(*Read("-1/" + std::string(400, '9')), 0.0);
    EXPECT_THROW(Read("1" + std::string(309, '0') + "/1"), EOverflow);
    EXPECT_THROW(Read("1" + std::string(5000, '0') + "/3"), EOverflow);
    EXPECT_EQ(*Read("1" + std::string(5000, '0') + "/1" + std::string(4999, '0')), 10.0);
}

TEST(FractionLabel, ShowsTheFractionAsTyped) {
    const std::pair<const char*, const char*> cases[] = {
        {"1/6", "1/6"}, {" 1 / 3 ", "1/3"}, {"+2/7", "2/7"}, {"-1/3", "−1/3"}, {"07/10", "07/10"},
    };
    for (const auto& [text, label] : cases)
        EXPECT_EQ(FractionLabel(*ReadFraction(text)), label) << text;
}

} // namespace
