/*
 * Checks the making of exercise variants: chains with other numbers in the same places, keeping
 * the zeros and the ending states of a given one. ThirtyVariants makes sets from two chains,
 * examines the cells in exact rational arithmetic and compares the stated answers with those of
 * SolveByElimination, which works from the equations alone. Further tests require the same number
 * to give the same set, and pin down how many variants a shape admits, what is said when too many
 * are asked for, and how file names carry a variant's number.
 */
#include "Variants.h"

#include "CellTexts.h"
#include "Chain.h"
#include "ExactNumber.h"
#include "Exceptions.h"
#include "MatrixFile.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

// The shapes of the chain the window starts with and of a tennis game from deuce (deuce, advantage
// A, advantage B, A wins, B wins).
const MatrixTexts DefaultChain = {{"1/2", "1/5", "3/10", "0"},
                                  {"1/2", "0", "3/10", "1/5"},
                                  {"1", "0", "0", "0"},
                                  {"1", "0", "0", "0"}};
// The last two rows have 1 on the diagonal, so they end the game and must come back unchanged in
// each variant.
const MatrixTexts TennisFromDeuce = {{"0", "3/5", "2/5", "0", "0"},
                                     {"2/5", "0", "0", "3/5", "0"},
                                     {"3/5", "0", "0", "0", "2/5"},
                                     {"0", "0", "0", "1", "0"},
                                     {"0", "0", "0", "0", "1"}};

// Cell texts become rationals so that the comparisons in the tests need no tolerance. A fraction
// is reduced after reading, as GMP's equality expects; a text without "/" goes through
// ExactNumber, and an unreadable one records a failure and counts as 0.
mpq_class Exact(const std::string& text) {
    if (text.find('/') != std::string::npos) {
        mpq_class fraction(text);
        fraction.canonicalize();
        return fraction;
    }
    const std::optional<mpq_class> value = ExactNumber(text);
    EXPECT_TRUE(value) << text;
    return value.value_or(0);
}

// The last state ends the experiment whatever its row says: in the default chain it leads back to
// state 1. Other states end only with exactly 1 on the diagonal.
bool Ending(const MatrixTexts& texts, size_t state) {
    return state + 1 == texts.size() || Exact(texts[state][state]) == 1;
}

// The mean steps from state 0 and the chance of ending in each ending state, by Gaussian
// elimination on the equations a student writes: t_i = 1 + Σ P_ij t_j and
// b_i = P_ie + Σ P_ij b_j over the states that do not end.
struct Solved {
    mpq_class mean;
    // Follows the order in which SolveByElimination meets the ending states, which the test also
    // expects of endingChances.
    std::vector<mpq_class> endings; // in row order of the ending states
};
// State 0 must not be an ending state, because the answers are read from row 0 of the reduced
// system, which then belongs to it.
Solved SolveByElimination(const MatrixTexts& texts) {
    const size_t n = texts.size();
    std::vector<size_t> inner, ends;
    for (size_t state = 0; state < n; ++state)
        (Ending(texts, state) ? ends : inner).push_back(state);
    const size_t m = inner.size(), columns = 1 + ends.size();
    // [I − Q | 1 | R]
    std::vector<std::vector<mpq_class>> a(m, std::vector<mpq_class>(m + columns));
    // For the default chain the first row is 1/2, −1/5, −3/10 | 1 | 0 and the second −1/2, 1,
    // −3/10 | 1 | 1/5. One elimination then solves for the mean and all the ending chances
    // together.
    for (size_t i = 0; i < m; ++i) {
        for (size_t j = 0; j < m; ++j)
            a[i][j] = (i == j ? 1 : 0) - Exact(texts[inner[i]][inner[j]]);
        a[i][m] = 1;
        for (size_t e = 0; e < ends.size(); ++e)
            a[i][m + 1 + e] = Exact(texts[inner[i]][ends[e]]);
    }
    for (size_t col = 0; col < m; ++col) {
        size_t pivot = col;
        // The search has no bound of its own. It relies on I − Q being invertible, which holds
        // when an ending state can be reached from each inner one.
        while (a[pivot][col] == 0)
            ++pivot;
        std::swap(a[pivot], a[col]);
        // The column is cleared above the pivot as well as below it, so each row ends up with a
        // single unknown and no back substitution is needed.
        for (size_t row = 0; row < m; ++row) {
            if (row == col || a[row][col] == 0)
                continue;
            // The type has to be mpq_class and not auto: gmpxx would otherwise keep an unevaluated
            // expression referring to a[row][col], which the first pass of the loop below sets to
            // 0.
            const mpq_class factor = a[row][col] / a[col][col];
            for (size_t k = col; k < m + columns; ++k)
                a[row][k] -= factor * a[col][k];
        }
    }
    Solved solved;
    // Pivots are not scaled to 1, so the right-hand sides are divided by the one left in row 0.
    solved.mean = a[0][m] / a[0][0];
    for (size_t e = 0; e < ends.size(); ++e) {
        mpq_class chance = a[0][m + 1 + e] / a[0][0];
        chance.canonicalize();
        solved.endings.push_back(chance);
    }
    solved.mean.canonicalize();
    return solved;
}

