#include "LengthBins.h"

#include "RoundStep.h"

#include <algorithm>
#include <cmath>

std::vector<LengthBin> LengthBins(const RunStatistics& lengths,
                                  const std::vector<long double>& probabilities,
                                  uint64_t mostBins) {
    uint64_t longest = probabilities.size(); // probabilities[k − 1] is P(T = k)
    for (uint64_t length = lengths.lengthCounts.size(); length-- > 1;) {
        if (lengths.lengthCounts[length] != 0) {
            longest = std::max(longest, length);
            break;
        }
    }
    if (longest == 0)
        return {};
    const auto width = static_cast<uint64_t>(
        std::max(1.0L, RoundStep(static_cast<long double>(longest), mostBins)));
    std::vector<LengthBin> bins;
    for (uint64_t first = 1; first <= longest; first += width) {
        LengthBin bin{first, first + width - 1, 0, 0};
        for (uint64_t length = bin.first; length <= bin.last; ++length) {
            if (length < lengths.lengthCounts.size())
                bin.experiments += lengths.lengthCounts[length];
            if (length <= probabilities.size())
                bin.exactShare += probabilities[length - 1];
        }
        bins.push_back(bin);
    }
    return bins;
}
