#include "Experiments.h"

#include "Exceptions.h"
#include "Random.h"
#include "StateChoice.h"
#include "TransitionTable.h"

namespace {

// What both runs do before the first draw: a count of 0 or less needs no matrix at all.
// Returns true when the count leaves experiments to run.
bool CountLeavesExperiments(int32_t experimentCount, long double& mean) {
    if (experimentCount == 0)
        throw EInvalidOp("Invalid floating point operation");
    mean = 0.0L / experimentCount; // -0 for a negative count
    return experimentCount > 0;
}

long double Mean(uint64_t stepTotal, int32_t experimentCount) {
    return static_cast<long double>(stepTotal) / static_cast<long double>(experimentCount);
}

uint64_t PlainLoop(const TMatrix& matrix, int32_t matrixSize, int32_t experimentCount,
                   const ChainPlan& plan) {
    const int absorbing = matrixSize - 1;
    uint64_t stepTotal = 0; // 64 bits: a full run of 2^31 experiments cannot overflow it
    uint32_t seed = GeneratorSeed;
    for (int32_t experiment = 0; experiment < experimentCount; ++experiment) {
        int state = 0;
        do {
            seed = NextSeed(seed);
            ++stepTotal;
            state =
                ChooseState(matrix[state].data(), plan.lastPositive[state], SeedToUniform(seed));
        } while (state != absorbing);
    }
    GeneratorSeed = seed;
    return stepTotal;
}

} // namespace

long double RunExperiments(const TMatrix& matrix, int32_t matrixSize, int32_t experimentCount,
                           const RunProgress& progress) {
    long double mean = 0;
    if (!CountLeavesExperiments(experimentCount, mean))
        return mean;
    const ChainPlan plan = CheckChain(matrix, matrixSize);
    if (matrixSize > TransitionTable::MaxStates)
        return Mean(PlainLoop(matrix, matrixSize, experimentCount, plan), experimentCount);
    const TransitionTable table(matrixSize, plan);
    const RunTotals totals = RunFast(table, experimentCount, GeneratorSeed, progress);
    GeneratorSeed = totals.seedAfter;
    return Mean(totals.stepTotal, experimentCount);
}

long double RunExperimentsPlain(const TMatrix& matrix, int32_t matrixSize,
                                int32_t experimentCount) {
    long double mean = 0;
    if (!CountLeavesExperiments(experimentCount, mean))
        return mean;
    const ChainPlan plan = CheckChain(matrix, matrixSize);
    return Mean(PlainLoop(matrix, matrixSize, experimentCount, plan), experimentCount);
}