// The fraction a value text starts with: «103/2 = 51,5» gives 103/2, «39» gives 39.
mpq_class LeadingFraction(const std::string& text) {
    // Without a space find gives npos and substr takes the whole text, so a plain "39" needs no
    // case of its own.
    mpq_class value(text.substr(0, text.find(' ')));
    value.canonicalize();
    return value;
}

struct Source {
    const char* name;
    // Points at one of the chains above, which live as long as the program.
    const MatrixTexts* texts;
};

// The parameters are the chain, the denominator and the number that selects the set.
class ThirtyVariants : public testing::TestWithParam<std::tuple<Source, int, uint32_t>> {};

TEST_P(ThirtyVariants, KeepTheShapeAndMatchAnIndependentSolve) {
    const auto& [source, denominator, number] = GetParam();
    const MatrixTexts& chain = *source.texts;
    const std::vector<MatrixTexts> variants = MakeVariants(chain, 30, number, denominator);
    ASSERT_EQ(variants.size(), 30u);
    // A set drops duplicates, so a size of 30 means that no two variants are alike.
    EXPECT_EQ(std::set<MatrixTexts>(variants.begin(), variants.end()).size(), 30u);
    for (const MatrixTexts& variant : variants) {
        ASSERT_EQ(variant.size(), chain.size());
        for (size_t row = 0; row < chain.size(); ++row) {
            ASSERT_EQ(variant[row].size(), chain.size());
            // Ending rows are compared as text and then skipped, since the rules for entries below
            // do not apply to them.
            if (Ending(chain, row)) {
                EXPECT_EQ(variant[row], chain[row]) << "row " << row;
                continue;
            }
            mpq_class sum = 0;
            for (size_t column = 0; column < chain.size(); ++column) {
                const std::string& cell = variant[row][column];
                const mpq_class entry = Exact(cell);
                // Zeros have to match in both directions: no transition may vanish and none may
                // appear.
                EXPECT_EQ(entry == 0, Exact(chain[row][column]) == 0) << cell;
                if (entry == 0)
                    continue;
                // Written as a student copies it: reduced, a whole as «1».
                EXPECT_EQ(cell, entry.get_den() == 1 ? entry.get_num().get_str() : entry.get_str());
                // Together with the next check and the row's sum this makes each entry a whole
                // number of parts, at least one. With denominator 10 a row could be 4 + 5 + 1
                // parts, written 2/5, 1/2 and 1/10.
                EXPECT_GE(entry, mpq_class(1, denominator)) << cell;
                EXPECT_EQ(mpq_class(entry * denominator).get_den(), 1) << cell;
                sum += entry;
            }
            EXPECT_EQ(sum, 1) << "row " << row;
        }
        const auto size = static_cast<int32_t>(variant.size());
        // The sums above are exact, but CheckChain sees doubles, so the rounded matrix has to pass
        // as well. It is given its full size before ConvertCells fills it.
        TMatrix matrix(variant.size(), std::vector<double>(variant.size()));
        ConvertCells(variant, matrix, CellRefusal::NamingTheCell);
        EXPECT_NO_THROW(CheckChain(matrix, size));

        const Solved solved = SolveByElimination(variant);
        const VariantAnswers answers = VariantAnswerTexts(variant, U',');
        // Only the leading fraction is compared, which keeps the check exact whatever decimal
        // follows it.
        EXPECT_EQ(LeadingFraction(answers.mean), solved.mean) << answers.mean;
        ASSERT_EQ(answers.endingChances.size(), solved.endings.size());
        for (size_t e = 0; e < solved.endings.size(); ++e)
            EXPECT_EQ(LeadingFraction(answers.endingChances[e]), solved.endings[e])
                << answers.endingChances[e];
        EXPECT_FALSE(answers.firstPress.empty());
    }
}

// The numbers include both ends of uint32_t, 0 and 4294967295.
INSTANTIATE_TEST_SUITE_P(Chains, ThirtyVariants,
                         testing::Values(std::tuple{Source{"default", &DefaultChain}, 10, 101u},
                                         std::tuple{Source{"default", &DefaultChain}, 20, 0u},
                                         std::tuple{Source{"tennis", &TennisFromDeuce}, 10,
                                                    4294967295u},
                                         std::tuple{Source{"tennis", &TennisFromDeuce}, 12, 7u}),
                         [](const auto& info) {
                             // The denominator and the number are part of the name because each
                             // chain occurs twice and test names must differ.
                             return std::string(std::get<0>(info.param).name) + "_" +
                                    std::to_string(std::get<1>(info.param)) + "_" +
                                    std::to_string(std::get<2>(info.param));
                         });

// The last line changes only the denominator, so the number alone does not settle the set.
TEST(Variants, TheSameNumberGivesTheSameVariantsAndAnotherOthers) {
    EXPECT_EQ(MakeVariants(DefaultChain, 30, 101, 10), MakeVariants(DefaultChain, 30, 101, 10));
    EXPECT_NE(MakeVariants(DefaultChain, 30, 101, 10), MakeVariants(DefaultChain, 30, 102, 10));
    EXPECT_NE(MakeVariants(TennisFromDeuce, 30, 5, 10), MakeVariants(TennisFromDeuce, 30, 5, 20));
}

