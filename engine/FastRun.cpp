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
// they nearly always meet within a few experiments. Where the chain's states fall into d classes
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
#include "FastRun.h"

#include "ChainError.h"
#include "Checkpoints.h"
#include "Exceptions.h"
#include "Jump.h"
#include "Random.h"
#include "RunStatistics.h"
#include "UsableProcessors.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <immintrin.h>
#include <limits>
#include <optional>
#include <thread>
#include <type_traits>
#include <vector>

namespace {

// Draws a run takes alone on the calling thread before it goes parallel: short runs never
// start a thread, and longer ones learn their pace, which sizes the segments.
constexpr uint64_t FirstStretch = uint64_t{1} << 16;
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
// The first period's walk is kept at about this many points, so that a period repeating it
// where the run ends starts from the last of them the run needs (FastRunner::Snapshot): a
// sixteenth of a period is left to run at most, where half of one was on average.
constexpr uint64_t SnapshotsPerPeriod = 16;
// How far a period's walk is followed looking for the first period's walk: 1/64 of a period,
// a fraction of a second; if they have not met by then, the period is run.
constexpr uint64_t LongestMeeting = uint64_t{1} << 26;
// Walks interleaved on one core, so that one walk's table lookup overlaps the others'.
// Measured: 4 beat 3, 6 and 8.
constexpr int Lanes = 4;
// Draws a lane notes before they are turned into lengths: the notes of all lanes fit the
// first-level cache, and a draw's place in its chunk fits 16 bits.
constexpr uint32_t Chunk = 2048;
constexpr int64_t NoTarget = std::numeric_limits<int64_t>::max();
// Lengths below ShortLength are counted BlockLengths at a time (CountShortLengths) in a
// chunk with more than ManyShortLengths experiments, of fewer than LongestShortMean draws on
// average: the sums of the blocks' counts cost more than they save on fewer, and with longer
// experiments more lengths are long, set apart one by one (measured by the instructions
// counted under cachegrind: a mean of 9 cost the ring of 4 states 7 % more than 6).
constexpr uint16_t ShortLength = 16;
constexpr uint32_t ManyShortLengths = 64;
constexpr uint32_t LongestShortMean = 6;
constexpr uint32_t BlockLengths = 16;
using LengthWords = uint16_t __attribute__((vector_size(16)));
using LengthBytes = uint8_t __attribute__((vector_size(16)));
static_assert(ShortLength <= 64, "the counts of lengths are never shorter than 64");

// The lengths a walk saw over one segment, positions counted in draws from the segment's
// start: where it first and last entered an ending state (0: not yet), and the experiments
// that began and ended inside the segment; and where every experiment that ended inside it
// ended, the one that began before it included (complete.endingCounts).
struct SegmentLengths {
    // Where a walk stood at some draw of the segment: enough to walk on from there to any
    // later experiment's end, and to know the run's totals at it. Taken every Chunk draws or
    // so; the segment's start is one too.
    struct Sample {
        uint64_t position;
        uint32_t key;
        uint64_t absorptions; // since the segment's start
        uint64_t last;        // as below
        unsigned __int128 squares;
    };

    uint64_t first = 0;
    uint64_t last = 0;
    RunStatistics complete;
    std::vector<Sample> samples;

    uint64_t Absorptions() const { return complete.experiments + (first != 0 ? 1 : 0); }
    void TakeSample(uint64_t position, uint32_t key) {
        samples.push_back({position, key, Absorptions(), last, complete.squareTotal});
    }

    // An absorption at `position`; where it ended the experiment is counted apart.
    void Absorb(uint64_t position) {
        if (first == 0)
            first = position;
        else
            complete.Add(position - last);
        last = position;
    }

    // The absorptions of a chunk of draws from `start`, each noted as the draws left in the
    // chunk after it (counting its own): the same as Absorb for each, with the totals summed
    // where they can stay in registers, which matters where experiments are short.
    // A note's low 16 bits hold the draws left; any higher bits are left alone.
    template <typename Note>
    void AbsorbChunk(uint64_t start, uint32_t chunk, const Note* notes, uint32_t absorbed) {
        uint32_t k = 0;
        for (; k < absorbed && (first == 0 || complete.lengthCounts.empty()); ++k)
            Absorb(start + chunk + 1 - static_cast<uint16_t>(notes[k]));
        if (k == absorbed)
            return;
        // The first may have begun chunks before; every later one began in the chunk, its
        // length the draws between two notes.
        Absorb(start + chunk + 1 - static_cast<uint16_t>(notes[k]));
        if constexpr (std::is_same_v<Note, uint16_t>) {
            if (absorbed - k > ManyShortLengths && (absorbed - k) * LongestShortMean > chunk)
                CountShortLengths(notes, k + 1, absorbed);
            else
                CountLengths(notes, k + 1, absorbed);
        } else {
            CountLengths(notes, k + 1, absorbed);
        }
        last = start + chunk + 1 - static_cast<uint16_t>(notes[absorbed - 1]);
    }

    // The lengths between notes[k - 1] and notes[k] for k from `from` to `to`, all begun in
    // the chunk, one by one: their sum is the draws from the first note to the last.
    template <typename Note> void CountLengths(const Note* notes, uint32_t from, uint32_t to) {
        if (from >= to)
            return;
        uint64_t* counts = complete.lengthCounts.data();
        uint64_t countsSize = complete.lengthCounts.size();
        uint64_t squares = 0; // at most 2048 lengths of at most 2048: below 2^33
        uint64_t added = 0;   // the experiments and the steps handed to Add
        uint64_t addedSteps = 0;
        uint32_t before = static_cast<uint16_t>(notes[from - 1]);
        for (uint32_t k = from; k < to; ++k) {
            const uint32_t note = static_cast<uint16_t>(notes[k]);
            const uint32_t length = before - note;
            before = note;
            if (length >= countsSize) [[unlikely]] {
                // Longer than any so far.
                complete.Add(length);
                counts = complete.lengthCounts.data();
                countsSize = complete.lengthCounts.size();
                ++added;
                addedSteps += length;
                continue;
            }
            ++counts[length];
            squares += length * length;
        }
        complete.experiments += to - from - added;
        complete.stepTotal += static_cast<uint16_t>(notes[from - 1]) - before - addedSteps;
        complete.squareTotal += squares;
    }

