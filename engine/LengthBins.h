#pragma once

#include "RunStatistics.h"

#include <cstdint>
#include <vector>

// The experiments' lengths grouped for a histogram beside the exact law: consecutive bins
// of one round width (1, 2 or 5 × 10^k transitions) from length 1 on, as few as cover every
// experiment of the run, however long, and every exact probability given, at most about
// `mostBins`.
struct LengthBin {
    uint64_t first, last;   // the lengths it holds
    uint64_t experiments;   // of the run, with a length in [first, last]
    long double exactShare; // Σ P(T = k) over those lengths
};
std::vector<LengthBin> LengthBins(const RunStatistics& lengths,
                                  const std::vector<long double>& probabilities,
                                  uint64_t mostBins = 60);
