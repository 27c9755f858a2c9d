#include "StateChoice.h"

#include "Random.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr uint64_t SeedCount = uint64_t{1} << 32;

// The first seed in [low, high) whose choice passes state j; high when there is none.
// Rounding moves a threshold at most a few seeds from prefixSum × 2^32, so the search gallops
// outwards from there: two or three evaluations in the usual case, a full binary search at
// worst.
uint64_t FirstSeedBeyond(const std::vector<double>& row, int lastPositive, int j,
                         long double prefixSum, uint64_t low, uint64_t high) {
    auto passes = [&](uint64_t seed) {
        return ChooseState(row.data(), lastPositive, SeedToUniform(static_cast<uint32_t>(seed))) >
               j;
    };
    const long double guess =
        std::clamp(std::ceil(prefixSum * SeedCount), static_cast<long double>(low),
                   static_cast<long double>(high));
    const auto start = static_cast<uint64_t>(guess);
    if (start < high && passes(start)) {
        // The answer is at or below start: step down until a seed does not pass.
        high = start;
        for (uint64_t step = 1; high > low; step *= 2) {
            const uint64_t probe = high - std::min(step, high - low);
            if (!passes(probe)) {
                low = probe + 1;
                break;
            }
            high = probe;
        }
    } else {
        // The answer is above start: step up until a seed passes.
        low = start < high ? start + 1 : high;
        for (uint64_t step = 1; low < high; step *= 2) {
            const uint64_t probe = low + std::min(step, high - low) - 1;
            if (passes(probe)) {
                high = probe;
                break;
            }
            low = probe + 1;
        }
    }
    while (low < high) {
        const uint64_t middle = low + (high - low) / 2;
        if (passes(middle))
            high = middle;
        else
            low = middle + 1;
    }
    return low;
}

} // namespace

int LastPositiveColumn(const std::vector<double>& row) {
    for (int j = static_cast<int>(row.size()) - 1; j > 0; --j)
        if (row[j] > 0)
            return j;
    return 0;
}

std::vector<uint64_t> ChoiceThresholds(const std::vector<double>& row) {
    const int lastPositive = LastPositiveColumn(row);
    std::vector<uint64_t> thresholds(lastPositive + 2);
    thresholds[0] = 0;
    thresholds[lastPositive + 1] = SeedCount;
    long double prefixSum = 0;
    for (int j = 0; j < lastPositive; ++j) {
        prefixSum += row[j];
        thresholds[j + 1] =
            FirstSeedBeyond(row, lastPositive, j, prefixSum, thresholds[j], SeedCount);
    }
    return thresholds;
}
