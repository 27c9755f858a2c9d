#include "ExactSolution.h"

#include "DecimalSeparator.h"
#include "ExactLaw.h"
#include "StrToFloat.h"
#include "StrToFraction.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace {

using Texts = std::vector<std::vector<std::string>>;

// The run's doubles, read from the texts as the window reads them, with a comma.
TMatrix RunMatrix(const Texts& texts) {
    SetDecimalSeparator(",");
    TMatrix matrix;
    for (const std::vector<std::string>& row : texts) {
        matrix.emplace_back();
        for (const std::string& text : row) {
            const std::optional<TypedFraction> fraction = ReadFraction(text);
            matrix.back().push_back(fraction ? NearestDouble(*fraction) : StrToFloat(text));
        }
    }
    return matrix;
}

Texts Rows(std::initializer_list<std::string> lines) {
    Texts texts;
    for (const std::string& line : lines) {
        texts.emplace_back();
        std::stringstream cells(line);
        for (std::string cell; std::getline(cells, cell, ';');)
            texts.back().push_back(cell);
    }
    return texts;
}

std::filesystem::path SharedChains() {
    return std::filesystem::path(MARKOV_SHARED_CHAINS);
}

Texts ChainFile(const std::string& name) {
    std::ifstream file(SharedChains() / name);
    // A chain that cannot be read would be solved as no chain at all.
    if (!file)
        throw std::runtime_error("cannot read " + (SharedChains() / name).string());
    Texts texts;
    for (std::string line; std::getline(file, line);) {
        if (line.empty())
            continue;
        texts.emplace_back();
        std::stringstream cells(line);
        for (std::string cell; std::getline(cells, cell, ';');)
            texts.back().push_back(cell);
    }
    return texts;
}

ExactSolution Solve(const Texts& texts) {
    const TMatrix matrix = RunMatrix(texts);
    return SolveExactly(texts, matrix, static_cast<int32_t>(texts.size()));
}

mpq_class Q(const char* text) {
    mpq_class value(text, 10);
    value.canonicalize();
    return value;
}

std::vector<mpq_class> Exact(const std::vector<KnownValue>& values) {
    std::vector<mpq_class> exact;
    for (const KnownValue& value : values) {
        EXPECT_TRUE(value.Exact());
        exact.push_back(value.low);
    }
    return exact;
}

// The textbook answers, worked by hand: tennis from deuce with p = 0,6 takes
// 2/(p² + q²) = 2/0,52 = 50/13 points and the first player wins with p²/(p² + q²) = 9/13.
struct TextbookCase {
    const char* name;
    Texts texts;
    std::vector<int> transient, endings;
    const char* steps;
    std::vector<const char*> chances;
};

class ExactSolutionOfTextbookChains : public ::testing::TestWithParam<TextbookCase> {};

TEST_P(ExactSolutionOfTextbookChains, GivesTheFractionsWorkedByHand) {
    const TextbookCase& chain = GetParam();
    const ExactSolution solution = Solve(chain.texts);
    ASSERT_EQ(solution.extent, ExactSolution::Extent::Full);
    EXPECT_TRUE(solution.asTyped);
    EXPECT_EQ(solution.transient, chain.transient);
    EXPECT_EQ(solution.endings, chain.endings);
    ASSERT_TRUE(solution.firstSteps.Exact());
    EXPECT_EQ(solution.firstSteps.low, Q(chain.steps));
    EXPECT_EQ(solution.t.at(0), Q(chain.steps));
    std::vector<mpq_class> chances;
    for (const char* chance : chain.chances)
        chances.push_back(Q(chance));
    EXPECT_EQ(Exact(solution.firstEndings), chances);
}

