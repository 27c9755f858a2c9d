#include "TransitionTable.h"

#include "Endings.h"
#include "StateChoice.h"

#include <algorithm>
#include <cstdlib>
#include <numeric>

namespace {

// The period of the walk's states and each state's class, by a search from state 0 that
// gives each state a level: the period divides level(u) + 1 − level(v) for every step u → v,
// and is their greatest common divisor. A step is a range of seeds choosing v from u, the
// seed 0 alone not counting: it picks column 0 from every row.
struct Classes {
    int period;
    std::vector<int> classOf;
};

Classes ClassesOf(int32_t matrixSize, const ChainPlan& plan) {
    std::vector<int64_t> level(static_cast<size_t>(matrixSize), -1);
    std::vector<int> queue = {0};
    level[0] = 0;
    int64_t period = 0;
    for (size_t next = 0; next < queue.size(); ++next) {
        const int from = queue[next];
        const std::vector<uint64_t>& thresholds = plan.thresholds[from];
        for (size_t column = 0; column + 1 < thresholds.size(); ++column) {
            if (thresholds[column + 1] <= std::max<uint64_t>(thresholds[column], 1))
                continue;
            const int to = plan.ending[column] ? 0 : static_cast<int>(column);
            if (level[to] < 0) {
                level[to] = level[from] + 1;
                queue.push_back(to);
            } else {
                period = std::gcd(period, level[from] + 1 - level[to]);
            }
        }
    }
    Classes classes{period > 0 ? static_cast<int>(std::abs(period)) : 1, {}};
    for (const int64_t stateLevel : level)
        classes.classOf.push_back(stateLevel < 0 ? 0
                                                 : static_cast<int>(stateLevel % classes.period));
    return classes;
}

} // namespace

TransitionTable::TransitionTable(int32_t matrixSize, const ChainPlan& plan)
    : restart_(EndingPlaces(plan.ending)), registers_(RegisterTable::For(matrixSize, plan)) {
    const auto endings = static_cast<int32_t>(::EndingCount(plan.ending));
    const int32_t keyed = matrixSize + (endings > 1 ? endings : 0);
    endingCount_ = static_cast<std::size_t>(endings);
    if (endings > 1)
        firstRestart_ = static_cast<uint32_t>(matrixSize);
    for (int& restart : restart_)
        if (restart >= 0)
            restart = static_cast<int>(firstRestart_) + (endings > 1 ? restart : 0);
    Classes classes = ClassesOf(matrixSize, plan);
    period_ = classes.period;
    classOf_ = std::move(classes.classOf);
    classOf_.resize(static_cast<size_t>(keyed), 0); // restart states are in state 0's class
    quick_.assign(static_cast<size_t>(keyed) << BucketBits, 0);
    uint64_t withThresholds = 0;
    for (int state = 0; state < keyed; ++state) {
        // A restart state draws as state 0 does.
        const std::vector<uint64_t>& thresholds = plan.thresholds[state < matrixSize ? state : 0];
        if (thresholds.empty())
            continue; // never left from
        for (uint32_t bucket = 0; bucket < (1u << BucketBits); ++bucket) {
            const uint32_t index = Key(state) | bucket;
            const uint64_t first = uint64_t{bucket} << OffsetBits;
            const int below = ChoiceForSeed(thresholds, first);
            const int above = ChoiceForSeed(thresholds, first + OffsetMask);
            if (below == above) {
                quick_[index] = Step(Key(state), Outcome(below));
            } else {
                const uint64_t entry = Entry(thresholds, first, OffsetBits);
                quick_[index] = static_cast<int64_t>(Tagged | entry);
                ++withThresholds;
            }
        }
    }
    if (withThresholds * SelectingShare >= quick_.size() && keyed < CrowdedOutcome >> 1) {
        selecting_.resize(quick_.size());
        for (size_t index = 0; index < quick_.size(); ++index) {
            const auto quick = static_cast<uint64_t>(quick_[index]);
            if (quick_[index] <= Ambiguous) {
                const uint64_t entry = quick & ~Tagged;
                selecting_[index] = entry & Crowded
                                        ? CrowdedOutcome | uint64_t{CrowdedOutcome} << 16 |
                                              (entry & 0xFFFFFFFF) << 32
                                        : entry;
            } else {
                // Undo Step: the outcome from the state this row belongs to.
                const auto from = static_cast<uint32_t>(index >> BucketBits << BucketBits);
                const uint64_t tally = Tally(0, 0) + from + quick;
                const auto to = static_cast<uint16_t>(Key(tally) >> BucketBits);
                const uint16_t outcome = Absorptions(tally) != 0 ? AbsorbedOutcome | to : to;
                selecting_[index] = outcome | uint64_t{outcome} << 16;
            }
        }
    }
}

// The precise entry for the 2^sizeBits seeds from `first`.
uint64_t TransitionTable::Entry(const std::vector<uint64_t>& thresholds, uint64_t first,
                                int sizeBits) {
    const uint64_t last = first + (uint64_t{1} << sizeBits) - 1;
    const int below = ChoiceForSeed(thresholds, first);
    const int above = ChoiceForSeed(thresholds, last);
    if (below == above)
        return Outcome(below) | uint64_t{Outcome(below)} << 16;
    if (thresholds[below + 1] == thresholds[above]) {
        // One threshold inside, however many empty ranges share it.
        const uint64_t offset = thresholds[above] & OffsetMask;
        return Outcome(below) | uint64_t{Outcome(above)} << 16 | offset << 32;
    }
    // The finer table splits the aligned range of 2^(finerBits + FinerBits) seeds around this
    // one, so that a seed's part is a plain bit field of it; parts outside this range are
    // never looked up.
    const int finerBits = std::max(sizeBits - FinerBits, 0);
    const uint64_t alignedFirst = first & ~((uint64_t{1} << (finerBits + FinerBits)) - 1);
    const auto index = static_cast<uint32_t>(finer_.size());
    finer_.resize(finer_.size() + FinerCount);
    for (uint32_t part = 0; part < FinerCount; ++part) {
        const uint64_t entry =
            Entry(thresholds, alignedFirst + (uint64_t{part} << finerBits), finerBits);
        finer_[index + part] = entry;
    }
    return Crowded | uint64_t(finerBits) << 32 | index;
}
