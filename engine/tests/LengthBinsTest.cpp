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
    EXPECT_EQ(experiments + lengths.longerCount, lengths.experiments);
    EXPECT_NEAR(static_cast<double>(exact), 1.0, 1e-12);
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
