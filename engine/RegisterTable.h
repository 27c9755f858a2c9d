#pragma once

#include "Chain.h"

#include <cstdint>
#include <optional>

// A small chain's choices, few enough to be held in a processor's vector registers, so that
// many walks draw at once with no load from memory (the fast run's AdvanceWide): a row's
// choice is the number of its thresholds at or below the seed, and that count and the state
// pick the outcome.
//
// Built for chains of at most MostEndings ending states whose states, with a restart state
// for each ending state where there are several (as the TransitionTable keys them), number at
// most MostStates (with one ending state, those up to the last whose row the run reads: states
// no walk reaches do not count); whose rows change their choice at most MostThresholds times along
// the seeds; and whose outcomes, a row's for each count, fit MostOutcomes entries. The textbooks'
// small chains do: the default chain (four states, at most two thresholds a row), a coin, a
// ring of up to 16 states, the gambler's ruin and the drunkard's walk (two ending states).
// Each row's thresholds are the seeds where its choice changes, found from the same
// thresholds as the TransitionTable's, so Next gives its answer for every seed.
struct RegisterTable {
    static constexpr int MostStates = 16;
    static constexpr int MostThresholds = 3;
    static constexpr int MostOutcomes = 32;
    static constexpr int MostEndings = 4;
    // Set in an outcome when its draw ended an experiment; the walk then stands in state 0,
    // or with several ending states in the restart state of the one it entered.
    static constexpr uint32_t Absorbed = 0x8000;

    // Nothing where the chain does not fit.
    static std::optional<RegisterTable> For(int32_t matrixSize, const ChainPlan& plan);

    // The thresholds compared at each draw: the most of any row.
    int thresholdCount;
    // Rows in the outcomes: one for every state, the restart states' included, whether or not
    // a walk ever stands there; with one ending state only up to the last state whose row the
    // run reads, as no walk stands past it.
    int states;
    int endings;
    // The first restart state, of the first ending state, where there are several; each later
    // ending state's follows it in row order (TransitionTable::EndingAt).
    int firstRestart;
    // [k][state]: a row's k-th threshold, from the first; 0xFFFFFFFF past its last one, so
    // that only the largest seed passes it and keeps the last outcome.
    alignas(64) uint32_t thresholds[MostThresholds][MostStates];
    // [count · states + state]: where the walk goes from the state when `count` of the row's
    // thresholds are at or below the seed, with Absorbed if it ended an experiment.
    alignas(64) uint32_t outcomes[MostOutcomes];

    // The outcome of the draw that made `seed` from `state`, as the vector lanes find it.
    uint32_t Next(uint32_t state, uint32_t seed) const {
        uint32_t index = state;
        for (int k = 0; k < thresholdCount; ++k)
            index += seed >= thresholds[k][state] ? static_cast<uint32_t>(states) : 0;
        return outcomes[index];
    }
};
