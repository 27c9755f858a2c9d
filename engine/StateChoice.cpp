#include "StateChoice.h"

#include "Random.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr uint64_t SeedCount = uint64_t{1} << 32;

// The first seed in [low, high) whose choice passes state j; high when there is none.
uint64_t FirstSeedBeyond(const std::vector<double>& row, int lastPositive, int j,
                         long double prefixSum, uint64_t low, uint64_t high) {
    auto passes = [&](uint64_t seed) {
        return ChooseState(row.data(), lastPositive, SeedToUniform(static_cast<uint32_t>(seed))) >
               j;
    };
    const long double guess =
        std::clamp(std::floor(prefixSum * SeedCount), static_cast<long double>(low),
                   static_cast<long double>(high));
    constexpr uint64_t Window = 64;
    const auto center = static_cast<uint64_t>(guess);
    const uint64_t windowLow = center >= low + Window ? center - Window : low;
    const uint64_t windowHigh = std::min(high, center + Window);
    if (windowLow > low && !passes(windowLow))
        low = windowLow + 1;
    if (windowHigh < high && passes(windowHigh))
        high = windowHigh;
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
