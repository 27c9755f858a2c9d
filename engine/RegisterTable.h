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
// the seeds; and whose outcomes, each row's one more than its changes, number at most
// MostOutcomes in all. The textbooks' small chains do: the default chain (four states, at most
// two thresholds a row), a coin, a ring of up to 16 states, the gambler's ruin, the drunkard's
// walk (two ending states), and a ring of six that ends in any of four.
// Each row's thresholds are the seeds where its choice changes, found from the same
// thresholds as the TransitionTable's, so Next gives its answer for every seed.
struct RegisterTable {
    static constexpr int MostStates = 16;
    static constexpr int MostThresholds = 4;
    static constexpr int MostOutcomes = 32;
    static constexpr int MostEndings = 4;
    // Set in an outcome when its draw ended an experiment; the walk then stands in state 0,
    // or with several ending states in the restart state of the one it entered.
    static constexpr uint32_t Absorbed = 0x8000;
    // In place of a threshold a row does not have: no seed is above it.
    static constexpr uint32_t NoThreshold = 0xFFFFFFFF;

    // Nothing where the chain does not fit.
    static std::optional<RegisterTable> For(int32_t matrixSize, const ChainPlan& plan);

    // The thresholds compared at each draw: the most of any row.
    int thresholdCount;
    // Rows: one for every state, the restart states' included, whether or not a walk ever
    // stands there; with one ending state only up to the last state whose row the run reads,
    // as no walk stands past it.
    int states;
    int endings;
    // The first restart state, of the first ending state, where there are several; each later
    // ending state's follows it in row order (TransitionTable::EndingAt).
    int firstRestart;
    // [k][state]: the seed just below a row's k-th threshold, from the first, so that the
    // seeds above it have reached the threshold; NoThreshold past the row's last one. (A
    // threshold itself, compared "at or above", would need a value no seed reaches.)
    alignas(64) uint32_t belowThresholds[MostThresholds][MostStates];
    // Where each count of a row's thresholds reached finds its outcome. Where every row can
    // have as many outcomes as the most of any (states · (thresholdCount + 1) fit), the
    // outcomes of a count stand side by side, a row of them for each count: the state is
    // where its outcomes begin, and each threshold reached moves on by `states`, so that the
    // vector draw needs no lookup to begin with. Else each row's outcomes stand side by side,
    // as many as it has, from firstOutcomes[state], and each threshold reached moves on by 1.
    bool strided;
    uint32_t outcomeStep;
    // [state]: where the state's outcomes begin.
    alignas(64) uint32_t firstOutcomes[MostStates];
    // [firstOutcomes[state] + count · outcomeStep]: where the walk goes from the state when
    // `count` of the row's thresholds are at or below the seed, with Absorbed if it ended an
    // experiment.
    alignas(64) uint32_t outcomes[MostOutcomes];

    // The outcome of the draw that made `seed` from `state`, as the vector lanes find it.
    uint32_t Next(uint32_t state, uint32_t seed) const {
        uint32_t index = firstOutcomes[state];
        for (int k = 0; k < thresholdCount; ++k)
            index += seed > belowThresholds[k][state] ? outcomeStep : 0;
        return outcomes[index];
    }
};