    // The lengths between notes[k - 1] and notes[k] for k from `from` to `to`, all begun in
    // the chunk. One increment of a count per experiment waits on the last increment of the
    // same count, which with lengths of 1 or 2 draws is nearly every one before it: instead,
    // a block of lengths is compared with each short length at once, and the counts, the
    // steps and the squares follow from the number of each. The longer lengths, few where
    // most are short, are set apart, from a block that holds any, without a branch per
    // length, and added one by one.
    void CountShortLengths(const uint16_t* notes, uint32_t from, uint32_t to) {
        // [length], 0 unused: byte j counts the lengths in place j of a block, at most one
        // a block, and a chunk has at most 128 blocks.
        static_assert(Chunk / BlockLengths <= UINT8_MAX);
        LengthBytes times[ShortLength] = {};
        uint16_t longer[Chunk];
        uint32_t longerCount = 0;
        uint32_t k = from;
        for (; k + BlockLengths <= to; k += BlockLengths) {
            // Two halves of 16-bit lengths, the long ones set to all ones, and their low bytes
            // side by side: a long length's is 255, never a short length.
            LengthWords before[2];
            LengthWords after[2];
            std::memcpy(before, notes + k - 1, sizeof before);
            std::memcpy(after, notes + k, sizeof after);
            LengthWords lengths[2];
            LengthWords marked[2];
            uint64_t anyLong = 0;
            for (int half = 0; half < 2; ++half) {
                lengths[half] = before[half] - after[half];
                const auto isLong = reinterpret_cast<LengthWords>(lengths[half] >= ShortLength);
                marked[half] = lengths[half] | isLong;
                uint64_t words[2];
                std::memcpy(words, &isLong, sizeof words);
                anyLong |= words[0] | words[1];
            }
            const auto low = reinterpret_cast<LengthBytes>(marked[0]);
            const auto high = reinterpret_cast<LengthBytes>(marked[1]);
            const LengthBytes bytes = __builtin_shufflevector(low, high, 0, 2, 4, 6, 8, 10, 12, 14,
                                                              16, 18, 20, 22, 24, 26, 28, 30);
#pragma GCC unroll 16
            for (uint8_t length = 1; length < ShortLength; ++length)
                times[length] -= reinterpret_cast<LengthBytes>(bytes == length);
            if (anyLong != 0)
                for (int half = 0; half < 2; ++half)
                    for (uint32_t j = 0; j < BlockLengths / 2; ++j) {
                        longer[longerCount] = lengths[half][j];
                        longerCount += lengths[half][j] >= ShortLength ? 1 : 0;
                    }
        }
        for (; k < to; ++k)
            longer[longerCount++] = static_cast<uint16_t>(notes[k - 1] - notes[k]);
        uint64_t experiments = 0;
        uint64_t steps = 0;
        uint64_t squares = 0; // at most 2048 lengths of at most 2048: below 2^33
        for (uint64_t length = 1; length < ShortLength; ++length) {
            // The sixteen bytes summed: in pairs, then the four sums of each half at once.
            uint64_t words[2];
            std::memcpy(words, &times[length], sizeof words);
            uint64_t count = 0;
            for (uint64_t word : words) {
                constexpr uint64_t EvenBytes = 0x00FF00FF00FF00FF;
                word = (word & EvenBytes) + (word >> 8 & EvenBytes); // four sums of at most 256
                count += word * 0x0001000100010001 >> 48;
            }
            complete.lengthCounts[length] += count;
            experiments += count;
            steps += length * count;
            squares += length * length * count;
        }
        complete.experiments += experiments;
        complete.stepTotal += steps;
        complete.squareTotal += squares;
        for (uint32_t j = 0; j < longerCount; ++j)
            complete.Add(longer[j]);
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
    return TransitionTable::Absorptions(before) != TransitionTable::Absorptions(after);
}

// Advances a walk by up to `draws` draws, stopping right after its absorptions reach
// `target`.
void Advance(const TransitionTable& table, Walk& walk, uint64_t draws, int64_t target) {
    uint32_t seed = walk.seed;
    uint64_t tally = walk.tally;
    uint64_t position = walk.position;
    const uint64_t end = position + draws;
    const uint64_t stop = target > INT32_MAX ? UINT64_MAX : TransitionTable::Tally(0, target);
    const TransitionTable::Pointers tables = table.Tables();
    std::vector<SegmentLengths::Sample>& samples = walk.lengths.samples;
    uint64_t sampled = samples.empty() ? 0 : samples.back().position;
    while (position < end) {
        seed = NextSeed(seed);
        ++position;
        const uint64_t next = TransitionTable::Next(tables, tally, seed);
        const bool absorbed = Absorbed(tally, next);
        tally = next;
        if (absorbed) {
            walk.lengths.Absorb(position);
            walk.lengths.complete.CountEnding(table.EndingAt(TransitionTable::Key(tally)));
            if (position - sampled >= Chunk) {
                walk.lengths.TakeSample(position, TransitionTable::Key(tally));
                sampled = position;
            }
            if (tally >= stop)
                break;
        }
    }
    walk.seed = seed;
    walk.tally = tally;
    walk.position = position;
}

// Room for the samples `lanes` walks take over `draws` draws, one every Chunk draws.
void ReserveSamples(Walk* walks, int lanes, uint64_t draws) {
    for (int lane = 0; lane < lanes; ++lane)
        walks[lane].lengths.samples.reserve(walks[lane].lengths.samples.size() + draws / Chunk + 1);
}

// Counts where `absorbed` experiments ended, from the restart state each led to (the high
// 16 bits of its note), into `counts`: four per ending state, which the caller adds up. An
// increment of a count chosen by the state waits for the last increment of that count to
// reach memory, so each ending state takes four counts in turn.
void CountEndings(const uint32_t* notes, uint32_t absorbed, uint32_t firstRestart,
                  std::vector<uint64_t>& counts) {
    const size_t endingCount = counts.size() / 4;
    for (uint32_t k = 0; k < absorbed; ++k)
        ++counts[(k & 3) * endingCount + ((notes[k] >> 16) - firstRestart)];
}

// How the lanes learn where each experiment ended: with one ending state they need not; with
// a few, the textbooks' usual two or three, each lane counts after every draw, for each
// ending state but the first, whether it stands in that state's restart state or a later
// one, a comparison a draw and no store; with more, where each ended is noted with the draw.
constexpr int ManyEndings = 0;
constexpr int MostCountedEndings = 4;

// Hands a walk's `absorbed` experiments to `complete` by the ending state each entered, from
// the counts of those into the k-th ending state or a later one (intoOrLater[k - 1], for k
// from 1 to `compared`): those into the first ending state are the rest.
void CountEndingsFromLater(RunStatistics& complete, uint64_t absorbed, const uint64_t* intoOrLater,
                           int compared) {
    uint64_t intoLater = 0;
    for (int ending = compared; ending >= 1; --ending) {
        if (intoOrLater[ending - 1] != intoLater)
            complete.CountEnding(static_cast<size_t>(ending), intoOrLater[ending - 1] - intoLater);
        intoLater = intoOrLater[ending - 1];
    }
    if (absorbed != intoLater)
        complete.CountEnding(0, absorbed - intoLater);
}

// Advances Lanes walks, all at the same position, by the same number of draws at once.
// Their steps do not depend on each other, so the processor overlaps the lookups that one
// walk alone would wait on. When lengths are wanted, each lane notes every draw, without a
// branch, in the slot of its next absorption: slot k is last written by the draw that ends
// the k-th experiment of the chunk, since after it the lane writes to slot k + 1. A branch
// per absorption instead cost half the speed, as the processor cannot predict it.
// With many ending states, each note also holds, in its high 16 bits, the state the draw
// led to, and each lane writes it after the draw instead, again without a branch: a restart
// state's note in the slot of the absorption that led there (counted from 1), any other in
// slot 0, which nothing reads. An absorption is the only way into a restart state, so slot k
// holds where and how the chunk's k-th experiment ended, and each draw costs one store.
template <Lengths Noting, int Endings, bool Selecting>
[[gnu::always_inline]] inline void AdvanceLanesBody(const TransitionTable& table, Walk* walks,
                                                    uint64_t draws) {
    constexpr bool NotingEndings = Endings == ManyEndings;
    constexpr int Compared = Endings > 1 ? Endings - 1 : 0; // ending states compared with
    // Draws left in the chunk, counting the noted one; with many endings, a state above.
    using Note = std::conditional_t<NotingEndings, uint32_t, uint16_t>;
    static_assert(Chunk <= UINT16_MAX && TransitionTable::MaxStates <= UINT16_MAX);
    static_assert(Endings == 1 || Noting == Lengths::Noted);
    static_assert(Endings <= MostCountedEndings);
    // On the stack: allocated and freed for every segment, they cost page faults. Every
    // slot read has been written first.
    Note notes[Noting == Lengths::Noted ? (Chunk + 1) * Lanes : 1];
    // Where the lanes' experiments ended, counted here and handed on once: the absorptions,
    // and for each compared ending state those into it or a later one; with many ending
    // states, the notes' counts.
    const size_t endingCount = table.EndingCount();
    uint64_t absorbedInAll[Lanes] = {};
    uint64_t laterEndings[Lanes][Compared > 0 ? Compared : 1] = {};
    std::vector<uint64_t> notedEndings[NotingEndings ? Lanes : 1];
    if constexpr (NotingEndings)
        for (std::vector<uint64_t>& counts : notedEndings)
            counts.assign(4 * endingCount, 0);
    const uint32_t firstRestart = table.FirstRestartKey();
    const uint32_t firstRestartState = firstRestart >> TransitionTable::BucketBits;
    uint32_t restartKeys[Compared > 0 ? Compared : 1] = {};
    for (int ending = 1; ending <= Compared; ++ending)
        restartKeys[ending - 1] =
            firstRestart + (static_cast<uint32_t>(ending) << TransitionTable::BucketBits);
    uint32_t seed[Lanes];
    uint64_t tally[Lanes];
    for (int lane = 0; lane < Lanes; ++lane) {
        seed[lane] = walks[lane].seed;
        tally[lane] = walks[lane].tally;
    }
    const TransitionTable::Pointers tables = table.Tables();
    if constexpr (Noting == Lengths::Noted)
        ReserveSamples(walks, Lanes, draws);
    for (uint64_t done = 0; done < draws;) {
        const uint64_t start = walks[0].position + done;
        const auto chunk = static_cast<uint32_t>(std::min<uint64_t>(Chunk, draws - done));
        // Within a chunk each tally counts only the chunk's absorptions, so that the count
        // is the index of the slot its next absorption is noted in.
        uint64_t absorbedBefore[Lanes];
        for (int lane = 0; lane < Lanes; ++lane) {
            if constexpr (Noting == Lengths::Noted)
                walks[lane].lengths.TakeSample(start, TransitionTable::Key(tally[lane]));
            absorbedBefore[lane] =
                TransitionTable::Tally(0, TransitionTable::Absorptions(tally[lane]));
            tally[lane] -= absorbedBefore[lane];
        }
        // Counted down, so that the count is both the loop's test and the note.
        for (uint32_t left = chunk; left > 0; --left) {
#pragma GCC unroll 8
            for (int lane = 0; lane < Lanes; ++lane) {
                if constexpr (Noting == Lengths::Noted && !NotingEndings)
                    notes[lane * (Chunk + 1) + TransitionTable::Absorptions(tally[lane])] =
                        static_cast<Note>(left);
                seed[lane] = NextSeed(seed[lane]);
                if constexpr (Selecting)
                    tally[lane] = TransitionTable::NextSelecting(tables, tally[lane], seed[lane]);
                else
                    tally[lane] = TransitionTable::Next(tables, tally[lane], seed[lane]);
                if constexpr (Compared > 0) {
                    const uint32_t key = TransitionTable::Key(tally[lane]);
#pragma GCC unroll 4
                    for (int ending = 0; ending < Compared; ++ending)
                        laterEndings[lane][ending] += key >= restartKeys[ending] ? 1 : 0;
                }
                if constexpr (NotingEndings) {
                    const uint32_t key = TransitionTable::Key(tally[lane]);
                    const auto slot =
                        static_cast<uint32_t>(TransitionTable::Absorptions(tally[lane])) &
                        (0u - static_cast<uint32_t>(key >= firstRestart));
                    notes[lane * (Chunk + 1) + slot] = left | key >> TransitionTable::BucketBits
                                                                         << 16;
                }
            }
        }
        for (int lane = 0; lane < Lanes; ++lane) {
            if constexpr (Noting == Lengths::Noted) {
                const auto absorbed =
                    static_cast<uint32_t>(TransitionTable::Absorptions(tally[lane]));
                // With many endings, the first absorption's note is in slot 1.
                const Note* laneNotes = notes + lane * (Chunk + 1) + (NotingEndings ? 1 : 0);
                walks[lane].lengths.AbsorbChunk(start, chunk, laneNotes, absorbed);
                if constexpr (NotingEndings)
                    CountEndings(laneNotes, absorbed, firstRestartState, notedEndings[lane]);
                absorbedInAll[lane] += absorbed;
            }
            tally[lane] += absorbedBefore[lane];
        }
        done += chunk;
    }
    for (int lane = 0; lane < Lanes; ++lane) {
        walks[lane].seed = seed[lane];
        walks[lane].tally = tally[lane];
        walks[lane].position += draws;
        if constexpr (Noting == Lengths::Noted) {
            RunStatistics& complete = walks[lane].lengths.complete;
            if constexpr (NotingEndings) {
                for (size_t ending = 0; ending < notedEndings[lane].size(); ++ending)
                    if (notedEndings[lane][ending] != 0)
                        complete.CountEnding(ending % endingCount, notedEndings[lane][ending]);
            } else {
                CountEndingsFromLater(complete, absorbedInAll[lane], laterEndings[lane], Compared);
            }
        }
    }
}

// The draw the table settles best on this chain's rows (TransitionTable::Selecting).
template <Lengths Noting, int Endings>
[[gnu::always_inline]] inline void AdvanceLanesDrawing(const TransitionTable& table, Walk* walks,
                                                       uint64_t draws) {
    if (table.Selecting())
        AdvanceLanesBody<Noting, Endings, true>(table, walks, draws);
    else
        AdvanceLanesBody<Noting, Endings, false>(table, walks, draws);
}

// Each compiled twice, and the processor's best picked at load time: BMI2's shifts save an
// instruction per draw.
__attribute__((target_clones("default", "bmi2"))) void AdvanceLanes(const TransitionTable& table,
                                                                    Walk* walks, uint64_t draws) {
    AdvanceLanesDrawing<Lengths::Counted, 1>(table, walks, draws);
}

__attribute__((target_clones("default", "bmi2"))) void
AdvanceLanesNotingLengths(const TransitionTable& table, Walk* walks, uint64_t draws) {
    AdvanceLanesDrawing<Lengths::Noted, 1>(table, walks, draws);
}

__attribute__((target_clones("default", "bmi2"))) void
AdvanceLanesNotingEndings(const TransitionTable& table, Walk* walks, uint64_t draws) {
    switch (table.EndingCount()) {
    case 2:
        AdvanceLanesDrawing<Lengths::Noted, 2>(table, walks, draws);
        break;
    case 3:
        AdvanceLanesDrawing<Lengths::Noted, 3>(table, walks, draws);
        break;
    case 4:
        AdvanceLanesDrawing<Lengths::Noted, 4>(table, walks, draws);
        break;
    default:
        AdvanceLanesDrawing<Lengths::Noted, ManyEndings>(table, walks, draws);
    }
}

// Where the processor has AVX-512, a worker on some chains advances many walks at once, in
// groups of 16 held in vector registers:
// - on a chain whose rows are full of thresholds (TransitionTable::Selecting) and which has
//   one ending state, 32 walks drawn from the selecting table by gathers of eight entries
//   (GatheredWalks): the loads of 32 walks from a table of the second-level cache overlap
//   where four scalar walks' could not. Each draw settles every walk of a group as
//   NextSelecting would; the walks whose bucket is crowded are settled one by one by
//   NextSelecting itself;
// - on a chain small enough for its choices to stay in registers (RegisterTable), RegisterLanes
//   walks with no load at all (RegisterWalks), counting where their experiments ended as the
//   scalar walks do where there are up to four ending states. On such chains the gathers were
//   slower than four scalar walks, which lose little to waiting on a table of the first-level
//   cache.
// A walk's absorptions at each draw are kept as a bit, and become its notes in chunks.
constexpr int GatheredLanes = 32;
constexpr int RegisterLanes = 64;
constexpr int WideLanes = std::max(GatheredLanes, RegisterLanes); // the most of any way
constexpr int WideGroup = 16;
// Draws the walks take between turning their absorptions into notes: the masks and one
// walk's notes stay in the first-level cache.
constexpr uint32_t WideChunk = 512;
static_assert(Chunk % WideChunk == 0);

bool DrawsGathered(const TransitionTable& table) {
    return !table.SeveralEndings() && table.Selecting() && __builtin_cpu_supports("avx512f");
}

bool DrawsInRegisters(const TransitionTable& table) {
    return table.Registers() != nullptr && __builtin_cpu_supports("avx512f");
}

int LanesPerWorker(const TransitionTable& table) {
    if (DrawsInRegisters(table))
        return RegisterLanes;
    return DrawsGathered(table) ? GatheredLanes : Lanes;
}

// GCC 12 takes the intrinsics' own undefined starting values for uninitialised variables
// (its bug 105593, mended in GCC 13).
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#pragma GCC diagnostic ignored "-Wuninitialized"

// The low 32 bits of 16 tallies, `low` the first eight and `high` the others: their keys.
[[gnu::always_inline]] inline __attribute__((target("avx512f"))) __m512i LowWords(__m512i low,
                                                                                  __m512i high) {
    const __m512i picks =
        _mm512_setr_epi32(0, 2, 4, 6, 8, 10, 12, 14, 16, 18, 20, 22, 24, 26, 28, 30);
    return _mm512_permutex2var_epi32(low, picks, high);
}

// 16 walks drawn from the selecting table, their tallies as the scalar walks keep them:
// `low` the first eight walks', `high` the others'.
struct GatheredWalks {
    static constexpr int Compared = 0; // one ending state
    struct Group {
        __m512i low;
        __m512i high;
    };

