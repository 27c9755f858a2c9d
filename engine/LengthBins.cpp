/*
 * Groups a run's experiment lengths and the exact law's chances into the same equal-width bins.
 * The longest length that either source needs fixes the range, the range fixes a round width, and
 * the bins are then laid out, filled from the fine and coarse counts, and given the law's share.
 */
#include "LengthBins.h"

#include "RoundStep.h"

#include <algorithm>
#include <cmath>

namespace {

// The longest length the run kept, to within its coarse bin; 0 for none.
uint64_t LongestKept(const RunStatistics& lengths) {
    // Searched from the top down, so the first non-zero count is the longest; the bin's last
    // length is returned, which may overshoot but never falls short.
    for (size_t decade = lengths.coarseCounts.size(); decade-- > 0;) {
        const std::vector<uint64_t>& counts = lengths.coarseCounts[decade];
        for (size_t bin = counts.size(); bin-- > 0;)
            if (counts[bin] != 0)
                return RunStatistics::CoarseBinAt(decade, bin).last;
    }
    for (uint64_t length = lengths.lengthCounts.size(); length-- > 1;)
        if (lengths.lengthCounts[length] != 0)
            return length;
    return 0;
}

} // namespace

std::vector<LengthBin> LengthBins(const RunStatistics& lengths, const LengthLaw& law,
                                  uint64_t mostBins) {
    const uint64_t exactReach = law.coveredBy != 0 ? law.coveredBy : law.survival.size() - 1;
    const uint64_t longest = std::max<uint64_t>(exactReach, LongestKept(lengths));
    if (longest == 0)
        return {};
    auto width = static_cast<uint64_t>(
        std::max(1.0L, RoundStep(static_cast<long double>(longest), mostBins)));
    // A round width of at least the coarse bins' own holds each of them whole.
    if (longest > RunStatistics::LengthCap) {
        const RunStatistics::CoarseBin widest =
            RunStatistics::CoarseBinAt(RunStatistics::CoarseBinOf(longest).decade, 0);
        width = std::max(width, widest.last - widest.first + 1);
    }
    std::vector<LengthBin> bins;
    // The last bin may pass longest: 12 at width 5 gives 1–5, 6–10, 11–15.
    for (uint64_t first = 1; first <= longest; first += width)
        bins.push_back({first, first + width - 1, 0, 0});
    // Lengths start at 1: at width 5, length 5 falls in bin 0 and 6 in bin 1.
    const auto binOf = [&](uint64_t length) -> LengthBin& { return bins[(length - 1) / width]; };
    for (uint64_t length = 1; length < lengths.lengthCounts.size(); ++length)
        if (lengths.lengthCounts[length] != 0)
            binOf(length).experiments += lengths.lengthCounts[length];
    // A coarse bin's first length places its whole count, so no coarse bin may straddle two of
    // these.
    for (size_t decade = 0; decade < lengths.coarseCounts.size(); ++decade)
        for (size_t bin = 0; bin < lengths.coarseCounts[decade].size(); ++bin)
            if (lengths.coarseCounts[decade][bin] != 0)
                binOf(RunStatistics::CoarseBinAt(decade, bin).first).experiments +=
                    lengths.coarseCounts[decade][bin];
    for (LengthBin& bin : bins)
        bin.exactShare = law.Chance(bin.first, bin.last);
    return bins;
}
