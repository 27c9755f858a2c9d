#include "ConfidenceInterval.h"

#include "DefaultChain.h"
#include "Experiments.h"
#include "Random.h"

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

} // namespace
