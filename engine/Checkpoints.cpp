/*
 * Chooses the experiment counts at which a run notes its totals and collects those notes. Targets
 * and notes both strictly increase, so the single index next_ separates the targets passed from
 * those waiting.
 */
#include "Checkpoints.h"

#include <algorithm>
#include <cmath>

std::vector<uint64_t> CheckpointTargets(int32_t experimentCount) {
    std::vector<uint64_t> targets;
    if (experimentCount < 1)
        return targets;
    const double logCount = std::log(static_cast<double>(experimentCount));
    const int steps = CheckpointRecorder::MaxCheckpoints - 1;
    // The last is the count itself, whatever the rounding would make of it.
    for (int i = 0; i <= steps; ++i) {
        const auto target =
            i == steps ? static_cast<uint64_t>(experimentCount)
                       : static_cast<uint64_t>(std::llround(std::exp(logCount * i / steps)));
        // Low targets round alike: for 1000 experiments, i = 0 to 11 all give 1, kept once.
        if (targets.empty() || target > targets.back())
            targets.push_back(std::min<uint64_t>(target, experimentCount));
    }
    return targets;
}

CheckpointRecorder::CheckpointRecorder(int32_t experimentCount)
    : targets_(CheckpointTargets(experimentCount)) {}

void CheckpointRecorder::Note(const Checkpoint& checkpoint) {
    if (!noted_.empty() && noted_.back().experiments >= checkpoint.experiments)
        return;
    noted_.push_back(checkpoint);
    // One note can pass several targets: at 6 it passes 5 and 6.
    while (next_ < targets_.size() && targets_[next_] <= checkpoint.experiments)
        ++next_;
}
