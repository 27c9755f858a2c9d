#include "TransitionTable.h"

#include "Chain.h"
#include "DefaultChain.h"
#include "Endings.h"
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
    // Three ending states, the first of them before the states that go on, and three
    // restart states' rows beside state 0's.
    const TMatrix threeEndings = {{0.2, 0.4, 0.4, 0, 0},
                                  {0, 1, 0, 0, 0},
                                  {0.5, 0, 0, 0.3, 0.2},
                                  {0, 0, 0, 1, 0},
                                  {0, 0, 0, 0, 1}};
    TMatrix mostThresholds = CyclicChain(7, 1);
    mostThresholds[5] = {0.25, 0.25, 0, 0, 0, 0, 0.25, 0.25};
    return {{"default", {{0.5, 0.2, 0.3, 0}, {0.5, 0, 0.3, 0.2}, {1, 0, 0, 0}, {1, 0, 0, 0}}},
            {"coin", Coin()},
            {"tiny entry", {{0.999999999, 1e-9}, {0, 1}}},
            {"edges", edges},
            {"three thresholds in 8 states", mostThresholds},
            {"16 states", CyclicChain(15, 1)},
            {"gamblers ruin", GamblersRuin()},
            {"three ending states", threeEndings},
            {"ring of six ending in any of four", RingWithEndings(6, 4)}};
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
    const std::vector<int> places = EndingPlaces(plan.ending);
    const bool severalEndings = EndingCount(plan.ending) > 1;
    // Every state a walk can stand in: those that do not end, and the restart states, which
    // draw as state 0.
    for (int state = 0; state < table->states; ++state) {
        if (state < size && plan.ending[state])
            continue;
        const int row = state < size ? state : 0;
        int wrong = 0;
        for (const uint32_t seed : SeedsToTry(plan.thresholds[row])) {
            const int column =
                ChooseState(chain[row].data(), plan.lastPositive[row], SeedToUniform(seed));
            const uint32_t expected =
                !plan.ending[column]
                    ? static_cast<uint32_t>(column)
                    : RegisterTable::Absorbed |
                          static_cast<uint32_t>(severalEndings ? size + places[column] : 0);
            const uint32_t found = table->Next(static_cast<uint32_t>(state), seed);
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
    // One ending state: only its row of six choices keeps it out.
    TMatrix fiveThresholds = {{0.2, 0.2, 0.2, 0.2, 0.1, 0.1},
                              {1, 0, 0, 0, 0, 0},
                              {1, 0, 0, 0, 0, 0},
                              {1, 0, 0, 0, 0, 0},
                              {1, 0, 0, 0, 0, 0},
                              {0, 0, 0, 0, 0, 1}};
    TMatrix fiveEndings(6, std::vector<double>(6, 0.0));
    fiveEndings[0] = {0.5, 0.1, 0.1, 0.1, 0.1, 0.1};
    for (int state = 1; state < 6; ++state)
        fiveEndings[state][state] = 1;
    // A ring of 13 with an ending state beside the last: 17 states with the restart states.
    TMatrix fifteenStates = CyclicChain(14, 1);
    fifteenStates[5] = std::vector<double>(15, 0.0);
    fifteenStates[5][5] = 1;
    // `rows` states each moving to the first, to two others or to the end, alike: three
    // thresholds in every row, four outcomes (a row whose first entry is 0 has one more: seed
    // 0 chooses the first state).
    const auto fourWays = [](int rows) {
        TMatrix chain(static_cast<size_t>(rows + 1), std::vector<double>(rows + 1, 0.0));
        for (int state = 0; state < rows; ++state) {
            chain[state][0] = 0.25;
            chain[state][1 + state % (rows - 1)] = 0.25;
            chain[state][1 + (state + 1) % (rows - 1)] = 0.25;
            chain[state][rows] = 0.25;
        }
        chain[rows][rows] = 1;
        return chain;
    };
    const struct {
        const char* name;
        TMatrix chain;
        bool built;
    } cases[] = {
        {"the coin", Coin(), true},
        {"a ring of 15 and the end", CyclicChain(15, 1), true},
        // With one ending state, the states past the last a walk stands in take no row: the
        // end, and states no walk reaches.
        {"a ring of 16 and the end", CyclicChain(16, 1), true},
        {"a ring of 17 and the end", CyclicChain(17, 1), false},
        {"the default chain and 13 states no walk reaches",
         WithUnreachableStates(DefaultChain(), 13), true},
        {"the gambler's ruin, two ending states", GamblersRuin(), true},
        {"five ending states", fiveEndings, false},
        {"15 states and two restart states", fifteenStates, false},
        {"a row of five thresholds", fiveThresholds, false},
        // Each row's outcomes count, not the most of any row's times the states.
        {"eight rows of four outcomes: 32, the most", fourWays(8), true},
        {"nine rows of four outcomes: 36", fourWays(9), false},
        {"a ring of six ending in any of three: 15 outcomes", RingWithEndings(6, 3), true},
        {"a ring of six ending in any of four: 18 outcomes", RingWithEndings(6, 4), true},
    };
    for (const auto& [name, chain, built] : cases) {
        const auto size = static_cast<int32_t>(chain.size());
        const ChainPlan plan = CheckChain(chain, size);
        EXPECT_EQ(RegisterTable::For(size, plan).has_value(), built) << name;
        EXPECT_EQ(TransitionTable(size, plan).Registers() != nullptr, built) << name;
    }
}

} // namespace
