#pragma once

#include "Chain.h"

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

// What the chain itself says of the number of transitions T from state 0 until it first
// enters an ending state (see EndingStates: the last state, or any state whose own entry is
// 1), for a matrix CheckChain accepts; the simulation estimates the same. Only the transient
// states reachable from state 0 take part. Where state 0 itself ends, T is 1: the one
// transition back into it.

// The law of T: its mean E[T] = (N·1)[0] with N = (I − Q)^−1, Q the transitions among those
// states, from the system (I − Q)·t = 1 solved by LU decomposition with partial pivoting in
// extended precision; its standard deviation, from Var T = ((2N − I)·t − t∘t) on the first
// row; the expected visits to each of those transient states before the end, the first row
// of N (they add up to E[T]); the expected transitions until the end from each of them,
// t = N·1; and where the experiments end, the first row of B = N·R, R the chances of moving
// from a transient state into each ending state (they add up to 1). None when some of those
// states cannot reach an ending state through positive entries: the mean is then infinite
// (the run itself never meets such a state, or CheckChain would have refused the matrix).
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

// The law of T as a histogram needs it: P(T > k) for any k, and the length by which a share
// `coverage` of the experiments has ended. The distribution α·Q^k over the transient states,
// α the start in state 0, is stepped through the matrix's positive entries only (a walk on 200
// states costs 400 products a step, not 40000), until it has settled into its slowest mode: from
// then on P(T > k + lag) = ratio·P(T > k) for every k, the lag being the number of classes a
// periodic chain visits in turn (1 for most chains). A chain whose experiments take 10^6
// transitions settles within a few thousand steps; the tail beyond is then known without
// stepping through it. Steps stop after about `mostOperations` products.
//
// A chain that mixes too slowly to settle within the budget (a fair walk on 200 states) has
// its tail from powers instead: Q^(2^j) squared in double precision, so that the transient
// distribution at any k past the steps is the last one stepped times a product of at most
// 63 of them.
struct LengthLaw {
    std::vector<long double> survival; // [k] = P(T > k), k from 0: survival[0] = 1
    size_t lag = 0;                    // 0: not settled, nothing known past `survival`
    long double ratio = 0;
    uint64_t coveredBy = 0; // the first k with P(T ≤ k) ≥ coverage; 0: not reached
    // When not settled: the distribution after the last step, and Q^(2^j) for j = 0, 1, …
    // as far as P(T > k) stays above 10^-12 of what the steps left (nothing a chart shows).
    std::vector<double> lastDistribution;
    std::vector<std::vector<double>> powers; // row-major n × n

    // P(T > k); past what is known, the last value known (so no share lies out there), and
    // for a law with powers 0 beyond their reach (below 10^-12 of what the steps left).
    long double Survival(uint64_t k) const;
    // P(first ≤ T ≤ last), first ≥ 1.
    long double Chance(uint64_t first, uint64_t last) const {
        return Survival(first - 1) - Survival(last);
    }

private:
    // The distribution at the last k asked past the steps, where the next may start: one law
    // is for one thread at a time.
    mutable bool cacheValid_ = false;
    mutable uint64_t cachedAt_ = 0;
    mutable std::vector<double> cached_;
};
LengthLaw ExactLengthLaw(const TMatrix& matrix, int32_t matrixSize, long double coverage,
                         uint64_t mostOperations);
// What the window spends on it after a run, in products: a few hundredths of a second.
constexpr uint64_t WindowLengthLawOperations = 1000000;