    TransitionTable::Pointers tables;

    explicit GatheredWalks(const TransitionTable& table) : tables(table.Tables()) {}

    [[gnu::always_inline]] __attribute__((target("avx512f"))) static Group
    Load(const uint64_t* tallies) {
        return {_mm512_load_si512(tallies), _mm512_load_si512(tallies + 8)};
    }

    [[gnu::always_inline]] __attribute__((target("avx512f"))) static void Store(const Group& group,
                                                                                uint64_t* tallies) {
        _mm512_store_si512(tallies, group.low);
        _mm512_store_si512(tallies + 8, group.high);
    }

    // The tallies after one draw whose seeds are `seeds`. Returns the walks that ended an
    // experiment.
    [[gnu::always_inline]] __attribute__((target("avx512f"))) __mmask16 Draw(Group& group,
                                                                             __m512i seeds) const {
        const __m512i keys = LowWords(group.low, group.high);
        const __m512i index =
            _mm512_or_si512(keys, _mm512_srli_epi32(seeds, 32 - TransitionTable::BucketBits));
        const __m256i indices[2] = {_mm512_castsi512_si256(index),
                                    _mm512_extracti64x4_epi64(index, 1)};
        __m512i* tallies[2] = {&group.low, &group.high};
        __mmask8 second[2];
        __m512i after[2];
        for (int half = 0; half < 2; ++half) {
            const __m512i before = *tallies[half];
            const __m512i entries = _mm512_i32gather_epi64(indices[half], tables.selecting, 8);
            const __m512i offsets = _mm512_and_si512(
                _mm512_cvtepu32_epi64(half == 0 ? _mm512_castsi512_si256(seeds)
                                                : _mm512_extracti64x4_epi64(seeds, 1)),
                _mm512_set1_epi64(TransitionTable::SelectingOffsetMask));
            const __mmask8 above = _mm512_cmpge_epu64_mask(offsets, _mm512_srli_epi64(entries, 32));
            const __m512i outcomes = _mm512_and_si512(
                _mm512_mask_blend_epi64(above, entries, _mm512_srli_epi64(entries, 16)),
                _mm512_set1_epi64(0xFFFF));
            second[half] = _mm512_cmpeq_epi64_mask(
                outcomes, _mm512_set1_epi64(TransitionTable::SelectingCrowdedOutcome));
            const __m512i absorbed = _mm512_srli_epi64(outcomes, 15);
            const __m512i key = _mm512_slli_epi64(
                _mm512_and_si512(outcomes, _mm512_set1_epi64(0x7FFF)), TransitionTable::BucketBits);
            after[half] = _mm512_or_si512(
                _mm512_slli_epi64(_mm512_add_epi64(_mm512_srli_epi64(before, 32), absorbed), 32),
                key);
        }
        if ((second[0] | second[1]) != 0) [[unlikely]] {
            alignas(64) uint32_t seedValues[WideGroup];
            alignas(64) uint64_t values[WideGroup];
            alignas(64) uint64_t results[WideGroup];
            _mm512_store_si512(seedValues, seeds);
            Store(group, values);
            _mm512_store_si512(results, after[0]);
            _mm512_store_si512(results + 8, after[1]);
            for (uint32_t lanes = second[0] | static_cast<uint32_t>(second[1]) << 8; lanes != 0;
                 lanes &= lanes - 1) {
                const int lane = __builtin_ctz(lanes);
                results[lane] =
                    TransitionTable::NextSelecting(tables, values[lane], seedValues[lane]);
            }
            after[0] = _mm512_load_si512(results);
            after[1] = _mm512_load_si512(results + 8);
        }
        const __mmask8 absorbedLow = _mm512_cmpneq_epi64_mask(_mm512_srli_epi64(group.low, 32),
                                                              _mm512_srli_epi64(after[0], 32));
        const __mmask8 absorbedHigh = _mm512_cmpneq_epi64_mask(_mm512_srli_epi64(group.high, 32),
                                                               _mm512_srli_epi64(after[1], 32));
        group.low = after[0];
        group.high = after[1];
        return static_cast<__mmask16>(absorbedLow | absorbedHigh << 8);
    }
};

// 16 walks drawn from a RegisterTable held in registers: each walk's state and absorptions
// in a lane of its own. A draw looks up each of the row's thresholds for every walk at once,
// counts those the seed has reached, and looks up the outcome: a few instructions for 16
// walks, and no load. With Endings ending states, where lengths are noted, each lane also
// counts after every draw, for each ending state but the first, whether it stands in that
// state's restart state or a later one, as the scalar walks do.
template <int Thresholds, int Endings> struct RegisterWalks {
    static constexpr int Compared = Endings - 1; // ending states compared with
    struct Group {
        __m512i states; // with RegisterTable::Absorbed where the last draw ended an experiment
        __m512i absorptions;
        __m512i laterEndings[Compared > 0 ? Compared : 1];
    };

    __m512i thresholds[Thresholds > 0 ? Thresholds : 1];
    __m512i outcomesLow;
    __m512i outcomesHigh;
    __m512i stride;
    // An outcome at or above the k-th entered the k-th ending state, from 0, or a later one.
    __m512i restarts[Compared > 0 ? Compared : 1];

    __attribute__((target("avx512f"))) explicit RegisterWalks(const TransitionTable& table) {
        const RegisterTable& registers = *table.Registers();
        for (int k = 0; k < Thresholds; ++k)
            thresholds[k] = _mm512_load_si512(registers.thresholds[k]);
        outcomesLow = _mm512_load_si512(registers.outcomes);
        outcomesHigh = _mm512_load_si512(registers.outcomes + WideGroup);
        stride = _mm512_set1_epi32(registers.states);
        for (int ending = 1; ending <= Compared; ++ending)
            restarts[ending - 1] = _mm512_set1_epi32(static_cast<int>(
                RegisterTable::Absorbed | static_cast<uint32_t>(registers.firstRestart + ending)));
    }

    [[gnu::always_inline]] __attribute__((target("avx512f"))) static Group
    Load(const uint64_t* tallies) {
        const __m512i low = _mm512_load_si512(tallies);
        const __m512i high = _mm512_load_si512(tallies + 8);
        const __m512i countPicks =
            _mm512_setr_epi32(1, 3, 5, 7, 9, 11, 13, 15, 17, 19, 21, 23, 25, 27, 29, 31);
        Group group;
        group.states = _mm512_srli_epi32(LowWords(low, high), TransitionTable::BucketBits);
        group.absorptions = _mm512_permutex2var_epi32(low, countPicks, high);
        for (__m512i& later : group.laterEndings)
            later = _mm512_setzero_si512();
        return group;
    }

    [[gnu::always_inline]] __attribute__((target("avx512f"))) static void Store(const Group& group,
                                                                                uint64_t* tallies) {
        const __m512i keys =
            _mm512_slli_epi32(_mm512_and_si512(group.states, _mm512_set1_epi32(WideGroup - 1)),
                              TransitionTable::BucketBits);
        const __m512i lowPicks =
            _mm512_setr_epi32(0, 16, 1, 17, 2, 18, 3, 19, 4, 20, 5, 21, 6, 22, 7, 23);
        const __m512i highPicks =
            _mm512_setr_epi32(8, 24, 9, 25, 10, 26, 11, 27, 12, 28, 13, 29, 14, 30, 15, 31);
        _mm512_store_si512(tallies, _mm512_permutex2var_epi32(keys, lowPicks, group.absorptions));
        _mm512_store_si512(tallies + 8,
                           _mm512_permutex2var_epi32(keys, highPicks, group.absorptions));
    }

    // Each walk's count of the experiments that ended in the k-th ending state or a later
    // one, for k from 1, since the group was loaded.
    [[gnu::always_inline]] __attribute__((target("avx512f"))) static void
    StoreLaterEndings(const Group& group, uint32_t (*counts)[WideGroup]) {
        for (int ending = 0; ending < Compared; ++ending)
            _mm512_storeu_si512(counts[ending], group.laterEndings[ending]);
    }

    [[gnu::always_inline]] __attribute__((target("avx512f"))) __mmask16 Draw(Group& group,
                                                                             __m512i seeds) const {
        __m512i index = group.states;
        for (int k = 0; k < Thresholds; ++k) {
            const __mmask16 reached = _mm512_cmpge_epu32_mask(
                seeds, _mm512_permutexvar_epi32(group.states, thresholds[k]));
            index = _mm512_mask_add_epi32(index, reached, index, stride);
        }
        group.states = _mm512_permutex2var_epi32(outcomesLow, index, outcomesHigh);
        const __m512i one = _mm512_set1_epi32(1);
        const __mmask16 absorbed = _mm512_test_epi32_mask(
            group.states, _mm512_set1_epi32(static_cast<int>(RegisterTable::Absorbed)));
        group.absorptions =
            _mm512_mask_add_epi32(group.absorptions, absorbed, group.absorptions, one);
        for (int ending = 0; ending < Compared; ++ending) {
            const __mmask16 later = _mm512_cmpge_epu32_mask(group.states, restarts[ending]);
            group.laterEndings[ending] = _mm512_mask_add_epi32(group.laterEndings[ending], later,
                                                               group.laterEndings[ending], one);
        }
        return absorbed;
    }
};

// Lane `lane`'s notes for a chunk of `chunk` draws from the masks of the walks that ended an
// experiment at each draw: the draws left in the chunk at each of its absorptions, in order.
// Returns how many. `masks` holds zeros from `chunk` to the next multiple of 16, and `notes`
// room for 16 past the chunk.
__attribute__((target("avx512f"))) uint32_t NotesOfLane(const uint32_t* masks, uint32_t chunk,
                                                        int lane, uint16_t* notes) {
    const __m512i bit = _mm512_set1_epi32(static_cast<int>(1u << lane));
    __m512i left =
        _mm512_sub_epi32(_mm512_set1_epi32(static_cast<int>(chunk)),
                         _mm512_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15));
    uint32_t count = 0;
    for (uint32_t row = 0; row < chunk; row += 16) {
        // Stored without a branch, which the processor could not predict: a row without an
        // absorption stores nothing the next row does not overwrite.
        const __mmask16 ended = _mm512_test_epi32_mask(_mm512_loadu_si512(masks + row), bit);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(notes + count),
                            _mm512_cvtepi32_epi16(_mm512_maskz_compress_epi32(ended, left)));
        count += static_cast<uint32_t>(__builtin_popcount(ended));
        left = _mm512_sub_epi32(left, _mm512_set1_epi32(16));
    }
    return count;
}

