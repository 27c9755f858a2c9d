#include "Experiments.h"

#include "ChainError.h"
#include "DefaultChain.h"
#include "Exceptions.h"
#include "Random.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Every test starts from a fresh generator, as the program does after a start.
class FreshGenerator : public ::testing::Test {
protected:
    void SetUp() override { GeneratorSeed = 0; }
};

TEST_F(FreshGenerator, DrawsTheFixedSequence) {
    EXPECT_EQ(NextUniform(), 0x1p-32);
    EXPECT_EQ(NextUniform(), (134775813.0 + 1) * 0x1p-32);
    EXPECT_EQ(GeneratorSeed, 134775814u);
}

TEST_F(FreshGenerator, DefaultChainGivesTheKnownMeansRunAfterRun) {
    const TMatrix chain = DefaultChain();
    EXPECT_EQ(RunExperiments(chain, 4, 100), 3371.0L / 100);
    EXPECT_EQ(RunExperiments(chain, 4, 100), 3649.0L / 100);
    EXPECT_EQ(RunExperiments(chain, 4, 100), 435.0L / 10);
}

TEST_F(FreshGenerator, SingleExperimentsTakeTheKnownNumbersOfTransitions) {
    const TMatrix chain = DefaultChain();
    for (long double steps : {22.0L, 35.0L, 10.0L, 13.0L, 10.0L})
        EXPECT_EQ(RunExperiments(chain, 4, 1), steps);
}

TEST_F(FreshGenerator, AThousandExperimentsGiveTheKnownMean) {
    EXPECT_EQ(RunExperiments(DefaultChain(), 4, 1000), 40122.0L / 1000);
}

TEST_F(FreshGenerator, LongRunsApproachTheExactMean) {
    EXPECT_NEAR(static_cast<double>(RunExperiments(DefaultChain(), 4, 200000)), 39.0, 0.3);
}

TEST_F(FreshGenerator, OneStateChainTakesOneTransitionPerExperiment) {
    uint32_t sevenDrawsLater = 0;
    for (int draw = 0; draw < 7; ++draw)
        sevenDrawsLater = NextSeed(sevenDrawsLater);
    for (const bool plain : {true, false}) {
        GeneratorSeed = 0;
        EXPECT_EQ(plain ? RunExperimentsPlain({{1.0}}, 1, 7) : RunExperiments({{1.0}}, 1, 7), 1.0L)
            << (plain ? "plain" : "fast");
        EXPECT_EQ(GeneratorSeed, sevenDrawsLater) << (plain ? "plain" : "fast");
    }
}

TEST_F(FreshGenerator, ARowHoldingOneSendsEveryTransitionToItsColumn) {
    // 0 → 2 → 1 → 3, three transitions every time, whatever the draws.
    const TMatrix chain = {{0, 0, 1, 0}, {0, 0, 0, 1}, {0, 1, 0, 0}, {0, 0, 0, 0}};
    EXPECT_EQ(RunExperiments(chain, 4, 1000), 3.0L);
}

TEST_F(FreshGenerator, ZeroExperimentsFailWithoutDrawing) {
    const TMatrix chain = DefaultChain();
    try {
        RunExperiments(chain, 4, 0);
        ADD_FAILURE() << "no error";
    } catch (const EInvalidOp& e) {
        EXPECT_EQ(e.Message, "Invalid floating point operation");
    }
    EXPECT_EQ(GeneratorSeed, 0u);
    EXPECT_EQ(RunExperiments(chain, 4, 100), 3371.0L / 100);
}

TEST_F(FreshGenerator, ANegativeCountGivesNegativeZeroWithoutDrawing) {
    const long double mean = RunExperiments(DefaultChain(), 4, -5);
    EXPECT_EQ(mean, 0.0L);
    EXPECT_TRUE(std::signbit(mean));
    EXPECT_EQ(GeneratorSeed, 0u);
}

TEST_F(FreshGenerator, APreparedChainRunsAsTheMatrixDoesPressAfterPress) {
    const TMatrix chain = DefaultChain();
    const PreparedChain prepared(chain, 4);
    RunStatistics lengths;
    EXPECT_EQ(RunExperiments(prepared, 100), 3371.0L / 100);
    EXPECT_EQ(RunExperiments(prepared, 100, {}, &lengths), 3649.0L / 100);
    EXPECT_EQ(lengths.stepTotal, 3649u);
    EXPECT_EQ(RunExperiments(prepared, 100), 435.0L / 10);
    EXPECT_THROW(RunExperiments(prepared, 0), EInvalidOp);
}

TEST_F(FreshGenerator, PreparingRefusesTheMatrixTheRunWouldRefuse) {
    // States 1 and 2 send the walk to each other for ever: the last state is out of reach.
    const TMatrix trapped = {{0, 1, 0, 0}, {0, 0, 1, 0}, {0, 1, 0, 0}, {0, 0, 0, 1}};
    EXPECT_THROW(PreparedChain(trapped, 4), EChainError);
    EXPECT_EQ(GeneratorSeed, 0u);
}

// Past the states the fast run's table keys, a size is refused before the matrix is read: no
// row of it need exist, and no draw is taken.
TEST_F(FreshGenerator, ASizeBeyondTheTableIsARangeErrorBeforeTheMatrixIsRead) {
    const TMatrix none;
    for (const int32_t size : {PreparedChain::MostStates + 1, INT32_MAX}) {
        EXPECT_THROW(PreparedChain(none, size), ERangeError) << size;
        try {
            RunExperiments(none, size, 10);
            ADD_FAILURE() << size << ": accepted";
        } catch (const ERangeError& e) {
            EXPECT_EQ(e.Message, "Range check error") << size;
        }
        EXPECT_EQ(GeneratorSeed, 0u) << size;
    }
}

// State 0 moves to row 2 or row 3 with 0,5 each, both ending states: every experiment takes
// one draw, which ends it in row 2 exactly when it is at most 0,5 (a draw of 0 picks state 0
// and the experiment goes on). The counts follow the draws, by both runs, in row order.
TEST_F(FreshGenerator, CountsWhereEachExperimentEndedInRowOrder) {
    const TMatrix fork = {{0, 0.5, 0.5}, {0, 1, 0}, {0, 0, 1}};
    uint64_t inRow2 = 0;
    uint64_t inRow3 = 0;
    for (uint32_t seed = 0, experiments = 0; experiments < 100000;) {
        seed = NextSeed(seed);
        const double draw = SeedToUniform(seed);
        if (draw == 0)
            continue;
        ++(draw <= 0.5 ? inRow2 : inRow3);
        ++experiments;
    }
    for (const bool plain : {true, false}) {
        GeneratorSeed = 0;
        RunStatistics statistics;
        if (plain)
            RunExperimentsPlain(fork, 3, 100000, &statistics);
        else
            RunExperiments(fork, 3, 100000, {}, &statistics);
        EXPECT_EQ(statistics.endingCounts, (std::vector<uint64_t>{inRow2, inRow3}))
            << (plain ? "plain" : "fast");
    }
}

} // namespace
