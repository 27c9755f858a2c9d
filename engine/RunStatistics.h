#pragma once

#include "Checkpoints.h"

#include <cstdint>
#include <vector>

// What a run learns of the lengths of its experiments, exactly: how many experiments took
// each number of transitions (up to LengthCap; longer ones are counted apart), and the sum
// and the sum of squares of all the lengths. Integers only, so a run cut into pieces and put
// back together gives the very same figures as one run from start to end.
struct RunStatistics {
    static constexpr uint64_t LengthCap = 4096;

    uint64_t experiments = 0;
    uint64_t stepTotal = 0;
    unsigned __int128 squareTotal = 0;
    std::vector<uint64_t> lengthCounts; // [length], for lengths up to LengthCap
    uint64_t longerCount = 0;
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
    Checkpoint Totals() const { return {experiments, stepTotal, squareTotal}; }
    void Add(uint64_t length, uint64_t times);
    void Remove(uint64_t length);
    void Add(const RunStatistics& other, uint64_t times = 1);
    void Remove(const RunStatistics& other);
};
