#pragma once

#include "Chain.h"
#include "RunStatistics.h"

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

// What the chain itself says of the number of transitions T from state 0 until it first
// enters its last state, for a matrix CheckChain accepts; the simulation estimates the same.
// Only the transient states reachable from state 0 take part.

// E[T] = (N·1)[0] with N = (I − Q)^−1, Q the transitions among those states: the system
// (I − Q)·t = 1 is solved by LU decomposition with partial pivoting in extended precision.
// None when some of those states cannot reach the last state through positive entries: the
// mean is then infinite (the run itself never meets such a state, or CheckChain would have
// refused the matrix).
std::optional<long double> ExactMeanSteps(const TMatrix& matrix, int32_t matrixSize);

// The law of T beyond its mean: its standard deviation, from Var T = ((2N − I)·t − t∘t) on
// the first row; the expected visits to each of those transient states before the end, the
// first row of N (they add up to E[T]); the expected transitions until the end from each of
// them, t = N·1; and where the experiments end, the first row of B = N·R, R the chances of
// moving from a transient state into each ending state (they add up to 1). None where
// ExactMeanSteps has none.
struct ExactSteps {
    long double mean;
    long double standardDeviation;
    std::vector<std::pair<int, long double>> visits;    // (state, expected visits), state 0 first
    std::vector<std::pair<int, long double>> stepsFrom; // (state, E[T] from it), as visits
    // (ending state, chance): every ending state in row order, so at its place (see
    // EndingPlaces); 0 for one the walk cannot reach.
    std::vector<std::pair<int, long double>> endings;
};
std::optional<ExactSteps> ExactStepLaw(const TMatrix& matrix, int32_t matrixSize);

// P(T = k) = α·Q^(k−1)·r for k = 1, 2, …, with α the start in state 0 and r the chances of
// entering the last state: entry k−1 of the result, up to the first k at which the chances
// so far reach `coverage`, and never past maxSteps.
std::vector<long double> StepProbabilities(const TMatrix& matrix, int32_t matrixSize,
                                           long double coverage, size_t maxSteps);

// The quantile of Student's t distribution with the given degrees of freedom: the t with
// P(T ≤ t) = probability, for probability from 0.5 up.
long double StudentQuantile(long double probability, uint64_t degreesOfFreedom);

// The 95% confidence interval of the mean of a run's first n experiments, from their totals:
// mean ± t(0.975; n − 1)·s/√n with s the sample standard deviation of their lengths; none for
// fewer than two experiments.
struct Interval {
    long double low;
    long double high;
    long double standardDeviation; // s
};
std::optional<Interval> ConfidenceInterval(const Checkpoint& totals);
