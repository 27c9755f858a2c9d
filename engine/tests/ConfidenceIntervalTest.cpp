#include "ConfidenceInterval.h"

#include "DefaultChain.h"
#include "ExactLaw.h"
#include "Experiments.h"
#include "Random.h"
#include "TextbookChains.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(StudentQuantile, MatchesTheTablesAndTendsToTheNormal) {
    // The last two: z + (z³ + z)/(4ν) with z = 1.95996398, whose next term is below 1e-11.
    const struct {
        uint64_t degrees;
        double quantile;
    } cases[] = {
        {1, 12.7062047},  {2, 4.30265273},       {9, 2.26215716},
        {29, 2.04522964}, {1000000, 1.95996636}, {INT32_MAX - 1u, 1.95996398},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(static_cast<double>(StudentQuantile(0.975L, c.degrees)), c.quantile, 1e-7)
            << c.degrees;
}

TEST(ConfidenceInterval, IsTheMeanPlusOrMinusTStandardErrors) {
    RunStatistics lengths;
    EXPECT_FALSE(ConfidenceInterval(lengths.Totals()).has_value());
    lengths.Add(1);
    EXPECT_FALSE(ConfidenceInterval(lengths.Totals()).has_value());
    lengths.Add(3); // mean 2, s² = 2, so t(0.975; 1)·√2/√2 either side
    const auto interval = ConfidenceInterval(lengths.Totals());
    ASSERT_TRUE(interval.has_value());
    EXPECT_NEAR(static_cast<double>(interval->low), 2 - 12.7062047, 1e-7);
    EXPECT_NEAR(static_cast<double>(interval->high), 2 + 12.7062047, 1e-7);
    EXPECT_NEAR(static_cast<double>(interval->standardDeviation), std::sqrt(2.0), 1e-15);
}

TEST(ConfidenceInterval, CoversTheExactMeanAboutNineteenTimesInTwenty) {
    GeneratorSeed = 0;
    const TMatrix chain = DefaultChain();
    int covering = 0;
    for (int run = 0; run < 200; ++run) {
        RunStatistics lengths;
        RunExperiments(chain, 4, 1000, {}, &lengths);
        const auto interval = ConfidenceInterval(lengths.Totals());
        ASSERT_TRUE(interval.has_value());
        if (interval->low <= 39 && 39 <= interval->high)
            ++covering;
    }
    EXPECT_GE(covering, 180);
    EXPECT_LE(covering, 198);
}

// The totals of n experiments (n even), half of them a transitions long and half b: the mean
// (a + b)/2 and s = √(n/(n − 1))·(b − a)/2.
Checkpoint TwoLengths(uint64_t n, uint64_t a, uint64_t b) {
    return {n, n / 2 * (a + b),
            static_cast<unsigned __int128>(n / 2) *
                (static_cast<unsigned __int128>(a) * a + static_cast<unsigned __int128>(b) * b)};
}

// Past 2^32 draws (one per transition) the generator repeats: the run knows no more than the
// experiments of one period, and its interval is theirs, around the run's own mean.
TEST(ConfidenceInterval, PastTheGeneratorsPeriodIsAsWideAsOnePeriodsExperiments) {
    constexpr uint64_t n31 = (uint64_t{1} << 31) - 2;
    const struct {
        const char* what;
        Checkpoint totals;
        std::optional<uint64_t> perPeriod;
    } cases[] = {
        {"a thousand short experiments", TwoLengths(1000, 1, 3), std::nullopt},
        {"exactly one period of draws", TwoLengths(uint64_t{1} << 30, 2, 6), std::nullopt},
        {"a quarter past it", TwoLengths(uint64_t{1} << 30, 2, 8), (uint64_t{1} << 32) / 5},
        {"a fair walk's 132 steps, 2^31 times", TwoLengths(n31, 100, 164),
         (uint64_t{1} << 32) / 132},
        {"870 steps, 2^31 times", TwoLengths(n31, 800, 940), (uint64_t{1} << 32) / 870},
        // A state kept with 0,999999999: 10^9 transitions each, four of them a period.
        {"experiments of 10^9 steps", TwoLengths(1000, 900000000, 1100000000), 4},
    };
    for (const auto& c : cases) {
        const Checkpoint& totals = c.totals;
        EXPECT_EQ(ExperimentsPerPeriod(totals), c.perPeriod) << c.what;
        const uint64_t worth = c.perPeriod.value_or(totals.experiments);
        const auto interval = ConfidenceInterval(totals);
        ASSERT_TRUE(interval.has_value()) << c.what;
        EXPECT_EQ(interval->experimentsWorth, worth) << c.what;
        const long double mean = static_cast<long double>(totals.stepTotal) / totals.experiments;
        EXPECT_NEAR(static_cast<double>((interval->low + interval->high) / 2),
                    static_cast<double>(mean), 1e-9 * static_cast<double>(mean))
            << c.what;
        // s itself is every experiment's; only the count it is divided by changes.
        ASSERT_EQ(SampleDeviation(totals), interval->standardDeviation) << c.what;
        const long double halfWidth = StudentQuantile(0.975L, worth - 1) *
                                      interval->standardDeviation / std::sqrt((long double)worth);
        EXPECT_NEAR(static_cast<double>((interval->high - interval->low) / 2),
                    static_cast<double>(halfWidth), 1e-9 * static_cast<double>(halfWidth))
            << c.what;
    }
    // Four experiments' worth: t(0.975; 3) = 3.18244631 standard errors of s/2.
    const auto fourWorth = ConfidenceInterval(TwoLengths(1000, 900000000, 1100000000));
    EXPECT_NEAR(static_cast<double>(fourWorth->high - fourWorth->low) / 2,
                3.18244631 * std::sqrt(1000.0 / 999) * 1e8 / 2, 1e3);
}

