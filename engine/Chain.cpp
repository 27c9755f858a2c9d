#include "Chain.h"

#include "ChainError.h"
#include "Endings.h"
#include "Reachability.h"
#include "StateChoice.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace {

void CheckRow(const std::vector<double>& row, int state) {
    long double sum = 0;
    for (size_t column = 0; column < row.size(); ++column) {
        const double entry = row[column];
        if (!std::isfinite(entry))
            throw EChainError(ChainFault::NonFiniteEntry, state, static_cast<int>(column));
        if (entry < 0)
            throw EChainError(ChainFault::NegativeEntry, state, static_cast<int>(column));
        sum += entry;
    }
    if (std::fabs(sum - 1) > 1e-9L)
        throw EChainError(ChainFault::RowSum, state, -1, sum);
}

// The columns some draw other than 0 chooses from a row with these thresholds. The draw of
// exactly 0, once per 2^32 draws, chooses column 0 from any row, whatever its entry: an
// artefact of the generator, not a way the chain moves, so it counts for nothing.
std::vector<int> ChoosableColumns(const std::vector<uint64_t>& thresholds) {
    std::vector<int> columns;
    for (size_t column = 0; column + 1 < thresholds.size(); ++column)
        if (std::max<uint64_t>(thresholds[column], 1) < thresholds[column + 1])
            columns.push_back(static_cast<int>(column));
    return columns;
}

// The states from which some ending state can be reached along the given edges, found by
// walking backwards from the ending states.
std::vector<bool> CanEnd(const std::vector<bool>& ending,
                         const std::vector<std::vector<int>>& successors) {
    const auto size = static_cast<int>(ending.size());
    std::vector<std::vector<int>> predecessors(size);
    for (int state = 0; state < size; ++state)
        for (int next : successors[state])
            predecessors[next].push_back(state);
    std::vector<bool> canEnd = ending;
    std::vector<int> pending;
    for (int state = 0; state < size; ++state)
        if (ending[state])
            pending.push_back(state);
    while (!pending.empty()) {
        const int state = pending.back();
        pending.pop_back();
        for (int previous : predecessors[state]) {
            if (!canEnd[previous]) {
                canEnd[previous] = true;
                pending.push_back(previous);
            }
        }
    }
    return canEnd;
}

// Refuses a trap at `state`. Where a positive entry that no draw chooses leads out of the
// trap to a state that can end, the matrix itself would let the experiment end: the fault
// is the generator's resolution, and that entry is named.
[[noreturn]] void RefuseTrap(const TMatrix& matrix, int state, const std::vector<bool>& visited,
                             const std::vector<bool>& canEnd,
                             const std::vector<std::vector<int>>& choosable) {
    const auto size = static_cast<int>(visited.size());
    for (int row = 0; row < size; ++row) {
        if (!visited[row] || canEnd[row])
            continue;
        for (int column = 0; column < size; ++column) {
            const bool drawn = std::find(choosable[row].begin(), choosable[row].end(), column) !=
                               choosable[row].end();
            if (matrix[row][column] > 0 && !drawn && canEnd[column])
                throw EChainError(ChainFault::BelowResolution, row, column, matrix[row][column]);
        }
    }
    throw EChainError(ChainFault::Trap, state);
}

} // namespace

std::vector<bool> ReachableThroughPositiveEntries(const TMatrix& matrix, int32_t matrixSize) {
    return ReachableFromStart(EndingStates(matrix, matrixSize), [&](int state) {
        std::vector<int> columns;
        for (int column = 0; column < matrixSize; ++column)
            if (matrix[state][column] > 0)
                columns.push_back(column);
        return columns;
    });
}

ChainPlan CheckChain(const TMatrix& matrix, int32_t matrixSize) {
    if (matrixSize <= 0)
        throw EChainError(ChainFault::NoStates);
    const int size = matrixSize;
    if (matrix.size() < static_cast<size_t>(size))
        throw std::invalid_argument("CheckChain: fewer rows than the matrix size");
    for (int state = 0; state < size; ++state)
        if (matrix[state].size() < static_cast<size_t>(size))
            throw std::invalid_argument("CheckChain: a row shorter than the matrix size");

    // The rows a run reads: every state it can leave from. State 0 is left even when it is
    // an ending state, as in a 1-state matrix: every experiment starts there.
    const std::vector<bool> ending = EndingStates(matrix, size);
    const std::vector<bool> positive = ReachableThroughPositiveEntries(matrix, size);
    const auto read = [&](int state) { return positive[state] && (!ending[state] || state == 0); };
    for (int state = 0; state < size; ++state)
        if (read(state))
            CheckRow(std::vector<double>(matrix[state].begin(), matrix[state].begin() + size),
                     state);

    ChainPlan plan{std::vector<int>(size, 0), std::vector<std::vector<uint64_t>>(size), ending};
    std::vector<std::vector<int>> choosable(size);
    for (int state = 0; state < size; ++state) {
        if (!read(state))
            continue;
        const std::vector<double> row(matrix[state].begin(), matrix[state].begin() + size);
        plan.lastPositive[state] = LastPositiveColumn(row);
        plan.thresholds[state] = ChoiceThresholds(row);
        choosable[state] = ChoosableColumns(plan.thresholds[state]);
    }
    const std::vector<bool> visited =
        ReachableFromStart(ending, [&](int state) { return choosable[state]; });

    const std::vector<bool> canEnd = CanEnd(ending, choosable);
    for (int state = 0; state < size; ++state)
        if (visited[state] && !canEnd[state])
            RefuseTrap(matrix, state, visited, canEnd, choosable);
    return plan;
}

uint64_t ShortestExperiment(const ChainPlan& plan) {
    // Breadth first from state 0, never leaving an ending state: the first ending state met
    // is the nearest.
    const size_t size = plan.ending.size();
    std::vector<uint64_t> distance(size, 0);
    std::vector<int> layer = {0};
    for (uint64_t steps = 1; !layer.empty(); ++steps) {
        std::vector<int> next;
        for (const int state : layer) {
            for (const int column : ChoosableColumns(plan.thresholds[state])) {
                if (plan.ending[column])
                    return steps;
                if (column != 0 && distance[column] == 0) {
                    distance[column] = steps;
                    next.push_back(column);
                }
            }
        }
        layer = std::move(next);
    }
    // CheckChain accepts only plans whose every visited state can end.
    return 1;
}