INSTANTIATE_TEST_SUITE_P(
    Chains, ExactSolutionOfTextbookChains,
    ::testing::Values(
        TextbookCase{
            "tennis", ChainFile("tennis-deuce.csv"), {0, 1, 2}, {3, 4}, "50/13", {"9/13", "4/13"}},
        TextbookCase{"defaultChain", ChainFile("default.csv"), {0, 1, 2}, {3}, "39", {"1"}},
        TextbookCase{
            "gamblersRuin", ChainFile("gamblers-ruin.csv"), {0, 1}, {2, 3}, "2", {"2/3", "1/3"}},
        // The same game typed as fractions, spaces and all.
        TextbookCase{"ruinInFractions",
                     Rows({"0; 1/2 ; 2/4;0", "1/2;0;0;1/2", "0;0;1;0", "0;0;0;1"}),
                     {0, 1},
                     {2, 3},
                     "2",
                     {"2/3", "1/3"}},
        // A die thrown until it shows a six, each throw a transition: 6 on average.
        TextbookCase{"untilASix", Rows({"5/6;1/6", "0;1"}), {0}, {1}, "6", {"1"}}),
    [](const auto& info) { return info.param.name; });

// Independently of the solve: N·(I − Q) = I exactly, t = N·1 and B = N·R, every entry of N
// at least 0, B's rows summing to 1 where the typed rows do; and state 1's t and B as the
// extended-precision law of the run's doubles gives them, to 12 digits.
TEST(ExactSolution, AgreesWithAnIndependentCheckOnEverySharedChain) {
    int chains = 0;
    for (const auto& entry : std::filesystem::directory_iterator(SharedChains())) {
        if (entry.path().extension() != ".csv")
            continue;
        ++chains;
        SCOPED_TRACE(entry.path().filename().string());
        const Texts texts = ChainFile(entry.path().filename().string());
        const TMatrix matrix = RunMatrix(texts);
        const auto size = static_cast<int32_t>(texts.size());
        const ExactSolution solution = SolveExactly(texts, matrix, size);
        ASSERT_NE(solution.extent, ExactSolution::Extent::NoSolution);
        const std::optional<ExactSteps> law = ExactStepLaw(matrix, size);
        ASSERT_TRUE(law.has_value());
        // The doubles stored for a typed 0,999999999 move its mean from 10^9 to
        // 1000000028,28: the typed chain is solved, the law is of the doubles.
        const bool tiny = entry.path().filename() == "tiny-entry.csv";
        if (tiny) {
            EXPECT_EQ(solution.firstSteps.low, 1000000000);
        }
        const auto close = [tiny](const KnownValue& value, long double expected) {
            const long double low = value.low.get_d(), high = value.high.get_d();
            const long double within =
                (tiny ? 3e-8L : 1e-11L) * std::max(1.0L, std::fabs(expected));
            EXPECT_LE(low, expected + within);
            EXPECT_GE(high, expected - within);
            // Bounds as narrow as twelve digits need.
            EXPECT_LE(high - low, 1e-13L * std::max(1.0L, std::fabs(expected)));
        };
        close(solution.firstSteps, law->mean);
        ASSERT_EQ(solution.firstEndings.size(), solution.endings.size());
        for (size_t e = 0; e < solution.endings.size(); ++e) {
            const auto found =
                std::find_if(law->endings.begin(), law->endings.end(), [&](const auto& ending) {
                    return ending.first == solution.endings[e];
                });
            ASSERT_NE(found, law->endings.end());
            close(solution.firstEndings[e], found->second);
        }
        if (solution.extent != ExactSolution::Extent::Full)
            continue;
        const size_t n = solution.transient.size();
        for (size_t i = 0; i < n; ++i) {
            mpq_class steps = 0, rowSum = 0, endingSum = 0;
            for (size_t j = 0; j < n; ++j) {
                mpq_class product = 0;
                for (size_t m = 0; m < n; ++m)
                    product += solution.n[i][m] * ((m == j ? 1 : 0) - solution.q[m][j]);
                EXPECT_EQ(product, i == j ? 1 : 0) << i << "," << j;
                EXPECT_GE(solution.n[i][j], 0);
                steps += solution.n[i][j];
                rowSum += solution.q[i][j];
            }
            EXPECT_EQ(solution.t[i], steps);
            for (size_t e = 0; e < solution.endings.size(); ++e) {
                mpq_class chance = 0;
                for (size_t m = 0; m < n; ++m)
                    chance += solution.n[i][m] * solution.r[m][e];
                EXPECT_EQ(solution.b[i][e], chance);
                endingSum += solution.b[i][e];
                rowSum += solution.r[i][e];
            }
            if (rowSum == 1) {
                EXPECT_EQ(endingSum, 1) << i;
            }
        }
    }
    EXPECT_GE(chains, 9);
}

