#pragma once

#include "Chain.h"

#include <algorithm>
#include <cstddef>
#include <vector>

// Where an experiment ends: when the walk enters the last state, or any state whose own
// entry is 1, which the walk would otherwise never leave again (the gambler's ruin ends in
// one of two such states). Every part of the engine asks here: the plain loop, the fast
// run's table, the checks and the exact law. An experiment starts in state 0 even when state
// 0 is one of them, and ends on its first entry into one, state 0 included.
inline std::vector<bool> EndingStates(const TMatrix& matrix, int32_t matrixSize) {
    std::vector<bool> ending(matrixSize > 0 ? matrixSize : 0, false);
    for (int state = 0; state < matrixSize; ++state)
        ending[state] = state == matrixSize - 1 || matrix[state][state] == 1.0;
    return ending;
}

// How many ending states there are.
inline std::size_t EndingCount(const std::vector<bool>& ending) {
    return static_cast<std::size_t>(std::count(ending.begin(), ending.end(), true));
}

// Each ending state's place among them, counted in row order, and -1 for every other state:
// the runs count the experiments that ended in each ending state under its place.
inline std::vector<int> EndingPlaces(const std::vector<bool>& ending) {
    std::vector<int> places(ending.size(), -1);
    int next = 0;
    for (std::size_t state = 0; state < ending.size(); ++state)
        if (ending[state])
            places[state] = next++;
    return places;
}
