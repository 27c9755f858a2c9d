#include "StateChoice.h"

#include "Random.h"

#include <gtest/gtest.h>

#include <random>

namespace {

TEST(ChooseState, SubtractsInExtendedPrecisionAndRoundsEachRemainderToDouble) {
    // Seed 1528560508 minus the first entry is 0x1.6c6cfbdee5b08p-2 when the difference is
    // taken in extended precision and rounded to double, but one unit more when it is taken
    // in double. The second entry is exactly the former, so the strict test keeps state 1;
    // a plain double subtraction would move on to state 2.
    const double row[] = {0x1.79088d27bbff8p-17, 0x1.6c6cfbdee5b08p-2, 0.5};
    EXPECT_EQ(ChooseState(row, 2, SeedToUniform(1528560508u)), 1);
}

TEST(ChooseState, TakesTheEntryWhenTheRemainderEqualsIt) {
    const double row[] = {0.5, 0.25, 0.25};
    EXPECT_EQ(ChooseState(row, 2, 0.5), 0);
    EXPECT_EQ(ChooseState(row, 2, 0.75), 1);
    EXPECT_EQ(ChooseState(row, 2, 0.5 + 0x1p-32), 1);
    EXPECT_EQ(ChooseState(row, 2, 0.0), 0);
}

TEST(ChooseState, ADrawPastTheRowEndsAtItsLastPositiveEntry) {
    // Sums to 1 - 1e-10: the highest draws pass both entries.
    const double row[] = {0.5, 0.4999999999, 0, 0};
    EXPECT_EQ(ChooseState(row, 1, 0.99999999999), 1);
}

TEST(ChooseState, AZeroEntryIsChosenOnlyByADrawOfZero) {
    const double row[] = {0, 0.5, 0.5};
    EXPECT_EQ(ChooseState(row, 2, 0.0), 0);
    EXPECT_EQ(ChooseState(row, 2, 0x1p-32), 1);
}

// Thresholds must describe the choice exactly: checked at every threshold's edges and at
// random seeds, on random rows that sum to 1 (some with zeros, some with tiny entries).
TEST(ChoiceThresholds, MatchTheChoiceAtEveryEdgeAndAtRandomSeeds) {
    std::mt19937_64 random(20261215);
    for (int trial = 0; trial < 300; ++trial) {
        const int size = 1 + static_cast<int>(random() % 10);
        std::vector<double> row(size);
        double sum = 0;
        for (double& entry : row) {
            const auto kind = random() % 4;
            entry = kind == 0   ? 0.0
                    : kind == 1 ? 1e-12 * (random() % 7)
                                : (random() % 1000) / 1000.0;
            sum += entry;
        }
        if (sum == 0)
            row[0] = sum = 1;
        for (double& entry : row)
            entry /= sum;
        const int lastPositive = LastPositiveColumn(row);
        const std::vector<uint64_t> thresholds = ChoiceThresholds(row);
        ASSERT_EQ(thresholds.size(), static_cast<size_t>(lastPositive + 2));
        auto choice = [&](uint64_t seed) {
            return ChooseState(row.data(), lastPositive,
                               SeedToUniform(static_cast<uint32_t>(seed)));
        };
        for (int j = 1; j <= lastPositive; ++j) {
            const uint64_t t = thresholds[j];
            ASSERT_LE(thresholds[j - 1], t);
            if (t < (uint64_t{1} << 32)) {
                EXPECT_GE(choice(t), j) << "trial " << trial << " threshold " << j;
            }
            if (t > 0) {
                EXPECT_LT(choice(t - 1), j) << "trial " << trial << " threshold " << j;
            }
        }
        for (int sample = 0; sample < 200; ++sample) {
            const uint32_t seed = static_cast<uint32_t>(random());
            int expected = 0;
            while (thresholds[expected + 1] <= seed)
                ++expected;
            EXPECT_EQ(choice(seed), expected);
        }
    }
}

TEST(ChoiceThresholds, AnEntryTooSmallForAnyDrawHasAnEmptyRange) {
    const std::vector<uint64_t> thresholds = ChoiceThresholds({1.0, 1e-300});
    ASSERT_EQ(thresholds.size(), 3u);
    EXPECT_EQ(thresholds[1], thresholds[2]);
}

} // namespace
