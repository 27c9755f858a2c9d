// Why the fast run finds exactly what the plain loop finds.
//
// The generator. seed ← 134775813·seed + 1 (mod 2^32) has the full period 2^32 (Hull and
// Dobell: the increment 1 is odd, and the multiplier is 1 mod 4), so every 32-bit value comes
// once in every 2^32 draws, and the seed after n draws depends on n mod 2^32 only. SeedAfter
// jumps there without drawing.
//
// One draw. The plain loop's choice from a row is a non-decreasing function of the 32-bit
// seed, so it is described exactly by thresholds per row (ChoiceThresholds), and the
// TransitionTable answers it from the state and the seed alone, for every seed. Its two ways
// of answering, Next and NextSelecting, are one answer: the entry of the seed's bucket in
// either table is built from the same thresholds, and holds the outcome of every seed of the
// bucket, or the one threshold inside it with the outcome on each side, or the place of the
// same finer table; they differ only in the branch the processor takes to read it. Where
// the processor gathers (AVX-512), a worker settles 32 walks' draws at once from the
// selecting table (AdvanceWide): for each walk the same comparison of the seed's offset with
// its entry's threshold and the same choice of outcome as NextSelecting, in vector lanes, and
// a walk whose entry is crowded is settled by NextSelecting itself; a walk's absorption is a
// change in its tally's count, noted at its draw like the scalar walks' (AbsorbChunk). On a
// small chain the same worker settles 64 walks' draws from a RegisterTable: its thresholds are
// the seeds where a row's choice, the same function of the seed, changes, so counting those
// at or below the seed names the same outcome for every seed (RegisterTable::Next, checked
// against the row walk), and the vector lanes count them with the same unsigned comparison.
//
// Two walks that meet stay together. Everything a walk does next depends on its state and
// on the seeds to come; two walks over the same draws that are in the same state after the
// same draw therefore take the same steps from then on, and end the same experiments.
//
// Segments. The draws are cut into segments run at once; a segment's true start state is
// known only when the one before it has been carried, so each is run ("guessed") from the
// state the true walk was in when the round of segments began. Stitching runs the true walk and the
// guessed one side by side from the segment's start until they meet. Up to the meeting the true
// walk's own absorptions and lengths count; after it the guessed walk's, except the experiment
// running across the meeting: it began at the true walk's last absorption before the meeting and
// ends at the guessed walk's first one after it (Corrected). Walks that never meet in the segment
// mean the true walk was run through all of it. Every absorption restarts a walk in state 0, so
// they nearly always meet within a few experiments; where they often do not (a fair walk
// reflecting at its first state, whose guess and truth can step together one state apart),
// a segment also runs a second guess, one draw out of step, and the true walk is followed
// until either guess meets it, the one that met then counting as the guess. A segment's
// meeting may be found ahead, by the workers, from where the segment before is foreseen to
// end; the stitching takes it only where the true walk does start there. Which guesses run,
// and from where, never changes what is counted: only a guess that the true walk meets, or
// the true walk itself, is. Where the chain's states fall into d classes
// visited in turn (three states in a ring, say), walks in different classes never meet; segments
// therefore start a multiple of d draws apart, so that the true walk at a segment's start is in the
// class it was in at the round's start, and so is the guess (TransitionTable::Period).
//
// Endings. With several ending states, a walk restarts after each absorption in a restart
// state of the ending state it entered (see TransitionTable), which draws exactly as state 0
// does. Where each experiment ended is counted with the absorption, so it is corrected at a
// meeting like the absorptions themselves; walks in two restart states, or in one and in
// state 0, meet at the next draw.
//
// Whole periods. A run's periods start at draws 0, 2^32, 2·2^32, … from its first seed, so
// all start at the same seed, and the state at a period's start decides the whole period:
// its absorptions, lengths and the state at its end. There are at most as many such states
// as the chain has, and with several ending states as many restart states besides (see Endings
// above), so the sequence of period-start states repeats within that many periods and one more, and
// from then on goes round one cycle for ever. What one round of the cycle adds (experiments,
// draws, lengths) is then counted as often as the run still needs, not run. A cycle that ends
// no experiment is refused: along this draw sequence the run would never end. A period whose
// start state differs from the first period's is often settled without running it, when the
// walk from its start state meets the first period's walk from state 0 (the same
// correction as a segment's). So every run ends, or is refused, within that many periods and two
// of draws beyond what it needs. (In fact the cycle is a single period: the draw of 0, once a
// period, sends every walk to state 0, so every period but the first starts in the same state.)
// The period the run ends in walks as the first did, or as one settled from it: the run kept
// the first period's totals at every sixteenth of it or so, and starts that period from the
// last of them short of its end, corrected like the settled period where need be.
//
// Checkpoints. The run's totals after its k-th experiment, for about 200 k: within the first
// period at each k itself, past it at the first period start after it. A segment's walks take
// a sample of where they stand every Chunk draws, and a k inside the first period is walked to
// from the true walk's last sample before it; after a meeting the guessed walk's samples are
// the true walk's, corrected like its totals. At a period start the run's totals are known,
// also inside counted rounds, each the round's totals on top of the one before.
//
// Counters. A walk's tally counts at most a segment's or a meeting's absorptions (below 2^27)
// and a lane's notes a chunk's (below 2^16). The run's experiments stay below 2^31 and its
// draws are checked against 2^64 when whole cycles are counted, the only place they could
// grow past it; with the draws below 2^64, the sum of squared lengths stays below 2^128.
//
// Where each part is: the runner below, its rounds of segments (SegmentPlan.h), the whole
// periods it counts or settles (PeriodCount.h) and the checkpoints its totals do not fall on
// (CheckpointNotes.h); one walk's draws and four walks interleaved (ScalarWalks.h), the
// counting of their lengths (LengthCounting.h), the walks drawn many at once by AVX-512
// (WideWalks.h, over WideBody.h, GatheredWalks.h and RegisterWalks.h), and a segment's meeting
// and correction (Stitching.h).
#include "FastRun.h"

