#pragma once

#include "Chain.h"

#include <vector>

// The generator's 32-bit draws give an entry p of a row only as a whole number of seeds out
// of 2^32: none below 2^-32 ≈ 2,3E-10, and small entries far from p (1E-9 is drawn as 4 or 5
// seeds, 0,93E-9 or 1,16E-9). An entry the run can read whose share of the seeds differs from
// it by more than 1 %, with that share: the estimate then describes the drawn chain, not the
// typed one, whatever the number of experiments.
struct CoarseEntry {
    int row;
    int column;
    double probability;
    long double share; // of the 2^32 seeds that choose it
};
std::vector<CoarseEntry> CoarseEntries(const TMatrix& matrix, const ChainPlan& plan);
