// Internal to the fast run: the run's checkpoints where the runner's totals do not fall on them.
//
// Promises: FastRunner::NoteCheckpointsWithin notes every target that the true walk reaches in a
// stretch of the first period at its very experiment, walked to from the stretch's last sample
// before it; FastRunner::NoteCountedPeriodStarts notes the targets waiting at the period starts
// inside rounds of the cycle about to be counted, from the run's totals and one round's (why:
// FastRun.cpp, Checkpoints).
// Leaves to others: which targets there are and what is noted (CheckpointRecorder,
// Checkpoints.h), the samples taken by the walks (ScalarWalks.h, WideWalks.h, Stitching.h), and
// the targets noted at period starts and the run's end, and when each of these is called (the
// runner, FastRun.cpp, and PeriodCount.h).
// Included by FastRun.cpp alone, after the class FastRunner whose members it defines: in the
// unnamed namespace like the class, and inline as when they were written inside it, so that the
// compiler inlines as it did.
#pragma once

#include "Checkpoints.h"
#include "FastRun.h"
#include "Jump.h"
#include "LengthCounting.h"
#include "Random.h"
#include "Stitching.h"
#include "TransitionTable.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace {

// In the first period every target is noted at its very experiment: walked to from the
// last sample before it, which knows the run's totals up to there.
inline void FastRunner::NoteCheckpointsWithin(const Outcome& outcome) {
    using Sample = SegmentLengths::Sample;
    const std::vector<Sample>& samples = outcome.lengths.samples;
    auto squared = [](uint64_t length) { return static_cast<unsigned __int128>(length) * length; };
    const TransitionTable::Pointers tables = table_.Tables();
    while (checkpoints_.Wants(static_cast<uint64_t>(absorbed_ + outcome.absorptions))) {
        const uint64_t wanted = checkpoints_.NextTarget() - static_cast<uint64_t>(absorbed_);
        const auto after =
            std::partition_point(samples.begin(), samples.end(), [wanted](const Sample& sample) {
                return sample.absorptions < wanted;
            });
        const Sample from = after != samples.begin() ? *(after - 1) : Sample{0, key_, 0, 0, 0};
        unsigned __int128 squares = total_.squareTotal;
        uint64_t open = open_ + from.position; // draws of the experiment running at `from`
        if (from.absorptions > 0) {
            squares += squared(open_ + outcome.lengths.first) + from.squares;
            open = from.position - from.last;
        }
        uint32_t seed = SeedAfter(seed_, from.position);
        uint64_t tally = from.key;
        uint64_t position = from.position;
        for (uint64_t left = wanted - from.absorptions; left > 0;) {
            seed = NextSeed(seed);
            ++position;
            ++open;
            const uint64_t next = TransitionTable::Next(tables, tally, seed);
            if (Absorbed(tally, next)) {
                squares += squared(open);
                open = 0;
                --left;
            }
            tally = next;
        }
        checkpoints_.Note(
            {static_cast<uint64_t>(absorbed_) + wanted, drawsDone_ + position, squares});
    }
}

// The period starts inside the rounds about to be counted, where targets wait: round r's
// start repeats the run's current one (round 1's) r - 1 rounds later. A round is always a
// single period: every walk enters state 0 at the draw of 0, which comes once a period,
// so the state at a period's end does not depend on the state at its start.
inline void FastRunner::NoteCountedPeriodStarts(int64_t perCycle, uint64_t cycleDraws,
                                                uint64_t cycles, unsigned __int128 roundSquares) {
    const auto perRound = static_cast<uint64_t>(perCycle);
    while (checkpoints_.Wants(UINT64_MAX)) {
        // Whole rounds past the current start, which has been noted if it was wanted.
        const uint64_t rounds =
            (checkpoints_.NextTarget() - total_.experiments + perRound - 1) / perRound;
        if (rounds >= cycles)
            return; // past the counted rounds: the run goes on from there
        checkpoints_.Note({total_.experiments + rounds * perRound,
                           total_.stepTotal + rounds * cycleDraws,
                           total_.squareTotal + rounds * roundSquares});
    }
}

} // namespace