// Advances Groups · 16 walks, all at the same position, by the same number of draws, each
// group's draw made by `drawer` (GatheredWalks or RegisterWalks). The walks that ended an
// experiment at a draw are kept as masks of 32 walks, which become each walk's notes every
// WideChunk draws.
template <Lengths Noting, int Groups, typename Drawer>
__attribute__((target("avx512f"))) void AdvanceWideBody(const Drawer& drawer, Walk* walks,
                                                        uint64_t draws) {
    constexpr int Walks = Groups * WideGroup;
    constexpr int Masks = (Walks + 31) / 32; // of 32 walks each
    static_assert(Walks <= WideLanes);
    using Group = typename Drawer::Group;
    alignas(64) uint32_t seedValues[Walks];
    alignas(64) uint64_t tallyValues[Walks];
    for (int lane = 0; lane < Walks; ++lane) {
        seedValues[lane] = walks[lane].seed;
        tallyValues[lane] = walks[lane].tally;
    }
    __m512i seeds[Groups];
    Group groups[Groups];
    for (int group = 0; group < Groups; ++group) {
        seeds[group] = _mm512_load_si512(seedValues + group * WideGroup);
        groups[group] = Drawer::Load(tallyValues + group * WideGroup);
    }
    const __m512i multiplier = _mm512_set1_epi32(static_cast<int>(GeneratorMultiplier));
    const __m512i one = _mm512_set1_epi32(1);
    alignas(64) uint32_t masks[Masks][Noting == Lengths::Noted ? WideChunk : 1];
    alignas(64) uint16_t notes[Noting == Lengths::Noted ? WideChunk + WideGroup : 1];
    uint64_t absorbedInAll[Walks] = {}; // into any ending state
    if constexpr (Noting == Lengths::Noted)
        ReserveSamples(walks, Walks, draws);
    for (uint64_t done = 0; done < draws;) {
        const uint64_t start = walks[0].position + done;
        const auto chunk = static_cast<uint32_t>(std::min<uint64_t>(WideChunk, draws - done));
        if constexpr (Noting == Lengths::Noted) {
            if (done % Chunk == 0) {
                for (int group = 0; group < Groups; ++group)
                    Drawer::Store(groups[group], tallyValues + group * WideGroup);
                for (int lane = 0; lane < Walks; ++lane)
                    walks[lane].lengths.TakeSample(start, TransitionTable::Key(tallyValues[lane]));
            }
        }
        for (uint32_t draw = 0; draw < chunk; ++draw) {
            uint32_t ended[Masks] = {};
#pragma GCC unroll 4
            for (int group = 0; group < Groups; ++group) {
                seeds[group] = _mm512_add_epi32(_mm512_mullo_epi32(seeds[group], multiplier), one);
                ended[group / 2] |= static_cast<uint32_t>(drawer.Draw(groups[group], seeds[group]))
                                    << (group % 2 * WideGroup);
            }
            if constexpr (Noting == Lengths::Noted)
                for (int mask = 0; mask < Masks; ++mask)
                    masks[mask][draw] = ended[mask];
        }
        if constexpr (Noting == Lengths::Noted) {
            for (uint32_t draw = chunk; draw % WideGroup != 0; ++draw)
                for (int mask = 0; mask < Masks; ++mask)
                    masks[mask][draw] = 0;
            for (int lane = 0; lane < Walks; ++lane) {
                const uint32_t absorbed = NotesOfLane(masks[lane / 32], chunk, lane % 32, notes);
                walks[lane].lengths.AbsorbChunk(start, chunk, notes, absorbed);
                absorbedInAll[lane] += absorbed;
            }
        }
        done += chunk;
    }
    constexpr int Compared = Drawer::Compared;
    uint32_t laterEndings[Groups][Compared > 0 ? Compared : 1][WideGroup];
    for (int group = 0; group < Groups; ++group) {
        _mm512_store_si512(seedValues + group * WideGroup, seeds[group]);
        Drawer::Store(groups[group], tallyValues + group * WideGroup);
        if constexpr (Compared > 0)
            Drawer::StoreLaterEndings(groups[group], laterEndings[group]);
    }
    for (int lane = 0; lane < Walks; ++lane) {
        walks[lane].seed = seedValues[lane];
        walks[lane].tally = tallyValues[lane];
        walks[lane].position += draws;
        uint64_t intoOrLater[Compared > 0 ? Compared : 1];
        for (int ending = 0; ending < Compared; ++ending)
            intoOrLater[ending] = laterEndings[lane / WideGroup][ending][lane % WideGroup];
        CountEndingsFromLater(walks[lane].lengths.complete, absorbedInAll[lane], intoOrLater,
                              Compared);
    }
}