#include "Checkpoints.h"
#include "Exceptions.h"
#include "Jump.h"
#include "LengthCounting.h"
#include "Random.h"
#include "RunStatistics.h"
#include "ScalarWalks.h"
#include "Stitching.h"
#include "UsableProcessors.h"
#include "WideWalks.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

namespace {

// Draws a run takes alone on the calling thread before it goes parallel: short runs never
// start a thread, and longer ones learn their pace, which sizes the segments.
constexpr uint64_t FirstStretch = uint64_t{1} << 16;
// The first period's walk is kept at about this many points, so that a period repeating it
// where the run ends starts from the last of them the run needs (FastRunner::Snapshot): a
// sixteenth of a period is left to run at most, where half of one was on average.
constexpr uint64_t SnapshotsPerPeriod = 16;

struct Segment {
    Segment() = default;
    Segment(uint32_t seed, uint32_t key, uint64_t draws)
        : startSeed(seed), guessedKey(key), draws(draws), guessed(seed, key), aheadKey(key) {}

    uint32_t startSeed = 0;
    uint32_t guessedKey = 0; // where the guessed walk starts
    uint64_t draws = 0;
    Walk guessed;
    // A second guess, one draw out of step with the first, in rounds that pair their guesses
    // (FastRunner::RunRound).
    uint32_t otherKey = 0;
    std::optional<Walk> other;
    // Where the true walk is foreseen to start (FastRunner::MeetAhead), and its meeting with
    // the guesses from there, found while the walks ran, where it starts in neither's state.
    uint32_t aheadKey = 0;
    std::optional<Meeting> ahead;

    // Whether a walk from `key` is one of the guesses; if so, the guess.
    Walk* GuessFrom(uint32_t key) {
        if (key == guessedKey)
            return &guessed;
        return other && key == otherKey ? &*other : nullptr;
    }
    const Walk* GuessFrom(uint32_t key) const { return const_cast<Segment*>(this)->GuessFrom(key); }
};

class FastRunner {
public:
    FastRunner(const TransitionTable& table, int32_t experimentCount, uint32_t seed,
               const RunProgress& progress, Lengths lengthsWanted)
        : table_(table), target_(experimentCount), firstSeed_(seed), progress_(progress),
          lengthsWanted_(lengthsWanted), workers_(UsableProcessors()),
          lanesPerWorker_(LanesPerWorker(table)), seed_(seed), checkpoints_(experimentCount) {}

