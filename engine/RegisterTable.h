#pragma once

#include "Chain.h"

#include <cstdint>
#include <optional>

// A small chain's choices, few enough to be held in a processor's vector registers, so that
// many walks draw at once with no load from memory (the fast run's AdvanceWide): a row's
// choice is the number of its thresholds at or below the seed, and that count and the state
// pick the outcome.
//
// Built for chains of at most MostStates states with one ending state, whose rows change
// their choice at most MostThresholds times along the seeds, and whose outcomes, a row's
// for each count, fit MostOutcomes entries. The textbooks' small chains do: the default
// chain (four states, at most two thresholds a row), a coin, a ring of up to 16 states.
// Each row's thresholds are the seeds where its choice changes, found from the same
// thresholds as the TransitionTable's, so Next gives its answer for every seed.
struct RegisterTable {
    static constexpr int MostStates = 16;
    static constexpr int MostThresholds = 3;
    static constexpr int MostOutcomes = 32;
    // Set in an outcome when its draw ended an experiment; the walk then stands in state 0.
    static constexpr uint32_t Absorbed = 0x8000;

    // Nothing where the chain is too large or has several ending states.
    static std::optional<RegisterTable> For(int32_t matrixSize, const ChainPlan& plan);

    // The thresholds compared at each draw: the most of any row.
    int thresholdCount;
    // Rows in the outcomes; the ending state has one, never used.
    int states;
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
