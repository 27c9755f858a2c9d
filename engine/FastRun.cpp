#include "FastRun.h"

#include "ChainError.h"
#include "Exceptions.h"
#include "Jump.h"
#include "Random.h"
#include "RunStatistics.h"

#include <algorithm>
#include <bit>
#include <limits>
#include <thread>
#include <vector>

namespace {

constexpr uint64_t Period = uint64_t{1} << 32;
constexpr uint64_t FirstStretch = uint64_t{1} << 16; // run alone before going parallel
constexpr uint64_t SmallestSegment = uint64_t{1} << 12;
constexpr uint64_t LargestSegment = uint64_t{1} << 21;
constexpr uint64_t LongestMeeting = uint64_t{1} << 26; // for comparing two periods
constexpr int Lanes = 4;                               // segments interleaved on one core
constexpr int64_t NoTarget = std::numeric_limits<int64_t>::max();

// The lengths a walk saw over one segment, positions counted in draws from the segment's
// start: where it first and last entered the last state (0: not yet), and the experiments
// that began and ended inside the segment.
struct SegmentLengths {
    uint64_t first = 0;
    uint64_t last = 0;
    RunStatistics complete;

    void Absorb(uint64_t position) {
        if (first == 0)
            first = position;
        else
            complete.Add(position - last);
        last = position;
    }
};

// A path of the chain along the draw sequence through one segment: the seed, the table's
// tally of its state and of its absorptions since the segment began, its position in the
// segment, and the lengths it saw.
struct Walk {
    Walk() = default;
    Walk(uint32_t seed, uint64_t tally) : seed(seed), tally(tally) {}

    uint32_t seed = 0;
    uint64_t tally = 0;
    uint64_t position = 0;
    SegmentLengths lengths;