// SplitMix64's published first outputs from the state 0 and 1: the variants depend on
// nothing but this arithmetic.
TEST(Variants, TheGeneratorIsSplitMix64) {
    VariantRandom zero(0);
    EXPECT_EQ(zero.Next(), 0xE220A8397B1DCDAFu);
    EXPECT_EQ(zero.Next(), 0x6E789E6AA1B965F4u);
    VariantRandom random(12345);
    // Only the range is checked here, 0 to 6 for Below(7), not how evenly the values fall.
    for (int i = 0; i < 1000; ++i)
        EXPECT_LT(random.Below(7), 7u);
}

struct Refusal {
    const char* name;
    const MatrixTexts* chain;
    // In this struct the denominator comes before the count, while MakeVariants takes the count
    // first. Both are int, so a swap would compile.
    int denominator;
    int count;
    const char* words;
};

// Two kinds of order are refused: more variants than the shape admits, and a denominator too small
// for a row. Three non-zero entries of at least 1/2 each cannot sum to 1, so the latter fails even
// for a single variant.
class RefusedShapes : public testing::TestWithParam<Refusal> {};

TEST_P(RefusedShapes, SayWhy) {
    const Refusal& refusal = GetParam();
    try {
        MakeVariants(*refusal.chain, refusal.count, 1, refusal.denominator);
        // FAIL returns from the test after recording the failure, so a missing refusal does not
        // reach the catch block.
        FAIL() << "not refused";
    } catch (const Exception& error) {
        EXPECT_NE(std::string(error.what()).find(refusal.words), std::string::npos) << error.what();
    }
}

// Tennis from deuce with thirds: C(2, 1) ways for each of its three rows of two entries.
// The default chain with thirds: its rows of three entries admit 1/3 each only.
INSTANTIATE_TEST_SUITE_P(
    Shapes, RefusedShapes,
    testing::Values(
        Refusal{"TennisThirds", &TennisFromDeuce, 3, 9, "допускает только 8 разных вариантов"},
        Refusal{"DefaultThirds", &DefaultChain, 3, 2, "допускает только 1 вариант"},
        Refusal{"TennisHalves", &TennisFromDeuce, 2, 2, "допускает только 1 вариант"},
        Refusal{"RowTooFull", &DefaultChain, 2, 1, "Строку 1 со знаменателем 2 не записать"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Variants, AsManyAsTheShapeAdmitsAreMade) {
    EXPECT_EQ(AdmittedVariants(TennisFromDeuce, 3), 8);
    // Ten parts fall into three non-empty shares in C(9, 2) = 36 ways, for each of rows 1 and 2.
    // Row 3 has a single entry, which must be 1, and row 4 is the end.
    EXPECT_EQ(AdmittedVariants(DefaultChain, 10), 36 * 36);
    // Asking for exactly as many as there are must succeed, where nine are refused above.
    EXPECT_EQ(MakeVariants(TennisFromDeuce, 8, 3, 3).size(), 8u);
}

struct NamedFile {
    const char* file;
    // The digits as they stand in the name, so "07" keeps its zero; empty when the name is not a
    // variant's.
    std::optional<std::string> variant;
};

class VariantFileNames : public testing::TestWithParam<NamedFile> {};

TEST_P(VariantFileNames, GiveTheirNumber) {
    EXPECT_EQ(VariantInFileName(GetParam().file), GetParam().variant);
}

// Directories before the name are ignored, but the name itself has to match from its first letter,
// in lower case, with one to three digits and nothing else before ".csv".
INSTANTIATE_TEST_SUITE_P(Names, VariantFileNames,
                         testing::Values(NamedFile{"вариант-07.csv", "07"},
                                         NamedFile{"/home/a/вариант-123.csv", "123"},
                                         NamedFile{"вариант-7.csv", "7"},
                                         NamedFile{"Вариант-07.csv", std::nullopt},
                                         NamedFile{"вариант-07.CSV", std::nullopt},
                                         NamedFile{"вариант-.csv", std::nullopt},
                                         NamedFile{"вариант-0a.csv", std::nullopt},
                                         NamedFile{"мой вариант-07.csv", std::nullopt},
                                         NamedFile{"вариант-1234.csv", std::nullopt}));

// The width follows the size of the set and not the number: 7 of 99 gives 07, 7 of 100 gives 007.
// Names within one set therefore have equal length.
TEST(Variants, FileNamesHaveTwoDigitsOrThreePast99) {
    EXPECT_EQ(VariantFileName(7, 30), "вариант-07.csv");
    EXPECT_EQ(VariantFileName(7, 99), "вариант-07.csv");
    EXPECT_EQ(VariantFileName(7, 100), "вариант-007.csv");
    EXPECT_EQ(VariantFileName(100, 100), "вариант-100.csv");
}

} // namespace
