#include "Chain.h"

#include "ChainError.h"
#include "DefaultChain.h"
#include "Experiments.h"
#include "Random.h"
#include "Resolution.h"
#include "TextbookChains.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

struct Refused {
    const char* what;
    TMatrix matrix;
    int32_t size;
    ChainFault fault;
    int row, column; // counted from 0; -1 where the fault names none
};

// Each refusal comes before the first draw: the generator is left exactly where it was.
TEST(CheckChain, RefusesMatricesTheRunCannotFinishOrWouldReadWrongly) {
    const double inf = INFINITY;
    const Refused cases[] = {
        {"no state", {}, 0, ChainFault::NoStates, -1, -1},
        {"negative size", {}, -3, ChainFault::NoStates, -1, -1},
        {"negative entry",
         {{0.5, 0.5, 0}, {0.2, -0.1, 0.9}, {0, 0, 1}},
         3,
         ChainFault::NegativeEntry,
         1,
         1},
        {"infinite entry",
         {{0.5, 0.5, 0}, {0.5, 0, inf}, {0, 0, 1}},
         3,
         ChainFault::NonFiniteEntry,
         1,
         2},
        {"not a number",
         {{NAN, 0.5, 0.5}, {0, 0, 1}, {0, 0, 1}},
         3,
         ChainFault::NonFiniteEntry,
         0,
         0},
        {"default rows cut to three",
         {{0.5, 0.2, 0.3}, {0.5, 0, 0.3}, {1, 0, 0}},
         3,
         ChainFault::RowSum,
         1,
         -1},
        {"the one state's row is read", {{0.5}}, 1, ChainFault::RowSum, 0, -1},
        // A closed class of two states: a state whose own entry is 1 would end the
        // experiment instead.
        {"the start leads only into a closed class",
         {{0.5, 0.5, 0, 0}, {0, 0, 1, 0}, {0, 1, 0, 0}, {0, 0, 0, 1}},
         4,
         ChainFault::Trap,
         0,
         -1},
        {"the start cannot end", {{0.5, 0.5, 0}, {1, 0, 0}, {0, 0, 1}}, 3, ChainFault::Trap, 0, -1},
        // 1e-12 is below the generator's resolution, 2^-32: no draw chooses it.
        {"an exit too small for any draw",
         {{0.5, 0.25, 0.25}, {0, 1 - 1e-12, 1e-12}, {0, 0, 1}},
         3,
         ChainFault::BelowResolution,
         1,
         2},
        // The matrix ends, with 1E-10 a step; the generator, whose draws come in steps of
        // 2^-32 ≈ 2.3E-10, never draws that entry.
        {"the only way to the end below the generator's resolution",
         {{1 - 1e-10, 1e-10}, {0, 1}},
         2,
         ChainFault::BelowResolution,
         0,
         1},
        // States 1 and 2 keep each other; only the draw of 0 would lead back to state 0, once
        // a period, and that counts for nothing.
        {"a trap left only by the draw of 0",
         {{0.5, 0.25, 0, 0.25}, {0, 0, 1, 0}, {0, 1, 0, 0}, {0, 0, 0, 1}},
         4,
         ChainFault::Trap,
         1,
         -1},
    };
    for (const auto& c : cases) {
        GeneratorSeed = 12345;
        try {
            RunExperiments(c.matrix, c.size, 10);
            ADD_FAILURE() << c.what << ": accepted";
        } catch (const EChainError& e) {
            EXPECT_EQ(e.Fault, c.fault) << c.what;
            EXPECT_EQ(e.Row, c.row) << c.what;
            EXPECT_EQ(e.Column, c.column) << c.what;
        }
        EXPECT_EQ(GeneratorSeed, 12345u) << c.what;
    }
}

TEST(CheckChain, ReportsTheSumOfTheRowItRefuses) {
    const struct {
        TMatrix matrix;
        long double sum;
    } cases[] = {
        {{{0.5, 0.2, 0.3}, {0.5, 0, 0.3}, {1, 0, 0}}, 0.5L + static_cast<long double>(0.3)},
        {{{0.5, 0.5 + 2e-9}, {1, 0}}, 0.5L + static_cast<long double>(0.5 + 2e-9)},
    };
    for (const auto& c : cases) {
        try {
            RunExperiments(c.matrix, static_cast<int32_t>(c.matrix.size()), 10);
            ADD_FAILURE() << "accepted";
        } catch (const EChainError& e) {
            EXPECT_EQ(e.Fault, ChainFault::RowSum);
            EXPECT_EQ(e.Sum, c.sum);
        }
    }
}

