/*
 * Checks which experiment counts get a checkpoint, then that the plain and the fast run both
 * record the same running totals at those counts.
 */
#include "Checkpoints.h"

#include "DefaultChain.h"
#include "Experiments.h"
#include "Random.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// The first and last targets are pinned to 1 and the count, so n targets span n − 1 equal steps in
// log k, hence the factor's divisor.
TEST(CheckpointTargets, SpreadEvenlyOverLogKFromOneToTheCount) {
    EXPECT_TRUE(CheckpointTargets(0).empty());
    EXPECT_EQ(CheckpointTargets(1), std::vector<uint64_t>{1});
    EXPECT_EQ(CheckpointTargets(5), (std::vector<uint64_t>{1, 2, 3, 4, 5}));
    for (const int32_t count : {1000, 100000, INT32_MAX}) {
        const std::vector<uint64_t> targets = CheckpointTargets(count);
        ASSERT_LE(targets.size(), size_t{CheckpointRecorder::MaxCheckpoints});
        EXPECT_EQ(targets.front(), 1u);
        EXPECT_EQ(targets.back(), static_cast<uint64_t>(count));
        // Each step past the small counts multiplies k by about the same factor.
        const double factor = std::exp(std::log(static_cast<double>(count)) /
                                       (CheckpointRecorder::MaxCheckpoints - 1));
        // Strictly rising targets mean no count is recorded twice.
        for (size_t i = 1; i < targets.size(); ++i) {
            ASSERT_GT(targets[i], targets[i - 1]) << count;
            // Targets are whole numbers, so small neighbours cannot keep the factor: 4 to 5 is
            // already 1.25.
            if (targets[i - 1] >= 100) {
                EXPECT_NEAR(static_cast<double>(targets[i]) / targets[i - 1], factor, 0.01)
                    << count << " at " << targets[i];
            }
        }
    }
}

// Each checkpoint holds the experiments so far, their summed lengths and summed squares: after
// two, 22 + 35 = 57 and 22² + 35² = 1709.
TEST(Checkpoints, FollowTheKnownFirstExperimentsInBothEngines) {
    // After a start the window's chain takes 22, 35, 10, 13 and 10 transitions.
    const std::vector<Checkpoint> expected = {{1, 22, 484},
                                              {2, 57, 484 + 1225},
                                              {3, 67, 484 + 1225 + 100},
                                              {4, 80, 484 + 1225 + 100 + 169},
                                              {5, 90, 484 + 1225 + 100 + 169 + 100}};
    for (const bool plain : {true, false}) {
        // Without this reset the fast run would continue from the plain run's last seed and draw
        // other experiments.
        GeneratorSeed = 0;
        RunStatistics lengths;
        if (plain)
            RunExperimentsPlain(DefaultChain(), 4, 5, &lengths);
        else
            RunExperiments(DefaultChain(), 4, 5, {}, &lengths);
        EXPECT_TRUE(lengths.checkpoints == expected) << (plain ? "plain" : "fast");
    }
}

} // namespace
