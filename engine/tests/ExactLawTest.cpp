#include "ExactLaw.h"

#include "DefaultChain.h"
#include "Endings.h"
#include "TextbookChains.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace {

TEST(ExactStepLaw, OfTheDefaultChainHasTheMean39) {
    EXPECT_NEAR(static_cast<double>(ExactStepLaw(DefaultChain(), 4).value().mean), 39.0,
                39.0 * 1e-15);
}

TEST(ExactStepLaw, OfTheOneStateChainIsOneTransition) {
    EXPECT_EQ(ExactStepLaw({{1.0}}, 1).value().mean, 1.0L);
    // A closed class of two states has no finite mean; a state that keeps itself with
    // certainty ends the experiment instead.
    EXPECT_FALSE(
        ExactStepLaw({{0.5, 0.5, 0, 0}, {0, 0, 1, 0}, {0, 1, 0, 0}, {0, 0, 0, 1}}, 4).has_value());
    EXPECT_EQ(ExactStepLaw({{0.5, 0.25, 0.25}, {0, 1, 0}, {1, 0, 0}}, 3).value().mean, 2.0L);
    // Its law: every experiment is over after its one transition.
    const LengthLaw once = ExactLengthLaw({{1.0}}, 1, 0.99L, 100);
    EXPECT_EQ(once.survival, (std::vector<long double>{1.0L, 0.0L}));
    EXPECT_EQ(once.Chance(1, 1), 1.0L);
    EXPECT_EQ(once.coveredBy, 1u);
}

// The first absorbing chains a course shows end in one of two states whose own entry is 1.
TEST(ExactStepLaw, CoversChainsWithSeveralEndingStates) {
    // The gambler's ruin from 1 of 3 at even odds: over in 2 rounds, every round ±1.
    const TMatrix ruin = GamblersRuin();
    EXPECT_NEAR(static_cast<double>(ExactStepLaw(ruin, 4).value().mean), 2.0, 1e-15);
    // The drunkard's walk on 0…4 from the middle: 2·2 = 4 steps to either end.
    const TMatrix walk = DrunkardsWalk();
    EXPECT_NEAR(static_cast<double>(ExactStepLaw(walk, 5).value().mean), 4.0, 1e-15);
    // Where they end: ruin with 2/3 (row 3), the 3 won with 1/3 (row 4); the walk at either
    // end with 1/2. And the mean steps from each transient state, t = N·1.
    const auto ruinLaw = ExactStepLaw(ruin, 4);
    ASSERT_TRUE(ruinLaw.has_value());
    ASSERT_EQ(ruinLaw->endings.size(), 2u);
    EXPECT_EQ(ruinLaw->endings[0].first, 2);
    EXPECT_NEAR(static_cast<double>(ruinLaw->endings[0].second), 2.0 / 3, 1e-15);
    EXPECT_EQ(ruinLaw->endings[1].first, 3);
    EXPECT_NEAR(static_cast<double>(ruinLaw->endings[1].second), 1.0 / 3, 1e-15);
    const auto walkLaw = ExactStepLaw(walk, 5);
    ASSERT_TRUE(walkLaw.has_value());
    ASSERT_EQ(walkLaw->endings.size(), 2u);
    for (const auto& [state, chance] : walkLaw->endings)
        EXPECT_NEAR(static_cast<double>(chance), 0.5, 1e-15) << state;
    // From the middle 4 steps; from 1 or 3, one step to an end or back to the middle: 1 + 4/2.
    ASSERT_EQ(walkLaw->stepsFrom.size(), 3u);
    const double stepsFrom[] = {4, 3, 3};
    for (size_t i = 0; i < 3; ++i)
        EXPECT_NEAR(static_cast<double>(walkLaw->stepsFrom[i].second), stepsFrom[i], 1e-15) << i;
    // From the middle: P(T = 2) = 1/2 (both steps the same way), then 1/4 every two steps.
    const LengthLaw law = ExactLengthLaw(walk, 5, 0.99L, 100000000);
    EXPECT_EQ(law.Chance(1, 1), 0.0L);
    EXPECT_EQ(law.Chance(2, 2), 0.5L);
    EXPECT_EQ(law.Chance(3, 3), 0.0L);
    EXPECT_EQ(law.Chance(4, 4), 0.25L);
}

// P(T = k) for k = 1 … count, by carrying the whole distribution over every state through
// the full matrix and taking off, each step, what entered an ending state: the length law's
// reference, sharing none of its stepping.
std::vector<long double> ChancesStepByStep(const TMatrix& matrix, size_t count) {
    const auto size = static_cast<int32_t>(matrix.size());
    const std::vector<bool> ending = EndingStates(matrix, size);
    std::vector<long double> where(matrix.size(), 0.0L);
    where[0] = 1;
    std::vector<long double> chances;
    for (size_t k = 1; k <= count; ++k) {
        std::vector<long double> next(matrix.size(), 0.0L);
        for (size_t i = 0; i < matrix.size(); ++i)
            for (size_t j = 0; j < matrix.size(); ++j)
                next[j] += where[i] * matrix[i][j];
        long double ended = 0;
        for (size_t j = 0; j < matrix.size(); ++j)
            if (ending[j]) {
                ended += next[j];
                next[j] = 0;
            }
        chances.push_back(ended);
        where = std::move(next);
    }
    return chances;
}

