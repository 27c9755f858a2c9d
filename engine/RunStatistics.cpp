#include "RunStatistics.h"

#include <cstddef>

void RunStatistics::Add(uint64_t length, uint64_t times) {
    experiments += times;
    stepTotal += length * times;
    squareTotal += static_cast<unsigned __int128>(length) * length * times;
    if (length > LengthCap) {
        longerCount += times;
        return;
    }
    if (lengthCounts.size() <= length)
        lengthCounts.resize(LengthCap + 1, 0); // once: the usual case then stays inline
    lengthCounts[length] += times;
}

void RunStatistics::Remove(uint64_t length) {
    experiments -= 1;
    stepTotal -= length;
    squareTotal -= static_cast<unsigned __int128>(length) * length;
    if (length > LengthCap)
        longerCount -= 1;
    else
        lengthCounts[length] -= 1;
}

void RunStatistics::Add(const RunStatistics& other, uint64_t times) {
    experiments += other.experiments * times;
    stepTotal += other.stepTotal * times;
    squareTotal += other.squareTotal * times;
    longerCount += other.longerCount * times;
    if (lengthCounts.size() < other.lengthCounts.size())
        lengthCounts.resize(other.lengthCounts.size(), 0);
    for (std::size_t length = 0; length < other.lengthCounts.size(); ++length)
        lengthCounts[length] += other.lengthCounts[length] * times;
}

void RunStatistics::Remove(const RunStatistics& other) {
    // Only ever removes what was added before, so no count goes below zero.
    experiments -= other.experiments;
    stepTotal -= other.stepTotal;
    squareTotal -= other.squareTotal;
    longerCount -= other.longerCount;
    for (std::size_t length = 0; length < other.lengthCounts.size(); ++length)
        lengthCounts[length] -= other.lengthCounts[length];
}