// Six faces typed as 0,166666666667 sum to 1,000000000002, which the run takes: the solve is
// of what was typed, and its fractions outgrow twelve digits. From state 1 the die either
// stays (a face of 1) or moves to one of five states that end at the next throw, so
// t = (1 + 5p)/(1 − p) and B = 5p/(1 − p) + p·0 … with p = 166666666667/10^12.
TEST(ExactSolution, SolvesWhatWasTypedEvenWhereTheRowsMissOneByAFewDigits) {
    const std::string p = "0,166666666667";
    const std::string face = p + ";";
    Texts texts =
        Rows({face + face + face + face + face + face + "0", "0;0;0;0;0;0;1", "0;0;0;0;0;0;1",
              "0;0;0;0;0;0;1", "0;0;0;0;0;0;1", "0;0;0;0;0;0;1", "0;0;0;0;0;0;1"});
    const ExactSolution solution = Solve(texts);
    ASSERT_EQ(solution.extent, ExactSolution::Extent::Full);
    EXPECT_TRUE(solution.asTyped);
    const mpq_class face6 = Q("166666666667/1000000000000");
    ASSERT_TRUE(solution.firstSteps.Exact());
    EXPECT_EQ(solution.firstSteps.low, (1 + 5 * face6) / (1 - face6));
    EXPECT_EQ(Exact(solution.firstEndings), std::vector<mpq_class>{5 * face6 / (1 - face6)});
    EXPECT_GT(mpz_sizeinbase(solution.firstSteps.low.get_den_mpz_t(), 10), 12u);
}

// Which states take part, as the walk from state 1 meets them.
struct StatesCase {
    const char* name;
    Texts texts;
    ExactSolution::Extent extent;
    std::vector<int> transient, endings, unreachable;
    const char* steps;
};

class ExactSolutionStates : public ::testing::TestWithParam<StatesCase> {};

