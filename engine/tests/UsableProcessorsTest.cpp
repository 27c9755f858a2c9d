/*
 * Checks that the processor count follows the calling thread's confinement, and that a fast run's
 * result does not depend on that count. Both tests do their work inside a callback given to
 * OnProcessors and carry the outcome out through captured variables. The second compares confined
 * runs with one reference run, field by field.
 */
#include "UsableProcessors.h"

#include "ConfinedProcessors.h"
#include "DefaultChain.h"
#include "Experiments.h"
#include "Random.h"
#include "TextbookChains.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

TEST(UsableProcessors, CountsTheProcessorsOfTheAffinityMask) {
    const size_t all = AllowedProcessors().size();
    for (const size_t count : {size_t{1}, size_t{2}, size_t{3}, all}) {
        // With 2 processors allowed, 3 is skipped and 2 is tried twice, the second time as `all`.
        if (count > all)
            continue;
        unsigned seen = 0;
        OnProcessors(count, [&seen] { seen = UsableProcessors(); });
        EXPECT_EQ(seen, count) << count << " of " << all << " processors";
    }
}

// The segments a run is cut into follow the number of workers; their stitching must not show
// in any figure of the result, whether one processor or all of them run it.
TEST(UsableProcessors, AFastRunGivesTheSameResultsOnAnyNumberOfThem) {
    const struct {
        const char* what;
        TMatrix chain;
        int32_t experiments;
    } cases[] = {
        {"the default chain, drawn from vector registers", DefaultChain(), 3000000},
        {"the gambler's ruin, two ending states", GamblersRuin(), 20000000},
        {"a fair walk of 30 states", FairWalk(30), 100000},
        {"200 states with every entry random", ThresholdsEverywhere("random"), 30000},
    };
    const size_t all = AllowedProcessors().size();
    for (const auto& c : cases) {
        const auto size = static_cast<int32_t>(c.chain.size());
        struct Result {
            long double mean = 0;
            uint32_t seedAfter = 0;
            RunStatistics lengths;
        };
        const auto run = [&](size_t processors) {
            Result result;
            OnProcessors(processors, [&] {
                // The seed is global state that a run advances, so each run must set it again to
                // draw the same sequence; where it ends is compared too.
                GeneratorSeed = 12345;
                result.mean = RunExperiments(c.chain, size, c.experiments, {}, &result.lengths);
                result.seedAfter = GeneratorSeed;
            });
            return result;
        };
        const Result reference = run(0);
        for (const size_t processors : {size_t{1}, size_t{2}, size_t{3}}) {
            // With 2 processors allowed, only the run on 1 is compared; with 1 allowed, none is.
            if (processors >= all)
                continue;
            const Result confined = run(processors);
            const std::string what = std::string(c.what) + " on " + std::to_string(processors);
            // An x87 long double holds its value in 10 bytes and the rest is padding, which may
            // differ between equal values. Comparing those bytes demands bit-identical means, with
            // no tolerance for rounding.
            EXPECT_EQ(std::memcmp(&confined.mean, &reference.mean, 10), 0) << what;
            EXPECT_EQ(confined.seedAfter, reference.seedAfter) << what;
            EXPECT_EQ(confined.lengths.stepTotal, reference.lengths.stepTotal) << what;
            EXPECT_TRUE(confined.lengths.squareTotal == reference.lengths.squareTotal) << what;
            EXPECT_EQ(confined.lengths.lengthCounts, reference.lengths.lengthCounts) << what;
            EXPECT_EQ(confined.lengths.endingCounts, reference.lengths.endingCounts) << what;
            EXPECT_TRUE(confined.lengths.checkpoints == reference.lengths.checkpoints) << what;
        }
    }
}

} // namespace