template <int Groups, typename Drawer>
void AdvanceWideNoting(const Drawer& drawer, Walk* walks, uint64_t draws, Lengths noting) {
    if (noting == Lengths::Noted)
        AdvanceWideBody<Lengths::Noted, Groups>(drawer, walks, draws);
    else
        AdvanceWideBody<Lengths::Counted, Groups>(drawer, walks, draws);
}

// Drawn from the registers: with several ending states, where lengths are noted, the lanes
// also count where each experiment ended.
template <int Thresholds>
__attribute__((target("avx512f"))) void
AdvanceInRegisters(const TransitionTable& table, Walk* walks, uint64_t draws, Lengths noting) {
    constexpr int Groups = RegisterLanes / WideGroup;
    static_assert(RegisterTable::MostEndings == 4);
    switch (noting == Lengths::Noted ? table.Registers()->endings : 1) {
    case 1:
        AdvanceWideNoting<Groups>(RegisterWalks<Thresholds, 1>(table), walks, draws, noting);
        break;
    case 2:
        AdvanceWideBody<Lengths::Noted, Groups>(RegisterWalks<Thresholds, 2>(table), walks, draws);
        break;
    case 3:
        AdvanceWideBody<Lengths::Noted, Groups>(RegisterWalks<Thresholds, 3>(table), walks, draws);
        break;
    default:
        AdvanceWideBody<Lengths::Noted, Groups>(RegisterWalks<Thresholds, 4>(table), walks, draws);
    }
}