TEST_P(ExactSolutionStates, LeaveOutWhatTheWalkCannotMeet) {
    const StatesCase& chain = GetParam();
    const ExactSolution solution = Solve(chain.texts);
    EXPECT_EQ(solution.extent, chain.extent);
    EXPECT_EQ(solution.transient, chain.transient);
    EXPECT_EQ(solution.endings, chain.endings);
    EXPECT_EQ(solution.unreachable, chain.unreachable);
    ASSERT_TRUE(solution.firstSteps.Exact());
    EXPECT_EQ(solution.firstSteps.low, Q(chain.steps));
    EXPECT_EQ(solution.q.size(),
              solution.extent == ExactSolution::Extent::Full ? chain.transient.size() : 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Chains, ExactSolutionStates,
    ::testing::Values(
        // State 3 leads to state 1 but is never entered from it; state 4 ends.
        StatesCase{"unreachableState",
                   Rows({"0,5;0,5;0;0", "0;0;0;1", "1;0;0;0", "0;0;0;1"}),
                   ExactSolution::Extent::Full,
                   {0, 1},
                   {3},
                   {2},
                   "3"},
        // An ending state the walk never enters, and one it does: only the second takes part.
        StatesCase{"unreachableEnding",
                   Rows({"0,5;0;0,5;0", "0;1;0;0", "0;0;0;1", "0;0;0;1"}),
                   ExactSolution::Extent::Full,
                   {0, 2},
                   {3},
                   {1},
                   "3"},
        // State 1 ends at once: one transition, back into itself.
        StatesCase{"startEnds",
                   Rows({"1;0", "0,5;0,5"}),
                   ExactSolution::Extent::StartEnds,
                   {},
                   {0},
                   {1},
                   "1"},
        StatesCase{"oneState", Rows({"1"}), ExactSolution::Extent::StartEnds, {}, {0}, {}, "1"}),
    [](const auto& info) { return info.param.name; });

// A typed 1e-400 is no transition for the run, which reads it as 0: the chain typed is not
// the chain run, so the run's doubles are solved, and the cell is named.
TEST(ExactSolution, SolvesTheRunsDoublesWhereACellReadsAsAnotherChain) {
    const ExactSolution solution = Solve(Rows({"0,5;1e-400;0,5", "0;0;1", "0;0;1"}));
    ASSERT_EQ(solution.extent, ExactSolution::Extent::Full);
    EXPECT_FALSE(solution.asTyped);
    EXPECT_EQ(solution.differingRow, 0);
    EXPECT_EQ(solution.differingColumn, 1);
    EXPECT_EQ(solution.transient, std::vector<int>{0});
    EXPECT_EQ(solution.firstSteps.low, 2);
    const ExactSolution typed = Solve(Rows({"0,5;0;0,5", "0;0;1", "0;0;1"}));
    EXPECT_TRUE(typed.asTyped);
}

// Past twelve transient states only state 1's t and B: exact where the elimination stays
// short (a fair walk's halves), else bounded within twelve digits.
struct LargeCase {
    const char* name;
    Texts texts;
    bool exact;
    const char* steps; // where exact
};

class ExactSolutionOfLargeChains : public ::testing::TestWithParam<LargeCase> {};

TEST_P(ExactSolutionOfLargeChains, GivesStateOnesStepsAndEndings) {
    const LargeCase& chain = GetParam();
    const TMatrix matrix = RunMatrix(chain.texts);
    const auto size = static_cast<int32_t>(chain.texts.size());
    const ExactSolution solution = SolveExactly(chain.texts, matrix, size);
    ASSERT_EQ(solution.extent, ExactSolution::Extent::FirstState);
    EXPECT_GT(solution.transient.size(), MostSolvedStates);
    EXPECT_TRUE(solution.n.empty());
    EXPECT_EQ(solution.firstSteps.Exact(), chain.exact);
    if (chain.exact) {
        EXPECT_EQ(solution.firstSteps.low, Q(chain.steps));
    }
    const std::optional<ExactSteps> law = ExactStepLaw(matrix, size);
    ASSERT_TRUE(law.has_value());
    EXPECT_LE(solution.firstSteps.low.get_d(), static_cast<double>(law->mean) * (1 + 1e-12));
    EXPECT_GE(solution.firstSteps.high.get_d(), static_cast<double>(law->mean) * (1 - 1e-12));
    // One ending state: every experiment ends there, to the typed rows' sums (dense-200's
    // miss 1 in their 15th digits).
    ASSERT_EQ(solution.firstEndings.size(), 1u);
    EXPECT_NEAR(solution.firstEndings[0].low.get_d(), 1, 1e-12);
    EXPECT_NEAR(solution.firstEndings[0].high.get_d(), 1, 1e-12);
}

Texts FairWalkTexts(int states) {
    Texts texts(static_cast<size_t>(states), std::vector<std::string>(states, "0"));
    texts[0][0] = texts[0][1] = "0,5";
    for (int state = 1; state + 1 < states; ++state)
        texts[state][state - 1] = texts[state][state + 1] = "0,5";
    texts[states - 1][states - 1] = "1";
    return texts;
}

INSTANTIATE_TEST_SUITE_P(
    Chains, ExactSolutionOfLargeChains,
    ::testing::Values(LargeCase{"walk14", FairWalkTexts(14), true, "182"},
                      LargeCase{"walk30", ChainFile("walk-30.csv"), true, "870"},
                      LargeCase{"dense200", ChainFile("dense-200.csv"), false, ""}),
    [](const auto& info) { return info.param.name; });

} // namespace
