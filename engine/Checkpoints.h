#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// The run so far after its k-th experiment: the sum and the sum of squares of the first k
// lengths, from which the running mean and its spread follow.
struct Checkpoint {
    uint64_t experiments;
    uint64_t stepTotal;
    unsigned __int128 squareTotal;

    bool operator==(const Checkpoint&) const = default;
};

// Where a run of experimentCount experiments notes its running totals: about
// MaxCheckpoints counts spread evenly over log k, from 1 to the count itself.
std::vector<uint64_t> CheckpointTargets(int32_t experimentCount);

// Collects a run's checkpoints, the same from every way of running it. Within the
// generator's first period of draws each target is noted at its very experiment. Past it
// the fast run knows the run's totals only at the starts of periods (draws 2^32, 2·2^32, …
// from the run's first), so there a target is noted at the first period start at or after
// the draw that ended it, with the experiments done by then. The run's last experiment is
// always noted.
class CheckpointRecorder {
public:
    static constexpr int MaxCheckpoints = 200;

    explicit CheckpointRecorder(int32_t experimentCount);

    // Whether a target of `experiments` or fewer still waits to be noted.
    bool Wants(uint64_t experiments) const {
        return next_ < targets_.size() && targets_[next_] <= experiments;
    }
    // The target noted next.
    uint64_t NextTarget() const { return targets_[next_]; }
    // Notes the run at this point and passes every target it reached.
    void Note(const Checkpoint& checkpoint);

    std::vector<Checkpoint> Take() { return std::move(noted_); }

private:
    std::vector<uint64_t> targets_;
    std::size_t next_ = 0;
    std::vector<Checkpoint> noted_;
};