// LanesPerWorker(table) walks at the same position, by the same number of draws, where
// DrawsGathered or DrawsInRegisters says the processor can.
__attribute__((target("avx512f"))) void AdvanceWide(const TransitionTable& table, Walk* walks,
                                                    uint64_t draws, Lengths noting) {
    if (table.Registers() == nullptr) {
        AdvanceWideNoting<GatheredLanes / WideGroup>(GatheredWalks(table), walks, draws, noting);
        return;
    }
    static_assert(RegisterTable::MostThresholds == 3);
    switch (table.Registers()->thresholdCount) {
    case 0:
        AdvanceInRegisters<0>(table, walks, draws, noting);
        break;
    case 1:
        AdvanceInRegisters<1>(table, walks, draws, noting);
        break;
    case 2:
        AdvanceInRegisters<2>(table, walks, draws, noting);
        break;
    default:
        AdvanceInRegisters<3>(table, walks, draws, noting);
    }
}

#pragma GCC diagnostic pop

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

struct Segment {
    uint32_t startSeed;
    uint32_t guessedKey; // where the guessed walk starts
    uint64_t draws;
    Walk guessed;
};

class FastRunner {
public:
    FastRunner(const TransitionTable& table, int32_t experimentCount, uint32_t seed,
               const RunProgress& progress, Lengths lengthsWanted)
        : table_(table), target_(experimentCount), firstSeed_(seed), progress_(progress),
          lengthsWanted_(lengthsWanted), workers_(UsableProcessors()),
          lanesPerWorker_(LanesPerWorker(table)), seed_(seed), checkpoints_(experimentCount) {}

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

