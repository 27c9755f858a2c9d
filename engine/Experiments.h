#pragma once

#include "Chain.h"
#include "FastRun.h"

#include <cstdint>
#include <optional>

// Runs experimentCount experiments on the chain, each from state 0 until it enters the last
// state, and returns the mean number of transitions per experiment, in extended precision.
// Every transition costs one draw of NextUniform, so GeneratorSeed carries on from run to run.
//
//   - experimentCount 0: EInvalidOp "Invalid floating point operation", no draw;
//   - experimentCount below 0: no experiment, no draw, the mean 0 / count = -0;
//   - a matrix CheckChain refuses: its EChainError, no draw;
//   - progress returning false: EAbort, and GeneratorSeed as it was before the run.
//
// The result and the seed after it are those of RunExperimentsPlain to the last bit; the run
// itself uses every core and skips what it can know without running it (see RunFast).
//
// Where statistics is given, it receives the lengths of the experiments (see RunStatistics),
// the same from both runs; it is left alone when the run fails.
long double RunExperiments(const TMatrix& matrix, int32_t matrixSize, int32_t experimentCount,
                           const RunProgress& progress = {}, RunStatistics* statistics = nullptr);

// A chain checked and tabled once, for many runs on the same matrix: on 200 states the
// check and the table cost about as much as a short run, so a script that presses
// «Смоделировать» a million times prepares the chain only once. Keeps a reference to the
// matrix, which must outlive it.
class PreparedChain {
public:
    // Raises CheckChain's EChainError for a matrix the experiments cannot run on.
    PreparedChain(const TMatrix& matrix, int32_t matrixSize);

    const ChainPlan& Plan() const { return plan_; }

private:
    friend long double RunExperiments(const PreparedChain&, int32_t, const RunProgress&,
                                      RunStatistics*);
    const TMatrix& matrix_;
    ChainPlan plan_;
    std::optional<TransitionTable> table_; // none beyond what the table can key
};

// RunExperiments on a prepared chain: the same results, draws and refusals, less the check.
long double RunExperiments(const PreparedChain& chain, int32_t experimentCount,
                           const RunProgress& progress = {}, RunStatistics* statistics = nullptr);

// The plain loop, one draw and one walk along a row per transition: the reference the fast
// run is tested and measured against.
long double RunExperimentsPlain(const TMatrix& matrix, int32_t matrixSize, int32_t experimentCount,
                                RunStatistics* statistics = nullptr);
