#include "EstimateIntervals.h"

#include "ConfidenceInterval.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace {

constexpr long double z = NormalQuantile975;
constexpr long double TailChance = 0.025L;

// Every length the run counted, shortest first, with its count: a coarse bin as the lengths
// it holds, first to last.
void EachLength(const RunStatistics& lengths,
                const std::function<void(uint64_t first, uint64_t last, uint64_t count)>& visit) {
    for (uint64_t length = 0; length < lengths.lengthCounts.size(); ++length)
        if (lengths.lengthCounts[length] > 0)
            visit(length, length, lengths.lengthCounts[length]);
    for (size_t decade = 0; decade < lengths.coarseCounts.size(); ++decade)
        for (size_t bin = 0; bin < lengths.coarseCounts[decade].size(); ++bin)
            if (const uint64_t count = lengths.coarseCounts[decade][bin]; count > 0) {
                const RunStatistics::CoarseBin where = RunStatistics::CoarseBinAt(decade, bin);
                visit(where.first, where.last, count);
            }
}

// The length at `rank` (from 1) of the run's lengths in order: the first and last length it
// may be.
LengthBounds LengthAtRank(const RunStatistics& lengths, uint64_t rank) {
    uint64_t seen = 0;
    LengthBounds found{0, 0};
    bool done = false;
    EachLength(lengths, [&](uint64_t first, uint64_t last, uint64_t count) {
        if (done)
            return;
        seen += count;
        if (seen >= rank) {
            found = {first, last};
            done = true;
        }
    });
    return found;
}

// What the run's experiments are worth: its count, or one period's experiments past it.
uint64_t ExperimentsWorth(const RunStatistics& lengths) {
    return std::min(lengths.experiments,
                    ExperimentsPerPeriod(lengths.Totals()).value_or(lengths.experiments));
}

// P(B ≤ k) for B ~ Binomial(n, q), k = 0 … n, summed term by term: n at most 10^4, where
// (1 − q)^n stays far above the smallest long double for the quantiles asked.
std::vector<long double> BinomialAtMost(uint64_t n, long double q) {
    std::vector<long double> atMost(n + 1);
    long double term = std::pow(1 - q, static_cast<long double>(n));
    long double sum = 0;
    for (uint64_t k = 0; k <= n; ++k) {
        sum += term;
        atMost[k] = sum;
        term *= static_cast<long double>(n - k) / static_cast<long double>(k + 1) * q / (1 - q);
    }
    return atMost;
}

constexpr uint64_t MostExactDraws = 10000;

} // namespace

std::optional<Bounds> ChanceInterval(long double share, uint64_t experiments) {
    if (experiments == 0)
        return std::nullopt;
    const auto n = static_cast<long double>(experiments);
    const long double z2 = z * z;
    const long double centre = share + z2 / (2 * n);
    const long double half = z * std::sqrt(share * (1 - share) / n + z2 / (4 * n * n));
    const long double scale = 1 + z2 / n;
    // Clamped against rounding only: the bounds are within [0, 1] by themselves.
    return Bounds{std::clamp((centre - half) / scale, 0.0L, 1.0L),
                  std::clamp((centre + half) / scale, 0.0L, 1.0L)};
}

std::optional<Ranks> QuantileRanks(uint64_t n, long double q) {
    if (n == 0 || !(q > 0 && q < 1))
        return std::nullopt;
    uint64_t low = 0, high = 0;
    if (n <= MostExactDraws) {
        const std::vector<long double> atMost = BinomialAtMost(n, q);
        // The largest low with P(B ≤ low − 1) ≤ 2.5%, the smallest high with P(B ≥ high) ≤ 2.5%.
        if (atMost[0] > TailChance)
            return std::nullopt;
        while (low + 1 <= n && atMost[low] <= TailChance)
            ++low;
        high = n;
        while (high >= 1 && 1 - atMost[high - 1] <= TailChance)
            --high;
        ++high;
        if (high > n)
            return std::nullopt;
    } else {
        const auto draws = static_cast<long double>(n);
        const long double centre = draws * q;
        const long double spread = std::sqrt(draws * q * (1 - q));
        // A rank further out than the continuity correction asks: never narrower than the
        // exact ranks.
        low = static_cast<uint64_t>(std::max(1.0L, std::floor(centre - z * spread)));
        high = static_cast<uint64_t>(std::min(draws, std::ceil(centre + z * spread + 1)));
    }
    return Ranks{low, high};
}

std::optional<LengthBounds> QuantileInterval(const RunStatistics& lengths, long double q) {
    const uint64_t worth = ExperimentsWorth(lengths);
    const std::optional<Ranks> ranks = QuantileRanks(worth, q);
    if (!ranks)
        return std::nullopt;
    // A rank among the experiments a period holds, at the same share of the whole run.
    const auto runRank = [&](uint64_t rank) {
        if (worth == lengths.experiments)
            return rank;
        return static_cast<uint64_t>(std::ceil(static_cast<long double>(rank) *
                                               static_cast<long double>(lengths.experiments) /
                                               static_cast<long double>(worth)));
    };
    return LengthBounds{LengthAtRank(lengths, runRank(ranks->low)).low,
                        LengthAtRank(lengths, runRank(ranks->high)).high};
}

std::optional<Bounds> DeviationInterval(const RunStatistics& lengths) {
    const uint64_t experiments = lengths.experiments;
    const std::optional<long double> deviation = SampleDeviation(lengths.Totals());
    const uint64_t worth = ExperimentsWorth(lengths);
    if (!deviation || experiments < 5 || worth < 5)
        return std::nullopt;
    if (*deviation == 0)
        return Bounds{0, 0};
    const auto n = static_cast<long double>(experiments);
    // The trimmed mean: `trimmed` experiments off each end.
    const auto trimmed = static_cast<uint64_t>(std::floor(n / (2 * std::sqrt(n - 4))));
    long double trimmedSum = 0;
    uint64_t seen = 0;
    EachLength(lengths, [&](uint64_t first, uint64_t last, uint64_t count) {
        const uint64_t from = std::max(seen, trimmed);
        const uint64_t to = std::min(seen + count, experiments - trimmed);
        if (to > from)
            trimmedSum += static_cast<long double>(to - from) *
                          (static_cast<long double>(first) + static_cast<long double>(last)) / 2;
        seen += count;
    });
    const long double trimmedMean = trimmedSum / (n - 2 * static_cast<long double>(trimmed));
    const long double mean = static_cast<long double>(lengths.stepTotal) / n;
    long double fourth = 0, second = 0;
    EachLength(lengths, [&](uint64_t first, uint64_t last, uint64_t count) {
        const long double middle =
            (static_cast<long double>(first) + static_cast<long double>(last)) / 2;
        const long double fromTrimmed = middle - trimmedMean;
        const long double fromMean = middle - mean;
        fourth +=
            static_cast<long double>(count) * fromTrimmed * fromTrimmed * fromTrimmed * fromTrimmed;
        second += static_cast<long double>(count) * fromMean * fromMean;
    });
    const long double kurtosis = n * fourth / (second * second);
    const auto m = static_cast<long double>(worth);
    const long double c = m / (m - z);
    const long double se = c * std::sqrt(std::max(0.0L, kurtosis - (m - 3) / m) / (m - 1));
    const long double variance = c * *deviation * *deviation;
    return Bounds{std::sqrt(variance * std::exp(-z * se)), std::sqrt(variance * std::exp(z * se))};
}
