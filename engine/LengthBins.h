#pragma once

#include "ExactLaw.h"
#include "RunStatistics.h"

#include <cstdint>
#include <vector>

// The experiments' lengths grouped for a histogram beside the exact law: consecutive bins
// of one round width (1, 2 or 5 × 10^k transitions) from length 1 on, as few as cover every
// experiment of the run, however long, and the exact law up to where it covers its share
// (or as far as it is known), at most about `mostBins`.
struct LengthBin {
    uint64_t first, last;   // the lengths it holds
    uint64_t experiments;   // of the run, with a length in [first, last]
    long double exactShare; // P(first ≤ T ≤ last)
};
std::vector<LengthBin> LengthBins(const RunStatistics& lengths, const LengthLaw& law,
                                  uint64_t mostBins = 60);
