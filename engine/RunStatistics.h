#pragma once

#include "Checkpoints.h"

#include <cstdint>
#include <vector>

// What a run learns of the lengths of its experiments, exactly: how many experiments took
// each number of transitions up to LengthCap, how many took a length in each coarse bin
// beyond it, and the sum and the sum of squares of all the lengths. Integers only, so a run
// cut into pieces and put back together gives the very same figures as one run from start
// to end.
//
// The coarse bins: lengths in (LengthCap, 10^5] fall in bins of 10 transitions, and lengths
// in (10^(m+3), 10^(m+4)] in bins of 10^m, m = 2, 3, …: at most 9590 bins (77 KB) for each
// decade the run reaches. A bin of 10^m nests in any round bin (1, 2 or 5 × 10^k, k ≥ m) of
// a histogram that starts at length 1, and a histogram reaching past LengthCap has bins of
// 50 or more, so the histogram of a run whose experiments take 10^6 steps is exact, with its
// memory flat. The lengths kept one by one stay few: every walk of the fast run keeps them,
// and zeroing them is a real part of a short run's time.
struct RunStatistics {
    static constexpr uint64_t LengthCap = 4100;
    static constexpr uint64_t CoarseBinsPerDecade = (100000 - LengthCap) / 10;

    uint64_t experiments = 0;
    uint64_t stepTotal = 0;
    unsigned __int128 squareTotal = 0;
    // [length], for lengths up to LengthCap; only as long as the longest length so far
    // needs: 64 entries at least, rounded up to a power of two, and at its cap LengthCap + 1
    // (4101, not 8192) once a length reaches 4096; so it may end in zeros.
    std::vector<uint64_t> lengthCounts;
    // [m - 1][i]: lengths in (start + i·10^m, start + (i + 1)·10^m], where start is
    // 10^(m+3), or LengthCap for m = 1
    std::vector<std::vector<uint64_t>> coarseCounts;
    // [e]: experiments that ended in the e-th ending state, counted in row order; a run's
    // statistics hold one for every ending state. Counted apart from the lengths: adding or
    // removing a length leaves them alone.
    std::vector<uint64_t> endingCounts;
    // The running totals of a whole run, noted by the run itself; adding and removing
    // statistics leaves them alone.
    std::vector<Checkpoint> checkpoints;

    // One experiment: called for every experiment of a run, so its usual case is inline.
    void Add(uint64_t length) {
        if (length >= lengthCounts.size()) [[unlikely]] {
            Add(length, 1);
            return;
        }
        ++lengthCounts[length];
        ++experiments;
        stepTotal += length;
        squareTotal += length * length; // below LengthCap², so exact in 64 bits
    }
    void CountEnding(size_t ending, uint64_t times = 1) {
        if (ending >= endingCounts.size()) [[unlikely]]
            endingCounts.resize(ending + 1, 0);
        endingCounts[ending] += times;
    }
    Checkpoint Totals() const { return {experiments, stepTotal, squareTotal}; }
    void Add(uint64_t length, uint64_t times);
    void Remove(uint64_t length);
    void Add(const RunStatistics& other, uint64_t times = 1);
    void Remove(const RunStatistics& other);

    // Where a length past LengthCap is counted: its decade m - 1 and its bin there.
    struct CoarseBin {
        size_t decade;
        size_t bin;
        uint64_t first, last; // the lengths it holds
    };
    static CoarseBin CoarseBinOf(uint64_t length);
    static CoarseBin CoarseBinAt(size_t decade, size_t bin);

private:
    uint64_t& CoarseCount(uint64_t length);
};
