#include "ExactLaw.h"

#include <cmath>
#include <utility>

namespace {

// The transient states reachable from state 0 through positive entries, state 0 first.
std::vector<int> TransientStates(const TMatrix& matrix, int size) {
    std::vector<int> states;
    if (size <= 1)
        return states;
    const std::vector<bool> reached = ReachableThroughPositiveEntries(matrix, size);
    for (int state = 0; state < size - 1; ++state)
        if (reached[state])
            states.push_back(state);
    return states;
}

using Square = std::vector<std::vector<long double>>;

// Solves a·x = b by LU decomposition with partial pivoting; none when a is singular.
std::optional<std::vector<long double>> Solve(Square a, std::vector<long double> b) {
    const size_t n = b.size();
    for (size_t column = 0; column < n; ++column) {
        size_t pivot = column;
        for (size_t row = column + 1; row < n; ++row)
            if (std::fabs(a[row][column]) > std::fabs(a[pivot][column]))
                pivot = row;
        if (a[pivot][column] == 0)
            return std::nullopt;
        std::swap(a[pivot], a[column]);
        std::swap(b[pivot], b[column]);
        for (size_t row = column + 1; row < n; ++row) {
            const long double factor = a[row][column] / a[column][column];
            for (size_t k = column; k < n; ++k)
                a[row][k] -= factor * a[column][k];
            b[row] -= factor * b[column];
        }
    }
    std::vector<long double> x(n);
    for (size_t row = n; row-- > 0;) {
        long double sum = b[row];
        for (size_t k = row + 1; k < n; ++k)
            sum -= a[row][k] * x[k];
        x[row] = sum / a[row][row];
    }
    return x;
}

} // namespace

std::optional<long double> ExactMeanSteps(const TMatrix& matrix, int32_t matrixSize) {
    const std::vector<int> states = TransientStates(matrix, matrixSize);
    if (states.empty())
        return 1; // state 0 is the last state: one transition, into itself
    const size_t n = states.size();
    Square identityLessQ(n, std::vector<long double>(n));
    for (size_t i = 0; i < n; ++i)
        for (size_t j = 0; j < n; ++j)
            identityLessQ[i][j] = (i == j ? 1.0L : 0.0L) - matrix[states[i]][states[j]];
    const auto steps = Solve(std::move(identityLessQ), std::vector<long double>(n, 1.0L));
    if (!steps || !std::isfinite((*steps)[0]) || (*steps)[0] < 1)
        return std::nullopt;
    return (*steps)[0];
}

std::vector<long double> StepProbabilities(const TMatrix& matrix, int32_t matrixSize,
                                           long double coverage, size_t maxSteps) {
    const std::vector<int> states = TransientStates(matrix, matrixSize);
    if (states.empty())
        return {1.0L};
    const size_t n = states.size();
    const int last = matrixSize - 1;
    std::vector<long double> where(n, 0.0L); // α·Q^(k−1): where the chain is before step k
    where[0] = 1;
    std::vector<long double> probabilities;
    long double covered = 0;
    while (covered < coverage && probabilities.size() < maxSteps) {
        long double ending = 0;
        std::vector<long double> next(n, 0.0L);
        for (size_t i = 0; i < n; ++i) {
            if (where[i] == 0)
                continue;
            ending += where[i] * matrix[states[i]][last];
            for (size_t j = 0; j < n; ++j)
                next[j] += where[i] * matrix[states[i]][states[j]];
        }
        probabilities.push_back(ending);
        covered += ending;
        where = std::move(next);
    }
    return probabilities;
}

std::optional<Interval> ConfidenceInterval(const RunStatistics& statistics) {
    const uint64_t n = statistics.experiments;
    if (n < 2)
        return std::nullopt;
    // n·Σx² − (Σx)² is exact in 128 bits, so the variance loses nothing to cancellation.
    const unsigned __int128 sum = statistics.stepTotal;
    const unsigned __int128 spread = statistics.squareTotal * n - sum * sum;
    const long double variance = static_cast<long double>(spread) /
                                 (static_cast<long double>(n) * static_cast<long double>(n - 1));
    const long double mean =
        static_cast<long double>(statistics.stepTotal) / static_cast<long double>(n);
    const long double halfWidth = 1.96L * std::sqrt(variance / static_cast<long double>(n));
    return Interval{mean - halfWidth, mean + halfWidth};
}