    // Draws every segment the way `path` forces, which the processor has and the chain takes.
    void Force(DrawPath path) {
        path_ = path;
        lanesPerWorker_ = LanesPerWorker(table_, path);
    }

    RunTotals Run() {
        periodStarts_.push_back({key_, 0, 0, 0, {}});
        Walk alone{seed_, 0};
        Advance(table_, alone, FirstStretch, target_);
        const uint64_t aloneDraws = alone.position;
        Carry(OutcomeOf(std::move(alone)), aloneDraws);
        drawsWalked_ += aloneDraws;
        while (absorbed_ < target_) {
            if (progress_ && !progress_(ShareDone()))
                throw EAbort("Operation aborted");
            if (drawsDone_ % GeneratorPeriod == 0) {
                if (Noting() && checkpoints_.Wants(total_.experiments))
                    checkpoints_.Note(total_.Totals());
                if (!cyclesCounted_ && AtPeriodStart())
                    continue;
            }
            RunRound();
        }
        if (Noting()) {
            checkpoints_.Note(total_.Totals());
            total_.checkpoints = checkpoints_.Take();
        }
        return {drawsDone_, seed_, total_};
    }

private:
    // The share of the work done, never less than reported before: the pace of the
    // experiments, from which the work left is estimated, wanders a little.
    double ShareDone() {
        shareReported_ =
            std::max(shareReported_,
                     ShareOfWork({drawsWalked_, drawsDone_, absorbed_, target_, cyclesCounted_}));
        return shareReported_;
    }

    // Where the run stood when a period began.
    struct PeriodStart {
        uint32_t key;
        int64_t absorbed;
        uint64_t drawsDone;
        uint64_t open;
        RunStatistics total;
        uint64_t firstEnd = 0; // draws from here to the next absorption; 0: none yet
        // Where the period's walk met the first period's, if it was settled so.
        std::optional<Meeting> settledBy = std::nullopt;
    };

    // The first period's walk some draws from its start, taken as a segment would be.
    struct Snapshot {
        uint64_t draws;
        Outcome prefix;
    };

    // The rounds of segments (SegmentPlan.h).
    void RunRound();
    void RunGuesses(std::vector<Segment>& segments) const;
    void MeetAhead(uint32_t foreseenStart, Segment& segment) const;
    Meeting MeetGuesses(const Segment& segment, uint32_t trueStart) const;
    void PairGuessesOrNot(size_t segments, size_t failedMeetings);
    bool Stitch(Segment& segment, size_t& failedMeetings);

    bool Noting() const { return lengthsWanted_ == Lengths::Noted; }

    // The checkpoints the runner's totals do not fall on (CheckpointNotes.h).
    void NoteCheckpointsWithin(const Outcome& outcome);
    void NoteCountedPeriodStarts(int64_t perCycle, uint64_t cycleDraws, uint64_t cycles,
                                 unsigned __int128 roundSquares);

    // Adds what the true walk did over `draws` draws to the run's totals.
    void Carry(const Outcome& outcome, uint64_t draws) {
        if (Noting() && drawsDone_ + draws <= GeneratorPeriod)
            NoteCheckpointsWithin(outcome);
        const SegmentLengths& lengths = outcome.lengths;
        if (lengths.first != 0) {
            for (; firstEndsUnknown_ < periodStarts_.size(); ++firstEndsUnknown_) {
                PeriodStart& start = periodStarts_[firstEndsUnknown_];
                start.firstEnd = drawsDone_ - start.drawsDone + lengths.first;
            }
            if (total_.experiments == 0)
                firstLength_ = open_ + lengths.first;
            total_.Add(open_ + lengths.first);
            total_.Add(lengths.complete);
            open_ = draws - lengths.last;
        } else {
            open_ += draws;
        }
        seed_ = outcome.seed;
        key_ = outcome.key;
        absorbed_ += outcome.absorptions;
        drawsDone_ += draws;
        if (drawsDone_ < GeneratorPeriod && absorbed_ > 0 &&
            drawsDone_ >= (snapshots_.size() + 1) * (GeneratorPeriod / SnapshotsPerPeriod))
            snapshots_.push_back({drawsDone_, FirstPeriodSoFar()});
    }

