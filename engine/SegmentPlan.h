// Internal to the fast run: the runner's rounds, each cut into segments that run at once and are
// then carried to the true walk in their order.
//
// Promises: FastRunner::RunRound sizes a round to the work left, never past the end of the
// current period, cuts it into one segment for each lane of every worker, each but the last a
// multiple of the chain's period long (why: FastRun.cpp, Segments), runs them all from the true
// walk's state at the round's start (RunGuesses) and carries the true walk across them in their
// order (Stitch), through the segment the run ends in to the very draw of its last experiment.
// Leaves to others: the walks themselves (ScalarWalks.h, WideWalks.h), their meeting and the
// correction (Stitching.h), and the run's totals, which Carry keeps (the runner, FastRun.cpp).
// Included by FastRun.cpp alone, after the class FastRunner whose members it defines: in the
// unnamed namespace like the class, and inline as when they were written inside it, so that the
// compiler inlines as it did.
#pragma once

#include "DrawPath.h"
#include "FastRun.h"
#include "Jump.h"
#include "ScalarWalks.h"
#include "Stitching.h"
#include "TransitionTable.h"
#include "WideWalks.h"

#include <algorithm>
#include <atomic>
#include <barrier>
#include <cstdint>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

namespace {

// Below this a segment costs more in threads and stitching than it saves.
constexpr uint64_t SmallestSegment = uint64_t{1} << 12;
// Bounds a segment re-run in full when its walks never meet, and the time between progress
// reports: a round of such segments takes a few hundredths of a second on chains of a few
// entries a row, and tenths on dense 200-state chains drawn four walks a core, whose draws
// are slower (see RunProgress).
// A worker advancing more walks at once (GatheredLanes, RegisterLanes) takes as many draws a
// round, in shorter segments.
constexpr uint64_t LargestSegment = uint64_t{1} << 21;
// Segments are sized so that the work left takes at least this many rounds, so the last
// round runs little past the run's end.
constexpr double RoundsLeft = 2;
// Passes of meetings foreseen while the walks run (FastRunner::MeetAhead).
constexpr int MeetingPasses = 3;

// One round: as many guesses as lanes on every worker, one or two a segment, the segments
// sized to the work left and never past the end of the current period.
//
// Two guesses a segment: a walk's guess and its truth can trail each other for hundreds of
// experiments without meeting (a fair walk reflecting at its first state: the two step
// together, one state apart, and the draw that would join them, at the reflection, sends
// them past each other). A second guess one draw out of step with the first (where a walk
// from the round's state one draw before the segment stands) is in the other step, and
// meets such a truth within a few experiments. It doubles the guesses' draws, so a round
// pairs its guesses only where many meetings failed without, and while pairing mends
// that (PairGuessesOrNot). Chains of classes visited in turn never pair: the second
// guess would be in another class, which no truth is in.
inline void FastRunner::RunRound() {
    const double drawsPerExperiment =
        static_cast<double>(drawsDone_) / static_cast<double>(std::max<int64_t>(absorbed_, 1));
    const double drawsLeft = static_cast<double>(target_ - absorbed_) * drawsPerExperiment;
    const bool paired = pairedGuesses_;
    const size_t segmentCount = static_cast<size_t>(workers_) * lanesPerWorker_ / (paired ? 2 : 1);
    const auto segmentDraws = static_cast<uint64_t>(
        std::clamp(drawsLeft / (RoundsLeft * segmentCount), double(SmallestSegment),
                   double(LargestSegment * Lanes / lanesPerWorker_)));
    const uint64_t roundDraws =
        std::min(segmentDraws * segmentCount, GeneratorPeriod - drawsDone_ % GeneratorPeriod);
    // Every segment but the last has the same size, a multiple of the chain's period, so
    // each starts a multiple of it after the round: where the chain's states fall into
    // classes visited in turn, the true walk is then in the class it was in at the
    // round's start, and so is the guess, which can therefore meet it.
    const auto period = static_cast<uint64_t>(table_.Period());
    const uint64_t spacedDraws = roundDraws / segmentCount / period * period;

    const TransitionTable::Pointers tables = table_.Tables();
    std::vector<Segment> segments(segmentCount);
    uint32_t seed = seed_;
    for (size_t i = 0; i < segmentCount; ++i) {
        const uint64_t draws =
            i + 1 < segmentCount ? spacedDraws : roundDraws - spacedDraws * (segmentCount - 1);
        segments[i] = Segment(seed, key_, draws);
        if (paired) {
            // The draw before the segment is the one its start seed came from.
            segments[i].otherKey = TransitionTable::Key(TransitionTable::Next(tables, key_, seed));
            segments[i].other.emplace(seed, segments[i].otherKey);
        }
        seed = SeedAfter(seed, draws);
    }
    RunGuesses(segments);
    drawsWalked_ += roundDraws;
    size_t failedMeetings = 0;
    for (Segment& segment : segments)
        if (Stitch(segment, failedMeetings))
            return;
    PairGuessesOrNot(segmentCount, failedMeetings);
}

// Whether the next round pairs its guesses: where more than one meeting in eight has failed
// in rounds of single guesses, unless paired rounds, once they have had 32 segments, fail
// at least half as often.
inline void FastRunner::PairGuessesOrNot(size_t segments, size_t failedMeetings) {
    MeetingsSoFar& soFar = pairedGuesses_ ? pairedSoFar_ : aloneSoFar_;
    soFar.segments += segments;
    soFar.failed += failedMeetings;
    const bool aloneFail = aloneSoFar_.failed * 8 > aloneSoFar_.segments;
    const bool pairingHelps =
        pairedSoFar_.segments < 32 ||
        pairedSoFar_.failed * 2 * aloneSoFar_.segments < aloneSoFar_.failed * pairedSoFar_.segments;
    pairedGuesses_ = aloneFail && pairingHelps && table_.Period() == 1;
}

// Where a segment's true walk ends if it starts where it is foreseen to: where the guess
// from there ended, or the guess that met it, unless the meeting failed and the true walk
// was run through.
inline uint32_t ForeseenEnd(const Segment& segment) {
    if (const Walk* guess = segment.GuessFrom(segment.aheadKey))
        return guess->Key();
    const Meeting& meeting = *segment.ahead;
    if (!meeting.met)
        return meeting.truth.Key();
    return meeting.guess == 0 ? segment.guessed.Key() : segment.other->Key();
}

// Runs every guess of every segment, lanesPerWorker_ guesses per worker, the calling thread
// being one of them; then the meetings foreseen (MeetAhead).
inline void FastRunner::RunGuesses(std::vector<Segment>& segments) const {
    std::vector<std::pair<Walk*, uint64_t>> guesses;
    for (Segment& segment : segments) {
        guesses.emplace_back(&segment.guessed, segment.draws);
        if (segment.other)
            guesses.emplace_back(&*segment.other, segment.draws);
    }
    // Between passes, one thread notes where each segment's true walk is now foreseen to
    // end, which the next pass's meetings start from.
    std::vector<uint32_t> foreseenEnds(segments.size());
    std::atomic<size_t> nextMeeting;
    auto foresee = [&segments, &foreseenEnds, &nextMeeting]() noexcept {
        for (size_t i = 0; i < segments.size(); ++i)
            foreseenEnds[i] = ForeseenEnd(segments[i]);
        nextMeeting = 1;
    };
    std::barrier passDone(static_cast<std::ptrdiff_t>(workers_), foresee);
    auto work = [&](size_t worker) {
        const auto lanes = static_cast<size_t>(lanesPerWorker_);
        const std::pair<Walk*, uint64_t>* guess = &guesses[worker * lanes];
        Walk walks[WideLanes];
        uint64_t common = guess[0].second;
        for (size_t lane = 0; lane < lanes; ++lane) {
            walks[lane] = std::move(*guess[lane].first);
            common = std::min(common, guess[lane].second);
        }
        if (lanes != Lanes)
            AdvanceWide(table_, walks, common, lengthsWanted_, lanes == RegisterLanes);
        else if (path_ == DrawPath::ScalarTable)
            AdvanceLanesOnAnyProcessor(table_, walks, common, lengthsWanted_);
        else if (path_ == DrawPath::ScalarTableBmi2)
            AdvanceLanesWithBmi2(table_, walks, common, lengthsWanted_);
        else if (lengthsWanted_ == Lengths::Noted && table_.SeveralEndings())
            AdvanceLanesNotingEndings(table_, walks, common);
        else if (lengthsWanted_ == Lengths::Noted)
            AdvanceLanesNotingLengths(table_, walks, common);
        else
            AdvanceLanes(table_, walks, common);
        for (size_t lane = 0; lane < lanes; ++lane) {
            Advance(table_, walks[lane], guess[lane].second - common, NoTarget);
            *guess[lane].first = std::move(walks[lane]);
        }
        for (int pass = 0; pass < MeetingPasses; ++pass) {
            passDone.arrive_and_wait();
            for (size_t i = nextMeeting++; i < segments.size(); i = nextMeeting++)
                MeetAhead(foreseenEnds[i - 1], segments[i]);
        }
    };
    std::vector<std::thread> threads;
    for (unsigned worker = 1; worker < workers_; ++worker)
        threads.emplace_back(work, worker);
    work(0);
    for (std::thread& thread : threads)
        thread.join();
}

// A segment's guesses met with a true walk from `trueStart`, all over the same draws.
inline Meeting FastRunner::MeetGuesses(const Segment& segment, uint32_t trueStart) const {
    const Walk truth{segment.startSeed, trueStart};
    if (!segment.other)
        return Meet(table_, {segment.startSeed, segment.guessedKey}, truth, segment.draws);
    return MeetAny<2>(
        table_,
        {Walk{segment.startSeed, segment.guessedKey}, Walk{segment.startSeed, segment.otherKey}},
        truth, segment.draws);
}

// Meets a segment's guesses, on the worker that is free, with a true walk from where the
// segment before it is foreseen to end. Where meetings take long, this spreads the
// stitching's cost over the workers. Each pass foresees one more segment in a row whose
// walks never met; the stitching is left with the segments after longer rows.
inline void FastRunner::MeetAhead(uint32_t foreseenStart, Segment& segment) const {
    if (segment.aheadKey == foreseenStart)
        return;
    segment.aheadKey = foreseenStart;
    segment.ahead.reset();
    if (!segment.GuessFrom(foreseenStart))
        segment.ahead = MeetGuesses(segment, foreseenStart);
}

// Carries the true walk across one segment, counting a meeting that failed; true when the
// run ends inside it.
inline bool FastRunner::Stitch(Segment& segment, size_t& failedMeetings) {
    std::optional<Outcome> truth;
    if (Walk* guess = segment.GuessFrom(key_)) {
        truth = OutcomeOf(std::move(*guess));
    } else {
        Meeting meeting = segment.ahead && segment.aheadKey == key_ ? std::move(*segment.ahead)
                                                                    : MeetGuesses(segment, key_);
        if (meeting.met) {
            Walk& guess = meeting.guess == 0 ? segment.guessed : *segment.other;
            truth = Corrected(table_, OutcomeOf(std::move(guess)), meeting, segment.draws,
                              lengthsWanted_);
        } else {
            ++failedMeetings;
            truth = OutcomeOf(std::move(meeting.truth));
        }
    }
    if (absorbed_ + truth->absorptions >= target_) {
        // The last experiment ends in this segment: find its very draw.
        Walk exact{segment.startSeed, key_};
        Advance(table_, exact, segment.draws, target_ - absorbed_);
        const uint64_t exactDraws = exact.position;
        Carry(OutcomeOf(std::move(exact)), exactDraws);
        return true;
    }
    Carry(*truth, segment.draws);
    return false;
}
} // namespace
