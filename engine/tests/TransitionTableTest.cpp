#include "TransitionTable.h"

#include "Chain.h"
#include "Random.h"
#include "StateChoice.h"
#include "TextbookChains.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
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

struct SmallChain {
    std::string name;
    TMatrix chain;
};

// Small chains with rows of every kind the register table must get right: rows of two and
// three choices, an entry too small for most seeds, a first entry of 0 (chosen by the seed 0
// alone), an entry no seed chooses, rows of the most thresholds, and the most states.
std::vector<SmallChain> SmallChains() {
    TMatrix edges = {{0, 0.5, 0.5, 0, 0},
                     {1e-300, 0, 0, 0, 1},
                     {0.25, 0.25, 0.25, 0.25, 0},
                     {0, 0, 0, 1e-9, 1 - 1e-9},
                     {0, 0, 0, 0, 1}};
    TMatrix mostThresholds = CyclicChain(7, 1);
    mostThresholds[5] = {0.25, 0.25, 0, 0, 0, 0, 0.25, 0.25};
    return {{"default", {{0.5, 0.2, 0.3, 0}, {0.5, 0, 0.3, 0.2}, {1, 0, 0, 0}, {1, 0, 0, 0}}},
            {"coin", Coin()},
            {"tiny entry", {{0.999999999, 1e-9}, {0, 1}}},
            {"edges", edges},
            {"three thresholds in 8 states", mostThresholds},
            {"16 states", CyclicChain(15, 1)}};
}

void PrintTo(const SmallChain& chain, std::ostream* out) {
    *out << chain.name;
}

class RegisterTableChoice : public testing::TestWithParam<SmallChain> {};

// The register table's lookups give the row walk's choice at every seed tried, from every
// state of the chain.
TEST_P(RegisterTableChoice, ChoosesAsTheRowWalkDoes) {
    const TMatrix& chain = GetParam().chain;
    const auto size = static_cast<int32_t>(chain.size());
    const ChainPlan plan = CheckChain(chain, size);
    const std::optional<RegisterTable> table = RegisterTable::For(size, plan);
    ASSERT_TRUE(table.has_value()) << "the chain is meant to fit the registers";
    for (int state = 0; state + 1 < size; ++state) {
        int wrong = 0;
        for (const uint32_t seed : SeedsToTry(plan.thresholds[state])) {
            const uint64_t expected = PlainTally(chain, plan, state, seed);
            const uint32_t outcome = table->Next(static_cast<uint32_t>(state), seed);
            const uint64_t found =
                outcome & RegisterTable::Absorbed
                    ? TransitionTable::Tally(static_cast<int>(outcome & ~RegisterTable::Absorbed),
                                             1)
                    : TransitionTable::Tally(static_cast<int>(outcome), 0);
            if (found != expected && ++wrong <= 3)
                ADD_FAILURE() << "state " << state << ", seed " << seed << ": the row walk gives "
                              << std::hex << expected << ", the register table " << found;
        }
        EXPECT_EQ(wrong, 0) << "state " << state;
    }
}

INSTANTIATE_TEST_SUITE_P(Chains, RegisterTableChoice, testing::ValuesIn(SmallChains()),
                         [](const testing::TestParamInfo<SmallChain>& info) {
                             std::string name = info.param.name;
                             std::replace(name.begin(), name.end(), ' ', '_');
                             return name;
                         });

// Only chains of one ending state whose outcomes fit the registers get the table.
TEST(RegisterTable, IsBuiltOnlyWhereTheOutcomesFit) {
    TMatrix fourThresholds = {{0.2, 0.2, 0.2, 0.2, 0.2},
                              {0, 1, 0, 0, 0},
                              {0, 0, 1, 0, 0},
                              {0, 0, 0, 1, 0},
                              {0, 0, 0, 0, 1}};
    // Nine states with three thresholds in a row: 36 outcomes.
    TMatrix nineStates = CyclicChain(8, 1);
    nineStates[1] = {0.25, 0, 0.25, 0.25, 0.25, 0, 0, 0, 0};
    // Eight states with three thresholds in a row: 32 outcomes, the most.
    TMatrix eightStates = CyclicChain(7, 1);
    eightStates[1] = {0.25, 0, 0.25, 0.25, 0.25, 0, 0, 0};
    const struct {
        const char* name;
        TMatrix chain;
        bool built;
    } cases[] = {
        {"the coin", Coin(), true},
        {"a ring of 15 and the end", CyclicChain(15, 1), true},
        {"a ring of 16 and the end", CyclicChain(16, 1), false},
        {"the gambler's ruin, two ending states", GamblersRuin(), false},
        {"a row of four thresholds", fourThresholds, false},
        {"nine states, three thresholds", nineStates, false},
        {"eight states, three thresholds", eightStates, true},
    };
    for (const auto& [name, chain, built] : cases) {
        const auto size = static_cast<int32_t>(chain.size());
        const ChainPlan plan = CheckChain(chain, size);
        EXPECT_EQ(RegisterTable::For(size, plan).has_value(), built) << name;
        EXPECT_EQ(TransitionTable(size, plan).Registers() != nullptr, built) << name;
    }
}

} // namespace
