// Internal to the fast run: what the two ways of drawing many walks at once in AVX-512
// registers share (GatheredWalks.h, RegisterWalks.h).
//
// Promises: AdvanceWideBody advances Groups · 16 walks by the same number of draws with any
// drawer that settles 16 walks' draws as the scalar walks would (its Group, Load, Store,
// Draw, and with Compared ending states StoreLaterEndings), stepping each walk's seed as
// NextSeed does and handing each walk the notes of its absorptions the scalar lanes would
// write (NotesOfLane), so that its lengths, samples and endings come out the same.
// Leaves to others: the draws themselves (the drawers), which way a chain takes on this
// processor (WideWalks.h), and turning the notes into lengths (LengthCounting.h). Compiled
// for AVX-512 only: whoever calls it has checked the processor.
// Included by FastRun.cpp alone: its names are in the unnamed namespace, internal to that one
// translation unit as when the fast run was one file, so that the compiler inlines as it did.
#pragma once

#include "FastRun.h"
#include "LengthCounting.h"
#include "Random.h"
#include "ScalarWalks.h"
#include "TransitionTable.h"

#include <algorithm>
#include <cstdint>
#include <immintrin.h>

namespace {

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

#pragma GCC diagnostic pop

} // namespace