    int64_t Absorptions() const { return TransitionTable::Absorptions(tally); }
    uint32_t Key() const { return TransitionTable::Key(tally); }
};

bool Absorbed(uint64_t before, uint64_t after) {
    return ((before ^ after) >> 32) != 0;
}

// Advances a walk by up to `draws` draws, stopping right after its absorptions reach
// `target`.
void Advance(const TransitionTable& table, Walk& walk, uint64_t draws, int64_t target) {
    uint32_t seed = walk.seed;
    uint64_t tally = walk.tally;
    uint64_t position = walk.position;
    const uint64_t end = position + draws;
    const uint64_t stop = target > INT32_MAX ? UINT64_MAX : static_cast<uint64_t>(target) << 32;
    const TransitionTable::Pointers tables = table.Tables();
    while (position < end) {
        seed = NextSeed(seed);
        ++position;
        const uint64_t next = TransitionTable::Next(tables, tally, seed);
        const bool absorbed = Absorbed(tally, next);
        tally = next;
        if (absorbed) {
            walk.lengths.Absorb(position);
            if (tally >= stop)
                break;
        }
    }
    walk.seed = seed;
    walk.tally = tally;
    walk.position = position;
}

// Advances Lanes walks, all at the same position, by the same number of draws at once.
// Their steps do not depend on each other, so the processor overlaps the lookups that one
// walk alone would wait on. When lengths are wanted, each lane notes every draw, without a
// branch, in the slot of its next absorption: slot k is last written by the draw that ends
// the k-th experiment of the chunk, since after it the lane writes to slot k + 1. A branch
// per absorption instead cost half the speed, as the processor cannot predict it.
template <bool NoteLengths>
[[gnu::always_inline]] inline void AdvanceLanesBody(const TransitionTable& table, Walk* walks,
                                                    uint64_t draws) {
    constexpr uint32_t Chunk = 2048; // draws between turning the notes into lengths
    using Note = uint16_t;           // draws left in the chunk, counting the noted one
    static_assert(Chunk <= UINT16_MAX);
    std::vector<Note> notes(NoteLengths ? (Chunk + 1) * Lanes : 0);
    uint32_t seed[Lanes];
    uint64_t tally[Lanes];
    for (int lane = 0; lane < Lanes; ++lane) {
        seed[lane] = walks[lane].seed;
        tally[lane] = walks[lane].tally;
    }
    const TransitionTable::Pointers tables = table.Tables();
    for (uint64_t done = 0; done < draws;) {
        const uint64_t start = walks[0].position + done;
        const auto chunk = static_cast<uint32_t>(std::min<uint64_t>(Chunk, draws - done));
        // Within a chunk each tally counts only the chunk's absorptions, so that the count
        // is the index of the slot its next absorption is noted in.
        uint64_t absorbedBefore[Lanes];
        for (int lane = 0; lane < Lanes; ++lane) {
            absorbedBefore[lane] = tally[lane] & ~uint64_t{UINT32_MAX};
            tally[lane] -= absorbedBefore[lane];
        }
        // Counted down, so that the count is both the loop's test and the note.
        for (uint32_t left = chunk; left > 0; --left) {
#pragma GCC unroll 8
            for (int lane = 0; lane < Lanes; ++lane) {
                if constexpr (NoteLengths)
                    notes[lane * (Chunk + 1) + (tally[lane] >> 32)] = static_cast<Note>(left);
                seed[lane] = NextSeed(seed[lane]);
                tally[lane] = TransitionTable::Next(tables, tally[lane], seed[lane]);
            }
        }
        for (int lane = 0; lane < Lanes; ++lane) {
            if constexpr (NoteLengths) {
                const auto absorbed = static_cast<uint32_t>(tally[lane] >> 32);
                const Note* laneNotes = notes.data() + lane * (Chunk + 1);
                for (uint32_t k = 0; k < absorbed; ++k)
                    walks[lane].lengths.Absorb(start + chunk + 1 - laneNotes[k]);
            }
            tally[lane] += absorbedBefore[lane];
        }
        done += chunk;
    }
    for (int lane = 0; lane < Lanes; ++lane) {
        walks[lane].seed = seed[lane];
        walks[lane].tally = tally[lane];
        walks[lane].position += draws;
    }
}

// Each compiled twice, and the processor's best picked at load time: BMI2's shifts save an
// instruction per draw.
__attribute__((target_clones("default", "bmi2"))) void AdvanceLanes(const TransitionTable& table,
                                                                    Walk* walks, uint64_t draws) {
    AdvanceLanesBody<false>(table, walks, draws);
}

__attribute__((target_clones("default", "bmi2"))) void
AdvanceLanesNotingLengths(const TransitionTable& table, Walk* walks, uint64_t draws) {
    AdvanceLanesBody<true>(table, walks, draws);
}

struct Meeting {
    bool met;
    Walk guessed;
    Walk truth;
};

// Follows two walks over the same draws until they are in the same state after the same
// draw, from where they can no longer differ; at most `draws` draws.
Meeting Meet(const TransitionTable& table, Walk guessed, Walk truth, uint64_t draws) {
    for (uint64_t draw = 0; draw < draws; ++draw) {
        Advance(table, guessed, 1, NoTarget);
        Advance(table, truth, 1, NoTarget);
        if (guessed.Key() == truth.Key())
            return {true, guessed, truth};
    }
    return {false, guessed, truth};
}

// How a segment went for the true walk.
struct Outcome {
    uint32_t seed;
    uint32_t key;
    int64_t absorptions;
    SegmentLengths lengths;
};

// The true walk's outcome over a segment of `draws` draws, from the guessed walk's (run
// in full from state 0) and a meeting of the two. Up to the meeting the true walk's own
// absorptions count; after it the two are one, so the guessed walk's count, except the
// experiment running at the meeting, which began where each walk last ended one.
Outcome Corrected(const TransitionTable& table, const Outcome& guessed, const Meeting& meeting,
                  uint64_t draws, bool noteLengths) {
    if (!noteLengths)
        return {guessed.seed,
                guessed.key,
                guessed.absorptions - meeting.guessed.Absorptions() + meeting.truth.Absorptions(),
                {}};
    Walk probe = meeting.guessed;
    Advance(table, probe, draws - probe.position, probe.Absorptions() + 1);
    const uint64_t next = probe.Absorptions() > meeting.guessed.Absorptions() ? probe.position : 0;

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
    return truth;
}

Outcome OutcomeOf(const Walk& walk) {
    return {walk.seed, walk.Key(), walk.Absorptions(), walk.lengths};
}

struct Segment {
    uint32_t startSeed;
    uint64_t draws;
    Walk guessed; // from state 0
};

class FastRunner {
public:
    FastRunner(const TransitionTable& table, int32_t experimentCount, uint32_t seed,
               const RunProgress& progress, bool noteLengths)
        : table_(table), target_(experimentCount), firstSeed_(seed), progress_(progress),
          noteLengths_(noteLengths), workers_(std::max(1u, std::thread::hardware_concurrency())),
          seed_(seed) {}

    RunTotals Run() {
        Walk alone{seed_, 0};
        Advance(table_, alone, FirstStretch, target_);
        Carry(OutcomeOf(alone), alone.position);
        bool periodsSkipped = false;
        while (absorbed_ < target_) {
            if (progress_ && !progress_(static_cast<double>(absorbed_) / target_))
                throw EAbort("Operation aborted");
            RunRound();
            if (absorbed_ < target_ && drawsDone_ % Period == 0 && !periodsSkipped) {
                periodsSkipped = true;
                SkipPeriods();
            }
        }
        return {drawsDone_, seed_, total_};
    }

private:
    // One round: as many segments as lanes on every worker, sized to the work left, and
    // never past the end of the current period.
    void RunRound() {
        const double drawsPerExperiment =
            static_cast<double>(drawsDone_) / static_cast<double>(std::max<int64_t>(absorbed_, 1));
        const double drawsLeft = static_cast<double>(target_ - absorbed_) * drawsPerExperiment;
        const size_t segmentCount = static_cast<size_t>(workers_) * Lanes;
        const auto segmentDraws = static_cast<uint64_t>(std::clamp(
            drawsLeft / (2.0 * segmentCount), double(SmallestSegment), double(LargestSegment)));
        const uint64_t roundDraws =
            std::min(segmentDraws * segmentCount, Period - drawsDone_ % Period);

        std::vector<Segment> segments(segmentCount);
        uint32_t seed = seed_;
        for (size_t i = 0; i < segmentCount; ++i) {
            const uint64_t draws =
                roundDraws / segmentCount + (i < roundDraws % segmentCount ? 1 : 0);
            segments[i] = {seed, draws, {seed, 0}};
            seed = SeedAfter(seed, draws);
        }
        RunGuesses(segments);
        for (const Segment& segment : segments)
            if (Stitch(segment))
                return;
    }

