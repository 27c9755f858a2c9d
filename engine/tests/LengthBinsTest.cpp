#include "LengthBins.h"

#include "DefaultChain.h"
#include "ExactLaw.h"
#include "Experiments.h"
#include "Random.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(LengthBins, HoldEveryExperimentAndTheExactLawUpToTheCut) {
    GeneratorSeed = 0;
    RunStatistics lengths;
    RunExperiments(DefaultChain(), 4, 100000, {}, &lengths);
    const LengthLaw law = ExactLengthLaw(DefaultChain(), 4, 0.999L, 100000000);
    const std::vector<LengthBin> bins = LengthBins(lengths, law);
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
    EXPECT_GE(bins.back().last, law.coveredBy);
    EXPECT_NEAR(static_cast<double>(exact), static_cast<double>(1 - law.Survival(bins.back().last)),
                1e-15);
    EXPECT_GE(exact, 0.999L);
}

// A state kept with 0,9999: a mean of 10^4 transitions, two experiments in three longer
// than 4096 and the longest near 10^5. Every one of them is in a bin, beside the exact law
// up to its 99.9th percentile (about 6.9·10^4).
TEST(LengthBins, HoldEveryExperimentOfALongTail) {
    const TMatrix kept = {{0.9999, 0.0001}, {0, 1}};
    GeneratorSeed = 0;
    RunStatistics lengths;
    RunExperiments(kept, 2, 2000, {}, &lengths);
    const LengthLaw law = ExactLengthLaw(kept, 2, 0.999L, 100000000);
    // P(T > k) = 0,9999^k, known without stepping to it: 0,999 of the experiments have
    // ended from the first k with 0,9999^k ≤ 0,001.
    EXPECT_EQ(law.coveredBy,
              static_cast<uint64_t>(std::ceil(std::log(0.001L) / std::log(0.9999L))));
    EXPECT_LT(law.survival.size(), 1000u);
    const std::vector<LengthBin> bins = LengthBins(lengths, law);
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
    // The bins reach past the 99.9th percentile to the run's longest, the exact law with them.
    EXPECT_GE(exact, 0.999L);
    EXPECT_NEAR(static_cast<double>(exact), static_cast<double>(1 - law.Survival(bins.back().last)),
                1e-12);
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

// The lengths kept one by one take as little memory as the longest so far needs: a short
// array where experiments are short, grown in powers of two, and never past LengthCap, where
// the coarse bins take over.
TEST(RunStatistics, KeepsLengthsOneByOneInAnArrayGrownInPowersOfTwoUpToItsCap) {
    const struct {
        uint64_t longest;
        size_t size;
    } cases[] = {
        {0, 64},      {1, 64},      {63, 64},     {64, 128},    {100, 128},
        {2047, 2048}, {2048, 4096}, {4095, 4096}, {4096, 4101}, {4100, 4101},
    };
    for (const auto& c : cases) {
        RunStatistics statistics;
        statistics.Add(c.longest);
        EXPECT_EQ(statistics.lengthCounts.size(), c.size) << c.longest;
        EXPECT_EQ(statistics.lengthCounts[c.longest], 1u) << c.longest;
        // Past the cap, a length leaves the array as it was.
        statistics.Add(RunStatistics::LengthCap + 1);
        statistics.Add(100000000);
        EXPECT_EQ(statistics.lengthCounts.size(), c.size) << c.longest;
    }
}

TEST(LengthBins, PutEachLengthInTheBinOfItsRange) {
    RunStatistics lengths;
    lengths.Add(1, 3);
    lengths.Add(2);
    lengths.Add(5, 2);
    lengths.Add(6);
    lengths.Add(130);
    // The longest length, 130, in at most 60 bins: bins of 5, the last one [126, 130].
    LengthLaw law; // ten lengths of 0,1 each
    for (int k = 0; k <= 10; ++k)
        law.survival.push_back(1 - 0.1L * k);
    law.coveredBy = 10;
    const std::vector<LengthBin> bins = LengthBins(lengths, law);
    ASSERT_EQ(bins.size(), 26u);
    EXPECT_EQ(bins[0].last, 5u);
    EXPECT_EQ(bins[0].experiments, 6u);
    EXPECT_EQ(bins[1].experiments, 1u);
    EXPECT_EQ(bins[2].experiments, 0u);
    EXPECT_EQ(bins[25].first, 126u);
    EXPECT_EQ(bins[25].experiments, 1u);
    EXPECT_NEAR(static_cast<double>(bins[0].exactShare), 0.5, 1e-15);
    EXPECT_NEAR(static_cast<double>(bins[1].exactShare), 0.5, 1e-15);
    EXPECT_EQ(bins[2].exactShare, 0.0L);
}

TEST(LengthBins, OfAOneStepChainIsOneBinOfEverything) {
    RunStatistics lengths;
    lengths.Add(1, 10);
    const std::vector<LengthBin> bins =
        LengthBins(lengths, ExactLengthLaw({{1.0}}, 1, 0.999L, 100));
    ASSERT_EQ(bins.size(), 1u);
    EXPECT_EQ(bins[0].first, 1u);
    EXPECT_EQ(bins[0].last, 1u);
    EXPECT_EQ(bins[0].experiments, 10u);
    EXPECT_EQ(bins[0].exactShare, 1.0L);
}

} // namespace
