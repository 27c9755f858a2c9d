#pragma once

#include "Chain.h"

#include <cstdint>
#include <vector>

// Where the experiments are after k transitions, from the chain itself: for each state, the
// chance that an experiment is still running and in it after k transitions, and for each
// ending state the chance that an experiment has ended there within k. For teaching: the
// distribution a walk spreads into, step by step, beside one walk of it.
struct StepChances {
    std::vector<long double> running; // [state]; state 0 alone at k = 0, even where it ends
    std::vector<long double> ended;   // [state]; 0 but for ending states
    long double Running() const;      // P(T > k)
};

// Stepped forward through the matrix's positive entries and kept every KeptEvery steps, so a
// slider that moves back costs at most that many steps from the nearest kept one: a dense
// 200-state matrix steps in about 4·10^4 products, a walk on 12 states in about 24.
class ChancesAfterSteps {
public:
    // The matrix must hold matrixSize rows of at least matrixSize entries, matrixSize ≥ 1.
    ChancesAfterSteps(const TMatrix& matrix, int32_t matrixSize);

    const StepChances& At(uint64_t k);

    static constexpr uint64_t KeptEvery = 64;

private:
    void StepForward();

    std::vector<bool> ending_;
    // Each row's positive entries, (column, entry), for the states a walk can be in.
    std::vector<std::vector<std::pair<int, long double>>> entries_;
    std::vector<StepChances> kept_; // at k = 0, KeptEvery, 2·KeptEvery, …
    StepChances current_;
    uint64_t currentK_ = 0;
};