    // Runs every segment from state 0, Lanes segments per worker, the calling thread being
    // one of them.
    void RunGuesses(std::vector<Segment>& segments) const {
        auto work = [this, &segments](size_t worker) {
            Segment* lanes = &segments[worker * Lanes];
            Walk walks[Lanes];
            uint64_t common = lanes[0].draws;
            for (int lane = 0; lane < Lanes; ++lane) {
                walks[lane] = lanes[lane].guessed;
                common = std::min(common, lanes[lane].draws);
            }
            if (noteLengths_)
                AdvanceLanesNotingLengths(table_, walks, common);
            else
                AdvanceLanes(table_, walks, common);
            for (int lane = 0; lane < Lanes; ++lane) {
                Advance(table_, walks[lane], lanes[lane].draws - common, NoTarget);
                lanes[lane].guessed = walks[lane];
            }
        };
        std::vector<std::thread> threads;
        for (unsigned worker = 1; worker < workers_; ++worker)
            threads.emplace_back(work, worker);
        work(0);
        for (std::thread& thread : threads)
            thread.join();
    }

    // Carries the true walk across one segment; true when the run ends inside it.
    bool Stitch(const Segment& segment) {
        Outcome truth = OutcomeOf(segment.guessed);
        if (key_ != 0) {
            const Meeting meeting =
                Meet(table_, {segment.startSeed, 0}, {segment.startSeed, key_}, segment.draws);
            truth = meeting.met ? Corrected(table_, truth, meeting, segment.draws, noteLengths_)
                                : OutcomeOf(meeting.truth);
        }
        if (absorbed_ + truth.absorptions >= target_) {
            // The last experiment ends in this segment: find its very draw.
            Walk exact{segment.startSeed, key_};
            Advance(table_, exact, segment.draws, target_ - absorbed_);
            Carry(OutcomeOf(exact), exact.position);
            return true;
        }
        Carry(truth, segment.draws);
        return false;
    }

    // Adds what the true walk did over `draws` draws to the run's totals.
    void Carry(const Outcome& outcome, uint64_t draws) {
        const SegmentLengths& lengths = outcome.lengths;
        if (lengths.first != 0) {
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
    }

    // After the first whole period the walk is back at the first seed. If its path from
    // here meets the path the first period took from state 0, every later period repeats
    // this one, with the same experiments: those periods are counted, not run.
    void SkipPeriods() {
        // The first period, seen as one segment run from state 0.
        Outcome first{firstSeed_, key_, absorbed_, {}};
        if (absorbed_ > 0 && noteLengths_) {
            first.lengths = {firstLength_, Period - open_, total_};
            first.lengths.complete.Remove(firstLength_);
        }
        Outcome period = first;
        if (key_ != 0) {
            const Meeting meeting =
                Meet(table_, {firstSeed_, 0}, {firstSeed_, key_}, LongestMeeting);
            if (!meeting.met)
                return; // no shortcut known: the periods are run one by one
            period = Corrected(table_, first, meeting, Period, noteLengths_);
        }
        if (period.absorptions == 0)
            throw EChainError(
                "Последнее состояние не встречается в последовательности случайных чисел: "
                "эксперимент не закончится");
        if (noteLengths_ && Period - period.lengths.last != open_)
            return; // the paths met only after the period's last absorption
        RunStatistics perPeriod = period.lengths.complete;
        perPeriod.Add(open_ + period.lengths.first);
        const int64_t periods = (target_ - absorbed_ - 1) / period.absorptions;
        total_.Add(perPeriod, static_cast<uint64_t>(periods));
        absorbed_ += periods * period.absorptions;
        drawsDone_ += static_cast<uint64_t>(periods) * Period;
    }

    const TransitionTable& table_;
    const int64_t target_;
    const uint32_t firstSeed_;
    const RunProgress& progress_;
    const bool noteLengths_; // without them the run's statistics are not kept
    const unsigned workers_;
    // The true walk so far.
    uint32_t seed_;
    uint32_t key_ = 0;
    int64_t absorbed_ = 0;
    uint64_t drawsDone_ = 0;
    RunStatistics total_;
    uint64_t open_ = 0;        // draws of the experiment still running
    uint64_t firstLength_ = 0; // of the run's first experiment
};

} // namespace

RunTotals RunFast(const TransitionTable& table, int32_t experimentCount, uint32_t seed,
                  const RunProgress& progress, bool noteLengths) {
    return FastRunner(table, experimentCount, seed, progress, noteLengths).Run();
}