    // One round: as many segments as lanes on every worker, sized to the work left, and
    // never past the end of the current period.
    void RunRound() {
        const double drawsPerExperiment =
            static_cast<double>(drawsDone_) / static_cast<double>(std::max<int64_t>(absorbed_, 1));
        const double drawsLeft = static_cast<double>(target_ - absorbed_) * drawsPerExperiment;
        const size_t segmentCount = static_cast<size_t>(workers_) * lanesPerWorker_;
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

        std::vector<Segment> segments(segmentCount);
        uint32_t seed = seed_;
        for (size_t i = 0; i < segmentCount; ++i) {
            const uint64_t draws =
                i + 1 < segmentCount ? spacedDraws : roundDraws - spacedDraws * (segmentCount - 1);
            segments[i] = {seed, key_, draws, {seed, key_}};
            seed = SeedAfter(seed, draws);
        }
        RunGuesses(segments);
        drawsWalked_ += roundDraws;
        for (Segment& segment : segments)
            if (Stitch(segment))
                return;
    }

    // Runs every segment from state 0, lanesPerWorker_ segments per worker, the calling thread
    // being one of them.
    void RunGuesses(std::vector<Segment>& segments) const {
        auto work = [this, &segments](size_t worker) {
            const auto lanes = static_cast<size_t>(lanesPerWorker_);
            Segment* segment = &segments[worker * lanes];
            Walk walks[WideLanes];
            uint64_t common = segment[0].draws;
            for (size_t lane = 0; lane < lanes; ++lane) {
                walks[lane] = std::move(segment[lane].guessed);
                common = std::min(common, segment[lane].draws);
            }
            if (lanes != Lanes)
                AdvanceWide(table_, walks, common, lengthsWanted_);
            else if (lengthsWanted_ == Lengths::Noted && table_.SeveralEndings())
                AdvanceLanesNotingEndings(table_, walks, common);
            else if (lengthsWanted_ == Lengths::Noted)
                AdvanceLanesNotingLengths(table_, walks, common);
            else
                AdvanceLanes(table_, walks, common);
            for (size_t lane = 0; lane < lanes; ++lane) {
                Advance(table_, walks[lane], segment[lane].draws - common, NoTarget);
                segment[lane].guessed = std::move(walks[lane]);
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
    bool Stitch(Segment& segment) {
        Outcome truth = OutcomeOf(std::move(segment.guessed));
        if (key_ != segment.guessedKey) {
            Meeting meeting = Meet(table_, {segment.startSeed, segment.guessedKey},
                                   {segment.startSeed, key_}, segment.draws);
            truth = meeting.met ? Corrected(table_, truth, meeting, segment.draws, lengthsWanted_)
                                : OutcomeOf(std::move(meeting.truth));
        }
        if (absorbed_ + truth.absorptions >= target_) {
            // The last experiment ends in this segment: find its very draw.
            Walk exact{segment.startSeed, key_};
            Advance(table_, exact, segment.draws, target_ - absorbed_);
            const uint64_t exactDraws = exact.position;
            Carry(OutcomeOf(std::move(exact)), exactDraws);
            return true;
        }
        Carry(truth, segment.draws);
        return false;
    }

    bool Noting() const { return lengthsWanted_ == Lengths::Noted; }

    // In the first period every target is noted at its very experiment: walked to from the
    // last sample before it, which knows the run's totals up to there.
    void NoteCheckpointsWithin(const Outcome& outcome) {
        using Sample = SegmentLengths::Sample;
        const std::vector<Sample>& samples = outcome.lengths.samples;
        auto squared = [](uint64_t length) {
            return static_cast<unsigned __int128>(length) * length;
        };
        const TransitionTable::Pointers tables = table_.Tables();
        while (checkpoints_.Wants(static_cast<uint64_t>(absorbed_ + outcome.absorptions))) {
            const uint64_t wanted = checkpoints_.NextTarget() - static_cast<uint64_t>(absorbed_);
            const auto after = std::partition_point(
                samples.begin(), samples.end(),
                [wanted](const Sample& sample) { return sample.absorptions < wanted; });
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

    // At the start of a period: counts whole rounds of the cycle of period-start states once
    // it closes, or settles the coming period without running it where it can. True when it
    // moved the run on.
    bool AtPeriodStart() {
        const auto seen =
            std::find_if(periodStarts_.begin(), periodStarts_.end(),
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
    Outcome FirstPeriodSoFar() const {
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
    bool SettleWithoutRunning() {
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
    void CountCycles(const PeriodStart& start) {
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
    bool SkipAlong(const PeriodStart& period) {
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

    // The period starts inside the rounds about to be counted, where targets wait: round r's
    // start repeats the run's current one (round 1's) r - 1 rounds later. A round is always a
    // single period: every walk enters state 0 at the draw of 0, which comes once a period,
    // so the state at a period's end does not depend on the state at its start.
    void NoteCountedPeriodStarts(int64_t perCycle, uint64_t cycleDraws, uint64_t cycles,
                                 unsigned __int128 roundSquares) {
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

    const TransitionTable& table_;
    const int64_t target_;
    const uint32_t firstSeed_;
    const RunProgress& progress_;
    const Lengths lengthsWanted_; // when only counted, the run's statistics are not kept
    const unsigned workers_;
    const int lanesPerWorker_; // walks each worker advances at once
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
    CheckpointRecorder checkpoints_; // kept only where lengths are noted
    uint64_t drawsWalked_ = 0;       // by the walks of the run's rounds, for its progress
    double shareReported_ = 0;
};

} // namespace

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
                  const RunProgress& progress, Lengths lengthsWanted) {
    return FastRunner(table, experimentCount, seed, progress, lengthsWanted).Run();
}