// The law's tail, known past the steps taken: P(T > k) of a ring of three states that ends
// with 0,5 at each return is 0,5^⌊k/3⌋, and the chain settles with a lag of three steps; the
// default chain's P(T = k) are the step-by-step ones, settled or from powers of Q.
TEST(ExactLengthLaw, KnowsTheTailWithoutSteppingThroughIt) {
    const TMatrix ring = CyclicChain(3, 1);
    const LengthLaw ringLaw = ExactLengthLaw(ring, 4, 0.999L, 100000000);
    ASSERT_NE(ringLaw.lag, 0u);
    EXPECT_EQ(ringLaw.lag % 3, 0u);
    EXPECT_LT(ringLaw.survival.size(), 100u);
    for (const uint64_t k : {0, 1, 2, 3, 29, 30, 31, 3000, 3001})
        EXPECT_NEAR(static_cast<double>(ringLaw.Survival(k) / std::pow(0.5L, k / 3)), 1.0, 1e-12)
            << k;
    // 0,5^10 ≤ 0,001 < 0,5^9: the 30th step ends 0,999 of them.
    EXPECT_EQ(ringLaw.coveredBy, 30u);

    const LengthLaw law = ExactLengthLaw(DefaultChain(), 4, 0.999L, 100000000);
    const std::vector<long double> steps = ChancesStepByStep(DefaultChain(), 1000);
    for (uint64_t k = 1; k <= steps.size(); ++k)
        EXPECT_NEAR(static_cast<double>(law.Chance(k, k)), static_cast<double>(steps[k - 1]), 1e-15)
            << k;
    // Within a budget too small to settle, the tail comes from powers of Q, and agrees.
    const LengthLaw cut = ExactLengthLaw(DefaultChain(), 4, 0.999L, 50);
    EXPECT_EQ(cut.lag, 0u);
    ASSERT_FALSE(cut.powers.empty());
    EXPECT_LT(cut.survival.size(), 20u);
    for (const uint64_t k : {20, 21, 100, 263, 1000, 1001})
        EXPECT_NEAR(static_cast<double>(cut.Survival(k) / law.Survival(k)), 1.0, 1e-12) << k;
    EXPECT_EQ(cut.coveredBy, law.coveredBy);
    EXPECT_EQ(law.coveredBy, 263u);
    // With no step at all, from the first value asked on.
    const LengthLaw none = ExactLengthLaw(DefaultChain(), 4, 0.999L, 0);
    ASSERT_EQ(none.survival.size(), 1u);
    for (const uint64_t k : {1, 2, 263})
        EXPECT_NEAR(static_cast<double>(none.Survival(k) / law.Survival(k)), 1.0, 1e-12) << k;
}

// Every ending state has its chance, at its place among them, and the chances add up to 1:
// also where the stored rows sum to 1 only within the check's tolerance, and where state 0
// itself ends every experiment.
TEST(ExactStepLaw, GivesEveryEndingStateAChanceAndTheChancesAddUpToOne) {
    // 0,999999999 and 0,000000001 as doubles add up to 1 + 2,8E-17: N·R alone is 1,000000028.
    const TMatrix tiny = {{0.999999999, 0.000000001}, {0, 1}};
    const auto tinyLaw = ExactStepLaw(tiny, 2);
    ASSERT_TRUE(tinyLaw.has_value());
    ASSERT_EQ(tinyLaw->endings.size(), 1u);
    EXPECT_LE(tinyLaw->endings[0].second, 1.0L);
    EXPECT_NEAR(static_cast<double>(tinyLaw->endings[0].second), 1.0, 1e-15);
    // Row 2 ends, but the walk from row 1 never goes there; row 3 takes every experiment.
    const TMatrix unreached = {{0.5, 0, 0.5}, {0, 1, 0}, {0, 0, 1}};
    const auto unreachedLaw = ExactStepLaw(unreached, 3);
    ASSERT_TRUE(unreachedLaw.has_value());
    const std::vector<std::pair<int, long double>> endings = {{1, 0.0L}, {2, 1.0L}};
    EXPECT_EQ(unreachedLaw->endings, endings);
    // State 0 keeps itself: every experiment is its one transition into it.
    const TMatrix stays = {{1, 0}, {0, 1}};
    const auto staysLaw = ExactStepLaw(stays, 2);
    ASSERT_TRUE(staysLaw.has_value());
    const std::vector<std::pair<int, long double>> first = {{0, 1.0L}, {1, 0.0L}};
    EXPECT_EQ(staysLaw->endings, first);
}

