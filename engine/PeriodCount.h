// Internal to the fast run: the run's whole periods of the generator, counted or settled
// rather than run.
//
// Promises: at a period start FastRunner::AtPeriodStart counts, once the cycle of
// period-start states closes, as many rounds of it as the run needs short of its last
// experiment (CountCycles), refusing a cycle that ends no experiment and a run whose draws
// would pass 2^64, or settles the coming period from the first period's walk where the two
// walks meet (SettleWithoutRunning); where the run ends in a period that walks as the first
// did, it moves on to the last snapshot of the first period short of the end (SkipAlong), and
// FirstPeriodSoFar gives the first period so far as one segment run from state 0 (why:
// FastRun.cpp, Whole periods).
// Leaves to others: keeping the period starts' first ends and the snapshots as the run goes,
// and running what is left (the runner, FastRun.cpp), the meeting and the correction
// (Stitching.h), and the targets noted inside counted rounds (CheckpointNotes.h).
// Included by FastRun.cpp alone, after the class FastRunner whose members it defines: in the
// unnamed namespace like the class, and inline as when they were written inside it, so that the
// compiler inlines as it did.
#pragma once

#include "ChainError.h"
#include "FastRun.h"
#include "Random.h"
#include "RunStatistics.h"
#include "Stitching.h"
#include "TransitionTable.h"

#include <algorithm>
#include <cstdint>
#include <optional>

namespace {

// How far a period's walk is followed looking for the first period's walk: 1/64 of a period,
// a fraction of a second; if they have not met by then, the period is run.
constexpr uint64_t LongestMeeting = uint64_t{1} << 26;

// At the start of a period: counts whole rounds of the cycle of period-start states once
// it closes, or settles the coming period without running it where it can. True when it
// moved the run on.
inline bool FastRunner::AtPeriodStart() {
    const auto seen = std::find_if(periodStarts_.begin(), periodStarts_.end(),
                                   [this](const PeriodStart& start) { return start.key == key_; });
    if (seen != periodStarts_.end()) {
        CountCycles(*seen);
        return true;
    }
    if (periodStarts_.size() == 1)
        firstPeriod_ = FirstPeriodSoFar();
    periodStarts_.push_back({key_, absorbed_, drawsDone_, open_,
                             lengthsWanted_ == Lengths::Noted ? total_ : RunStatistics{}});
    return SettleWithoutRunning();
}

// The run's first period so far, as one segment run from state 0, its first draw the
// run's: the whole period at its end.
inline Outcome FastRunner::FirstPeriodSoFar() const {
    Outcome first{seed_, key_, absorbed_, {}};
    if (absorbed_ > 0 && lengthsWanted_ == Lengths::Noted) {
        first.lengths = {firstLength_, drawsDone_ - open_, total_, {}};
        first.lengths.complete.Remove(firstLength_);
    }
    return first;
}

// A period whose walk meets the first period's walk is that period, corrected like a
// segment. Where the run ends inside it, the run moves on to the last snapshot it does
// not run past, and its last draw is found by running from there. (A period starting in
// state 0 is the first period itself, already a closed cycle.)
inline bool FastRunner::SettleWithoutRunning() {
    // Walks in different classes of a periodic chain never meet (but at the draw of 0).
    if (table_.ClassOf(key_) != table_.ClassOf(0))
        return false;
    const Meeting meeting = Meet(table_, {firstSeed_, 0}, {firstSeed_, key_}, LongestMeeting);
    if (!meeting.met)
        return false;
    const Outcome period =
        Corrected(table_, firstPeriod_, meeting, GeneratorPeriod, lengthsWanted_);
    periodStarts_.back().settledBy = meeting;
    if (absorbed_ + period.absorptions >= target_)
        return SkipAlong(periodStarts_.back());
    Carry(period, GeneratorPeriod);
    return true;
}

// The period-start state has come round again since `start`: every round of the cycle
// from here on repeats the last one. Counts as many rounds as the run needs short of its
// last experiment, which is then run.
inline void FastRunner::CountCycles(const PeriodStart& start) {
    cyclesCounted_ = true;
    const int64_t perCycle = absorbed_ - start.absorbed;
    if (perCycle == 0)
        throw EChainError(ChainFault::NeverEnds);
    const auto cycles = static_cast<uint64_t>((target_ - absorbed_ - 1) / perCycle);
    const uint64_t cycleDraws = drawsDone_ - start.drawsDone;
    uint64_t draws = 0;
    if (__builtin_mul_overflow(cycles, cycleDraws, &draws) ||
        __builtin_add_overflow(drawsDone_, draws, &draws))
        throw EChainError(ChainFault::TooManyTransitions);
    if (lengthsWanted_ == Lengths::Noted) {
        // The round's first experiment began where the round before it left off: before
        // the first round that was the run's state at `start`, from now on it is ours.
        RunStatistics round = total_;
        round.Remove(start.total);
        round.Remove(start.open + start.firstEnd);
        round.Add(open_ + start.firstEnd);
        NoteCountedPeriodStarts(perCycle, cycleDraws, cycles, round.squareTotal);
        total_.Add(round, cycles);
    }
    absorbed_ += static_cast<int64_t>(cycles) * perCycle;
    drawsDone_ = draws;
    SkipAlong(start);
}

// The period about to run, in which the run ends, walks as `period` did (or is that very
// period). Where that is the first period, or one settled from it, the run moves on to
// the last snapshot of the first period that it does not run past, corrected like the
// settled period where need be. True when it moved the run on.
inline bool FastRunner::SkipAlong(const PeriodStart& period) {
    const bool first = &period == &periodStarts_.front();
    if (!first && !period.settledBy)
        return false;
    // Targets waiting since before the period start are noted there, as the loop would
    // have noted them (after counted rounds it has not yet).
    if (Noting() && checkpoints_.Wants(total_.experiments))
        checkpoints_.Note(total_.Totals());
    for (auto snapshot = snapshots_.rbegin(); snapshot != snapshots_.rend(); ++snapshot) {
        if (!first && period.settledBy->guessed.position > snapshot->draws)
            return false; // the two walks are not yet one there, nor anywhere before
        const Outcome prefix = first ? snapshot->prefix
                                     : Corrected(table_, snapshot->prefix, *period.settledBy,
                                                 snapshot->draws, lengthsWanted_);
        if (absorbed_ + prefix.absorptions < target_) {
            Carry(prefix, snapshot->draws);
            return true;
        }
    }
    return false;
}

} // namespace
