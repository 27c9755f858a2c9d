/*
 * Turns each pair of neighbouring thresholds into the share of seeds it covers and returns the
 * positive entries whose share is off by more than the tolerance.
 */
#include "Resolution.h"

#include <cmath>

std::vector<CoarseEntry> CoarseEntries(const TMatrix& matrix, const ChainPlan& plan) {
    std::vector<CoarseEntry> coarse;
    for (size_t row = 0; row < plan.thresholds.size(); ++row) {
        const std::vector<uint64_t>& thresholds = plan.thresholds[row];
        // Adding to column, not subtracting from size(), lets an empty threshold list end the loop
        // at once.
        for (size_t column = 0; column + 1 < thresholds.size(); ++column) {
            const double probability = matrix[row][column];
            if (probability <= 0)
                continue;
            const long double share =
                static_cast<long double>(thresholds[column + 1] - thresholds[column]) * 0x1p-32L;
            if (std::fabs(share - probability) > 0.01L * probability)
                coarse.push_back(
                    {static_cast<int>(row), static_cast<int>(column), probability, share});
        }
    }
    return coarse;
}
