#include "FastRun.h"

#include "ChainError.h"
#include "Exceptions.h"
#include "Jump.h"
#include "Random.h"

#include <algorithm>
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

// A path of the chain along the draw sequence: the seed, and the table's tally of the
// state and the absorptions.
struct Walk {
    uint32_t seed;
    uint64_t tally;

    int64_t Absorptions() const { return TransitionTable::Absorptions(tally); }
    uint32_t Key() const { return TransitionTable::Key(tally); }
};

// Advances a walk by up to `draws` draws, stopping right after its absorptions reach
// `target`; returns the draws taken.
uint64_t Advance(const TransitionTable& table, Walk& walk, uint64_t draws, int64_t target) {
    uint32_t seed = walk.seed;
    uint64_t tally = walk.tally;
    uint64_t taken = 0;
    const TransitionTable::Pointers tables = table.Tables();
    const uint64_t stop = target > INT32_MAX ? UINT64_MAX : static_cast<uint64_t>(target) << 32;
    while (taken < draws) {
        seed = NextSeed(seed);
        ++taken;
        tally = TransitionTable::Next(tables, tally, seed);
        if (tally >= stop)
            break;
    }
    walk = {seed, tally};
    return taken;
}

// Advances Lanes walks by the same number of draws at once. Their steps do not depend on
// each other, so the processor overlaps the lookups that one walk alone would wait on.
__attribute__((target_clones("default", "bmi2"))) void AdvanceLanes(const TransitionTable& table,
                                                                    Walk* walks, uint64_t draws) {
    uint32_t seed[Lanes];
    uint64_t tally[Lanes];
    for (int lane = 0; lane < Lanes; ++lane) {
        seed[lane] = walks[lane].seed;
        tally[lane] = walks[lane].tally;
    }
    const TransitionTable::Pointers tables = table.Tables();
    for (uint64_t draw = 0; draw < draws; ++draw) {
#pragma GCC unroll 8
        for (int lane = 0; lane < Lanes; ++lane) {
            seed[lane] = NextSeed(seed[lane]);
            tally[lane] = TransitionTable::Next(tables, tally[lane], seed[lane]);
        }
    }
    for (int lane = 0; lane < Lanes; ++lane)
        walks[lane] = {seed[lane], tally[lane]};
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

struct Segment {
    uint32_t startSeed;
    uint64_t draws;
    Walk guessed; // from state 0, absorptions counted from 0
};

class FastRunner {
public:
    FastRunner(const TransitionTable& table, int32_t experimentCount, uint32_t seed,
               const RunProgress& progress)
        : table_(table), target_(experimentCount), firstSeed_(seed), progress_(progress),
          workers_(std::max(1u, std::thread::hardware_concurrency())), walk_{seed, 0} {}

    RunTotals Run() {
        drawsDone_ += Advance(table_, walk_, FirstStretch, target_);
        bool periodsSkipped = false;
        while (walk_.Absorptions() < target_) {
            if (progress_ && !progress_(static_cast<double>(walk_.Absorptions()) / target_))
                throw EAbort("Operation aborted");
            RunRound();
            if (walk_.Absorptions() < target_ && drawsDone_ % Period == 0 && !periodsSkipped) {
                periodsSkipped = true;
                SkipPeriods();
            }
        }
        return {drawsDone_, walk_.seed};
    }

private:
    // One round: as many segments as lanes on every worker, sized to the work left, and
    // never past the end of the current period.
    void RunRound() {
        const double drawsPerExperiment =
            static_cast<double>(drawsDone_) /
            static_cast<double>(std::max<int64_t>(walk_.Absorptions(), 1));
        const double drawsLeft =
            static_cast<double>(target_ - walk_.Absorptions()) * drawsPerExperiment;
        const size_t segmentCount = static_cast<size_t>(workers_) * Lanes;
        const auto segmentDraws = static_cast<uint64_t>(std::clamp(
            drawsLeft / (2.0 * segmentCount), double(SmallestSegment), double(LargestSegment)));
        const uint64_t roundDraws =
            std::min(segmentDraws * segmentCount, Period - drawsDone_ % Period);

        std::vector<Segment> segments(segmentCount);
        uint32_t seed = walk_.seed;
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
        const uint64_t before = walk_.tally & ~uint64_t{UINT32_MAX}; // the absorptions so far
        const Walk start{segment.startSeed, walk_.tally};
        Walk end{segment.guessed.seed, segment.guessed.tally + before};
        if (walk_.Key() != 0) {
            const Meeting meeting = Meet(table_, {segment.startSeed, 0},
                                         {segment.startSeed, walk_.Key()}, segment.draws);
            if (meeting.met)
                end.tally +=
                    meeting.truth.tally - meeting.guessed.tally; // same key: only the counts differ
            else
                end = {meeting.truth.seed, meeting.truth.tally + before};
        }
        if (end.Absorptions() >= target_) {
            // The last experiment ends in this segment: find its very draw.
            walk_ = start;
            drawsDone_ += Advance(table_, walk_, segment.draws, target_);
            return true;
        }
        walk_ = end;
        drawsDone_ += segment.draws;
        return false;
    }

    // After the first whole period the walk is back at the first seed. If its path from
    // here meets the path the first period took from state 0, every later period repeats
    // this one, with the same absorptions: those periods are counted, not run.
    void SkipPeriods() {
        int64_t perPeriod = walk_.Absorptions(); // the first period's, from state 0
        if (walk_.Key() != 0) {
            const Meeting meeting =
                Meet(table_, {firstSeed_, 0}, {firstSeed_, walk_.Key()}, LongestMeeting);
            if (!meeting.met)
                return; // no shortcut known: the periods are run one by one
            perPeriod += meeting.truth.Absorptions() - meeting.guessed.Absorptions();
        }
        if (perPeriod == 0)
            throw EChainError(
                "Последнее состояние не встречается в последовательности случайных чисел: "
                "эксперимент не закончится");
        const int64_t periods = (target_ - walk_.Absorptions() - 1) / perPeriod;
        drawsDone_ += static_cast<uint64_t>(periods) * Period;
        walk_.tally += static_cast<uint64_t>(periods * perPeriod) << 32;
    }

    const TransitionTable& table_;
    const int64_t target_;
    const uint32_t firstSeed_;
    const RunProgress& progress_;
    const unsigned workers_;
    Walk walk_;
    uint64_t drawsDone_ = 0;
};

} // namespace

RunTotals RunFast(const TransitionTable& table, int32_t experimentCount, uint32_t seed,
                  const RunProgress& progress) {
    return FastRunner(table, experimentCount, seed, progress).Run();
}
