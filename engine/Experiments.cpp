#include "Experiments.h"

#include "Endings.h"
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

RunStatistics PlainLoop(const TMatrix& matrix, int32_t experimentCount, const ChainPlan& plan) {
    RunStatistics statistics; // 64-bit and 128-bit sums: 2^31 experiments cannot overflow them
    CheckpointRecorder checkpoints(experimentCount);
    const std::vector<int> endingPlace = EndingPlaces(plan.ending);
    statistics.endingCounts.assign(EndingCount(plan.ending), 0);
    for (int32_t experiment = 0; experiment < experimentCount; ++experiment) {
        int state = 0;
        uint64_t steps = 0;
        do {
            ++steps;
            state = ChooseState(matrix[state].data(), plan.lastPositive[state], NextUniform());
        } while (!plan.ending[state]);
        // Past the first period, targets wait for the next period start; one inside this
        // experiment sees the run as it was before it.
        const uint64_t before = statistics.stepTotal;
        const uint64_t after = before + steps;
        const uint64_t nextPeriodStart = (before / GeneratorPeriod + 1) * GeneratorPeriod;
        if (nextPeriodStart < after && checkpoints.Wants(statistics.experiments))
            checkpoints.Note(statistics.Totals());
        statistics.Add(steps);
        statistics.CountEnding(static_cast<size_t>(endingPlace[state]));
        if ((after <= GeneratorPeriod || after % GeneratorPeriod == 0) &&
            checkpoints.Wants(statistics.experiments))
            checkpoints.Note(statistics.Totals());
    }
    checkpoints.Note(statistics.Totals());
    statistics.checkpoints = checkpoints.Take();
    return statistics;
}

// The plan of a chain the fast run's table can key, a larger one refused before its matrix is
// read.
ChainPlan PlanWithinTheTable(const TMatrix& matrix, int32_t matrixSize) {
    if (matrixSize > PreparedChain::MostStates)
        throw ERangeError("Range check error");
    return CheckChain(matrix, matrixSize);
}

// The mean, both integers converted exactly to extended precision and divided there.
long double Finish(uint64_t stepTotal, RunStatistics&& lengths, int32_t experimentCount,
                   RunStatistics* statistics) {
    if (statistics != nullptr)
        *statistics = std::move(lengths);
    return static_cast<long double>(stepTotal) / static_cast<long double>(experimentCount);
}

long double Finish(RunStatistics&& lengths, int32_t experimentCount, RunStatistics* statistics) {
    const uint64_t stepTotal = lengths.stepTotal;
    return Finish(stepTotal, std::move(lengths), experimentCount, statistics);
}

} // namespace

PreparedChain::PreparedChain(const TMatrix& matrix, int32_t matrixSize)
    : plan_(PlanWithinTheTable(matrix, matrixSize)), table_(matrixSize, plan_) {}

long double RunExperiments(const PreparedChain& chain, int32_t experimentCount,
                           const RunProgress& progress, RunStatistics* statistics, DrawPath path) {
    long double mean = 0;
    if (!CountLeavesExperiments(experimentCount, mean))
        return mean;
    RunTotals totals = RunFast(chain.table_, experimentCount, GeneratorSeed, progress,
                               statistics != nullptr ? Lengths::Noted : Lengths::Counted, path);
    GeneratorSeed = totals.seedAfter;
    // One count for every ending state, as the plain loop keeps them: the run's pieces add
    // counts only for the ending states they met.
    totals.statistics.endingCounts.resize(EndingCount(chain.plan_.ending), 0);
    return Finish(totals.stepTotal, std::move(totals.statistics), experimentCount, statistics);
}

long double RunExperiments(const TMatrix& matrix, int32_t matrixSize, int32_t experimentCount,
                           const RunProgress& progress, RunStatistics* statistics, DrawPath path) {
    long double mean = 0;
    if (!CountLeavesExperiments(experimentCount, mean))
        return mean;
    if (path == DrawPath::PlainLoop)
        return RunExperimentsPlain(matrix, matrixSize, experimentCount, statistics);
    return RunExperiments(PreparedChain(matrix, matrixSize), experimentCount, progress, statistics,
                          path);
}

long double RunExperimentsPlain(const TMatrix& matrix, int32_t matrixSize, int32_t experimentCount,
                                RunStatistics* statistics) {
    long double mean = 0;
    if (!CountLeavesExperiments(experimentCount, mean))
        return mean;
    const ChainPlan plan = CheckChain(matrix, matrixSize);
    return Finish(PlainLoop(matrix, experimentCount, plan), experimentCount, statistics);
}
