#include "UsableProcessors.h"

#include "DefaultChain.h"
#include "Experiments.h"
#include "Random.h"
#include "TextbookChains.h"

#include <gtest/gtest.h>

#include <sched.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

// The processors this process may run on, in order.
std::vector<int> AllowedProcessors() {
    cpu_set_t mask;
    CPU_ZERO(&mask);
    EXPECT_EQ(sched_getaffinity(0, sizeof mask, &mask), 0);
    std::vector<int> allowed;
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
        if (CPU_ISSET(cpu, &mask))
            allowed.push_back(cpu);
    return allowed;
}

// Runs `work` on a thread of its own confined to the first `count` allowed processors (all of
// them for 0), so that this thread's mask, and every other test's, stays as it was; the
// threads a run starts there inherit the mask.
template <typename Work> void OnProcessors(size_t count, const Work& work) {
    const std::vector<int> allowed = AllowedProcessors();
    std::thread confined([&] {
        if (count > 0) {
            cpu_set_t mask;
            CPU_ZERO(&mask);
            for (size_t k = 0; k < count; ++k)
                CPU_SET(allowed[k], &mask);
            ASSERT_EQ(sched_setaffinity(0, sizeof mask, &mask), 0);
        }
        work();
    });
    confined.join();
}

TEST(UsableProcessors, CountsTheProcessorsOfTheAffinityMask) {
    const size_t all = AllowedProcessors().size();
    for (const size_t count : {size_t{1}, size_t{2}, size_t{3}, all}) {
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
                GeneratorSeed = 12345;
                result.mean = RunExperiments(c.chain, size, c.experiments, {}, &result.lengths);
                result.seedAfter = GeneratorSeed;
            });
            return result;
        };
        const Result reference = run(0);
        for (const size_t processors : {size_t{1}, size_t{2}, size_t{3}}) {
            if (processors >= all)
                continue;
            const Result confined = run(processors);
            const std::string what = std::string(c.what) + " on " + std::to_string(processors);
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
