// Internal to the fast run: walks drawn one scalar draw at a time.
//
// Promises: a Walk follows the chain along the draw sequence as the plain loop does, each
// draw settled by the TransitionTable (Next or NextSelecting, one answer); Advance takes one
// walk up to a number of draws or absorptions, noting every length and ending; the lanes
// (AdvanceLanes, AdvanceLanesNotingLengths, AdvanceLanesNotingEndings) take Lanes walks the
// same number of draws at once, interleaved so that their lookups overlap, noting the same
// lengths and endings as Advance would, each compiled with and without BMI2 and the
// processor's best picked at load time; and the same lanes compiled either way by name, for a
// way DrawPath forces (AdvanceLanesOnAnyProcessor, AdvanceLanesWithBmi2).
// Leaves to others: which walks to run and from where (the runner, FastRun.cpp), turning the
// notes into lengths (LengthCounting.h), the wide walks of AVX-512 (WideWalks.h), and what a
// guessed walk's outcome means for the true walk (Stitching.h).
// Included by FastRun.cpp alone: its names are in the unnamed namespace, internal to that one
// translation unit as when the fast run was one file, so that the compiler inlines as it did.
#pragma once

#include "FastRun.h"
#include "LengthCounting.h"
#include "Random.h"
#include "RunStatistics.h"
#include "TransitionTable.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <type_traits>
#include <vector>

namespace {

// Walks interleaved on one core, so that one walk's table lookup overlaps the others'.
// Measured: 4 beat 3, 6 and 8.
constexpr int Lanes = 4;
constexpr int64_t NoTarget = std::numeric_limits<int64_t>::max();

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

// Where a walk took its last sample: the draws since then decide when it takes the next.
uint64_t LastSample(const Walk& walk) {
    const std::vector<SegmentLengths::Sample>& samples = walk.lengths.samples;
    return samples.empty() ? 0 : samples.back().position;
}

// Notes an experiment a walk ended at `position`, now standing in `key`: its length, its
// ending, and a sample where a chunk has passed since the last (`sampled`).
inline void NoteAbsorption(const TransitionTable& table, Walk& walk, uint64_t position,
                           uint32_t key, uint64_t& sampled) {
    walk.lengths.Absorb(position);
    walk.lengths.complete.CountEnding(table.EndingAt(key));
    if (position - sampled >= Chunk) {
        walk.lengths.TakeSample(position, key);
        sampled = position;
    }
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
    uint64_t sampled = LastSample(walk);
    while (position < end) {
        seed = NextSeed(seed);
        ++position;
        const uint64_t next = TransitionTable::Next(tables, tally, seed);
        const bool absorbed = Absorbed(tally, next);
        tally = next;
        if (absorbed) {
            NoteAbsorption(table, walk, position, TransitionTable::Key(tally), sampled);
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

// The same lanes for a way forced by DrawPath, the processor's kind named rather than picked
// at load time: compiled for any x86-64 processor, and with BMI2.
[[gnu::always_inline]] inline void AdvanceLanesNoting(const TransitionTable& table, Walk* walks,
                                                      uint64_t draws, Lengths noting) {
    if (noting == Lengths::Counted)
        AdvanceLanesDrawing<Lengths::Counted, 1>(table, walks, draws);
    else if (!table.SeveralEndings())
        AdvanceLanesDrawing<Lengths::Noted, 1>(table, walks, draws);
    else if (table.EndingCount() == 2)
        AdvanceLanesDrawing<Lengths::Noted, 2>(table, walks, draws);
    else if (table.EndingCount() == 3)
        AdvanceLanesDrawing<Lengths::Noted, 3>(table, walks, draws);
    else if (table.EndingCount() == 4)
        AdvanceLanesDrawing<Lengths::Noted, 4>(table, walks, draws);
    else
        AdvanceLanesDrawing<Lengths::Noted, ManyEndings>(table, walks, draws);
}

void AdvanceLanesOnAnyProcessor(const TransitionTable& table, Walk* walks, uint64_t draws,
                                Lengths noting) {
    AdvanceLanesNoting(table, walks, draws, noting);
}

__attribute__((target("bmi2"))) void AdvanceLanesWithBmi2(const TransitionTable& table, Walk* walks,
                                                          uint64_t draws, Lengths noting) {
    AdvanceLanesNoting(table, walks, draws, noting);
}

} // namespace
