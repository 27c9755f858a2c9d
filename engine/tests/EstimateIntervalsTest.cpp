#include "EstimateIntervals.h"

#include "DefaultChain.h"
#include "Endings.h"
#include "ExactLaw.h"
#include "Experiments.h"
#include "Random.h"
#include "TextbookChains.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// The smallest k with P(T ≤ k) ≥ q, from the chain's own law.
uint64_t ExactQuantile(const TMatrix& chain, long double q) {
    const LengthLaw law =
        ExactLengthLaw(chain, static_cast<int32_t>(chain.size()), 0.9999L, 10000000);
    uint64_t k = 1;
    while (1 - law.Survival(k) < q)
        ++k;
    return k;
}

// How many of `runs` runs of `experiments` experiments each, one after another from a fixed
// state of the generator, give an interval that holds `exact`.
template <typename Holds>
int Covering(const TMatrix& chain, int runs, int32_t experiments, Holds holds) {
    GeneratorSeed = 12345;
    int covering = 0;
    for (int run = 0; run < runs; ++run) {
        RunStatistics lengths;
        RunExperiments(chain, static_cast<int32_t>(chain.size()), experiments, {}, &lengths);
        if (holds(lengths))
            ++covering;
    }
    return covering;
}

// Where a law is known, about 19 runs in 20 hold its value: 1000 runs give 950 ± 7 for an
// interval of exactly 95%; the bounds leave room for an approximate one's own error.
struct CoverageCase {
    const char* name;
    TMatrix chain;
    int32_t experiments;
};

class EveryChain : public testing::TestWithParam<CoverageCase> {};

TEST_P(EveryChain, TheDeviationsIntervalHoldsTheExactDeviationAboutNineteenTimesInTwenty) {
    const CoverageCase& c = GetParam();
    const long double exact =
        ExactStepLaw(c.chain, static_cast<int32_t>(c.chain.size()))->standardDeviation;
    const int covering = Covering(c.chain, 1000, c.experiments, [&](const RunStatistics& run) {
        const std::optional<Bounds> bounds = DeviationInterval(run);
        return bounds && bounds->low <= exact && exact <= bounds->high;
    });
    // A large-sample interval: on the default chain's skewed lengths 92% at 100 experiments.
    EXPECT_GE(covering, 910) << c.name;
    EXPECT_LE(covering, 975) << c.name;
}

TEST_P(EveryChain, TheMediansIntervalHoldsTheExactMedianAtLeastNineteenTimesInTwenty) {
    const CoverageCase& c = GetParam();
    const uint64_t exact = ExactQuantile(c.chain, 0.5L);
    uint64_t widest = 0;
    const int covering = Covering(c.chain, 1000, c.experiments, [&](const RunStatistics& run) {
        const std::optional<LengthBounds> bounds = QuantileInterval(run, 0.5L);
        widest = std::max(widest, bounds ? bounds->high - bounds->low : 0);
        return bounds && bounds->low <= exact && exact <= bounds->high;
    });
    // At least 95% for any law (a discrete one more), less the simulation's own noise.
    EXPECT_GE(covering, 935) << c.name;
    // Not the whole range of lengths: the ranks are the binomial's 2.5% points, not the ends.
    EXPECT_LT(widest, 4 * exact) << c.name;
}

TEST_P(EveryChain, TheChancesIntervalHoldsTheExactChanceAboutNineteenTimesInTwenty) {
    const CoverageCase& c = GetParam();
    const std::optional<ExactSteps> law =
        ExactStepLaw(c.chain, static_cast<int32_t>(c.chain.size()));
    const long double exact = law->endings.front().second;
    const int covering = Covering(c.chain, 1000, c.experiments, [&](const RunStatistics& run) {
        const long double share = static_cast<long double>(run.endingCounts.front()) /
                                  static_cast<long double>(run.experiments);
        const std::optional<Bounds> bounds = ChanceInterval(share, run.experiments);
        return bounds && bounds->low <= exact && exact <= bounds->high;
    });
    // An ending of chance 1 is always held; the others about 95%.
    if (exact == 1) {
        EXPECT_EQ(covering, 1000) << c.name;
    } else {
        EXPECT_GE(covering, 925) << c.name;
        EXPECT_LE(covering, 975) << c.name;
    }
}