TEST(CheckChain, IgnoresRowsTheRunNeverReads) {
    GeneratorSeed = 0;
    const double nan = NAN;
    // State 2 is unreachable from state 0, and the last state's row is never read.
    const TMatrix chain = {
        {0.5, 0, 0, 0.5}, {0.5, 0, 0, 0.5}, {nan, -1, 7, 0}, {nan, nan, nan, nan}};
    EXPECT_NO_THROW(RunExperiments(chain, 4, 100));
    // Only the top-left square of a larger matrix counts.
    TMatrix wide = DefaultChain();
    for (auto& row : wide)
        row.push_back(-5);
    GeneratorSeed = 0;
    EXPECT_EQ(RunExperiments(wide, 4, 100), 3371.0L / 100);
}

// A row that sums to 1 only within the tolerance, either side, is run as it stands: the fast
// run gives the plain loop's mean and seed to the last bit, and both lie within four standard
// errors of the exact mean. Each transition leaves state 0 with 0,5: T is geometric, with
// mean 2 and standard deviation √2.
TEST(CheckChain, AcceptsRowsWithinTheTolerance) {
    constexpr int32_t Experiments = 100000;
    for (const double second : {0.5 - 5e-10, 0.5 + 5e-10}) {
        const TMatrix chain = {{0.5, second}, {1, 0}};
        GeneratorSeed = 0;
        const long double plain = RunExperimentsPlain(chain, 2, Experiments);
        const uint32_t plainSeed = GeneratorSeed;
        GeneratorSeed = 0;
        EXPECT_EQ(RunExperiments(chain, 2, Experiments), plain) << second;
        EXPECT_EQ(GeneratorSeed, plainSeed) << second;
        EXPECT_NEAR(static_cast<double>(plain), 2.0, 4 * std::sqrt(2.0 / Experiments)) << second;
    }
}

// The fewest transitions an experiment can take, along the entries the draws choose.
TEST(ShortestExperiment, IsTheShortestPathTheDrawsCanTakeToAnEnd) {
    const struct {
        const char* what;
        TMatrix matrix;
        uint64_t shortest;
    } cases[] = {
        {"the default chain: 1, 2, 4", DefaultChain(), 2},
        {"a coin", Coin(), 1},
        {"the gambler's ruin: straight into ruin", GamblersRuin(), 1},
        {"a ring of three", CyclicChain(3, 1), 3},
        {"three classes of two", CyclicChain(3, 2), 3},
        {"a fair walk on 12 states", FairWalk(12), 11},
        {"a first state that ends", {{1, 0}, {0, 1}}, 1},
        {"one state", {{1}}, 1},
        // 1E-12 is below the generator's resolution: no draw takes the shortcut.
        {"a shortcut no draw takes", {{0, 1 - 1e-12, 1e-12}, {0, 0, 1}, {0, 0, 1}}, 2},
    };
    for (const auto& c : cases) {
        const ChainPlan plan = CheckChain(c.matrix, static_cast<int32_t>(c.matrix.size()));
        EXPECT_EQ(ShortestExperiment(plan), c.shortest) << c.what;
        // No experiment of a run is shorter, and some take that very length.
        RunStatistics lengths;
        GeneratorSeed = 0;
        RunExperiments(c.matrix, static_cast<int32_t>(c.matrix.size()), 100000, {}, &lengths);
        size_t shortestSeen = 0;
        while (lengths.lengthCounts[shortestSeen] == 0)
            ++shortestSeen;
        EXPECT_EQ(shortestSeen, c.shortest) << c.what;
    }
}

// An entry of 1E-9 is drawn as a whole number of the 2^32 seeds, 4 or 5 of them: its share
// is off by 7 % or 16 %, and the estimate settles there, not at the exact mean 1E9.
TEST(CoarseEntries, NamesEntriesTheGeneratorCannotDrawAsTheyAre) {
    const TMatrix tiny = {{1 - 1e-9, 1e-9}, {0, 1}};
    const std::vector<CoarseEntry> coarse = CoarseEntries(tiny, CheckChain(tiny, 2));
    ASSERT_EQ(coarse.size(), 1u);
    EXPECT_EQ(coarse[0].row, 0);
    EXPECT_EQ(coarse[0].column, 1);
    EXPECT_EQ(coarse[0].probability, 1e-9);
    const long double seeds = coarse[0].share * 0x1p32L;
    EXPECT_TRUE(seeds == 4 || seeds == 5) << static_cast<double>(seeds);
    // Entries of 1E-6 and up are drawn within 1 %, as are the default chain's.
    const TMatrix fine = {{1 - 1e-6, 1e-6}, {0, 1}};
    EXPECT_TRUE(CoarseEntries(fine, CheckChain(fine, 2)).empty());
    EXPECT_TRUE(CoarseEntries(DefaultChain(), CheckChain(DefaultChain(), 4)).empty());
}

} // namespace
