#include "Chain.h"

#include "ChainError.h"
#include "FloatToStr.h"
#include "StateChoice.h"

#include <cmath>
#include <stdexcept>
#include <string>

namespace {

std::string Row(int state) {
    return std::to_string(state + 1);
}

// States reachable from state 0 along the given edges, never leaving the absorbing state.
template <typename Successors>
std::vector<bool> ReachableFromStart(int size, Successors successors) {
    std::vector<bool> reached(size, false);
    std::vector<int> pending{0};
    reached[0] = true;
    while (!pending.empty()) {
        const int state = pending.back();
        pending.pop_back();
        if (state == size - 1)
            continue;
        for (int next : successors(state)) {
            if (!reached[next]) {
                reached[next] = true;
                pending.push_back(next);
            }
        }
    }
    return reached;
}

void CheckRow(const std::vector<double>& row, int state) {
    long double sum = 0;
    for (size_t column = 0; column < row.size(); ++column) {
        const double entry = row[column];
        const std::string where =
            "В строке " + Row(state) + ", столбце " + Row(column) + " матрицы ";
        if (!std::isfinite(entry))
            throw EChainError(where + "стоит не конечное число");
        if (entry < 0)
            throw EChainError(where + "стоит отрицательная вероятность");
        sum += entry;
    }
    if (std::fabs(sum - 1) > 1e-9L)
        throw EChainError("Сумма вероятностей в строке " + Row(state) + " равна " +
                          FloatToStr(sum) + ", а должна быть равна 1");
}

} // namespace

ChainPlan CheckChain(const TMatrix& matrix, int32_t matrixSize) {
    if (matrixSize <= 0)
        throw EChainError("Матрица пуста: нет состояния, с которого начинается эксперимент");
    const int size = matrixSize;
    if (matrix.size() < static_cast<size_t>(size))
        throw std::invalid_argument("CheckChain: fewer rows than the matrix size");
    for (int state = 0; state < size; ++state)
        if (matrix[state].size() < static_cast<size_t>(size))
            throw std::invalid_argument("CheckChain: a row shorter than the matrix size");

    const auto positiveEntries = [&](int state) {
        std::vector<int> columns;
        for (int column = 0; column < size; ++column)
            if (matrix[state][column] > 0)
                columns.push_back(column);
        return columns;
    };
    const std::vector<bool> read = ReachableFromStart(size, positiveEntries);
    for (int state = 0; state < size; ++state)
        if (read[state] && (state != size - 1 || size == 1))
            CheckRow(std::vector<double>(matrix[state].begin(), matrix[state].begin() + size),
                     state);

    ChainPlan plan{std::vector<int>(size, 0), std::vector<std::vector<uint64_t>>(size)};
    std::vector<std::vector<int>> choosable(size);
    for (int state = 0; state < size; ++state) {
        if (!read[state] || (state == size - 1 && size > 1))
            continue;
        const std::vector<double> row(matrix[state].begin(), matrix[state].begin() + size);
        plan.lastPositive[state] = LastPositiveColumn(row);
        plan.thresholds[state] = ChoiceThresholds(row);
        const std::vector<uint64_t>& thresholds = plan.thresholds[state];
        for (size_t column = 0; column + 1 < thresholds.size(); ++column)
            if (thresholds[column] < thresholds[column + 1])
                choosable[state].push_back(static_cast<int>(column));
    }
    const std::vector<bool> visited =
        ReachableFromStart(size, [&](int state) { return choosable[state]; });

    // Walk backwards from the last state to find every state that can still end.
    std::vector<std::vector<int>> predecessors(size);
    for (int state = 0; state < size; ++state)
        for (int next : choosable[state])
            predecessors[next].push_back(state);
    std::vector<bool> canEnd(size, false);
    std::vector<int> pending{size - 1};
    canEnd[size - 1] = true;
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
    for (int state = 0; state < size; ++state)
        if (visited[state] && !canEnd[state])
            throw EChainError("Из состояния строки " + Row(state) +
                              " нельзя попасть в последнее состояние: эксперимент не закончится");
    return plan;
}
