#include "LengthBins.h"

#include "DefaultChain.h"
#include "ExactLaw.h"
#include "Experiments.h"
#include "Random.h"

#include <gtest/gtest.h>

namespace {

TEST(LengthBins, HoldEveryExperimentAndTheExactLawUpToTheCut) {
    GeneratorSeed = 0;
    RunStatistics lengths;
    RunExperiments(DefaultChain(), 4, 100000, {}, &lengths);
    const std::vector<long double> probabilities =
        StepProbabilities(DefaultChain(), 4, 1 - 1e-12L, RunStatistics::LengthCap);
    const std::vector<LengthBin> bins = LengthBins(lengths, probabilities);
    ASSERT_FALSE(bins.empty());
    EXPECT_LE(bins.size(), 60u);
    uint64_t experiments = 0;
    long double exact = 0;
    for (size_t i = 0; i < bins.size(); ++i) {
        EXPECT_EQ(bins[i].first, i == 0 ? 1 : bins[i - 1].last + 1);
        EXPECT_EQ(bins[i].last - bins[i].first, bins[0].last - bins[0].first);
        experiments += bins[i].experiments;
        exact += bins[i].exactShare;
    }
    EXPECT_EQ(experiments, lengths.experiments);
    EXPECT_NEAR(static_cast<double>(exact), 1.0, 1e-12);
}

// A state kept with 0,9999: a mean of 10^4 transitions, two experiments in three longer
// than 4096 and the longest near 10^5. Every one of them is in a bin, beside the exact law
// up to its 99.9th percentile (about 6.9·10^4).
TEST(LengthBins, HoldEveryExperimentOfALongTail) {
    const TMatrix kept = {{0.9999, 0.0001}, {0, 1}};
    GeneratorSeed = 0;
    RunStatistics lengths;
    RunExperiments(kept, 2, 2000, {}, &lengths);
    const std::vector<long double> probabilities = StepProbabilities(kept, 2, 0.999L, 1000000);
    EXPECT_GT(probabilities.size(), 60000u);
    const std::vector<LengthBin> bins = LengthBins(lengths, probabilities);
    ASSERT_FALSE(bins.empty());
    EXPECT_LE(bins.size(), 60u);
    uint64_t experiments = 0, longer = 0;
    long double exact = 0;
    for (const LengthBin& bin : bins) {
        experiments += bin.experiments;
        longer += bin.first > 4096 ? bin.experiments : 0;
        exact += bin.exactShare;
    }
    EXPECT_EQ(experiments, 2000u);
    EXPECT_GT(longer, 1000u);
    EXPECT_NEAR(static_cast<double>(exact), 0.999, 1e-6);
}

// Lengths past those kept one by one are kept in bins of 10 up to 10^5, then of 10^m within
// (10^(m+3), 10^(m+4)].
TEST(RunStatistics, KeepsLongLengthsInCoarseBinsThatNestInRoundOnes) {
    const struct {
        uint64_t length;
        size_t decade, bin;
        uint64_t first, last;
    } cases[] = {
        {4101, 0, 0, 4101, 4110},
        {10001, 0, 590, 10001, 10010},
        {100000, 0, 9589, 99991, 100000},
        {100001, 1, 0, 100001, 100100},
        {1234567, 2, 234, 1234001, 1235000},
        {10000000000000000005u, 15, 0, 10000000000000000001u, 10010000000000000000u},
    };
    for (const auto& c : cases) {
        const RunStatistics::CoarseBin bin = RunStatistics::CoarseBinOf(c.length);
        EXPECT_EQ(bin.decade, c.decade) << c.length;
        EXPECT_EQ(bin.bin, c.bin) << c.length;
        EXPECT_EQ(bin.first, c.first) << c.length;
        EXPECT_EQ(bin.last, c.last) << c.length;
    }
    RunStatistics statistics;
    statistics.Add(4100);
    statistics.Add(4101, 2);
    statistics.Add(1234567);
    statistics.Remove(4101);
    EXPECT_EQ(statistics.lengthCounts[4100], 1u);
    EXPECT_EQ(statistics.coarseCounts[0][0], 1u);
    EXPECT_EQ(statistics.coarseCounts[2][234], 1u);
    EXPECT_EQ(statistics.experiments, 3u);
}

TEST(LengthBins, PutEachLengthInTheBinOfItsRange) {
    RunStatistics lengths;
    lengths.Add(1, 3);
    lengths.Add(2);
    lengths.Add(5, 2);
    lengths.Add(6);
    lengths.Add(130);
    // The longest length, 130, in at most 60 bins: bins of 5, the last one [126, 130].
    const std::vector<long double> probabilities(10, 0.1L);
    const std::vector<LengthBin> bins = LengthBins(lengths, probabilities);
    ASSERT_EQ(bins.size(), 26u);
    EXPECT_EQ(bins[0].last, 5u);
    EXPECT_EQ(bins[0].experiments, 6u);
    EXPECT_EQ(bins[1].experiments, 1u);
    EXPECT_EQ(bins[2].experiments, 0u);
    EXPECT_EQ(bins[25].first, 126u);
    EXPECT_EQ(bins[25].experiments, 1u);
    EXPECT_NEAR(static_cast<double>(bins[0].exactShare), 0.5, 1e-18);
    EXPECT_NEAR(static_cast<double>(bins[1].exactShare), 0.5, 1e-18);
    EXPECT_EQ(bins[2].exactShare, 0.0L);
}

TEST(LengthBins, OfAOneStepChainIsOneBinOfEverything) {
    RunStatistics lengths;
    lengths.Add(1, 10);
    const std::vector<LengthBin> bins = LengthBins(lengths, {1.0L});
    ASSERT_EQ(bins.size(), 1u);
    EXPECT_EQ(bins[0].first, 1u);
    EXPECT_EQ(bins[0].last, 1u);
    EXPECT_EQ(bins[0].experiments, 10u);
    EXPECT_EQ(bins[0].exactShare, 1.0L);
}

} // namespace
