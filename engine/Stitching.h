// Internal to the fast run: a segment's true outcome from its guessed walk.
//
// Promises: Meet follows two walks over the same draws until they stand in the same state
// after the same draw, from where they can no longer differ; Corrected turns a guessed walk's
// outcome over a segment and such a meeting into the true walk's, its absorptions, lengths,
// endings and samples those the true walk would have noted (why: FastRun.cpp, Segments).
// Leaves to others: running the guessed walks (ScalarWalks.h, WideWalks.h), and adding the
// outcomes to the run's totals in their order (the runner, FastRun.cpp).
// Included by FastRun.cpp alone: its names are in the unnamed namespace, internal to that one
// translation unit as when the fast run was one file, so that the compiler inlines as it did.
#pragma once

#include "FastRun.h"
#include "Jump.h"
#include "LengthCounting.h"
#include "ScalarWalks.h"
#include "TransitionTable.h"

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

namespace {

struct Meeting {
    bool met;
    Walk guessed;
    Walk truth;
};

// Follows two walks over the same draws until they are in the same state after the same
// draw, from where they can no longer differ; at most `draws` draws. The two walks stand at
// the same draw of the sequence. They are drawn in one loop, one seed for both, so that
// each draw's two lookups overlap: where walks take long to meet (a fair walk's guess and
// truth can trail each other by one state for hundreds of experiments), this is the
// stitching's whole cost.
Meeting Meet(const TransitionTable& table, Walk guessed, Walk truth, uint64_t draws) {
    uint32_t seed = truth.seed;
    uint64_t position = truth.position;
    uint64_t guessedTally = guessed.tally;
    uint64_t trueTally = truth.tally;
    uint64_t guessedSampled = LastSample(guessed);
    uint64_t trueSampled = LastSample(truth);
    const TransitionTable::Pointers tables = table.Tables();
    const uint64_t end = position + draws;
    bool met = false;
    while (position < end && !met) {
        seed = NextSeed(seed);
        ++position;
        const uint64_t guessedNext = TransitionTable::Next(tables, guessedTally, seed);
        const uint64_t trueNext = TransitionTable::Next(tables, trueTally, seed);
        if (Absorbed(guessedTally, guessedNext))
            NoteAbsorption(table, guessed, position, TransitionTable::Key(guessedNext),
                           guessedSampled);
        if (Absorbed(trueTally, trueNext))
            NoteAbsorption(table, truth, position, TransitionTable::Key(trueNext), trueSampled);
        guessedTally = guessedNext;
        trueTally = trueNext;
        met = TransitionTable::Key(guessedTally) == TransitionTable::Key(trueTally);
    }
    for (Walk* walk : {&guessed, &truth}) {
        walk->seed = seed;
        walk->position = position;
    }
    guessed.tally = guessedTally;
    truth.tally = trueTally;
    return {met, std::move(guessed), std::move(truth)};
}

// How a segment went for the true walk.
struct Outcome {
    uint32_t seed;
    uint32_t key;
    int64_t absorptions;
    SegmentLengths lengths;
};

// Where the guessed walk first ends an experiment after the meeting, `atMeeting` being it
// there; 0 if it does not within the segment's `draws`. Its samples, taken every Chunk draws
// or so, leave at most a chunk to walk: from the meeting a walk whose experiments take 10^6
// draws would cross most of the segment again, on one core.
uint64_t NextAbsorption(const TransitionTable& table, const Outcome& guessed, const Walk& atMeeting,
                        uint64_t draws) {
    using Sample = SegmentLengths::Sample;
    const auto before = static_cast<uint64_t>(atMeeting.Absorptions());
    if (static_cast<uint64_t>(guessed.absorptions) <= before)
        return 0;
    const std::vector<Sample>& samples = guessed.lengths.samples;
    const auto after =
        std::partition_point(samples.begin(), samples.end(), [before](const Sample& sample) {
            return sample.absorptions <= before;
        });
    if (after != samples.end() && after->absorptions == before + 1)
        return after->last; // the sample was taken after that very absorption
    Walk probe = atMeeting;
    if (after != samples.begin() && (after - 1)->position > atMeeting.position) {
        const Sample& from = *(after - 1);
        probe = Walk(SeedAfter(atMeeting.seed, from.position - atMeeting.position), from.key);
        probe.position = from.position;
    }
    const int64_t target = probe.Absorptions() + 1;
    Advance(table, probe, draws - probe.position, target);
    return probe.Absorptions() >= target ? probe.position : 0;
}

// The true walk's outcome over a segment of `draws` draws, from the guessed walk's (run
// in full from state 0) and a meeting of the two. Up to the meeting the true walk's own
// absorptions count; after it the two are one, so the guessed walk's count, except the
// experiment running at the meeting, which began where each walk last ended one.
Outcome Corrected(const TransitionTable& table, const Outcome& guessed, const Meeting& meeting,
                  uint64_t draws, Lengths lengthsWanted) {
    if (lengthsWanted == Lengths::Counted)
        return {guessed.seed,
                guessed.key,
                guessed.absorptions - meeting.guessed.Absorptions() + meeting.truth.Absorptions(),
                {}};
    const uint64_t next = NextAbsorption(table, guessed, meeting.guessed, draws);

    const SegmentLengths& whole = guessed.lengths;
    const SegmentLengths& guessedBefore = meeting.guessed.lengths;
    const SegmentLengths& trueBefore = meeting.truth.lengths;
    Outcome truth{guessed.seed,
                  guessed.key,
                  guessed.absorptions - meeting.guessed.Absorptions() + meeting.truth.Absorptions(),
                  {}};
    SegmentLengths& lengths = truth.lengths;
    lengths.complete = whole.complete;
    lengths.complete.Remove(guessedBefore.complete);
    lengths.complete.Add(trueBefore.complete);
    if (next != 0) {
        if (guessedBefore.first != 0)
            lengths.complete.Remove(next - guessedBefore.last);
        if (trueBefore.first != 0)
            lengths.complete.Add(next - trueBefore.last);
    }
    lengths.first = trueBefore.first != 0 ? trueBefore.first : next;
    lengths.last = next != 0 ? whole.last : trueBefore.last;
    // From the first experiment the two walks end together on, the guessed walk's samples
    // are the true walk's, once their counts and squares are corrected like the totals.
    if (next != 0) {
        const int64_t moreAbsorbed = meeting.truth.Absorptions() - meeting.guessed.Absorptions();
        const unsigned __int128 moreSquares =
            lengths.complete.squareTotal - whole.complete.squareTotal; // modulo 2^128
        for (SegmentLengths::Sample sample : whole.samples) {
            if (sample.position < next)
                continue;
            sample.absorptions += static_cast<uint64_t>(moreAbsorbed);
            sample.squares += moreSquares;
            lengths.samples.push_back(sample);
        }
    }
    return truth;
}

Outcome OutcomeOf(Walk walk) {
    return {walk.seed, walk.Key(), walk.Absorptions(), std::move(walk.lengths)};
}

} // namespace
