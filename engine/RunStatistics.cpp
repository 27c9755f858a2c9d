/*
 * Keeps integer tallies of experiment lengths that can be added, scaled, merged and subtracted. A
 * length up to LengthCap indexes its own counter; a longer one goes through CoarseBinOf to a
 * counter that CoarseCount creates on demand. Each operation changes the totals together with the
 * counters, so the two stay in step. Removing expects the same data to have been added earlier.
 */
#include "RunStatistics.h"

#include <algorithm>
#include <bit>
#include <cstddef>

namespace {

constexpr uint64_t PowerOfTen(size_t power) {
    uint64_t value = 1;
    for (size_t i = 0; i < power; ++i)
        value *= 10;
    return value;
}

} // namespace

namespace {

// The lengths above which decade m - 1 starts: 10^(m+3), the first from LengthCap on.
uint64_t DecadeStart(size_t decade) {
    return decade == 0 ? RunStatistics::LengthCap : PowerOfTen(decade + 4);
}

} // namespace

RunStatistics::CoarseBin RunStatistics::CoarseBinAt(size_t decade, size_t bin) {
    // Decade 0 has bins of 10 above 4100, so its bin 0 holds 4101 to 4110; decade 1 has bins of
    // 100 above 10^5, so its bin 0 holds 100001 to 100100.
    const uint64_t width = PowerOfTen(decade + 1);
    const uint64_t start = DecadeStart(decade);
    return {decade, bin, start + bin * width + 1, start + (bin + 1) * width};
}

RunStatistics::CoarseBin RunStatistics::CoarseBinOf(uint64_t length) {
    // Decade m - 1 ends at 10^(m+4); the last, m = 16, runs past 2^64.
    size_t decade = 0;
    // Stopping at 15 keeps the largest power tried at 10^19, which still fits 64 bits; 10^20 would
    // wrap.
    while (decade < 15 && length > PowerOfTen(decade + 5))
        ++decade;
    // One is taken off because a bin includes its upper end: 4110 gives 9 / 10, bin 0, and 4111
    // gives 10 / 10, bin 1. The length must exceed LengthCap, or the subtraction wraps.
    return CoarseBinAt(
        decade, static_cast<size_t>((length - 1 - DecadeStart(decade)) / PowerOfTen(decade + 1)));
}

uint64_t& RunStatistics::CoarseCount(uint64_t length) {
    const CoarseBin where = CoarseBinOf(length);
    if (coarseCounts.size() <= where.decade)
        coarseCounts.resize(where.decade + 1);
    // Only a decade that is reached gets its bins; those skipped stay empty vectors, which the
    // merging loops allow for.
    std::vector<uint64_t>& decade = coarseCounts[where.decade];
    if (decade.empty())
        decade.resize(CoarseBinsPerDecade, 0);
    return decade[where.bin];
}

void RunStatistics::Add(uint64_t length, uint64_t times) {
    experiments += times;
    stepTotal += length * times;
    // Widened before multiplying, as the square of a length from 2^32 on overflows 64 bits.
    squareTotal += static_cast<unsigned __int128>(length) * length * times;
    if (length > LengthCap) {
        CoarseCount(length) += times;
        return;
    }
    if (lengthCounts.size() <= length) {
        // Grown in powers of two: a run of short experiments keeps a short array, which the
        // fast run's many pieces allocate, zero and free far more cheaply.
        constexpr uint64_t Smallest = 64;
        // Length 100 gives 128 entries; 4100 would give 8192 and is cut to 4101, so the inline Add
        // finds no slot for a length past the cap and passes it here.
        lengthCounts.resize(std::min(LengthCap + 1, std::max(Smallest, std::bit_ceil(length + 1))),
                            0);
    }
    lengthCounts[length] += times;
}

void RunStatistics::Remove(uint64_t length) {
    experiments -= 1;
    stepTotal -= length;
    squareTotal -= static_cast<unsigned __int128>(length) * length;
    if (length > LengthCap)
        CoarseCount(length) -= 1;
    else
        lengthCounts[length] -= 1;
}

void RunStatistics::Add(const RunStatistics& other, uint64_t times) {
    experiments += other.experiments * times;
    stepTotal += other.stepTotal * times;
    squareTotal += other.squareTotal * times;
    if (lengthCounts.size() < other.lengthCounts.size())
        lengthCounts.resize(other.lengthCounts.size(), 0);
    for (std::size_t length = 0; length < other.lengthCounts.size(); ++length)
        lengthCounts[length] += other.lengthCounts[length] * times;
    if (coarseCounts.size() < other.coarseCounts.size())
        coarseCounts.resize(other.coarseCounts.size());
    for (std::size_t decade = 0; decade < other.coarseCounts.size(); ++decade) {
        const std::vector<uint64_t>& theirs = other.coarseCounts[decade];
        if (theirs.empty())
            continue;
        std::vector<uint64_t>& ours = coarseCounts[decade];
        if (ours.empty())
            ours.resize(CoarseBinsPerDecade, 0);
        for (std::size_t bin = 0; bin < theirs.size(); ++bin)
            ours[bin] += theirs[bin] * times;
    }
    for (std::size_t ending = 0; ending < other.endingCounts.size(); ++ending)
        CountEnding(ending, other.endingCounts[ending] * times);
}

void RunStatistics::Remove(const RunStatistics& other) {
    // Only ever removes what was added before, so no count goes below zero.
    experiments -= other.experiments;
    stepTotal -= other.stepTotal;
    squareTotal -= other.squareTotal;
    if (lengthCounts.size() < other.lengthCounts.size())
        lengthCounts.resize(other.lengthCounts.size(), 0); // only zeros past our longest
    for (std::size_t length = 0; length < other.lengthCounts.size(); ++length)
        lengthCounts[length] -= other.lengthCounts[length];
    // Nothing grows here: an earlier Add must have created these bins and the ending counters
    // below.
    for (std::size_t decade = 0; decade < other.coarseCounts.size(); ++decade)
        for (std::size_t bin = 0; bin < other.coarseCounts[decade].size(); ++bin)
            coarseCounts[decade][bin] -= other.coarseCounts[decade][bin];
    for (std::size_t ending = 0; ending < other.endingCounts.size(); ++ending)
        endingCounts[ending] -= other.endingCounts[ending];
}
