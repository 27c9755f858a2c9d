#include "Experiments.h"

#include "ChainError.h"
#include "DefaultChain.h"
#include "Exceptions.h"
#include "Jump.h"
#include "Random.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>

namespace {

// Runs both engines from the same seed and compares the means bit for bit, and the seeds
// they leave.
// Returns the number of transitions the run took.
long double ExpectSameAsPlain(const TMatrix& chain, int32_t size, int32_t count, uint32_t seed,
                              const std::string& what) {
    GeneratorSeed = seed;
    const long double plain = RunExperimentsPlain(chain, size, count);
    const uint32_t plainSeed = GeneratorSeed;
    GeneratorSeed = seed;
    const long double fast = RunExperiments(chain, size, count);
    EXPECT_EQ(std::memcmp(&fast, &plain, 10), 0)
        << what << ": " << static_cast<double>(fast) << " against " << static_cast<double>(plain);
    EXPECT_EQ(GeneratorSeed, plainSeed) << what;
    return plain * count;
}

// A random chain: sizes 1 to 10, each entry zero with a probability of its own row, rows
// normalised to sum to 1; some entries tiny, so that a seed range holds several thresholds.
TMatrix RandomChain(std::mt19937_64& random, int size) {
    TMatrix chain(size, std::vector<double>(size));
    std::uniform_real_distribution<double> uniform(0, 1);
    for (auto& row : chain) {
        const double zeroShare = uniform(random) * 0.8;
        double sum = 0;
        for (double& entry : row) {
            const double draw = uniform(random);
            entry = draw < zeroShare          ? 0
                    : draw < zeroShare + 0.05 ? 1e-9 * uniform(random)
                                              : uniform(random);
            sum += entry;
        }
        if (sum == 0) {
            row.back() = 1;
            sum = 1;
        }
        for (double& entry : row)
            entry /= sum;
    }
    return chain;
}

TEST(FastRun, MatchesThePlainLoopBitForBitOnRandomChains) {
    std::mt19937_64 random(20261215);
    int compared = 0;
    int parallel = 0; // runs long enough to be cut into segments
    while (compared < 100) {
        const int size = 1 + static_cast<int>(random() % 10);
        const TMatrix chain = RandomChain(random, size);
        const auto seed = static_cast<uint32_t>(random());
        // Chains the engine refuses, or whose experiments are too long to run many of with
        // the plain loop here, say nothing about the fast one. The fast run reports progress
        // only once it has taken 2^16 draws alone: refusing to go on then limits the pilot.
        GeneratorSeed = seed;
        long double pilot = 0;
        try {
            pilot = RunExperiments(chain, size, 20, [](double) { return false; });
        } catch (const EChainError&) {
            continue;
        } catch (const EAbort&) {
            continue;
        }
        // Counts from 1 to 10^6, spread evenly over their orders of magnitude, within about
        // 3·10^6 transitions.
        const double wanted = std::pow(10.0, std::uniform_real_distribution<double>(0, 6)(random));
        const auto count =
            static_cast<int32_t>(std::max(1.0, std::min(wanted, 3e6 / static_cast<double>(pilot))));
        if (ExpectSameAsPlain(chain, size, count, seed, "chain " + std::to_string(compared)) >
            1 << 16)
            ++parallel;
        ++compared;
    }
    EXPECT_GE(parallel, 20);
}

TEST(FastRun, MatchesThePlainLoopWherePathsNeverMeet) {
    // From state 0 the chain always moves to 1; from 1 it goes back to 0 or ends. Two
    // walks that start one step apart stay one step apart, so every segment that starts in
    // state 1 is run again in full.
    const TMatrix alternating = {{0, 1, 0}, {0.5, 0, 0.5}, {0, 0, 1}};
    ExpectSameAsPlain(alternating, 3, 1000000, 7, "alternating");
    ExpectSameAsPlain(DefaultChain(), 4, 200000, 0, "default");
}

TEST(FastRun, CountsWholePeriodsOfTheGeneratorWithoutRunningThem) {
    // States 0 and 1 share one row, so a draw ends an experiment exactly when its seed is
    // above 3·2^30 (the draw passes 0.5 and then 0.25, both exact). Each period of 2^32
    // draws holds 2^30 - 1 such seeds, so 2^31 - 1 experiments take two whole periods and
    // then the draws up to the first such seed of the third.
    const TMatrix sameRows = {{0.5, 0.25, 0.25}, {0.5, 0.25, 0.25}, {0, 0, 1}};
    uint32_t seed = 0;
    uint64_t draws = 0;
    do {
        seed = NextSeed(seed);
        ++draws;
    } while (seed <= 3u << 30);
    const uint64_t stepTotal = 2 * (uint64_t{1} << 32) + draws;
    for (const bool noted : {false, true}) {
        GeneratorSeed = 0;
        RunStatistics lengths;
        EXPECT_EQ(RunExperiments(sameRows, 3, INT32_MAX, {}, noted ? &lengths : nullptr),
                  static_cast<long double>(stepTotal) / INT32_MAX);
        EXPECT_EQ(GeneratorSeed, seed);
        if (!noted)
            continue;
        EXPECT_EQ(lengths.experiments, uint64_t{INT32_MAX});
        EXPECT_EQ(lengths.stepTotal, stepTotal);
        uint64_t counted = lengths.longerCount;
        for (uint64_t count : lengths.lengthCounts)
            counted += count;
        EXPECT_EQ(counted, uint64_t{INT32_MAX});
    }
}

TEST(FastRun, CancellingLeavesTheGeneratorAsItWas) {
    GeneratorSeed = 99;
    int reports = 0;
    const RunProgress cancelSecond = [&](double share) {
        EXPECT_GE(share, 0.0);
        EXPECT_LT(share, 1.0);
        return ++reports < 2;
    };
    EXPECT_THROW(RunExperiments(DefaultChain(), 4, 10000000, cancelSecond), EAbort);
    EXPECT_EQ(reports, 2);
    EXPECT_EQ(GeneratorSeed, 99u);
}

TEST(SeedAfter, JumpsAsManyDrawsAsItIsTold) {
    uint32_t seed = 12345;
    for (uint64_t draws = 0; draws < 3000; ++draws) {
        ASSERT_EQ(SeedAfter(12345, draws), seed) << draws;
        seed = NextSeed(seed);
    }
    EXPECT_EQ(SeedAfter(777, uint64_t{1} << 32), 777u); // one whole period
    EXPECT_EQ(SeedAfter(777, (uint64_t{5} << 32) + 3), SeedAfter(777, 3));
}

} // namespace
