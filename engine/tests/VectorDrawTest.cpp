// The AVX-512 draws the fast run takes, run themselves, against the choice each row's
// thresholds give: every seed within 16 of each threshold and of each bucket's edge, in every
// lane. (engine_bench's GatheredDrawEverySeed and RegisterDrawEverySeed check all 2^32.)
#include "VectorDraws.h"

#include "DefaultChain.h"
#include "TextbookChains.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

// The first seed of each block of 16 that puts a seed of interest in every lane: each
// threshold of the row and, where `bucketEdges`, each edge between the table's buckets, and
// the period's first and last seeds.
std::vector<uint32_t> BlockStarts(const ChainPlan& plan, int row, bool bucketEdges) {
    std::vector<uint64_t> seeds = {0, (uint64_t{1} << 32) - 1};
    for (const uint64_t threshold : plan.thresholds[static_cast<size_t>(row)])
        if (threshold < (uint64_t{1} << 32))
            seeds.push_back(threshold);
    if (bucketEdges)
        for (uint64_t edge = 0; edge < (uint64_t{1} << 32);
             edge += uint64_t{1} << (32 - TransitionTable::BucketBits))
            seeds.push_back(edge);
    std::vector<uint32_t> starts;
    for (const uint64_t seed : seeds)
        for (int lane = 0; lane < WideGroup; ++lane)
            starts.push_back(static_cast<uint32_t>(seed - static_cast<uint64_t>(lane)));
    return starts;
}

// Each lane of each draw from `row` against what `expected` says of the column chosen: the
// count of lanes that differ, and the first few, written out.
template <typename Draw, typename Expected>
std::string Differing(const ChainPlan& plan, int row, bool bucketEdges, const Draw& draw,
                      const Expected& expected) {
    std::ostringstream shown;
    int differing = 0;
    for (const uint32_t first : BlockStarts(plan, row, bucketEdges)) {
        uint64_t lanes[WideGroup];
        draw(first, lanes);
        for (int lane = 0; lane < WideGroup; ++lane) {
            const uint32_t seed = first + static_cast<uint32_t>(lane);
            const uint64_t wanted = expected(ChosenColumn(plan, row, seed));
            if (lanes[lane] != wanted && ++differing <= 3)
                shown << "row " << row << ", seed " << seed << ", lane " << lane << ": 0x"
                      << std::hex << lanes[lane] << " for 0x" << wanted << std::dec << "; ";
        }
    }
    return differing == 0 ? "" : std::to_string(differing) + " lanes differ: " + shown.str();
}

} // namespace

// Rows full of thresholds, as the selecting table is built for: random, crowded into their
// last buckets, and runs of tiny entries a few seeds apart.
TEST(VectorDraw, TheGatheredDrawChoosesAsTheRowAtEveryThresholdInEveryLane) {
    if (!ProcessorHas(DrawPath::Gathers))
        GTEST_SKIP() << "this processor has no AVX-512: the gathered draw is never taken here";
    for (const char* kind : {"random", "mixed", "tiny"}) {
        SCOPED_TRACE(kind);
        const TMatrix chain = ThresholdsEverywhere(kind);
        const auto size = static_cast<int32_t>(chain.size());
        const ChainPlan plan = CheckChain(chain, size);
        const TransitionTable table(size, plan);
        ASSERT_TRUE(table.Selecting());
        const GatheredWalks walks(table);
        for (int row = 0; row + 1 < size; ++row)
            EXPECT_EQ(Differing(
                          plan, row, row < 4,
                          [&](uint32_t first, uint64_t(&lanes)[WideGroup]) {
                              GatheredDraw(walks, row, first, lanes);
                          },
                          [&](int column) { return GatheredExpected(plan, column); }),
                      "");
    }
}

// The small chains drawn from registers, with one to four ending states, each counted where
// the runner counts them, and a row of an entry near the generator's resolution.
TEST(VectorDraw, TheRegisterDrawChoosesAsTheRowAtEveryThresholdInEveryLane) {
    if (!ProcessorHas(DrawPath::Registers))
        GTEST_SKIP() << "this processor has no AVX-512: the register draw is never taken here";
    // Three ending states: state 0 is kept, goes on to 1 or ends in the first; state 1 goes
    // back to 0 or ends in one of the others. (Four ending states and their restart states
    // leave too few outcomes for any row of more than two choices.)
    const TMatrix threeEndings = {{1.0 / 3, 1.0 / 3, 1.0 / 3, 0, 0},
                                  {1.0 / 3, 0, 0, 1.0 / 3, 1.0 / 3},
                                  {0, 0, 1, 0, 0},
                                  {0, 0, 0, 1, 0},
                                  {0, 0, 0, 0, 1}};
    const std::vector<std::pair<std::string, TMatrix>> chains = {
        {"default", DefaultChain()},
        {"tiny entry", {{0.999999999, 1e-9}, {0, 1}}},
        {"coin", Coin()},
        {"ring of 15", CyclicChain(15, 1)},
        {"ring of 16, its end past the registers", CyclicChain(16, 1)},
        {"gambler's ruin", GamblersRuin()},
        {"drunkard's walk", DrunkardsWalk()},
        {"three ending states", threeEndings},
        {"default with 13 states no walk reaches", WithUnreachableStates(DefaultChain(), 13)},
        {"ring of six ending in any of four: four thresholds", RingWithEndings(6, 4)},
        {"ring of six ending in any of three", RingWithEndings(6, 3)},
    };
    for (const auto& [name, chain] : chains) {
        SCOPED_TRACE(name);
        const auto size = static_cast<int32_t>(chain.size());
        const ChainPlan plan = CheckChain(chain, size);
        const TransitionTable table(size, plan);
        ASSERT_NE(table.Registers(), nullptr);
        for (const bool endingsCounted : {false, true})
            WithRegisterWalks(table, endingsCounted, [&](const auto& walks) {
                for (int row = 0; row < size; ++row) {
                    if (plan.thresholds[static_cast<size_t>(row)].empty())
                        continue; // a row the run never reads
                    EXPECT_EQ(Differing(
                                  plan, row, true,
                                  [&](uint32_t first, uint64_t(&lanes)[WideGroup]) {
                                      RegisterDraw(walks, row, first, lanes);
                                  },
                                  [&](int column) {
                                      uint64_t wanted =
                                          RegisterExpected(plan, *table.Registers(), column);
                                      // Only the counted endings show.
                                      if (!endingsCounted || table.Registers()->endings == 1)
                                          wanted &= ~(uint64_t{0x7FFFFFFF} << 32) | EndedBit;
                                      return wanted;
                                  }),
                              "")
                        << (endingsCounted ? "endings counted" : "endings not counted");
                }
            });
    }
}
