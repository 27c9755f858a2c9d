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
#include <array>
#include <cstdint>
#include <utility>
#include <vector>

namespace {

struct Meeting {
    bool met;
    int guess;    // which of the guessed walks met the true walk
    Walk guessed; // that one, where they met
    Walk truth;
};

// Follows guessed walks and a true one over the same draws until a guess is in the true
// walk's state after the same draw, from where the two can no longer differ; at most `draws`
// draws. All stand at the same draw of the sequence. They are drawn in one loop, one seed for
// all, so that each draw's lookups overlap: where walks take long to meet, this is the
// stitching's whole cost.
template <size_t Guesses>
Meeting MeetAny(const TransitionTable& table, std::array<Walk, Guesses> guesses, Walk truth,
                uint64_t draws) {
    uint32_t seed = truth.seed;
    uint64_t position = truth.position;
    uint64_t trueTally = truth.tally;
    uint64_t trueSampled = LastSample(truth);
    std::array<uint64_t, Guesses> tallies;
    std::array<uint64_t, Guesses> sampled;
    for (size_t g = 0; g < Guesses; ++g) {
        tallies[g] = guesses[g].tally;
        sampled[g] = LastSample(guesses[g]);
    }
    const TransitionTable::Pointers tables = table.Tables();
    const uint64_t end = position + draws;
    int met = -1;
    while (position < end && met < 0) {
        seed = NextSeed(seed);
        ++position;
        const uint64_t trueNext = TransitionTable::Next(tables, trueTally, seed);
        if (Absorbed(trueTally, trueNext))
            NoteAbsorption(table, truth, position, TransitionTable::Key(trueNext), trueSampled);
        trueTally = trueNext;
        for (size_t g = 0; g < Guesses; ++g) {
            const uint64_t next = TransitionTable::Next(tables, tallies[g], seed);
            if (Absorbed(tallies[g], next))
                NoteAbsorption(table, guesses[g], position, TransitionTable::Key(next), sampled[g]);
            tallies[g] = next;
            if (met < 0 && TransitionTable::Key(next) == TransitionTable::Key(trueTally))
                met = static_cast<int>(g);
        }
    }
    truth.seed = seed;
    truth.position = position;
    truth.tally = trueTally;
    const int kept = std::max(met, 0);
    Walk& guessed = guesses[static_cast<size_t>(kept)];
    guessed.seed = seed;
    guessed.position = position;
    guessed.tally = tallies[static_cast<size_t>(kept)];
    return {met >= 0, kept, std::move(guessed), std::move(truth)};
}

Meeting Meet(const TransitionTable& table, Walk guessed, Walk truth, uint64_t draws) {
    return MeetAny<1>(table, {std::move(guessed)}, std::move(truth), draws);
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
