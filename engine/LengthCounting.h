// Internal to the fast run: the counting of a walk's lengths.
//
// Promises: SegmentLengths turns a walk's absorptions, one at a time (Absorb) or a chunk's
// notes at once (AbsorbChunk), into the totals the plain loop's experiments give: the first
// and last absorption of the segment, and the count, steps, squares and lengths of the
// experiments that began and ended inside it, all summed exactly in integers; and it keeps
// samples of where the walk stood (TakeSample) for whoever walks on from them.
// Leaves to others: drawing the walks and writing their notes (ScalarWalks.h, WideBody.h),
// counting where each experiment ended (the callers, through RunStatistics::CountEnding), and
// correcting a guessed walk's lengths after a meeting (Stitching.h).
// Included by FastRun.cpp alone: its names are in the unnamed namespace, internal to that one
// translation unit as when the fast run was one file, so that the compiler inlines as it did.
#pragma once

#include "RunStatistics.h"

#include <cstdint>
#include <cstring>
#include <type_traits>
#include <vector>

namespace {

// Draws a lane notes before they are turned into lengths: the notes of all lanes fit the
// first-level cache, and a draw's place in its chunk fits 16 bits.
constexpr uint32_t Chunk = 2048;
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

} // namespace