TEST(ConfidenceInterval, NeedsTwoExperimentsWorthOfDraws) {
    // 3·10^9 transitions each: one period holds a single experiment. Its deviation is still
    // known, its interval is not.
    const Checkpoint totals = TwoLengths(1000, 2900000000, 3100000000);
    EXPECT_EQ(ExperimentsPerPeriod(totals), 1u);
    EXPECT_FALSE(ConfidenceInterval(totals).has_value());
    EXPECT_FALSE(ConfidenceInterval(totals, 1).has_value());
    ASSERT_TRUE(SampleDeviation(totals).has_value());
    EXPECT_NEAR(static_cast<double>(*SampleDeviation(totals)), std::sqrt(1000.0 / 999) * 1e8, 1e-3);
    EXPECT_FALSE(SampleDeviation(TwoLengths(0, 1, 1)).has_value());
}

// No experiment takes fewer transitions than the chain's shortest path to an end, so an
// interval of a few experiments stops there rather than reach 0 steps or below.
TEST(ConfidenceInterval, StopsAtTheShortestExperiment) {
    RunStatistics few; // 2, 2, 2, 40: 11.5 ± t(3)·19/2 = 11.5 ± 30.23
    for (const uint64_t length : {2, 2, 2, 40})
        few.Add(length);
    // 2 and 40, a hundred times each: 21 ± t(199)·19.0476/√200, the low end far above 2.
    RunStatistics many;
    for (int k = 0; k < 100; ++k) {
        many.Add(2);
        many.Add(40);
    }
    const struct {
        const char* what;
        const RunStatistics& lengths;
        uint64_t shortest;
        double low;
    } cases[] = {
        {"a few, shortest 2", few, 2, 2},
        {"a few, shortest 1", few, 1, 1},
        {"many", many, 2, 21 - 1.97195654 * 19 * std::sqrt(200.0 / 199) / std::sqrt(200.0)},
    };
    for (const auto& c : cases) {
        const auto unclipped = ConfidenceInterval(c.lengths.Totals());
        const auto interval = ConfidenceInterval(c.lengths.Totals(), c.shortest);
        ASSERT_TRUE(interval.has_value()) << c.what;
        EXPECT_NEAR(static_cast<double>(interval->low), c.low, 1e-3) << c.what;
        EXPECT_EQ(interval->high, unclipped->high) << c.what;
    }
    EXPECT_LT(ConfidenceInterval(few.Totals())->low, 0); // what it stopped
}

// The runs of the issue: 2147483647 experiments, past the generator's period 66 and 435
// times over. An interval as if every experiment were new misses the exact mean by more than
// twice its half-width; one period's experiments' interval holds it, at the run's end and at
// every checkpoint past the first period, where the convergence chart draws it.
TEST(ConfidenceInterval, HoldsTheExactMeanAfterTheLargestRuns) {
    for (const int states : {12, 30}) {
        const TMatrix walk = FairWalk(states);
        const auto exact = static_cast<long double>(states * (states - 1));
        ASSERT_NEAR(static_cast<double>(ExactStepLaw(walk, states)->mean),
                    static_cast<double>(exact), 1e-9);
        GeneratorSeed = 0;
        RunStatistics lengths;
        RunExperiments(walk, states, INT32_MAX, {}, &lengths);
        const Checkpoint totals = lengths.Totals();
        const auto interval = ConfidenceInterval(totals, 1);
        ASSERT_TRUE(interval.has_value()) << states;
        EXPECT_EQ(interval->experimentsWorth, GeneratorPeriod * INT32_MAX / totals.stepTotal);
        EXPECT_TRUE(interval->low <= exact && exact <= interval->high)
            << states << " states: " << static_cast<double>(interval->low) << " to "
            << static_cast<double>(interval->high);
        const long double mean = static_cast<long double>(totals.stepTotal) / INT32_MAX;
        const long double asIfNew = StudentQuantile(0.975L, INT32_MAX - 1) *
                                    interval->standardDeviation / std::sqrt((long double)INT32_MAX);
        EXPECT_GT(std::fabs(mean - exact), 2 * asIfNew) << states;
        int pastThePeriod = 0;
        for (const Checkpoint& checkpoint : lengths.checkpoints) {
            if (checkpoint.stepTotal <= GeneratorPeriod)
                continue;
            ++pastThePeriod;
            const auto band = ConfidenceInterval(checkpoint, 1);
            ASSERT_TRUE(band.has_value());
            EXPECT_TRUE(band->low <= exact && exact <= band->high)
                << states << " states, " << checkpoint.experiments << " experiments";
        }
        EXPECT_GE(pastThePeriod, 20) << states;
    }
}

} // namespace
