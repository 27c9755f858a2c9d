#pragma once

#include "Chain.h"
#include "FastRun.h"

#include <cstdint>

// Runs experimentCount experiments on the chain, each from state 0 until it enters an ending
// state (the last state, or any state whose own entry is 1: see EndingStates), and returns the
// mean number of transitions per experiment, in extended precision. Every transition costs one
// draw of the generator, the one NextUniform takes, so GeneratorSeed carries on from run to
// run.
//
//   - experimentCount 0: EInvalidOp "Invalid floating point operation", no draw;
//   - experimentCount below 0: no experiment, no draw, the mean 0 / count = -0;
//   - a matrixSize above PreparedChain::MostStates: ERangeError "Range check error", no draw,
//     the matrix not read;
//   - a matrix CheckChain refuses: its EChainError, no draw;
//   - a chain whose experiments, along this draw sequence, never end or would take 2^64 draws
//     or more: EChainError (NeverEnds, TooManyTransitions), found during the run, and
//     GeneratorSeed as it was before it;
//   - progress returning false: EAbort, and GeneratorSeed as it was before the run.
//
// The result and the seed after it are those of RunExperimentsPlain to the last bit; the run
// itself uses every core and skips what it can know without running it (see RunFast).
//
// Where statistics is given, it receives the lengths of the experiments (see RunStatistics),
// the same from both runs; it is left alone when the run fails.
//
// A forced `path` (for the tests, the benchmarks and the batch mode's MARKOV_DRAW_PATH) draws
// the run that way, and a way the processor lacks or the chain cannot take raises
// EDrawPathRefused before any draw (see RunFast); DrawPath::PlainLoop runs RunExperimentsPlain,
// without progress.
long double RunExperiments(const TMatrix& matrix, int32_t matrixSize, int32_t experimentCount,
                           const RunProgress& progress = {}, RunStatistics* statistics = nullptr,
                           DrawPath path = DrawPath::Automatic);

// A chain checked and tabled once, for many runs on the same matrix: on 200 states the
// check and the table cost about as much as a short run, so a script that presses
// «Смоделировать» a million times prepares the chain only once. The matrix is read here only.
class PreparedChain {
public:
    // The most states of a chain the fast run takes: its table keys every state and, where
    // several states end experiments, a restart state for each. Far above the 200 states the
    // window and the batch mode accept.
    static constexpr int32_t MostStates = TransitionTable::MostChainStates;

    // Raises ERangeError for a matrixSize above MostStates, before the matrix is read, and
    // CheckChain's EChainError for a matrix the experiments cannot run on.
    PreparedChain(const TMatrix& matrix, int32_t matrixSize);

    const ChainPlan& Plan() const { return plan_; }

private:
    friend long double RunExperiments(const PreparedChain&, int32_t, const RunProgress&,
                                      RunStatistics*, DrawPath);
    ChainPlan plan_;
    TransitionTable table_;
};

// RunExperiments on a prepared chain: the same results, draws and refusals, less the check; it
// keeps no matrix, so it refuses DrawPath::PlainLoop.
long double RunExperiments(const PreparedChain& chain, int32_t experimentCount,
                           const RunProgress& progress = {}, RunStatistics* statistics = nullptr,
                           DrawPath path = DrawPath::Automatic);

// The plain loop, one draw of NextUniform and one walk along a row per transition: the
// reference the fast run is tested and measured against; nothing but the tests and the
// benchmarks calls it. CheckChain's refusals and EInvalidOp as RunExperiments, on a chain of
// any size; no progress and no cancelling, and on a chain the fast run refuses as NeverEnds it
// loops for ever.
long double RunExperimentsPlain(const TMatrix& matrix, int32_t matrixSize, int32_t experimentCount,
                                RunStatistics* statistics = nullptr);