    // The whole periods counted or settled rather than run (PeriodCount.h).
    bool AtPeriodStart();
    Outcome FirstPeriodSoFar() const;
    bool SettleWithoutRunning();
    void CountCycles(const PeriodStart& start);
    bool SkipAlong(const PeriodStart& period);

    const TransitionTable& table_;
    const int64_t target_;
    const uint32_t firstSeed_;
    const RunProgress& progress_;
    const Lengths lengthsWanted_; // when only counted, the run's statistics are not kept
    const unsigned workers_;
    DrawPath path_ = DrawPath::Automatic;
    int lanesPerWorker_; // walks each worker advances at once
    // The true walk so far.
    uint32_t seed_;
    uint32_t key_ = 0;
    int64_t absorbed_ = 0;
    uint64_t drawsDone_ = 0;
    RunStatistics total_;
    uint64_t open_ = 0;        // draws of the experiment still running
    uint64_t firstLength_ = 0; // of the run's first experiment
    // Every period start so far, the run's first included, until the cycle is counted.
    std::vector<PeriodStart> periodStarts_;
    size_t firstEndsUnknown_ = 0; // the first of them with no lengths noted since
    Outcome firstPeriod_{};
    std::vector<Snapshot> snapshots_; // of the first period, every so often
    bool cyclesCounted_ = false;
    // Whether rounds run two guesses a segment, and how the meetings went with one and two.
    bool pairedGuesses_ = false;
    struct MeetingsSoFar {
        uint64_t segments = 0;
        uint64_t failed = 0;
    };
    MeetingsSoFar aloneSoFar_;
    MeetingsSoFar pairedSoFar_;
    CheckpointRecorder checkpoints_; // kept only where lengths are noted
    uint64_t drawsWalked_ = 0;       // by the walks of the run's rounds, for its progress
    double shareReported_ = 0;
};

} // namespace

// The runner's members that are ideas of their own, defined after the class.
#include "CheckpointNotes.h"
#include "PeriodCount.h"
#include "SegmentPlan.h"

double ShareOfWork(const RunPosition& position) {
    const auto period = static_cast<double>(GeneratorPeriod);
    const auto done = static_cast<double>(position.drawsDone);
    const double drawsPerExperiment =
        done / static_cast<double>(std::max<int64_t>(position.experimentsDone, 1));
    const double drawsLeft =
        static_cast<double>(position.experimentsWanted - position.experimentsDone) *
        drawsPerExperiment;
    double workLeft = drawsLeft;
    const double periodEnd = std::ceil(done / period) * period;
    if (!position.periodsCounted && done + drawsLeft > periodEnd) {
        const double stretch =
            std::fmod(std::fmod(done + drawsLeft, period), period / SnapshotsPerPeriod);
        workLeft = periodEnd - done + stretch;
    }
    const auto walked = static_cast<double>(position.drawsWalked);
    // Some work is left while experiments are: the share stays below 1.
    return walked / (walked + std::max(workLeft, 1.0));
}

RunTotals RunFast(const TransitionTable& table, int32_t experimentCount, uint32_t seed,
                  const RunProgress& progress, Lengths lengthsWanted, DrawPath path) {
    if (!ProcessorHas(path))
        throw EDrawPathRefused("the processor lacks the draw path " + DrawPathName(path));
    if (!ChainTakes(path, table))
        throw EDrawPathRefused("the chain cannot be drawn by the path " + DrawPathName(path));
    FastRunner runner(table, experimentCount, seed, progress, lengthsWanted);
    if (path != DrawPath::Automatic)
        runner.Force(path);
    return runner.Run();
}