INSTANTIATE_TEST_SUITE_P(KnownLaws, EveryChain,
                         testing::Values(CoverageCase{"DefaultChain200", DefaultChain(), 200},
                                         CoverageCase{"DefaultChain100", DefaultChain(), 100},
                                         CoverageCase{"GamblersRuin100", GamblersRuin(), 100},
                                         CoverageCase{"FairWalk12", FairWalk(12), 300},
                                         CoverageCase{"Coin100", Coin(), 100}),
                         [](const testing::TestParamInfo<CoverageCase>& info) {
                             return info.param.name;
                         });

TEST(ChanceInterval, IsWilsonsScoreInterval) {
    // 30 of 100: (0,3 + z²/200 ± z·√(0,0021 + z²/40000)) / (1 + z²/100).
    const long double z = NormalQuantile975;
    const std::optional<Bounds> bounds = ChanceInterval(0.3L, 100);
    ASSERT_TRUE(bounds);
    const long double centre = 0.3L + z * z / 200, scale = 1 + z * z / 100;
    const long double half = z * std::sqrt(0.0021L + z * z / 40000);
    EXPECT_NEAR(static_cast<double>(bounds->low), static_cast<double>((centre - half) / scale),
                1e-15);
    EXPECT_NEAR(static_cast<double>(bounds->high), static_cast<double>((centre + half) / scale),
                1e-15);
    // From the tables: 0,2189 to 0,3958.
    EXPECT_NEAR(static_cast<double>(bounds->low), 0.2189, 5e-5);
    EXPECT_NEAR(static_cast<double>(bounds->high), 0.3958, 5e-5);
}

TEST(ChanceInterval, AtAShareOfNoneOrAllIsNotEmpty) {
    // At a share of 0 the interval runs from 0 to z²/(n + z²), at 1 from n/(n + z²) to 1, and
    // at 1/2 it lies evenly about it.
    const long double z2 = NormalQuantile975 * NormalQuantile975;
    for (const uint64_t n : {1u, 2u, 10u, 1000u}) {
        const auto trials = static_cast<long double>(n);
        const std::optional<Bounds> none = ChanceInterval(0, n);
        const std::optional<Bounds> all = ChanceInterval(1, n);
        const std::optional<Bounds> half = ChanceInterval(0.5L, n);
        ASSERT_TRUE(none && all && half) << n;
        EXPECT_EQ(none->low, 0) << n;
        EXPECT_NEAR(static_cast<double>(none->high), static_cast<double>(z2 / (trials + z2)), 1e-15)
            << n;
        EXPECT_NEAR(static_cast<double>(all->low), static_cast<double>(trials / (trials + z2)),
                    1e-15)
            << n;
        EXPECT_EQ(all->high, 1) << n;
        EXPECT_NEAR(static_cast<double>(half->low + half->high), 1, 1e-15) << n;
        EXPECT_GT(half->low, 0) << n;
    }
    EXPECT_FALSE(ChanceInterval(0, 0));
}

TEST(QuantileRanks, HoldTheQuantileWithAtLeastTheChanceAskedAndNoMore) {
    // The median's ranks from the binomial tables, and where there are too few draws.
    const struct {
        uint64_t n;
        std::optional<std::pair<uint64_t, uint64_t>> ranks;
    } cases[] = {
        {5, std::nullopt}, // 2·(1/2)^5 = 6,25%
        {6, std::pair<uint64_t, uint64_t>{1, 6}},
        {10, std::pair<uint64_t, uint64_t>{2, 9}},
        {100, std::pair<uint64_t, uint64_t>{40, 61}},
    };
    for (const auto& c : cases) {
        const std::optional<Ranks> ranks = QuantileRanks(c.n, 0.5L);
        ASSERT_EQ(ranks.has_value(), c.ranks.has_value()) << c.n;
        if (ranks) {
            EXPECT_EQ(ranks->low, c.ranks->first) << c.n;
            EXPECT_EQ(ranks->high, c.ranks->second) << c.n;
        }
    }
    EXPECT_FALSE(QuantileRanks(0, 0.5L));
}

