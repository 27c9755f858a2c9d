#include "TransitionTable.h"

#include "Chain.h"
#include "Random.h"
#include "StateChoice.h"
#include "TextbookChains.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

namespace {

// The seeds where a table can go wrong: around every threshold, at the edges of every
// bucket and finer part, and of the smaller aligned blocks around each threshold, where
// finer tables of crowded buckets split; and a spread of others.
std::set<uint32_t> SeedsToTry(const std::vector<uint64_t>& thresholds) {
    std::set<uint32_t> seeds;
    auto near = [&seeds](uint64_t center, uint64_t reach) {
        for (uint64_t seed = center > reach ? center - reach : 0;
             seed <= center + reach && seed < GeneratorPeriod; ++seed)
            seeds.insert(static_cast<uint32_t>(seed));
    };
    for (const uint64_t threshold : thresholds) {
        near(threshold, 3);
        for (int bits = 3; bits <= 19; bits += 4) {
            const uint64_t block = threshold >> bits << bits;
            near(block, 1);
            near(block + (uint64_t{1} << bits), 1);
        }
    }
    for (uint64_t edge = 0; edge <= GeneratorPeriod; edge += uint64_t{1} << 19)
        near(edge, 1);
    for (uint64_t seed = 12345; seed < GeneratorPeriod; seed += 65537)
        seeds.insert(static_cast<uint32_t>(seed));
    return seeds;
}

// What the plain loop's draw does from `state`: the column its row walk chooses, restarting
// in state 0 with an absorption where that column ends an experiment (one ending state).
uint64_t PlainTally(const TMatrix& chain, const ChainPlan& plan, int state, uint32_t seed) {
    const int column =
        ChooseState(chain[state].data(), plan.lastPositive[state], SeedToUniform(seed));
    return plan.ending[column] ? TransitionTable::Tally(0, 1) : TransitionTable::Tally(column, 0);
}

class SelectingTable : public testing::TestWithParam<std::string> {};

// Both ways of settling a draw give the row walk's choice at every seed tried, on rows where
// the selecting table is the one the runs use.
TEST_P(SelectingTable, ChoosesAsTheRowWalkDoes) {
    const TMatrix chain = ThresholdsEverywhere(GetParam());
    const auto size = static_cast<int32_t>(chain.size());
    const ChainPlan plan = CheckChain(chain, size);
    const TransitionTable table(size, plan);
    ASSERT_TRUE(table.Selecting()) << "these rows are meant to be settled by the selecting table";
    const TransitionTable::Pointers tables = table.Tables();
    for (const int state : {0, 1, 57, 198}) {
        const uint64_t from = TransitionTable::Tally(state, 0);
        int wrong = 0;
        for (const uint32_t seed : SeedsToTry(plan.thresholds[state])) {
            const uint64_t expected = PlainTally(chain, plan, state, seed);
            const uint64_t selected = TransitionTable::NextSelecting(tables, from, seed);
            const uint64_t quick = TransitionTable::Next(tables, from, seed);
            if ((selected != expected || quick != expected) && ++wrong <= 3)
                ADD_FAILURE() << "state " << state << ", seed " << seed << ": the row walk gives "
                              << std::hex << expected << ", the selecting table " << selected
                              << ", the quick one " << quick;
        }
        EXPECT_EQ(wrong, 0) << "state " << state;
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, SelectingTable, testing::Values("random", "mixed", "tiny"));

// Rows of a few entries keep the quick table, whose draw is one addition for nearly every
// seed: the default chain, whose rows hold two or three thresholds each.
TEST(SelectingTable, IsNotBuiltForRowsOfAFewEntries) {
    const TMatrix chain = {{0.5, 0.2, 0.3, 0}, {0.5, 0, 0.3, 0.2}, {1, 0, 0, 0}, {1, 0, 0, 0}};
    const TransitionTable table(4, CheckChain(chain, 4));
    EXPECT_FALSE(table.Selecting());
}

} // namespace
