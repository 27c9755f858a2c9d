// The AVX-512 draws of the fast run themselves, 16 walks at a time from one row, and what the
// row's thresholds say each should give: for VectorDrawTest, around every threshold and bucket
// edge, and for the benchmarks that check every one of the 2^32 seeds (engine_bench).
#pragma once

#include "Chain.h"
#include "DrawPath.h"
#include "RegisterTable.h"
#include "StateChoice.h"
#include "TransitionTable.h"

// The fast run's own headers, written for FastRun.cpp, which calls every function they
// define; here only the draws are.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#include "GatheredWalks.h"
#include "RegisterWalks.h"
#pragma GCC diagnostic pop

#include <algorithm>
#include <cstdint>
#include <immintrin.h>
#include <vector>

namespace {

// The column the row's thresholds choose for `seed`, as the row walk chooses it.
int ChosenColumn(const ChainPlan& plan, int row, uint64_t seed) {
    return ChoiceForSeed(plan.thresholds[static_cast<size_t>(row)], seed);
}

// The seeds first, first + 1, … first + 15, a lane each.
__attribute__((target("avx512f"))) inline __m512i SeedsFrom(uint32_t first) {
    return _mm512_add_epi32(
        _mm512_set1_epi32(static_cast<int>(first)),
        _mm512_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15));
}

// Where an ended experiment shows in a lane's result: above every tally and outcome.
constexpr uint64_t EndedBit = uint64_t{1} << 63;

// The selecting table's 16 walks, all in `row`, lane k drawing seed first + k: each lane's
// tally after the draw, with EndedBit where the draw says it ended an experiment.
__attribute__((target("avx512f"))) inline void
GatheredDraw(const GatheredWalks& walks, int row, uint32_t first, uint64_t (&lanes)[WideGroup]) {
    alignas(64) uint64_t tallies[WideGroup];
    std::fill(std::begin(tallies), std::end(tallies), TransitionTable::Tally(row, 0));
    GatheredWalks::Group group = GatheredWalks::Load(tallies);
    const __mmask16 ended = walks.Draw(group, SeedsFrom(first));
    GatheredWalks::Store(group, tallies);
    for (int lane = 0; lane < WideGroup; ++lane)
        lanes[lane] = tallies[lane] | ((ended >> lane) & 1 ? EndedBit : 0);
}

// What a lane drawing `column` from a row should give there: one ending state, in which an
// experiment restarts in state 0.
uint64_t GatheredExpected(const ChainPlan& plan, int column) {
    return plan.ending[static_cast<size_t>(column)] ? TransitionTable::Tally(0, 1) | EndedBit
                                                    : TransitionTable::Tally(column, 0);
}

// The walks drawn from registers, the same way: each lane's outcome (the state, or
// RegisterTable::Absorbed with the restart state where the draw ended an experiment), with bit
// 31 + k set where the lane counted an experiment ended in the k-th ending state or a later
// one (k from 1, with several ending states), and EndedBit where the draw says it ended one.
template <typename Walks>
__attribute__((target("avx512f"))) void RegisterDraw(const Walks& walks, int row, uint32_t first,
                                                     uint64_t (&lanes)[WideGroup]) {
    alignas(64) uint64_t tallies[WideGroup];
    std::fill(std::begin(tallies), std::end(tallies), TransitionTable::Tally(row, 0));
    typename Walks::Group group = Walks::Load(tallies);
    const __mmask16 ended = walks.Draw(group, SeedsFrom(first));
    alignas(64) uint32_t outcomes[WideGroup];
    _mm512_store_si512(outcomes, group.states);
    uint32_t later[Walks::Compared > 0 ? Walks::Compared : 1][WideGroup] = {};
    Walks::StoreLaterEndings(group, later);
    for (int lane = 0; lane < WideGroup; ++lane) {
        lanes[lane] = outcomes[lane] | ((ended >> lane) & 1 ? EndedBit : 0);
        for (int k = 1; k <= Walks::Compared; ++k)
            lanes[lane] |= uint64_t{later[k - 1][lane]} << (31 + k);
    }
}

uint64_t RegisterExpected(const ChainPlan& plan, const RegisterTable& registers, int column) {
    if (!plan.ending[static_cast<size_t>(column)])
        return static_cast<uint64_t>(column);
    // Ending states are counted in row order; each has its restart state where there are
    // several.
    const auto ending =
        static_cast<int>(std::count(plan.ending.begin(), plan.ending.begin() + column, true));
    uint64_t expected =
        RegisterTable::Absorbed |
        static_cast<uint64_t>(registers.endings > 1 ? registers.firstRestart + ending : 0) |
        EndedBit;
    for (int k = 1; k <= ending; ++k)
        expected |= uint64_t{1} << (31 + k);
    return expected;
}

// Calls draw(walks) with the RegisterWalks of the table's own count of thresholds, its own
// layout of outcomes and, where `endingsCounted`, of ending states (as the runner takes them
// where lengths are noted).
template <int Thresholds, bool Strided, typename Draw>
void WithRegisterWalksLaidOut(const TransitionTable& table, bool endingsCounted, const Draw& draw) {
    switch (endingsCounted ? table.Registers()->endings : 1) {
    case 1:
        return draw(RegisterWalks<Thresholds, 1, Strided>(table));
    case 2:
        return draw(RegisterWalks<Thresholds, 2, Strided>(table));
    case 3:
        return draw(RegisterWalks<Thresholds, 3, Strided>(table));
    default:
        return draw(RegisterWalks<Thresholds, 4, Strided>(table));
    }
}

template <int Thresholds, typename Draw>
void WithRegisterWalksOf(const TransitionTable& table, bool endingsCounted, const Draw& draw) {
    if (table.Registers()->strided)
        WithRegisterWalksLaidOut<Thresholds, true>(table, endingsCounted, draw);
    else
        WithRegisterWalksLaidOut<Thresholds, false>(table, endingsCounted, draw);
}

template <typename Draw>
void WithRegisterWalks(const TransitionTable& table, bool endingsCounted, const Draw& draw) {
    static_assert(RegisterTable::MostThresholds == 4 && RegisterTable::MostEndings == 4);
    switch (table.Registers()->thresholdCount) {
    case 0:
        return WithRegisterWalksOf<0>(table, endingsCounted, draw);
    case 1:
        return WithRegisterWalksOf<1>(table, endingsCounted, draw);
    case 2:
        return WithRegisterWalksOf<2>(table, endingsCounted, draw);
    case 3:
        return WithRegisterWalksOf<3>(table, endingsCounted, draw);
    default:
        return WithRegisterWalksOf<4>(table, endingsCounted, draw);
    }
}

} // namespace
