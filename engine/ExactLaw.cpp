#include "ExactLaw.h"

#include "Endings.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

// The transient states reachable from state 0 through positive entries, state 0 first; none
// when state 0 is itself an ending state, as in a 1-state matrix: then every experiment
// takes one transition, back into state 0.
std::vector<int> TransientStates(const TMatrix& matrix, int size, const std::vector<bool>& ending) {
    std::vector<int> states;
    if (size <= 0 || ending[0])
        return states;
    const std::vector<bool> reached = ReachableThroughPositiveEntries(matrix, size);
    for (int state = 0; state < size; ++state)
        if (reached[state] && !ending[state])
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

std::optional<ExactSteps> ExactStepLaw(const TMatrix& matrix, int32_t matrixSize) {
    const std::vector<bool> ending = EndingStates(matrix, matrixSize);
    const std::vector<int> states = TransientStates(matrix, matrixSize, ending);
    if (states.empty()) { // state 0 ends: one transition, into itself
        ExactSteps once{1, 0, {}, {}, {}};
        for (int column = 0; column < matrixSize; ++column)
            if (ending[column])
                once.endings.push_back({column, column == 0 ? 1.0L : 0.0L});
        return once;
    }
    const size_t n = states.size();
    Square identityLessQ(n, std::vector<long double>(n));
    Square transposed(n, std::vector<long double>(n));
    for (size_t i = 0; i < n; ++i) {
        for (size_t j = 0; j < n; ++j) {
            identityLessQ[i][j] = (i == j ? 1.0L : 0.0L) - matrix[states[i]][states[j]];
            transposed[j][i] = identityLessQ[i][j];
        }
    }
    // t = N·1, the mean steps from each state; N·t for the second moment; the first row of N,
    // the visits, solves Nᵀ·x = e₀.
    const auto steps = Solve(identityLessQ, std::vector<long double>(n, 1.0L));
    if (!steps || !std::isfinite((*steps)[0]) || (*steps)[0] < 1)
        return std::nullopt;
    const auto stepsOfSteps = Solve(identityLessQ, *steps);
    std::vector<long double> start(n, 0.0L);
    start[0] = 1;
    const auto visits = Solve(std::move(transposed), std::move(start));
    if (!stepsOfSteps || !visits)
        return std::nullopt;
    const long double mean = (*steps)[0];
    // Var T = ((2N − I)·t − t∘t)[0]; rounding may leave a tiny negative for a certain T.
    const long double variance = std::max(2 * (*stepsOfSteps)[0] - mean - mean * mean, 0.0L);
    ExactSteps law{mean, std::sqrt(variance), {}, {}, {}};
    for (size_t i = 0; i < n; ++i) {
        law.visits.push_back({states[i], (*visits)[i]});
        law.stepsFrom.push_back({states[i], (*steps)[i]});
    }
    long double total = 0;
    for (int column = 0; column < matrixSize; ++column) {
        if (!ending[column])
            continue;
        long double chance = 0;
        for (size_t i = 0; i < n; ++i)
            chance += (*visits)[i] * matrix[states[i]][column];
        law.endings.push_back({column, chance});
        total += chance;
    }
    // Every experiment ends somewhere: the chances add up to 1. The stored rows may sum to 1
    // only within the 1E-9 the check allows (0,999999999 and 0,000000001 add up to
    // 1 + 2,8E-17), and their N·R may then exceed 1 (1,000000028); the draws themselves
    // always choose a column, the last positive one taking what a row's rounding leaves.
    if (total > 0)
        for (auto& [column, chance] : law.endings)
            chance /= total;
    return law;
}

std::optional<long double> ExactMeanSteps(const TMatrix& matrix, int32_t matrixSize) {
    const std::optional<ExactSteps> law = ExactStepLaw(matrix, matrixSize);
    return law ? std::optional<long double>(law->mean) : std::nullopt;
}

std::vector<long double> StepProbabilities(const TMatrix& matrix, int32_t matrixSize,
                                           long double coverage, size_t maxSteps) {
    const std::vector<bool> ending = EndingStates(matrix, matrixSize);
    const std::vector<int> states = TransientStates(matrix, matrixSize, ending);
    if (states.empty())
        return {1.0L};
    const size_t n = states.size();
    std::vector<long double> endsFrom(n, 0.0L); // r: the chance of ending from each state
    for (size_t i = 0; i < n; ++i)
        for (int column = 0; column < matrixSize; ++column)
            if (ending[column])
                endsFrom[i] += matrix[states[i]][column];
    std::vector<long double> where(n, 0.0L); // α·Q^(k−1): where the chain is before step k
    where[0] = 1;
    std::vector<long double> probabilities;
    long double covered = 0;
    while (covered < coverage && probabilities.size() < maxSteps) {
        long double ended = 0;
        std::vector<long double> next(n, 0.0L);
        for (size_t i = 0; i < n; ++i) {
            if (where[i] == 0)
                continue;
            ended += where[i] * endsFrom[i];
            for (size_t j = 0; j < n; ++j)
                next[j] += where[i] * matrix[states[i]][states[j]];
        }
        probabilities.push_back(ended);
        covered += ended;
        where = std::move(next);
    }
    return probabilities;
}

namespace {

// The regularised incomplete beta function I_x(a, b), by its continued fraction (modified
// Lentz), used where it converges fast: x < (a + 1) / (a + b + 2).
long double IncompleteBetaFraction(long double x, long double a, long double b) {
    constexpr long double Tiny = 1e-4000L;
    constexpr long double Tolerance = 1e-18L;
    constexpr int MostTerms = 100000; // a few thousand at most for a, b up to 10^6
    long double c = 1, d = 1 - (a + b) * x / (a + 1);
    d = 1 / (std::fabs(d) < Tiny ? Tiny : d);
    long double fraction = d;
    // One term of the fraction; returns the factor it changed the fraction by.
    const auto term = [&](long double numerator) {
        d = 1 + numerator * d;
        d = 1 / (std::fabs(d) < Tiny ? Tiny : d);
        c = 1 + numerator / c;
        if (std::fabs(c) < Tiny)
            c = Tiny;
        fraction *= c * d;
        return c * d;
    };
    for (int m = 1; m <= MostTerms; ++m) {
        term(m * (b - m) * x / ((a + 2 * m - 1) * (a + 2 * m)));
        if (std::fabs(term(-(a + m) * (a + b + m) * x / ((a + 2 * m) * (a + 2 * m + 1))) - 1) <
            Tolerance)
            break;
    }
    const long double front = std::exp(std::lgamma(a + b) - std::lgamma(a) - std::lgamma(b) +
                                       a * std::log(x) + b * std::log1p(-x));
    return front * fraction / a;
}

long double IncompleteBeta(long double x, long double a, long double b) {
    if (x <= 0)
        return 0;
    if (x >= 1)
        return 1;
    if (x < (a + 1) / (a + b + 2))
        return IncompleteBetaFraction(x, a, b);
    return 1 - IncompleteBetaFraction(1 - x, b, a);
}

// P(T ≤ t) for Student's t with ν degrees of freedom, t ≥ 0.
long double StudentDistribution(long double t, long double degrees) {
    return 1 - IncompleteBeta(degrees / (degrees + t * t), degrees / 2, 0.5L) / 2;
}

// Its density at t.
long double StudentDensity(long double t, long double degrees) {
    return std::exp(std::lgamma((degrees + 1) / 2) - std::lgamma(degrees / 2) -
                    std::log(degrees * 3.14159265358979323846264338327950288L) / 2 -
                    (degrees + 1) / 2 * std::log1p(t * t / degrees));
}

} // namespace

long double StudentQuantile(long double probability, uint64_t degreesOfFreedom) {
    const auto degrees = static_cast<long double>(degreesOfFreedom);
    // Newton's steps inside a bracket that each step narrows, bisecting where a step would
    // leave it: a run's convergence chart asks for a couple of hundred quantiles.
    long double low = 0, high = 1;
    while (StudentDistribution(high, degrees) < probability)
        high *= 2;
    long double t = (low + high) / 2;
    for (int step = 0; step < 200 && high - low > 1e-15L * high; ++step) {
        const long double excess = StudentDistribution(t, degrees) - probability;
        if (excess == 0)
            return t;
        (excess < 0 ? low : high) = t;
        const long double next = t - excess / StudentDensity(t, degrees);
        if (std::fabs(next - t) <= 1e-16L * t)
            return next;
        t = next > low && next < high ? next : (low + high) / 2;
    }
    return t;
}

std::optional<Interval> ConfidenceInterval(const Checkpoint& totals) {
    const uint64_t n = totals.experiments;
    if (n < 2)
        return std::nullopt;
    // n·Σx² − (Σx)² is exact in 128 bits, so the variance loses nothing to cancellation.
    const unsigned __int128 sum = totals.stepTotal;
    const unsigned __int128 spread = totals.squareTotal * n - sum * sum;
    const long double variance = static_cast<long double>(spread) /
                                 (static_cast<long double>(n) * static_cast<long double>(n - 1));
    const long double mean =
        static_cast<long double>(totals.stepTotal) / static_cast<long double>(n);
    const long double deviation = std::sqrt(variance);
    const long double halfWidth =
        StudentQuantile(0.975L, n - 1) * deviation / std::sqrt(static_cast<long double>(n));
    return Interval{mean - halfWidth, mean + halfWidth, deviation};
}