TEST(QuantileRanks, PastTheExactSumsAreNoNarrowerThanThem) {
    // Just past where the sums stop, the normal law's ranks lie outside the exact ones and
    // within a couple of ranks of them.
    const std::optional<Ranks> exact = QuantileRanks(10000, 0.5L);
    const std::optional<Ranks> normal = QuantileRanks(10001, 0.5L);
    ASSERT_TRUE(exact && normal);
    EXPECT_LE(normal->low, exact->low);
    EXPECT_GE(normal->high, exact->high + 1);
    EXPECT_LE(exact->low - normal->low, 2u);
    EXPECT_LE(normal->high - exact->high, 3u);
    // A billion draws: about ±z·√n/2 ranks about the middle.
    const std::optional<Ranks> large = QuantileRanks(1000000000, 0.5L);
    ASSERT_TRUE(large);
    EXPECT_NEAR(static_cast<double>(large->low), 5e8 - 1.96 * std::sqrt(1e9) / 2, 2);
    EXPECT_NEAR(static_cast<double>(large->high), 5e8 + 1.96 * std::sqrt(1e9) / 2, 3);
}

TEST(QuantileInterval, TakesTheLengthsAtTheRanksAndACoarseBinsOuterEnd) {
    RunStatistics lengths;
    for (uint64_t length = 1; length <= 10; ++length)
        lengths.Add(length);
    // Ranks 2 and 9 of ten: the lengths 2 and 9.
    std::optional<LengthBounds> bounds = QuantileInterval(lengths, 0.5L);
    ASSERT_TRUE(bounds);
    EXPECT_EQ(bounds->low, 2u);
    EXPECT_EQ(bounds->high, 9u);
    // Past the lengths counted one by one, a bin's first length below and its last above.
    RunStatistics longer;
    for (int i = 0; i < 10; ++i)
        longer.Add(RunStatistics::LengthCap + 5 + static_cast<uint64_t>(i) * 10);
    bounds = QuantileInterval(longer, 0.5L);
    ASSERT_TRUE(bounds);
    EXPECT_EQ(bounds->low, RunStatistics::LengthCap + 11);
    EXPECT_EQ(bounds->high, RunStatistics::LengthCap + 90);
    RunStatistics few;
    for (uint64_t length = 1; length <= 5; ++length)
        few.Add(length);
    EXPECT_FALSE(QuantileInterval(few, 0.5L));
}

TEST(DeviationInterval, NeedsFiveExperimentsAndIsNoneWideWhereAllLengthsAgree) {
    RunStatistics lengths;
    for (int i = 0; i < 4; ++i) {
        lengths.Add(3);
        EXPECT_FALSE(DeviationInterval(lengths)) << i;
    }
    lengths.Add(3);
    std::optional<Bounds> bounds = DeviationInterval(lengths);
    ASSERT_TRUE(bounds);
    EXPECT_EQ(bounds->low, 0);
    EXPECT_EQ(bounds->high, 0);
    lengths.Add(5);
    bounds = DeviationInterval(lengths);
    ASSERT_TRUE(bounds);
    const long double s = std::sqrt(4.0L / 6); // five 3s and a 5: s² = (6·29 − 20²/6·6)/30
    EXPECT_LT(bounds->low, s);
    EXPECT_GT(bounds->high, s);
}

TEST(DeviationInterval, NarrowsAsOneOverTheRootOfTheExperiments) {
    // The same law, four times the experiments: half the width, near enough.
    const auto width = [](int32_t experiments) {
        GeneratorSeed = 7;
        RunStatistics lengths;
        RunExperiments(DefaultChain(), 4, experiments, {}, &lengths);
        const std::optional<Bounds> bounds = DeviationInterval(lengths);
        return bounds ? bounds->high - bounds->low : -1;
    };
    const long double ratio = width(100000) / width(400000);
    EXPECT_NEAR(static_cast<double>(ratio), 2, 0.2);
}

} // namespace