// A state that stays with probability p: T is geometric, P(T = k) = p^(k-1)·(1 - p), with
// mean 1/(1 - p).
TEST(ExactLaw, OfAStateThatStaysWithProbabilityPIsGeometric) {
    for (const double stay : {0.0, 0.5, 0.9, 0.99}) {
        const TMatrix chain = {{stay, 1 - stay}, {0, 1}};
        EXPECT_NEAR(static_cast<double>(ExactStepLaw(chain, 2).value().mean), 1 / (1 - stay), 1e-12)
            << stay;
        const LengthLaw law = ExactLengthLaw(chain, 2, 0.99L, 100000000);
        ASSERT_GE(law.coveredBy, 1u) << stay;
        for (uint64_t k = 1; k <= law.coveredBy; ++k)
            EXPECT_NEAR(static_cast<double>(law.Chance(k, k)), std::pow(stay, k - 1) * (1 - stay),
                        1e-15)
                << "p " << stay << ", k " << k;
        // 99 % have ended by the length it names, and not one step earlier.
        EXPECT_LE(law.Survival(law.coveredBy), 0.01L) << stay;
        EXPECT_GT(law.Survival(law.coveredBy - 1), 0.01L) << stay;
    }
}

// Ten states, random rows that all lead to the last state with some chance, so that sums
// over the walk converge quickly.
TMatrix RandomTenStateChain() {
    std::mt19937_64 random(42);
    std::uniform_real_distribution<double> uniform(0, 1);
    TMatrix chain(10, std::vector<double>(10));
    for (auto& row : chain) {
        double sum = 0;
        for (double& entry : row) {
            entry = uniform(random) < 0.3 ? 0 : uniform(random);
            sum += entry;
        }
        row.back() += 0.1 * sum + 0.01;
        sum = 0;
        for (double entry : row)
            sum += entry;
        for (double& entry : row)
            entry /= sum;
    }
    return chain;
}

TEST(ExactStepLaw, MeanAgreesWithSolvingTheSystemByIteration) {
    // t = 1 + Q·t, iterated from t = 0.
    const TMatrix chain = RandomTenStateChain();
    std::vector<long double> t(9, 0.0L);
    for (int iteration = 0; iteration < 20000; ++iteration) {
        std::vector<long double> next(9, 1.0L);
        for (int i = 0; i < 9; ++i)
            for (int j = 0; j < 9; ++j)
                next[i] += chain[i][j] * t[j];
        t = next;
    }
    const long double exact = ExactStepLaw(chain, 10).value().mean;
    EXPECT_NEAR(static_cast<double>(exact / t[0]), 1.0, 1e-12);
}

TEST(ExactStepLaw, OfTheDefaultChainVisits25_5_9WithDeviationRoot1435) {
    const auto law = ExactStepLaw(DefaultChain(), 4);
    ASSERT_TRUE(law.has_value());
    // One ending state, where every experiment ends.
    ASSERT_EQ(law->endings.size(), 1u);
    EXPECT_EQ(law->endings[0].first, 3);
    EXPECT_NEAR(static_cast<double>(law->endings[0].second), 1.0, 1e-15);
    ASSERT_TRUE(law.has_value());
    ASSERT_EQ(law->visits.size(), 3u);
    const long double visits[] = {25, 5, 9};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(law->visits[i].first, static_cast<int>(i));
        EXPECT_NEAR(static_cast<double>(law->visits[i].second), static_cast<double>(visits[i]),
                    1e-13);
    }
    EXPECT_NEAR(static_cast<double>(law->standardDeviation), std::sqrt(1435.0), 1e-12);
}

TEST(ExactStepLaw, OfAGeometricChainHasDeviationRootPOverOneLessP) {
    for (const double stay : {0.0, 0.5, 0.9, 0.99}) {
        const TMatrix chain = {{stay, 1 - stay}, {0, 1}};
        const auto law = ExactStepLaw(chain, 2);
        ASSERT_TRUE(law.has_value()) << stay;
        EXPECT_NEAR(static_cast<double>(law->standardDeviation), std::sqrt(stay) / (1 - stay),
                    1e-10 / (1 - stay))
            << stay;
    }
}

TEST(ExactStepLaw, VisitsOfARandomChainAgreeWithSummingTheWalk) {
    const TMatrix chain = RandomTenStateChain();
    // Σ_k e₀·Q^k, summed until what is left of the walk is negligible.
    std::vector<double> where(9, 0.0), visits(9, 0.0);
    where[0] = 1;
    for (int step = 0; step < 10000; ++step) {
        std::vector<double> next(9, 0.0);
        for (int i = 0; i < 9; ++i) {
            visits[i] += where[i];
            for (int j = 0; j < 9; ++j)
                next[j] += where[i] * chain[i][j];
        }
        where = next;
    }
    const auto law = ExactStepLaw(chain, 10);
    ASSERT_TRUE(law.has_value());
    ASSERT_EQ(law->visits.size(), 9u);
    for (int i = 0; i < 9; ++i)
        EXPECT_NEAR(static_cast<double>(law->visits[i].second), visits[i], 1e-10 * visits[i]) << i;
}

} // namespace
